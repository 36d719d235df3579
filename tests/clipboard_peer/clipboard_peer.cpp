// Another program on the X clipboard, for the tests: it takes the clipboard
// and then behaves as told, well or badly.
//
//   clipboard-peer silent                 answers nothing, not even TARGETS
//   clipboard-peer announce TYPE          lists TYPE, never sends it
//   clipboard-peer announce-text          lists the text types a text editor
//                                         offers, never sends any of them
//   clipboard-peer incr-dies TYPE         starts an incremental transfer of
//                                         TYPE, sends one piece, then dies
//   clipboard-peer incr-slow TYPE FILE MS sends FILE as TYPE incrementally,
//                                         one piece of 64 KB every MS ms
//   clipboard-peer serve TYPE FILE        sends FILE as TYPE at once
//
// Options, before the mode:
//   --cover X,Y,W,H   at the first request for data, covers the screen with
//                     a magenta window for 300 ms, uncovers it, waits 1 s and
//                     prints "magenta N red R of M": the pixels of the
//                     rectangle X,Y,W,H that still show the cover, and those
//                     that are pure red
//
// It prints "owning" once it holds the clipboard and "request TYPE" for each
// request for data of a type it lists, and ends when another program takes
// the clipboard.
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kPiece = 64 * 1024;
constexpr xcb_atom_t kNone = XCB_ATOM_NONE;

xcb_connection_t* g_x = nullptr;
xcb_screen_t* g_screen = nullptr;

xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        g_x, xcb_intern_atom(g_x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : kNone;
    std::free(r);
    return atom;
}

void Say(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = request.time;
    n.requestor = request.requestor;
    n.selection = request.selection;
    n.target = request.target;
    n.property = property;
    xcb_send_event(g_x, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&n));
    xcb_flush(g_x);
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Covers the screen, uncovers it and counts what still shows the cover in
// `probe` a second later: what a window that does not repaint leaves there.
void CoverAndProbe(const Rect& probe) {
    const xcb_window_t cover = xcb_generate_id(g_x);
    const std::uint32_t values[] = {0xFF00FFu, 1u};
    xcb_create_window(g_x, XCB_COPY_FROM_PARENT, cover, g_screen->root, 0, 0,
                      g_screen->width_in_pixels, g_screen->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, g_screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(g_x, cover);
    xcb_flush(g_x);
    Sleep(300);
    xcb_destroy_window(g_x, cover);
    xcb_flush(g_x);
    Sleep(1000);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        g_x,
        xcb_get_image(g_x, XCB_IMAGE_FORMAT_Z_PIXMAP, g_screen->root,
                      static_cast<std::int16_t>(probe.x), static_cast<std::int16_t>(probe.y),
                      static_cast<std::uint16_t>(probe.w), static_cast<std::uint16_t>(probe.h),
                      0xFFFFFFFFu),
        nullptr);
    long magenta = 0;
    long red = 0;
    const long total = static_cast<long>(probe.w) * probe.h;
    if (image) {
        const int length = xcb_get_image_data_length(image);
        const std::uint8_t* data = xcb_get_image_data(image);
        // 24-bit depth, 32 bits a pixel, least significant byte first.
        for (int i = 0; i + 3 < length; i += 4) {
            std::uint32_t v = 0;
            std::memcpy(&v, data + i, 4);
            if ((v & 0xFFFFFFu) == 0xFF00FFu)
                ++magenta;
            if ((v & 0xFFFFFFu) == 0xFF0000u)
                ++red;
        }
        std::free(image);
    }
    Say("magenta " + std::to_string(magenta) + " red " + std::to_string(red) + " of " +
        std::to_string(total));
}

// One incremental transfer to a requestor.
struct Transfer {
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::size_t sent = 0;
    bool finished = false;
};

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    Rect probe;
    bool cover = false;
    if (arg + 1 < argc && std::string(argv[arg]) == "--cover") {
        cover =
            std::sscanf(argv[arg + 1], "%d,%d,%d,%d", &probe.x, &probe.y, &probe.w, &probe.h) == 4;
        arg += 2;
    }
    if (arg >= argc)
        return 2;
    const std::string mode = argv[arg++];
    const std::string type = arg < argc ? argv[arg++] : "";
    std::vector<char> file;
    if (mode == "incr-slow" || mode == "serve") {
        if (arg >= argc)
            return 2;
        std::ifstream in(argv[arg++], std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const int delay = mode == "incr-slow" && arg < argc ? std::atoi(argv[arg++]) : 0;

    int screenNumber = 0;
    g_x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(g_x))
        return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(g_x));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    g_screen = it.data;

    const xcb_atom_t clipboard = Atom("CLIPBOARD");
    const xcb_atom_t targets = Atom("TARGETS");
    const xcb_atom_t incr = Atom("INCR");
    // What it lists besides TARGETS; the data it sends, if any, is of the
    // first.
    std::vector<std::string> names;
    if (mode == "announce-text")
        names = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"};
    else if (!type.empty())
        names = {type};
    std::vector<xcb_atom_t> listed = {targets};
    for (const std::string& name : names)
        listed.push_back(Atom(name.c_str()));
    const xcb_atom_t wanted = listed.size() > 1 ? listed[1] : kNone;

    const xcb_window_t window = xcb_generate_id(g_x);
    xcb_create_window(g_x, XCB_COPY_FROM_PARENT, window, g_screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, g_screen->root_visual, 0, nullptr);
    xcb_set_selection_owner(g_x, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(g_x, xcb_get_selection_owner(g_x, clipboard), nullptr);
    const bool owning = owner && owner->owner == window;
    std::free(owner);
    if (!owning)
        return 1;
    Say("owning");

    std::map<xcb_window_t, Transfer> transfers;
    bool covered = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(g_x)) {
        const std::uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_SELECTION_CLEAR) {
            std::free(event);
            break;
        }
        if (kind == XCB_SELECTION_REQUEST) {
            const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
            std::free(event);
            if (mode == "silent")
                continue;
            const xcb_atom_t property =
                request.property == XCB_ATOM_NONE ? request.target : request.property;
            if (request.target == targets) {
                xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                    XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(listed.size()),
                                    listed.data());
                Notify(request, property);
                continue;
            }
            const auto at = std::find(listed.begin() + 1, listed.end(), request.target);
            if (at == listed.end()) {
                Notify(request, XCB_ATOM_NONE);
                continue;
            }
            Say("request " + names[static_cast<std::size_t>(at - listed.begin() - 1)]);
            if (cover && !covered) {
                covered = true;
                CoverAndProbe(probe);
            }
            if (mode == "announce" || mode == "announce-text")
                continue;
            if (request.target != wanted) {
                Notify(request, XCB_ATOM_NONE);
                continue;
            }
            if (mode == "serve") {
                xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, request.requestor, property, wanted,
                                    8, static_cast<std::uint32_t>(file.size()), file.data());
                Notify(request, property);
                continue;
            }
            // Incremental: the size first, then a piece each time the
            // requestor deletes the property.
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(g_x, request.requestor, XCB_CW_EVENT_MASK, &mask);
            const std::uint32_t size =
                mode == "incr-dies" ? 64u << 20 : static_cast<std::uint32_t>(file.size());
            xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32,
                                1, &size);
            Transfer& t = transfers[request.requestor];
            t = Transfer{property, wanted, 0, false};
            Notify(request, property);
            continue;
        }
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto notify = *reinterpret_cast<xcb_property_notify_event_t*>(event);
            std::free(event);
            auto found = transfers.find(notify.window);
            if (found == transfers.end() || notify.atom != found->second.property ||
                notify.state != XCB_PROPERTY_DELETE) {
                continue;
            }
            Transfer& t = found->second;
            if (mode == "incr-dies") {
                if (t.sent > 0) {
                    Say("dying");
                    std::_Exit(0);
                }
                static const std::vector<char> piece(kPiece, 'x');
                xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, notify.window, t.property, t.type,
                                    8, static_cast<std::uint32_t>(piece.size()), piece.data());
                t.sent = piece.size();
                xcb_flush(g_x);
                continue;
            }
            if (t.finished) {
                transfers.erase(found);
                continue;
            }
            Sleep(delay);
            const std::size_t count = std::min(kPiece, file.size() - t.sent);
            xcb_change_property(g_x, XCB_PROP_MODE_REPLACE, notify.window, t.property, t.type, 8,
                                static_cast<std::uint32_t>(count), file.data() + t.sent);
            t.sent += count;
            // The empty piece that ends the transfer.
            t.finished = count == 0;
            xcb_flush(g_x);
            continue;
        }
        std::free(event);
    }
    xcb_disconnect(g_x);
    return 0;
}
