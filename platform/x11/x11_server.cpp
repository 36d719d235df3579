// Serving what this program offers to another program that asks: TARGETS
// and TIMESTAMP at once, data read from the offer by a producer thread per
// request, sent whole when small and piece by piece (INCR) otherwise. The
// connection's thread never waits for a producer or a requestor.
#include "platform/x11/x11_connection.h"

#include <algorithm>
#include <cstring>

namespace x11clip {

namespace {

// Requests served at the same time; more are refused.
constexpr std::size_t kMostTransfers = 16;
// A requestor silent this long, or a producer this slow, ends the transfer.
constexpr auto kIdle = std::chrono::seconds(30);

}  // namespace

// Each data request becomes a Transfer, tied to a producer thread by a shared Pipe whose mutex
// guards the queued pieces. OnSelectionRequest creates the pair through StartProducer; the thread
// fills the pipe, and AdvanceTransfers lets Advance move the bytes into the requestor's property.
// OnRequestorProperty marks an incremental transfer ready for its next piece. A transfer that ends
// has its pipe cancelled before it is erased, but its thread may live on in producers_ until
// ReapProducers joins it.
void Connection::Notify(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
                        xcb_timestamp_t time) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = time;
    n.requestor = requestor;
    n.selection = atoms_.clipboard;
    n.target = target;
    n.property = property;
    xcb_send_event(x_, 0, requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
}

// A notify event whose property is None is how ICCCM says no; without it the requestor would wait
// for its own timeout.
void Connection::Refuse(const xcb_selection_request_event_t& request) {
    Notify(request.requestor, request.target, XCB_ATOM_NONE, request.time);
}

// Every path either answers here or leaves a Transfer with a running producer, which Advance
// answers later.
void Connection::OnSelectionRequest(const xcb_selection_request_event_t& request) {
    if (request.selection != atoms_.clipboard || !served_ || owner_ != window_) {
        Refuse(request);
        return;
    }
    // Clients that predate ICCCM name no property: the target is used.
    const xcb_atom_t property =
        request.property == XCB_ATOM_NONE ? request.target : request.property;
    if (request.target == atoms_.targets) {
        // With format 32 the length counts atoms, not bytes.
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms_.atom, 32,
                            static_cast<std::uint32_t>(servedTargets_.size()),
                            servedTargets_.data());
        Notify(request.requestor, request.target, property, request.time);
        return;
    }
    if (request.target == atoms_.timestamp) {
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms_.integer,
                            32, 1, &ownedSince_);
        Notify(request.requestor, request.target, property, request.time);
        return;
    }
    auto type = servedTypes_.find(request.target);
    // The limit comes after TARGETS and TIMESTAMP, so those are still answered when all places are
    // taken.
    if (type == servedTypes_.end() || transfers_.size() >= kMostTransfers) {
        Refuse(request);
        return;
    }
    std::unique_ptr<Stream> stream;
    try {
        stream = served_->Open(type->second);
        transfers_.emplace_back();
    } catch (const std::bad_alloc&) {
        // If the list cannot grow, the opened stream is dropped, so that this failure and a failed
        // Open share the refusal below.
        stream.reset();
    }
    if (!stream) {
        Refuse(request);
        return;
    }
    Transfer& t = transfers_.back();
    t.requestor = request.requestor;
    t.property = property;
    t.target = request.target;
    t.time = request.time;
    t.lastActivity = Clock::now();
    StartProducer(t, std::move(stream));
    // A missing pipe means that no thread started. The entry has to go, because the other methods
    // use t.pipe without a check.
    if (!t.pipe) {
        transfers_.pop_back();
        Refuse(request);
    }
}

void Connection::StartProducer(Transfer& t, std::unique_ptr<Stream> stream) {
    std::shared_ptr<Pipe> pipe;
    try {
        pipe = std::make_shared<Pipe>();
        // The entry is made before the thread, so that running out of memory here cannot leave a
        // running thread with nowhere to keep its handle.
        producers_.emplace_back();
    } catch (const std::bad_alloc&) {
        return;
    }
    // Ownership crosses to the thread as a raw pointer: `owned` takes it there, and if the thread
    // cannot start, the handler below deletes it.
    Stream* raw = stream.release();
    try {
        producers_.back().first = std::thread([this, pipe, raw] {
            std::unique_ptr<Stream> owned(raw);
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(pipe->mutex);
                    // At most two pieces wait in the pipe, which bounds the memory used however
                    // large the data is.
                    pipe->room.wait(lock,
                                    [&] { return pipe->cancelled || pipe->pieces.size() < 2; });
                    if (pipe->cancelled)
                        break;
                }
                std::vector<std::uint8_t> piece;
                // Reading happens outside the lock, so a slow stream does not hold up Advance. A
                // cancel during the read is noticed on the next round.
                const bool ok = owned->Read(&piece);
                bool last = !ok;
                {
                    std::lock_guard<std::mutex> lock(pipe->mutex);
                    // A false result is a failure, while success with an empty piece is the end of
                    // the data.
                    if (!ok) {
                        pipe->failed = true;
                    } else if (piece.empty()) {
                        pipe->ended = true;
                        last = true;
                    } else {
                        pipe->queuedBytes += piece.size();
                        try {
                            pipe->pieces.push_back(std::move(piece));
                        } catch (const std::bad_alloc&) {
                            pipe->failed = true;
                            last = true;
                        }
                    }
                }
                Poke();
                if (last)
                    break;
            }
            owned.reset();
            // Set after the stream is destroyed, so that ReapProducers, which joins on this flag,
            // does not wait for the stream's cleanup.
            pipe->exited = true;
            Poke();
        });
    } catch (const std::system_error&) {
        delete raw;
        producers_.pop_back();
        return;
    }
    producers_.back().second = pipe;
    t.pipe = std::move(pipe);
}

// Returns true while the transfer must be kept and false once AdvanceTransfers should erase it,
// whether it succeeded, failed or timed out.
bool Connection::Advance(Transfer& t) {
    Pipe& pipe = *t.pipe;
    std::unique_lock<std::mutex> lock(pipe.mutex);
    const Clock::time_point now = Clock::now();
    if (!t.answered) {
        // Checked before any queued data: nothing has been sent yet, so a failure can still be
        // reported as a plain refusal.
        if (pipe.failed) {
            Notify(t.requestor, t.target, XCB_ATOM_NONE, t.time);
            return false;
        }
        // Two queued pieces are enough even when they are small: the producer now waits for room,
        // so waiting here for more would stall both sides.
        const bool enough = pipe.ended || pipe.queuedBytes > maxSend_ || pipe.pieces.size() >= 2;
        if (!enough)
            return now - t.lastActivity < kIdle;
        if (pipe.ended && pipe.queuedBytes <= maxSend_) {
            std::vector<std::uint8_t> whole;
            try {
                whole.reserve(pipe.queuedBytes);
                for (const auto& piece : pipe.pieces)
                    whole.insert(whole.end(), piece.begin(), piece.end());
            } catch (const std::bad_alloc&) {
                Notify(t.requestor, t.target, XCB_ATOM_NONE, t.time);
                return false;
            }
            xcb_change_property(x_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.target, 8,
                                static_cast<std::uint32_t>(whole.size()), whole.data());
            Notify(t.requestor, t.target, t.property, t.time);
            return false;
        }
        // Piece by piece: the requestor's deletions of the property ask for
        // each next one.
        const std::uint32_t events =
            XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // Selected before the INCR property is written and announced; otherwise the requestor
        // could delete it before this client listens, and the first piece would never be asked
        // for.
        xcb_change_window_attributes(x_, t.requestor, XCB_CW_EVENT_MASK, &events);
        // A lower bound, as INCR allows: the bytes queued so far, since the full size may not be
        // known yet.
        const auto atLeast =
            static_cast<std::uint32_t>(std::min<std::size_t>(pipe.queuedBytes, 0xFFFFFFFFu));
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, atoms_.incr, 32, 1,
                            &atLeast);
        Notify(t.requestor, t.target, t.property, t.time);
        t.answered = true;
        t.incremental = true;
        t.lastActivity = now;
        return true;
    }
    if (t.wantsPiece) {
        if (!pipe.pieces.empty()) {
            const std::vector<std::uint8_t>& front = pipe.pieces.front();
            // A piece larger than maxSend_ goes out in slices. With a limit of 100, a piece of 250
            // is sent as 100, 100 and 50, with frontOffset at 100, 200 and then back to 0 as the
            // piece is dropped.
            const std::size_t count = std::min<std::size_t>(front.size() - t.frontOffset, maxSend_);
            xcb_change_property(x_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.target, 8,
                                static_cast<std::uint32_t>(count), front.data() + t.frontOffset);
            t.frontOffset += count;
            if (t.frontOffset == front.size()) {
                pipe.queuedBytes -= front.size();
                pipe.pieces.pop_front();
                t.frontOffset = 0;
                pipe.room.notify_one();
            }
            // The next slice waits for another deletion; writing sooner would replace data the
            // requestor has not read. When the queue is empty the flag stays set, so a later call
            // sends the piece once it arrives.
            t.wantsPiece = false;
            t.lastActivity = now;
            return true;
        }
        if (pipe.ended) {
            // An empty piece ends the transfer.
            xcb_change_property(x_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.target, 8, 0,
                                nullptr);
            return false;
        }
        // A producer that failed half-way leaves the requestor to give up:
        // an incremental transfer has no way to say so.
        if (pipe.failed)
            return false;
    }
    return now - t.lastActivity < kIdle;
}

void Connection::AdvanceTransfers() {
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if (Advance(*it)) {
            ++it;
            continue;
        }
        // Copied because the erase below destroys the transfer, and the event mask is settled
        // after it.
        const xcb_window_t requestor = it->requestor;
        const bool incremental = it->incremental;
        {
            std::lock_guard<std::mutex> lock(it->pipe->mutex);
            // Set under the mutex, so that a producer between testing its condition and going to
            // sleep cannot miss the wake-up.
            it->pipe->cancelled = true;
        }
        it->pipe->room.notify_all();
        it = transfers_.erase(it);
        // The event mask belongs to the window, not to one transfer. If two run to the same
        // window, ending the first must leave the events on for the second.
        const bool more = std::any_of(transfers_.begin(), transfers_.end(),
                                      [&](const Transfer& t) { return t.requestor == requestor; });
        if (incremental && !more) {
            const std::uint32_t none = 0;
            xcb_change_window_attributes(x_, requestor, XCB_CW_EVENT_MASK, &none);
        }
    }
}

// Only deletions count, since each piece written here also raises a property event, with the state
// for a new value.
void Connection::OnRequestorProperty(const xcb_property_notify_event_t& event) {
    if (event.state != XCB_PROPERTY_DELETE)
        return;
    for (Transfer& t : transfers_) {
        if (t.incremental && t.requestor == event.window && t.property == event.atom) {
            t.wantsPiece = true;
            t.lastActivity = Clock::now();
        }
    }
}

// Sends no refusal and resets no event mask, since the window no longer exists.
void Connection::OnRequestorGone(xcb_window_t window) {
    for (Transfer& t : transfers_) {
        if (t.requestor == window) {
            {
                std::lock_guard<std::mutex> lock(t.pipe->mutex);
                t.pipe->cancelled = true;
            }
            t.pipe->room.notify_all();
        }
    }
    transfers_.remove_if([&](const Transfer& t) { return t.requestor == window; });
}

// Drops the transfers without answering their requestors or joining their threads; ReapProducers
// does the joining.
void Connection::EndTransfers() {
    for (Transfer& t : transfers_) {
        {
            std::lock_guard<std::mutex> lock(t.pipe->mutex);
            t.pipe->cancelled = true;
        }
        t.pipe->room.notify_all();
    }
    transfers_.clear();
}

// Without `wait`, joins only threads that have set `exited`. With it, cancels and joins them all,
// blocking until any read in progress returns; the threads use `this`, so none may outlive the
// connection.
void Connection::ReapProducers(bool wait) {
    for (auto it = producers_.begin(); it != producers_.end();) {
        if (wait) {
            {
                std::lock_guard<std::mutex> lock(it->second->mutex);
                it->second->cancelled = true;
            }
            it->second->room.notify_all();
        } else if (!it->second->exited) {
            ++it;
            continue;
        }
        if (it->first.joinable())
            it->first.join();
        it = producers_.erase(it);
    }
}

}  // namespace x11clip
