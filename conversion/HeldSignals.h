#pragma once

namespace Main {

// While one lives, an interrupt or termination (SIGINT, SIGTERM) sent to the program waits: it is
// delivered, as it was asked for, once the last one ends. Files put in place together are not left half
// done by a Ctrl+C. Any thread may hold signals; a no-op where the system has none.
class HeldSignals
{
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};

} // namespace Main
