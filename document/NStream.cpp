/*
 * Implements NStream's resizing, writing and bounded reading over its QByteArray and position.
 */
#include "document/NStream.h"

#include <cstring>

void NStream::SetSize(qsizetype n)
{
    // A negative size is treated as 0.
    if (n < 0)
        n = 0;
    const qsizetype old = buf_.size();
    buf_.resize(n);
    // Growth is zero-filled explicitly.
    if (n > old)
        std::memset(buf_.data() + old, 0, size_t(n - old));
    // The position never exceeds the size, so Write never leaves a gap.
    if (pos_ > n)
        pos_ = n;
}

void NStream::Write(const void* data, qsizetype n)
{
    if (n <= 0)
        return;
    if (pos_ + n > buf_.size())
        buf_.resize(pos_ + n);
    std::memcpy(buf_.data() + pos_, data, size_t(n));
    pos_ += n;
}

void NStream::WriteU16BE(std::uint16_t v)
{
    const std::uint8_t b[2] = {std::uint8_t(v >> 8), std::uint8_t(v)};
    Write(b, 2);
}

void NStream::WriteU32BE(std::uint32_t v)
{
    const std::uint8_t b[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    Write(b, 4);
}

qsizetype NStream::Read(void* out, qsizetype n)
{
    if (n <= 0)
        return 0;
    // A read at or past the end copies nothing and returns 0.
    const qsizetype avail = buf_.size() - pos_;
    const qsizetype k = n < avail ? n : avail;
    if (k > 0)
        std::memcpy(out, buf_.constData() + pos_, size_t(k));
    pos_ += k;
    return k;
}
