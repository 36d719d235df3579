// The desktop clipboard over a connection of its own to the X server, on a
// thread of its own: nothing another program does (answering late, never,
// or dying half-way) holds the window system's thread. It learns what
// another program offers as soon as the clipboard changes, fetches data on
// request, and serves what this program offers a piece at a time. No Qt and
// no window-system type appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace x11clip {

// One type of what this program offers, read on a thread of the
// connection's own; Read may wait.
class Stream {
  public:
    virtual ~Stream() = default;
    // Replaces `piece` with the next bytes; an empty piece ends the data.
    // False when the data cannot be had (withdrawn, no memory).
    virtual bool Read(std::vector<std::uint8_t>* piece) = 0;
};

// What this program offers. Types is asked once, by Publish; Open on the
// connection's thread, for one of those types.
class Offer {
  public:
    virtual ~Offer() = default;
    virtual std::vector<std::string> Types() const = 0;
    virtual std::unique_ptr<Stream> Open(const std::string& type) = 0;
};

// Connects to the display $DISPLAY names. `changed` is called on the
// connection's thread whenever the clipboard passes to another program or
// is left empty; `wake` whenever something a waiter looks at has moved (the
// types another program offers, bytes of a fetch). False when there is no
// X server or it lacks the XFixes extension.
bool Start(void (*changed)(), void (*wake)());
// Ends the connection and every transfer; the offer is let go.
void Stop();

// Takes the clipboard for `offer` (null: lets it go if it is ours).
void Publish(std::shared_ptr<Offer> offer);
// True while the clipboard is this program's.
bool Ours();
// The types another program offers, as far as it has said: empty until it
// answers, and for good when it does not.
std::vector<std::string> ForeignTypes();

// A transfer of another program's data, polled by the thread that waits
// for it.
class Fetch {
  public:
    enum class State { Running, Done, Failed };
    virtual ~Fetch() = default;
    // The state, and the bytes received so far.
    virtual State Poll(std::uint64_t* received) const = 0;
    // The bytes, once Done (taken once).
    virtual std::vector<std::uint8_t> Take() = 0;
};

// Asks the clipboard's owner for `type`; more than `maxBytes` fails the
// fetch. A fetch begun before is dropped; so is this one once let go of.
std::shared_ptr<Fetch> StartFetch(const std::string& type, std::uint64_t maxBytes);

}  // namespace x11clip
