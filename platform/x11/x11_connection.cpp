// The connection's set-up, its loop and who owns the clipboard: XFixes tells
// of every change of owner, and each new owner is asked its TARGETS at once,
// so that what it offers is known before anyone looks.
#include "platform/x11/x11_connection.h"

#include <xcb/xfixes.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace x11clip {

namespace {

// Frees an xcb reply when the scope ends, so early returns need no clean-up; a null reply, meaning
// the request failed, tests false. Copying one would free the same reply twice.
template <typename Reply>
struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

}  // namespace

// State and count are read under one lock, so both belong to the same moment.
FetchState::State FetchState::Poll(std::uint64_t* received) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (received)
        *received = bytes_.size();
    return state_;
}

std::vector<std::uint8_t> FetchState::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Done)
        return {};
    // The state stays Done after the move, so a second call returns an empty vector.
    return std::move(bytes_);
}

bool FetchState::Append(const std::uint8_t* bytes, std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Running)
        return false;
    // Written as a subtraction so that no sum can wrap. With maxBytes_ 100 and 60 held, a piece of
    // 40 passes (60 > 60 is false) and fills the limit exactly; one of 41 fails the fetch (60 >
    // 59).
    if (count > maxBytes_ || bytes_.size() > maxBytes_ - count) {
        state_ = State::Failed;
        bytes_ = {};
        return false;
    }
    try {
        bytes_.insert(bytes_.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        state_ = State::Failed;
        bytes_ = {};
        return false;
    }
    return true;
}

// Only a hint: a size over the limit, or one there is no memory for, is passed over without
// failing the fetch. The size is the other program's word; Append checks what really arrives.
void FetchState::Reserve(std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count > maxBytes_)
        return;
    try {
        bytes_.reserve(count);
    } catch (const std::bad_alloc&) {
    }
}

void FetchState::Finish(bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first verdict stands: once Append has failed the fetch, the Finish that EndFetch sends
    // afterwards changes nothing.
    if (state_ != State::Running)
        return;
    state_ = ok ? State::Done : State::Failed;
    if (!ok)
        bytes_ = {};
}

bool FetchState::Finished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ != State::Running;
}

// Made at first use and destroyed at exit. Stop has to come before that, since destroying a
// std::thread still joinable terminates the program.
Connection& Connection::Get() {
    static Connection connection;
    return connection;
}

// Blocks for a round trip; the 0 has the server create the atom if it does not exist yet.
// XCB_ATOM_NONE means the request failed.
xcb_atom_t Connection::Intern(const std::string& name) {
    Freed<xcb_intern_atom_reply_t> r{xcb_intern_atom_reply(
        x_, xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr)};
    if (!r)
        return XCB_ATOM_NONE;
    names_[r->atom] = name;
    return r->atom;
}

std::string Connection::NameOf(xcb_atom_t atom) {
    auto found = names_.find(atom);
    if (found != names_.end())
        return found->second;
    Freed<xcb_get_atom_name_reply_t> r{
        xcb_get_atom_name_reply(x_, xcb_get_atom_name(x_, atom), nullptr)};
    if (!r)
        return {};
    // The name in the reply has no terminating zero, so its length must be given.
    std::string name(xcb_get_atom_name_name(r.reply),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(r.reply)));
    names_[atom] = name;
    return name;
}

// Sets everything up on the caller's thread and starts the loop last, so what the loop owns can be
// written here without the lock. When already running, the callbacks of the earlier call stay in
// place.
bool Connection::Open(void (*changed)(), void (*wake)()) {
    if (running_)
        return true;
    // A loop that ended by itself (the server went away) is collected.
    if (thread_.joinable()) {
        thread_.join();
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    int screenNumber = 0;
    x_ = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, and that one too must go to
    // xcb_disconnect.
    if (xcb_connection_has_error(x_)) {
        xcb_disconnect(x_);
        x_ = nullptr;
        return false;
    }
    // This answer belongs to the connection and must not be freed, unlike the replies around it.
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(x_, &xcb_xfixes_id);
    Freed<xcb_xfixes_query_version_reply_t> version{
        fixes && fixes->present
            ? xcb_xfixes_query_version_reply(x_, xcb_xfixes_query_version(x_, 1, 0), nullptr)
            : nullptr};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x_));
    // A screen number past the last screen leaves rem at 0, which the test below turns into
    // failure.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!version || screens.rem <= 0 || wakeFd_ < 0) {
        if (wakeFd_ >= 0)
            ::close(wakeFd_);
        wakeFd_ = -1;
        xcb_disconnect(x_);
        x_ = nullptr;
        return false;
    }
    fixesEvent_ = static_cast<std::uint8_t>(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    root_ = screens.data->root;
    // A property change carries at most this much, well inside one request.
    const std::uint32_t longest = xcb_get_maximum_request_length(x_);
    // Request lengths count units of 4 bytes. A limit of 65535 gives (65535 - 64) * 4 = 261884
    // bytes; from 65600 units up the cap of 262144 applies.
    maxSend_ = std::min<std::uint32_t>(256u * 1024u, longest > 64u ? (longest - 64u) * 4u : 4096u);

    window_ = xcb_generate_id(x_);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Input-only, so it shows nothing: it exists to own the selection and to receive properties.
    // Property events are selected because they announce each new piece of an INCR transfer.
    xcb_create_window(x_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screens.data->root_visual, XCB_CW_EVENT_MASK,
                      &mask);
    atoms_.clipboard = Intern("CLIPBOARD");
    atoms_.targets = Intern("TARGETS");
    atoms_.timestamp = Intern("TIMESTAMP");
    atoms_.incr = Intern("INCR");
    atoms_.multiple = Intern("MULTIPLE");
    atoms_.atom = XCB_ATOM_ATOM;
    atoms_.integer = XCB_ATOM_INTEGER;
    atoms_.targetsProperty = Intern("PIXMEND_TARGETS");
    // BeginFetch takes these in turn, so a late answer to a dropped fetch lands in another
    // property than the current one; the fifth fetch uses the first again.
    for (unsigned i = 0; i < 4; ++i)
        atoms_.dataProperties[i] = Intern("PIXMEND_DATA_" + std::to_string(i));
    // Selected before the owner is asked for below: a change in between then arrives as an event
    // instead of being missed.
    xcb_xfixes_select_selection_input(x_, window_, atoms_.clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // The owner already there when we start counts as a change.
    Freed<xcb_get_selection_owner_reply_t> owner{
        xcb_get_selection_owner_reply(x_, xcb_get_selection_owner(x_, atoms_.clipboard), nullptr)};
    xcb_flush(x_);
    if (xcb_connection_has_error(x_)) {
        ::close(wakeFd_);
        wakeFd_ = -1;
        xcb_disconnect(x_);
        x_ = nullptr;
        return false;
    }
    changed_ = changed;
    wake_ = wake;
    stop_ = false;
    owner_ = owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
    // Set before the thread starts, because the loop clears it when it ends; set afterwards, it
    // could hide a loop that has already ended.
    running_ = true;
    if (owner_ != XCB_WINDOW_NONE)
        AskTargets(XCB_CURRENT_TIME);
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void Connection::Close() {
    // Tests the thread and not running_: a loop that ended by itself still has to be joined.
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    Poke();
    thread_.join();
    ::close(wakeFd_);
    wakeFd_ = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    offer_.reset();
    offerTypes_.clear();
    ours_ = false;
    foreign_.clear();
    fetchWish_.reset();
}

// The eventfd adds up what is written, so several pokes before the loop looks make one wake-up. A
// write that fails because the counter is full loses nothing, as the descriptor is readable
// already.
void Connection::Poke() {
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

// Must not be called on the connection's own thread, for instance from `changed`: only that thread
// can end the wait below, which would then run its full second.
void Connection::Publish(std::shared_ptr<Offer> offer) {
    std::vector<std::string> types;
    if (offer) {
        try {
            types = offer->Types();
        } catch (const std::bad_alloc&) {
            // With no memory for the list of types, this goes on as if null had been published.
            offer.reset();
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!running_)
        return;
    offer_ = std::move(offer);
    offerTypes_ = std::move(types);
    offerChanged_ = true;
    // What was asked for counts at once; the connection's thread
    // corrects it if another program is quicker.
    ours_ = offer_ != nullptr;
    // If wishes 4 and 5 are both made before the loop looks, it applies the later offer, sets
    // publishDone_ to 5 and releases both callers.
    const std::uint64_t wish = ++publishWished_;
    lock.unlock();
    Poke();
    // Another program asking as soon as this returns finds the clipboard
    // ours: the connection's thread has claimed it and the server has seen
    // the claim. That thread waits on nothing but the server.
    lock.lock();
    // Running out of time cancels nothing: the wish stays in place and is applied when the loop
    // gets to it.
    published_.wait_for(lock, std::chrono::seconds(1),
                        [&] { return publishDone_ >= wish || !running_; });
}

bool Connection::Ours() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ours_;
}

std::vector<std::string> Connection::ForeignTypes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ours_ ? std::vector<std::string>{} : foreign_;
}

// The result is never null; without a connection, or while the clipboard is ours, it comes back
// already failed.
std::shared_ptr<Fetch> Connection::StartFetch(const std::string& type, std::uint64_t maxBytes) {
    auto fetch = std::make_shared<FetchState>(type, maxBytes);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_ || ours_) {
            fetch->Finish(false);
            return fetch;
        }
        fetchWish_ = fetch;
        fetchWished_ = true;
    }
    Poke();
    return fetch;
}

void Connection::SetOurs(bool ours) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A claim made since is not undone by news of an older one.
        if (offerChanged_)
            return;
        ours_ = ours;
        if (!ours)
            offer_.reset();
    }
    if (!ours)
        served_.reset();
}

// Copies the wishes and clears their flags in one step under the lock, then talks to the server
// without it, so callers of Ours or ForeignTypes do not wait for a round trip.
void Connection::ApplyWishes() {
    std::shared_ptr<Offer> offer;
    std::vector<std::string> types;
    bool offerChanged = false;
    std::shared_ptr<FetchState> fetch;
    bool fetchWished = false;
    std::uint64_t wish = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        offerChanged = offerChanged_;
        offerChanged_ = false;
        wish = publishWished_;
        if (offerChanged) {
            offer = offer_;
            types = offerTypes_;
        }
        fetchWished = fetchWished_;
        fetchWished_ = false;
        fetch = std::move(fetchWish_);
        fetchWish_.reset();
    }
    if (offerChanged) {
        if (offer) {
            served_ = std::move(offer);
            servedTypes_.clear();
            servedTargets_ = {atoms_.targets, atoms_.timestamp};
            for (const std::string& type : types) {
                const xcb_atom_t atom = Intern(type);
                // A type listed twice is offered once, and one whose atom cannot be had is left
                // out.
                if (atom != XCB_ATOM_NONE && !servedTypes_.count(atom)) {
                    servedTypes_[atom] = type;
                    servedTargets_.push_back(atom);
                }
            }
            xcb_set_selection_owner(x_, window_, atoms_.clipboard, XCB_CURRENT_TIME);
            // Until XFixes reports our window as owner, OnOwner and OnSelectionClear pass over
            // news that is older than this claim.
            awaitingOwn_ = true;
        } else if (served_) {
            // Reached only if we were serving something, so publishing null leaves another
            // program's clipboard alone.
            served_.reset();
            servedTypes_.clear();
            servedTargets_.clear();
            if (owner_ == window_ || awaitingOwn_)
                xcb_set_selection_owner(x_, XCB_WINDOW_NONE, atoms_.clipboard, XCB_CURRENT_TIME);
            awaitingOwn_ = false;
        }
        // A round trip: the server has handled the claim when it answers.
        std::free(xcb_get_selection_owner_reply(
            x_, xcb_get_selection_owner(x_, atoms_.clipboard), nullptr));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            publishDone_ = std::max(publishDone_, wish);
        }
        published_.notify_all();
    }
    if (fetchWished) {
        // Only one fetch runs at a time; the earlier one ends as failed, which its waiter sees in
        // Poll.
        if (fetch_)
            EndFetch(false);
        if (fetch)
            BeginFetch(fetch);
    }
}

void Connection::OnOwner(xcb_window_t owner, std::uint8_t subtype, xcb_timestamp_t time) {
    if (owner == window_) {
        awaitingOwn_ = false;
        owner_ = owner;
        ownedSince_ = time;
        // If the offer was let go in the meantime, owning the selection does not make the
        // clipboard count as ours.
        SetOurs(served_ != nullptr);
        return;
    }
    // Told before our own claim was seen: already past.
    if (awaitingOwn_)
        return;
    // The program we are reading from is gone: nothing more will come. One
    // that only lost the clipboard may still finish.
    const bool gone = subtype != XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER;
    // Has to come before owner_ is overwritten: the test asks whether the owner now leaving is the
    // one BeginFetch recorded.
    if (fetch_ && gone && owner_ == fetchOwner_)
        EndFetch(false);
    owner_ = owner;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        foreign_.clear();
    }
    askingTargets_ = false;
    SetOurs(false);
    if (owner != XCB_WINDOW_NONE)
        AskTargets(time);
    // Called without the lock, so the callback may use Ours and ForeignTypes. Our own claim
    // returned above and does not get here.
    if (changed_)
        changed_();
    if (wake_)
        wake_();
}

void Connection::OnSelectionClear(const xcb_selection_clear_event_t& event) {
    // The change of owner that XFixes reports next tells the others.
    if (event.selection != atoms_.clipboard || awaitingOwn_)
        return;
    SetOurs(false);
}

void Connection::HandleEvent(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client with SendEvent, as SelectionNotify is; it is
    // masked off so that they match the same cases.
    const std::uint8_t kind = event.response_type & 0x7Fu;
    // The server assigns this number at run time, so it cannot be a case label.
    if (kind == fixesEvent_) {
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        if (notify.selection == atoms_.clipboard)
            OnOwner(notify.owner, notify.subtype, notify.timestamp);
        return;
    }
    switch (kind) {
        case XCB_SELECTION_NOTIFY:
            OnSelectionNotify(reinterpret_cast<const xcb_selection_notify_event_t&>(event));
            break;
        case XCB_SELECTION_REQUEST:
            OnSelectionRequest(reinterpret_cast<const xcb_selection_request_event_t&>(event));
            break;
        case XCB_SELECTION_CLEAR:
            OnSelectionClear(reinterpret_cast<const xcb_selection_clear_event_t&>(event));
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            // A property of our own window belongs to the fetch; one of any other window belongs
            // to a program we are sending to.
            if (notify.window == window_)
                OnOwnProperty(notify);
            else
                OnRequestorProperty(notify);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            OnRequestorGone(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            break;
        default:
            // Errors (a requestor's window gone before we wrote to it) and
            // everything else: nothing to do.
            break;
    }
}

// Each pass applies wishes, handles events, moves the timed work on and flushes before it sleeps;
// without the flush, requests could sit in the buffer while the loop waits for their answers.
void Connection::Loop() {
    const int xfd = xcb_get_file_descriptor(x_);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_)
                break;
        }
        ApplyWishes();
        while (xcb_generic_event_t* event = xcb_poll_for_event(x_)) {
            HandleEvent(*event);
            std::free(event);
        }
        if (xcb_connection_has_error(x_))
            break;
        CheckTargetsDeadline();
        AdvanceTransfers();
        ReapProducers(false);
        xcb_flush(x_);
        // Events the requests above brought in are read before waiting.
        if (xcb_generic_event_t* event = xcb_poll_for_queued_event(x_)) {
            HandleEvent(*event);
            std::free(event);
            continue;
        }
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // The deadline for TARGETS and a fetch its waiter let go of raise no event, so while work
        // is under way the loop looks every 100 ms. Idle, it sleeps until the socket or Poke wakes
        // it.
        const bool busy = askingTargets_ || fetch_ || !transfers_.empty() || !producers_.empty();
        ::poll(fds, 2, busy ? 100 : -1);
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            // Reading sets the counter back to 0; left unread, it would make every later poll
            // return at once.
            [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &count, sizeof count);
        }
    }
    // The end: every transfer stops, the clipboard is let go.
    EndTransfers();
    if (fetch_)
        EndFetch(false);
    if (served_ && !xcb_connection_has_error(x_))
        xcb_set_selection_owner(x_, XCB_WINDOW_NONE, atoms_.clipboard, XCB_CURRENT_TIME);
    served_.reset();
    ReapProducers(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Changed under the lock that Publish waits with, so a waiter cannot miss it between its
        // test and its sleep.
        running_ = false;
        ours_ = false;
        foreign_.clear();
        offer_.reset();
    }
    published_.notify_all();
    // The thread closes the connection itself, so Close and a later Open only have the thread and
    // the wake-up left to collect.
    xcb_disconnect(x_);
    x_ = nullptr;
    // The wake-up stays open for callers on their way out; it is closed
    // once the thread is joined.
    if (wake_)
        wake_();
}

// May be called again after the server went away: Open then joins the ended thread and connects
// anew.
bool Start(void (*changed)(), void (*wake)()) {
    return Connection::Get().Open(changed, wake);
}

// Returns once the thread has been joined, so neither callback runs afterwards. Calling it from a
// callback would have the thread join itself.
void Stop() {
    Connection::Get().Close();
}

void Publish(std::shared_ptr<Offer> offer) {
    Connection::Get().Publish(std::move(offer));
}

bool Ours() {
    return Connection::Get().Ours();
}

// The caller gets a copy, which a later change of owner does not touch.
std::vector<std::string> ForeignTypes() {
    return Connection::Get().ForeignTypes();
}

std::shared_ptr<Fetch> StartFetch(const std::string& type, std::uint64_t maxBytes) {
    return Connection::Get().StartFetch(type, maxBytes);
}

}  // namespace x11clip
