// NStream: the one in-memory byte stream of the document: region data,
// border data, rich content and border-pattern streams, and compiled display
// images. A growable byte buffer with a read/write position, like a classic
// memory stream: writing at the position overwrites and extends; reading
// never passes the end.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <span>

class NStream {
public:
    NStream() = default;
    explicit NStream(QByteArray bytes) : buf_(std::move(bytes)) {}

    qsizetype Size() const { return buf_.size(); }
    qsizetype Position() const { return pos_; }
    // Moves the position; clamped to 0..Size().
    void Seek(qsizetype pos) { pos_ = pos < 0 ? 0 : (pos > buf_.size() ? buf_.size() : pos); }
    void Clear() { buf_.clear(); pos_ = 0; }
    // Truncates or zero-extends; the position is kept within the new size.
    void SetSize(qsizetype n);

    // Writes at the position and advances it.
    void Write(const void* data, qsizetype n);
    void Write(std::span<const std::uint8_t> bytes) { Write(bytes.data(), qsizetype(bytes.size())); }
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    void WriteByte(std::uint8_t b) { Write(&b, 1); }
    void WriteU16BE(std::uint16_t v);
    void WriteU32BE(std::uint32_t v);

    // Reads up to n bytes at the position; returns how many were read.
    qsizetype Read(void* out, qsizetype n);

    // Replaces the whole content and rewinds.
    void Assign(QByteArray bytes) { buf_ = std::move(bytes); pos_ = 0; }
    // Appends another stream's whole content at the position.
    void CopyFrom(const NStream& other) { Write(other.buf_); }

    const QByteArray& Bytes() const { return buf_; }
    const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(buf_.constData()); }
    std::uint8_t* MutableData() { return reinterpret_cast<std::uint8_t*>(buf_.data()); }

private:
    QByteArray buf_;
    qsizetype pos_ = 0;
};
