// One transfer's progress as a bar shows it, for every window that shows one
// (the send window, each row of the multi-screen window, the status bar): the
// range is the transfer's own count of packets or blocks, the position is
// what the controller has acknowledged, and a transfer that fails shows an
// empty bar, never a full one.
#pragma once

#include <cstdint>

struct TransferProgress {
    std::int32_t maximum = 100;   // never 0: a bar shows that as "busy" for good
    std::int32_t position = 0;
    bool running = false;

    // A transfer of `count` packets or blocks begins.
    void Start(std::int32_t count);
    // The controller acknowledged `count` of them; ignored while no transfer
    // that this bar knows the count of runs.
    void Acknowledged(std::int32_t count);
    // The transfer ended; a failed one leaves the bar empty.
    void Ended(bool completed);

    // The serial engine's convention: a negative value announces a new count,
    // any other is an acknowledged count.
    void CommProgress(std::int32_t value);
    // TranslateLanReply's flags (LanProgressFlag).
    void LanProgress(std::int32_t value, std::int32_t flag);
};
