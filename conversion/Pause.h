#pragma once

namespace Main {

// Waits the given seconds on a monotonic clock while the application goes on processing its events.
// It waits on the event loop, so the processor stays idle in between.
void Pause(double seconds);

} // namespace Main
