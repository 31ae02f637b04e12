#pragma once

#include <functional>

namespace TestSupport {

// Runs a real event loop until the predicate holds or the time is up.
// Qt WebEngine does its work from the event loop; the QTRY_ macros sleep
// between rounds of events, which slows page loads down by seconds.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 20000);

} // namespace TestSupport
