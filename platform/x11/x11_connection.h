// The clipboard's connection to the X server and its thread. The thread
// alone makes X requests; other threads leave their wishes in the shared
// part under the lock and wake it. Reading another program's data lives in
// x11_reader.cpp, serving ours in x11_server.cpp.
#pragma once

#include "platform/x11/x11_clipboard.h"

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace x11clip {

using Clock = std::chrono::steady_clock;

// A fetch as the thread that waits for it sees it.
class FetchState final : public Fetch {
  public:
    FetchState(std::string type, std::uint64_t maxBytes)
        : type_(std::move(type)), maxBytes_(maxBytes) {}
    State Poll(std::uint64_t* received) const override;
    std::vector<std::uint8_t> Take() override;

    const std::string& Type() const { return type_; }
    std::uint64_t MaxBytes() const { return maxBytes_; }
    // From the connection's thread.
    bool Append(const std::uint8_t* bytes, std::size_t count);
    void Reserve(std::size_t count);
    void Finish(bool ok);
    bool Finished() const;

  private:
    const std::string type_;
    const std::uint64_t maxBytes_;
    mutable std::mutex mutex_;
    State state_ = State::Running;
    std::vector<std::uint8_t> bytes_;
};

// The pieces of one type a producer thread reads from a stream, for the
// connection's thread to send; at most two wait at a time.
struct Pipe {
    std::mutex mutex;
    std::condition_variable room;
    std::deque<std::vector<std::uint8_t>> pieces;
    std::size_t queuedBytes = 0;
    bool ended = false;
    bool failed = false;
    bool cancelled = false;
    std::atomic<bool> exited{false};
};

// One answer to another program's request for our data.
struct Transfer {
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0;
    xcb_atom_t target = 0;
    xcb_timestamp_t time = 0;
    bool answered = false;  // SelectionNotify sent
    bool incremental = false;
    bool wantsPiece = false;  // the requestor deleted the property
    bool sentEnd = false;
    std::size_t frontOffset = 0;  // bytes of the front piece already sent
    Clock::time_point lastActivity;
    std::shared_ptr<Pipe> pipe;
};

class Connection {
  public:
    static Connection& Get();

    bool Open(void (*changed)(), void (*wake)());
    void Close();

    void Publish(std::shared_ptr<Offer> offer);
    bool Ours();
    std::vector<std::string> ForeignTypes();
    std::shared_ptr<Fetch> StartFetch(const std::string& type, std::uint64_t maxBytes);

  private:
    struct Atoms {
        xcb_atom_t clipboard, targets, timestamp, incr, multiple, atom, integer;
        xcb_atom_t targetsProperty;
        xcb_atom_t dataProperties[4];
    };

    // Loop
    void Loop();
    void Poke();
    void ApplyWishes();
    void HandleEvent(const xcb_generic_event_t& event);
    xcb_atom_t Intern(const std::string& name);
    std::string NameOf(xcb_atom_t atom);

    // Ownership
    void OnOwner(xcb_window_t owner, std::uint8_t subtype, xcb_timestamp_t time);
    void OnSelectionClear(const xcb_selection_clear_event_t& event);
    void SetOurs(bool ours);

    // Reader (x11_reader.cpp)
    void AskTargets(xcb_timestamp_t time);
    void BeginFetch(const std::shared_ptr<FetchState>& fetch);
    void OnSelectionNotify(const xcb_selection_notify_event_t& event);
    void OnOwnProperty(const xcb_property_notify_event_t& event);
    void CheckTargetsDeadline();
    // Reads and deletes a property of our window; false on failure.
    bool ReadProperty(xcb_atom_t property, xcb_atom_t* type, std::vector<std::uint8_t>* out,
                      std::uint64_t limit);
    // The fetch's property, as ReadProperty reads it; the fetch fails when
    // it cannot be read.
    bool ReadFetched(xcb_atom_t* type, std::vector<std::uint8_t>* bytes);
    void EndFetch(bool ok);

    // Server (x11_server.cpp)
    void OnSelectionRequest(const xcb_selection_request_event_t& request);
    void OnRequestorProperty(const xcb_property_notify_event_t& event);
    void OnRequestorGone(xcb_window_t window);
    void AdvanceTransfers();
    bool Advance(Transfer& t);
    void Refuse(const xcb_selection_request_event_t& request);
    void Notify(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
                xcb_timestamp_t time);
    void StartProducer(Transfer& t, std::unique_ptr<Stream> stream);
    void EndTransfers();
    void ReapProducers(bool wait);

    xcb_connection_t* x_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_window_t root_ = 0;
    std::uint8_t fixesEvent_ = 0;
    std::uint32_t maxSend_ = 0;  // bytes of one property change
    Atoms atoms_{};
    int wakeFd_ = -1;
    std::thread thread_;
    std::atomic<bool> running_{false};
    void (*changed_)() = nullptr;
    void (*wake_)() = nullptr;

    // Shared with other threads, under mutex_.
    std::mutex mutex_;
    bool stop_ = false;
    bool offerChanged_ = false;
    std::shared_ptr<Offer> offer_;
    std::vector<std::string> offerTypes_;
    bool ours_ = false;
    // Publications asked for and claimed on the server, counted.
    std::uint64_t publishWished_ = 0;
    std::uint64_t publishDone_ = 0;
    std::condition_variable published_;
    std::vector<std::string> foreign_;
    std::shared_ptr<FetchState> fetchWish_;
    bool fetchWished_ = false;

    // The connection's thread alone.
    std::shared_ptr<Offer> served_;
    std::vector<xcb_atom_t> servedTargets_;
    std::map<xcb_atom_t, std::string> servedTypes_;
    xcb_timestamp_t ownedSince_ = 0;
    bool awaitingOwn_ = false;
    xcb_window_t owner_ = 0;
    std::map<xcb_atom_t, std::string> names_;
    // The TARGETS asked of the owner: when, and until when it may answer.
    bool askingTargets_ = false;
    xcb_timestamp_t targetsTime_ = 0;
    Clock::time_point targetsDeadline_;
    // The fetch under way.
    std::shared_ptr<FetchState> fetch_;
    xcb_atom_t fetchTarget_ = 0;
    xcb_atom_t fetchProperty_ = 0;
    xcb_window_t fetchOwner_ = 0;
    bool fetchIncremental_ = false;
    unsigned nextDataProperty_ = 0;
    std::list<Transfer> transfers_;
    std::list<std::pair<std::thread, std::shared_ptr<Pipe>>> producers_;
};

}  // namespace x11clip
