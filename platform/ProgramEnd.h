#pragma once

#include <functional>

// Ends the whole program at once: the event loop stops without asking any
// window to close. Tests install a handler to record the request instead.
namespace ProgramEnd {

void now();
// Whether now() ended the program, without asking any window: their unsaved
// work is still on screen as the program goes.
bool endedAtOnce();
// Replaces what now() does; an empty handler restores the default.
void setHandler(std::function<void()> handler);

} // namespace ProgramEnd
