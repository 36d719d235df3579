// The desktop clipboard as the clipboard calls reach it: on X11 over a
// connection of its own (platform/x11), elsewhere through Qt. What another
// program offers is known without asking it; its data is waited for while
// the windows keep painting.
#pragma once

#include "platform/qt/qt_clipboard.h"
#include "platform/x11/x11_clipboard.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace user::desktop {

// What the program offers, in the form each way of reaching the desktop
// takes.
class Offer : public qtbackend::ClipboardContent, public x11clip::Offer {};

// Chooses the way, once, on the GUI thread; `changed` runs there whenever
// another program takes the clipboard.
void Init(void (*changed)());
// Ends the connection of its own, if any: every offer must have been let go
// of, or its transfers would wait for it.
void Shutdown();

// Makes `offer` the desktop clipboard's; null empties it.
void Publish(std::shared_ptr<Offer> offer);
// True while the desktop clipboard holds what was published last.
bool Ours();
// The types another program offers, as far as is known now.
std::vector<std::string> Types();

enum class Result { Read, Refused, Stalled };
// Calls `use` with the bytes of `type`, at most `maxBytes` of them. The
// owner is waited for while windows paint and nothing else of the program
// runs; an owner that sends nothing for about 2 s is given up on (Stalled).
// Refused when it says it has none, sends too much, goes away, when `use`
// returns false, or when a wait is already under way.
Result Read(const std::string& type, std::uint64_t maxBytes,
            const std::function<bool(const std::uint8_t*, std::size_t)>& use);

// Runs `work` (which touches no handle) on a thread of its own and waits
// for it as Read waits, windows painting, for as long as it takes; on this
// thread when no other can be had.
void RunAside(const std::function<void()>& work);

}  // namespace user::desktop
