// The two LED bit planes of the whole screen that a preview run plays into:
// region and border players write their own LEDs, the display thread reads
// all of them. Every access goes through the planes' lock, so a byte shared
// by a region and the border never loses bits to a concurrent update.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace preview {

// Bit access to one plane: row y starts at byte y * rowBytes, bit 7 of a byte
// is the leftmost of its eight LEDs. LEDs outside the plane read as off and
// are never written.
class PlaneBits {
public:
    PlaneBits(std::span<std::uint8_t> bytes, int width, int height, int rowBytes, bool* changed = nullptr)
        : bytes_(bytes), width_(width), height_(height), rowBytes_(rowBytes), changed_(changed) {}

    bool Get(int x, int y) const
    {
        if (!Inside(x, y))
            return false;
        return bytes_[std::size_t(y) * rowBytes_ + x / 8] & (0x80 >> (x % 8));
    }
    void Set(int x, int y, bool on)
    {
        if (!Inside(x, y))
            return;
        std::uint8_t& b = bytes_[std::size_t(y) * rowBytes_ + x / 8];
        const std::uint8_t mask = std::uint8_t(0x80 >> (x % 8));
        const std::uint8_t was = b;
        b = on ? std::uint8_t(b | mask) : std::uint8_t(b & ~mask);
        if (changed_ && b != was)
            *changed_ = true;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < rowBytes_ * 8 && x < width_ && y < height_; }

    std::span<std::uint8_t> bytes_;
    int width_;
    int height_;
    int rowBytes_;
    bool* changed_;
};

class ScreenPlanes {
public:
    // Row length is width / 8 bytes (whole bytes only); both planes start off.
    ScreenPlanes(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int RowBytes() const { return rowBytes_; }
    std::size_t PlaneSize() const { return red_.size(); }

    // Runs fn(red, green) under the lock with bit access to both planes.
    template <class Fn>
    void Modify(Fn&& fn)
    {
        std::lock_guard lock(mutex_);
        bool changed = false;
        PlaneBits red(red_, width_, height_, rowBytes_, &changed);
        PlaneBits green(green_, width_, height_, rowBytes_, &changed);
        fn(red, green);
        if (changed)
            changes_.fetch_add(1, std::memory_order_release);
    }

    // Copies bits [bitOffset, bitOffset + w) of each of the h rows of a
    // region buffer (rows of `srcRowBytes` bytes) into the plane at column
    // x + ... : screen LED (x + i, y + r) takes buffer bit bitOffset + i of
    // row r. LEDs outside the screen are skipped.
    void CopyRegion(std::span<const std::uint8_t> srcRed, std::span<const std::uint8_t> srcGreen, bool withGreen,
                    int srcRowBytes, int bitOffset, int x, int y, int w, int h);

    // Copies both planes out (for painting without holding the lock) and
    // returns the change count they were taken at.
    std::uint64_t Snapshot(std::vector<std::uint8_t>& red, std::vector<std::uint8_t>& green) const;

    // Counts the writes that changed at least one LED; a reader that saw the
    // same count before has nothing new to show.
    std::uint64_t Changes() const { return changes_.load(std::memory_order_acquire); }

private:
    void CopyAlignedRegion(std::span<const std::uint8_t> srcRed, std::span<const std::uint8_t> srcGreen,
                           bool withGreen, int srcRowBytes, int bitOffset, int x, int y, int w, int h);

    int width_;
    int height_;
    int rowBytes_;
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> red_;
    std::vector<std::uint8_t> green_;
    std::atomic<std::uint64_t> changes_{0};
};

} // namespace preview
