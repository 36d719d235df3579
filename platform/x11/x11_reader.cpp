// Reading another program's clipboard: its TARGETS as soon as it owns the
// clipboard, and the data of one type when asked, at once or piece by piece
// (INCR). Nothing here waits for the other program: its answers arrive as
// events, and an owner that never answers is given up on.
#include "platform/x11/x11_connection.h"

#include <cstdlib>
#include <cstring>

namespace x11clip {

namespace {

// How long an owner may take to say what it offers.
constexpr auto kTargetsWait = std::chrono::seconds(2);

}  // namespace

void Connection::AskTargets(xcb_timestamp_t time) {
    xcb_delete_property(x_, window_, atoms_.targetsProperty);
    xcb_convert_selection(x_, window_, atoms_.clipboard, atoms_.targets, atoms_.targetsProperty,
                          time);
    askingTargets_ = true;
    targetsTime_ = time;
    targetsDeadline_ = Clock::now() + kTargetsWait;
}

void Connection::CheckTargetsDeadline() {
    if (askingTargets_ && Clock::now() >= targetsDeadline_) {
        // Nothing is known of what it offers, and nothing will be.
        askingTargets_ = false;
        if (wake_)
            wake_();
    }
    // A fetch the waiter let go of ends.
    if (fetch_ && fetch_.use_count() == 1)
        EndFetch(false);
}

bool Connection::ReadProperty(xcb_atom_t property, xcb_atom_t* type, std::vector<std::uint8_t>* out,
                              std::uint64_t limit) {
    out->clear();
    *type = XCB_ATOM_NONE;
    std::uint32_t offset = 0;  // in 32-bit units
    bool ok = true;
    for (;;) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            x_,
            xcb_get_property(x_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, offset,
                             maxSend_ / 4u),
            nullptr);
        if (!r) {
            ok = false;
            break;
        }
        *type = r->type;
        const int length = xcb_get_property_value_length(r);
        const std::uint32_t after = r->bytes_after;
        if (length > 0) {
            const auto count = static_cast<std::size_t>(length);
            if (count > limit || out->size() > limit - count) {
                std::free(r);
                ok = false;
                break;
            }
            const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(r));
            try {
                out->insert(out->end(), bytes, bytes + count);
            } catch (const std::bad_alloc&) {
                std::free(r);
                ok = false;
                break;
            }
        }
        std::free(r);
        if (after == 0 || length <= 0)
            break;
        offset += static_cast<std::uint32_t>(length) / 4u;
    }
    // Deleting it is what asks for the next piece of an INCR transfer.
    xcb_delete_property(x_, window_, property);
    xcb_flush(x_);
    if (!ok)
        out->clear();
    return ok;
}

void Connection::BeginFetch(const std::shared_ptr<FetchState>& fetch) {
    fetch_ = fetch;
    fetchIncremental_ = false;
    fetchOwner_ = owner_;
    fetchTarget_ = Intern(fetch->Type());
    fetchProperty_ = atoms_.dataProperties[nextDataProperty_++ % 4u];
    if (owner_ == XCB_WINDOW_NONE || fetchTarget_ == XCB_ATOM_NONE) {
        EndFetch(false);
        return;
    }
    xcb_delete_property(x_, window_, fetchProperty_);
    xcb_convert_selection(x_, window_, atoms_.clipboard, fetchTarget_, fetchProperty_,
                          XCB_CURRENT_TIME);
    xcb_flush(x_);
}

bool Connection::ReadFetched(xcb_atom_t* type, std::vector<std::uint8_t>* bytes) {
    if (ReadProperty(fetchProperty_, type, bytes, fetch_->MaxBytes()))
        return true;
    EndFetch(false);
    return false;
}

void Connection::EndFetch(bool ok) {
    if (!fetch_)
        return;
    fetch_->Finish(ok);
    fetch_.reset();
    fetchIncremental_ = false;
    if (wake_)
        wake_();
}

void Connection::OnSelectionNotify(const xcb_selection_notify_event_t& event) {
    if (event.selection != atoms_.clipboard)
        return;
    if (event.target == atoms_.targets && askingTargets_ &&
        (event.property == XCB_ATOM_NONE || event.property == atoms_.targetsProperty)) {
        askingTargets_ = false;
        std::vector<std::string> names;
        xcb_atom_t type = XCB_ATOM_NONE;
        std::vector<std::uint8_t> bytes;
        // A list of atoms is small; an owner that sends more is not believed.
        if (event.property != XCB_ATOM_NONE &&
            ReadProperty(atoms_.targetsProperty, &type, &bytes, 64u * 1024u) &&
            type != atoms_.incr) {
            for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                xcb_atom_t atom = 0;
                std::memcpy(&atom, bytes.data() + i, 4);
                if (atom == XCB_ATOM_NONE)
                    continue;
                std::string name = NameOf(atom);
                if (!name.empty())
                    names.push_back(std::move(name));
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            foreign_ = std::move(names);
        }
        if (wake_)
            wake_();
        return;
    }
    if (!fetch_ || fetchIncremental_ || event.target != fetchTarget_)
        return;
    if (event.property == XCB_ATOM_NONE) {
        EndFetch(false);
        return;
    }
    if (event.property != fetchProperty_)
        return;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::vector<std::uint8_t> bytes;
    if (!ReadFetched(&type, &bytes))
        return;
    if (type == atoms_.incr) {
        // The owner sends the rest as new values of the property, each
        // after we delete the last; the value is at least the size.
        fetchIncremental_ = true;
        if (bytes.size() >= 4) {
            std::uint32_t size = 0;
            std::memcpy(&size, bytes.data(), 4);
            fetch_->Reserve(size);
        }
        return;
    }
    const bool ok = fetch_->Append(bytes.data(), bytes.size());
    EndFetch(ok);
}

void Connection::OnOwnProperty(const xcb_property_notify_event_t& event) {
    if (!fetch_ || !fetchIncremental_ || event.atom != fetchProperty_ ||
        event.state != XCB_PROPERTY_NEW_VALUE) {
        return;
    }
    xcb_atom_t type = XCB_ATOM_NONE;
    std::vector<std::uint8_t> bytes;
    if (!ReadFetched(&type, &bytes))
        return;
    if (bytes.empty()) {
        EndFetch(true);
        return;
    }
    if (!fetch_->Append(bytes.data(), bytes.size())) {
        EndFetch(false);
        return;
    }
    if (wake_)
        wake_();
}

}  // namespace x11clip
