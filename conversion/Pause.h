#pragma once

#include <functional>

namespace Main {

// Waits the given seconds on a monotonic clock while the application goes on processing its events.
// It waits on the event loop, so the processor stays idle in between. `cutShort`, asked after events
// were processed, ends the wait early when it returns true.
void Pause(double seconds, const std::function<bool()>& cutShort = {});

} // namespace Main
