/*
 * Keeps a bar's range and position from start, acknowledgement and end events. The events come
 * either from the serial engine's signed values or from TranslateLanReply's flags.
 */
#include "comm/TransferProgress.h"

#include "comm/TranslateLanReply.h"

#include <algorithm>
#include <limits>

void TransferProgress::Start(std::int32_t count)
{
    // A count of 0 or less gives a range of 1.
    maximum = std::max(count, 1);
    position = 0;
    running = true;
}

void TransferProgress::Acknowledged(std::int32_t count)
{
    if (running)
        position = std::clamp(count, 0, maximum);
}

void TransferProgress::Ended(bool completed)
{
    running = false;
    if (!completed)
        position = 0;
}

void TransferProgress::CommProgress(std::int32_t value)
{
    if (value < 0)
        Start(value == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -value);
    else
        Acknowledged(value);
}

void TransferProgress::LanProgress(std::int32_t value, std::int32_t flag)
{
    switch (flag) {
    case kLanProgressMaximum: Start(value); break;
    case kLanProgressPosition: Acknowledged(value); break;
    case kLanProgressDone: Ended(true); break;
    case kLanProgressFailed: Ended(false); break;
    default: break;
    }
}
