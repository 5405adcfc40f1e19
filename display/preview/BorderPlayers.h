// The program's border in the preview. A classic border is a one-LED frame
// round the screen (static, blinking, cycling colours or running, by style);
// a magic border is a band filled with a pattern that runs round the screen
// or blinks. Like the region player, each player's Period() runs one turn and
// returns the pause that follows; the border thread does the waiting.
#pragma once

#include "display/preview/PreviewTypes.h"
#include "display/preview/ScreenPlanes.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace preview {

inline constexpr std::uint8_t kBorderNone = 0;
inline constexpr std::uint8_t kBorderClassic = 1;
inline constexpr std::uint8_t kBorderMagic = 2;

struct BorderParams {
    std::uint8_t twoColor = 0;
    std::uint8_t kind = 0;          // head byte 0
    std::uint8_t width = 0;         // band width in LEDs (magic)
    std::uint8_t patternLength = 0;
    std::uint8_t magicEffect = 0;
    std::uint8_t magicSpeed = 0;
    std::uint16_t dataSize = 0;
    std::uint8_t classicStyle = 201;
    std::uint8_t classicColor = 0;  // 0 red, 1 green, 2 both; 0 on one-colour screens
    std::uint8_t classicDirection = 0;
    std::int32_t classicSpeed = 0;
    int screenW = 0;
    int screenH = 0;
    QByteArray pattern;             // magic border data: red rows, then green rows
};

// Reads the 80-byte program head (and, for a magic border, the border data
// behind it). A block shorter than its head gives kind 0: no border.
BorderParams ReadProgramHead(const PreviewParams& params);
// Region block offset of slot i (0-7) of the program head; 0 when empty.
std::uint32_t GetRegionOffset(const PreviewParams& params, int slot);

class ClassicBorder {
public:
    // A style of 200 is replaced once by a draw from 0 to 18.
    ClassicBorder(const BorderParams& p, ScreenPlanes& planes, std::uint32_t seed = std::random_device{}());

    int Style() const { return style_; }
    std::chrono::milliseconds StepDelay() const;
    std::uint8_t PatternByte() const;
    // Ring length 2W + 2H - 4 and the screen LED of ring bit p (clockwise
    // from the top-left corner).
    int RingLength() const { return length_; }
    void RingLed(int p, int& x, int& y) const;
    bool RedBit(int p) const;
    bool GreenBit(int p) const;

    // Writes the rings to the planes, then changes them by style.
    std::chrono::milliseconds Period();
    // One period, then as many more as fall within `atLeast` without
    // writing the planes in between; returns the pause they add up to. A
    // border stepping every millisecond thus wakes its thread a few times
    // per paint of the preview, not once per step, and keeps its pace.
    std::chrono::milliseconds Periods(std::chrono::milliseconds atLeast);

private:
    // A ring holds one byte (0 or 1) per position, so that the positions a
    // period changed are found by a plain scan.
    static bool Bit(const std::vector<std::uint8_t>& ring, int p) { return ring[std::size_t(p)] != 0; }
    static void SetBit(std::vector<std::uint8_t>& ring, int p, bool on) { ring[std::size_t(p)] = on ? 1 : 0; }
    void FillRuns(std::vector<std::uint8_t>& ring, std::uint8_t pattern, int runs);
    void FillRing();
    void Fill(std::vector<std::uint8_t>& ring, std::uint8_t pattern);
    void Rotate(std::vector<std::uint8_t>& ring, bool anticlockwise);
    int& ShiftOf(const std::vector<std::uint8_t>& ring);
    void RingToPlanes();
    std::chrono::milliseconds Advance();   // changes the rings by style, returns the step's pause
    bool RedUsed() const { return colour_ == 0 || colour_ == 2; }
    bool GreenUsed() const { return colour_ == 1 || colour_ == 2; }

    ScreenPlanes& planes_;
    int w_, h_;
    int style_;
    int colour_;
    int direction_;
    int speed_;
    int length_;
    long long k_ = 0;
    std::vector<std::uint8_t> red_, green_;
    int redShift_ = 0, greenShift_ = 0;
    // What each ring position last wrote to the planes: bit 0 red, bit 1
    // green, kUnwritten before the first write.
    static constexpr std::uint8_t kUnwritten = 0xFF;
    std::vector<std::uint8_t> written_;
    std::vector<int> toWrite_;   // ring positions whose LEDs differ from it
};

class MagicBorder {
public:
    MagicBorder(const BorderParams& p, ScreenPlanes& planes);

    // Sets (ors) the pattern into the band; ClearBorder turns the band off.
    void DrawPattern();
    void ClearBorder();
    // The first call draws the pattern; every call runs one period.
    std::chrono::milliseconds Period();
    std::chrono::milliseconds Delay() const { return std::chrono::milliseconds(speed_ * 5 + 10); }

private:
    // Bit t of pattern row `row` (red rows 0..B-1, green rows B..2B-1).
    bool PatternBit(int row, int t) const;
    template <class Fn> void ForEachBandLed(Fn&& fn) const;
    void Move(PlaneBits& plane, int rowBase, bool clockwise);

    ScreenPlanes& planes_;
    bool twoColor_;
    int w_, h_;
    int band_;
    int length_;
    int effect_;
    int speed_;
    QByteArray pattern_;
    bool started_ = false;
    int u_ = 0, v_ = 0;
};

} // namespace preview
