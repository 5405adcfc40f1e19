// One preview run's request and its stop message. The preview command fills
// PreviewParams from the screen and the compiled program block (80-byte
// program head, border data, region blocks; offsets counted from the block's
// first byte); every thread of the run reads it until the run has ended.
#pragma once

#include "platform/Messages.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <functional>

namespace preview {

// Thread message that ends a preview thread; both parameters 0.
inline constexpr platform::UINT WM_PREVIEW_STOP = platform::WM_USER + 1;   // 1025

struct PreviewParams {
    std::uint8_t twoColor = 0;   // 1: frames carry a green plane after the red one
    std::int32_t zoom = 1;       // 1 to 3
    std::uint32_t width = 0;     // screen width in LEDs
    std::uint32_t height = 0;    // screen height in LEDs
    QByteArray program;          // the compiled program block
};

// Where the live regions take the local date and time from; tests inject one.
using PreviewClock = std::function<QDateTime()>;
inline PreviewClock SystemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

} // namespace preview
