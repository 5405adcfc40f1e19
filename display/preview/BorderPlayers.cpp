/*
 * Decodes the border settings from the program head and runs the two border players against the
 * screen planes. A ClassicBorder keeps a red and a green ring of one byte per LED plus a turn
 * count for each. Each period it writes only the LEDs whose state changed, then steps the rings by
 * style. A MagicBorder draws its pattern into a band and moves or blinks it in the planes
 * themselves. Both players touch the planes only inside ScreenPlanes::Modify, and both return the
 * pause before their next period.
 */
#include "display/preview/BorderPlayers.h"

#include "document/DisplayImage.h"

#include <algorithm>

namespace preview {
namespace {

int U8(const QByteArray& b, qsizetype i) { return std::uint8_t(b[i]); }
// Big-endian: bytes 0x12 then 0x34 give 0x1234.
int U16(const QByteArray& b, qsizetype i) { return U8(b, i) << 8 | U8(b, i + 1); }

// Keeps the remainder in 0..m-1: Mod(-1, 5) is 4, where -1 % 5 is -1.
int Mod(int a, int m) { return ((a % m) + m) % m; }

} // namespace

BorderParams ReadProgramHead(const PreviewParams& params)
{
    BorderParams p;
    p.twoColor = params.twoColor ? 1 : 0;
    p.screenW = int(std::min<std::uint32_t>(params.width, 0xFFFF));
    p.screenH = int(std::min<std::uint32_t>(params.height, 0xFFFF));
    const QByteArray& b = params.program;
    // Too short for the head: only the colour flag and screen size are set, and kind stays 0, so
    // there is no border.
    if (b.size() < qsizetype(image::kProgramHeadSize))
        return p;
    p.kind = std::uint8_t(U8(b, 0));
    p.width = std::uint8_t(U8(b, 1));
    p.patternLength = std::uint8_t(U8(b, 2));
    p.magicEffect = std::uint8_t(U8(b, 3));
    p.magicSpeed = std::uint8_t(U8(b, 4));
    p.dataSize = std::uint16_t(U16(b, 5));
    p.classicStyle = std::uint8_t(U8(b, 19));
    p.classicSpeed = U16(b, 20);
    p.classicDirection = std::uint8_t(U8(b, 22));
    // One-colour screens ignore the colour byte, so classicColor 0 keeps the border red.
    p.classicColor = p.twoColor ? std::uint8_t(U8(b, 23)) : 0;
    if (p.kind == kBorderMagic)
        p.pattern = b.mid(qsizetype(image::kProgramHeadSize), p.dataSize);
    return p;
}

std::uint32_t GetRegionOffset(const PreviewParams& params, int slot)
{
    const QByteArray& b = params.program;
    if (slot < 0 || slot >= int(image::kMaxRegions) || b.size() < qsizetype(image::kProgramHeadSize))
        return 0;
    // Each slot takes four bytes, read as two big-endian halves with the high half first.
    const qsizetype o = qsizetype(image::kRegionTableOffset) + 4 * slot;
    return std::uint32_t(U16(b, o)) << 16 | std::uint32_t(U16(b, o + 2));
}

// ---------------------------------------------------------------- classic

ClassicBorder::ClassicBorder(const BorderParams& p, ScreenPlanes& planes, std::uint32_t seed)
    : planes_(planes), w_(p.screenW), h_(p.screenH), style_(p.classicStyle), colour_(p.classicColor),
      direction_(p.classicDirection), speed_(p.classicSpeed)
{
    if (style_ == 200) {
        std::mt19937 random(seed);
        style_ = std::uniform_int_distribution<int>(0, 18)(random);
    }
    // Each corner is counted once: a 64x16 screen gives 128 + 32 - 4 = 156. A screen narrower than
    // 2 LEDs either way has an empty ring, and Rotate and RingToPlanes then return at once.
    length_ = w_ >= 2 && h_ >= 2 ? 2 * w_ + 2 * h_ - 4 : 0;
    red_.assign(std::size_t(length_), 0);
    green_.assign(red_.size(), 0);
    FillRing();
}

std::chrono::milliseconds ClassicBorder::StepDelay() const
{
    // For styles 0-12, speed 2 gives 2 * 50 + 250 = 350 ms; styles 13-18 step every speed + 1 ms.
    if (style_ >= 0 && style_ < 13)
        return std::chrono::milliseconds(speed_ * 50 + 250);
    if (style_ >= 13 && style_ <= 18)
        return std::chrono::milliseconds(speed_ + 1);
    return std::chrono::milliseconds(100);
}

std::uint8_t ClassicBorder::PatternByte() const
{
    switch (style_) {
    // Ring position p takes bit p % 8 of this byte, MSB first; a style outside 0-18 gets an
    // all-off ring.
    case 0: case 3: case 6: case 13: case 14: case 15: case 16: case 17: case 18: return 0xFF;
    case 2: case 5: case 8: case 10: case 12: return 0xCC;
    case 1: case 4: case 7: case 9: case 11: return 0xAA;
    default: return 0;
    }
}

void ClassicBorder::RingLed(int p, int& x, int& y) const
{
    // On a 4x3 screen (ring length 10), p 0-3 is the top row and p 4 is (3,1); p 5-8 run from
    // (3,2) to (0,2), and p 9 is (0,1).
    if (p < w_) {
        x = p; y = 0;
    } else if (p < w_ + h_ - 2) {
        x = w_ - 1; y = p - (w_ - 1);
    } else if (p < 2 * w_ + h_ - 2) {
        x = w_ - 1 - (p - (w_ + h_ - 2)); y = h_ - 1;
    } else {
        x = 0; y = 2 * w_ + 2 * h_ - 4 - p;
    }
}

void ClassicBorder::Fill(std::vector<std::uint8_t>& ring, std::uint8_t pattern)
{
    // A fill resets the ring's turn count, which undoes any rotation.
    for (int p = 0; p < length_; ++p)
        SetBit(ring, p, pattern & (0x80 >> (p % 8)));
    ShiftOf(ring) = 0;
}

int& ClassicBorder::ShiftOf(const std::vector<std::uint8_t>& ring)
{
    // Picks the count by address: any vector other than red_ is taken as green.
    return &ring == &red_ ? redShift_ : greenShift_;
}

bool ClassicBorder::RedBit(int p) const
{
    // With shift 3 on a 10-LED ring, position 0 shows stored bit 7.
    return length_ > 0 && Bit(red_, Mod(p - redShift_, length_));
}

bool ClassicBorder::GreenBit(int p) const
{
    return length_ > 0 && Bit(green_, Mod(p - greenShift_, length_));
}

// Runs of the pattern, the rest off: 1 run of L/2, 2 of L/4 or 4 of L/8,
// spread evenly from bit 0.
void ClassicBorder::FillRuns(std::vector<std::uint8_t>& ring, std::uint8_t pattern, int runs)
{
    Fill(ring, 0);
    const int L = length_;
    // L 156 with 2 runs gives 39 bits at 0 and 78; with 4 runs, 19 bits at 0, 39, 78 and 117.
    const int len = L / (2 * runs);
    const int starts[] = {0, runs == 2 ? L / 2 : L / 4, L / 2, L / 2 + L / 4};
    for (int r = 0; r < runs; ++r) {
        const int start = starts[r];
        for (int p = start; p < start + len && p < length_; ++p)
            SetBit(ring, p, pattern & (0x80 >> (p % 8)));
    }
}

void ClassicBorder::FillRing()
{
    const std::uint8_t P = PatternByte();
    // Styles 11-12 put green on the complement of red, so the two colours alternate LED by LED. In
    // 11-12 and 16-18, red is filled whatever colour_ is, and green only when colour_ is not 0.
    if (style_ >= 0 && style_ <= 10) {
        if (RedUsed())
            Fill(red_, P);
        if (GreenUsed())
            Fill(green_, P);
    } else if (style_ == 11 || style_ == 12) {
        Fill(red_, P);
        if (colour_ != 0)
            Fill(green_, std::uint8_t(~P));
    } else if (style_ >= 13 && style_ <= 15) {
        const int runs = 1 << (style_ - 13);
        if (RedUsed())
            FillRuns(red_, P, runs);
        if (GreenUsed())
            FillRuns(green_, P, runs);
    } else if (style_ >= 16 && style_ <= 18) {
        const int runs = 1 << (style_ - 16);
        FillRuns(red_, P, runs);
        if (colour_ != 0)
            FillRuns(green_, P, runs);
    }
}

// A ring keeps its bits where they were filled and counts how far they have
// turned: ring position p shows stored bit p - shift.
void ClassicBorder::Rotate(std::vector<std::uint8_t>& ring, bool anticlockwise)
{
    if (length_ == 0)
        return;
    int& shift = ShiftOf(ring);
    // Only the count changes, wrapping within 0..length-1: clockwise adds one and anticlockwise
    // takes one.
    shift = anticlockwise ? (shift == 0 ? length_ - 1 : shift - 1) : (shift + 1 == length_ ? 0 : shift + 1);
}

// Only the border writes the ring's LEDs (regions lie inside it), so what
// it wrote last is what they show: a ring position is written when its bit
// differs from that. A half ring running at speed 0 thus writes two LEDs a
// period, not the whole ring, and the planes are locked only to write them.
void ClassicBorder::RingToPlanes()
{
    if (length_ == 0)
        return;
    // kUnwritten matches no two-bit state, so the first call writes every ring LED.
    if (written_.empty())
        written_.assign(std::size_t(length_), kUnwritten);
    // An unused colour is masked out of both the change test and the plane write.
    const std::uint8_t redMask = RedUsed() ? 1 : 0, greenMask = GreenUsed() ? 2 : 0;
    // Position p shows stored bit p - shift: the ring is scanned in
    // stretches over which neither colour's stored index wraps round.
    int qr = Mod(-redShift_, length_), qg = Mod(-greenShift_, length_);
    toWrite_.clear();
    for (int p = 0; p < length_;) {
        // With L 10, qr 7 and qg 0, the first stretch is positions 0-2 (stored red bits 7-9); qr
        // then wraps to 0 for the rest.
        const int end = std::min({length_, p + length_ - qr, p + length_ - qg});
        const std::uint8_t* r = red_.data() + qr;
        const std::uint8_t* g = green_.data() + qg;
        for (int i = 0; i < end - p; ++i) {
            const auto now = std::uint8_t((r[i] & redMask) | ((g[i] << 1) & greenMask));
            if (now != written_[std::size_t(p + i)]) {
                written_[std::size_t(p + i)] = now;
                toWrite_.push_back(p + i);
            }
        }
        qr = (qr + end - p) % length_;
        qg = (qg + end - p) % length_;
        p = end;
    }
    if (toWrite_.empty())
        return;
    // All changed LEDs are written under one lock; written_ already holds their new state.
    planes_.Modify([&](PlaneBits& red, PlaneBits& green) {
        for (const int p : toWrite_) {
            int x = 0, y = 0;
            RingLed(p, x, y);
            const std::uint8_t now = written_[std::size_t(p)];
            if (redMask)
                red.Set(x, y, now & 1);
            if (greenMask)
                green.Set(x, y, now & 2);
        }
    });
}

std::chrono::milliseconds ClassicBorder::Period()
{
    // What a step changes reaches the planes only on the next call, after the pause returned here.
    RingToPlanes();
    return Advance();
}

std::chrono::milliseconds ClassicBorder::Periods(std::chrono::milliseconds atLeast)
{
    // The steps in between change only the rings; the planes take the
    // state the last of them left at the next turn, as a paint would.
    auto pause = Period();
    // A running style at speed 0 (1 ms a step) with atLeast of 16 ms writes the planes once and
    // steps 16 times.
    while (pause < atLeast)
        pause += Advance();
    return pause;
}

std::chrono::milliseconds ClassicBorder::Advance()
{
    const std::uint8_t P = PatternByte();
    const bool anti = direction_ != 0;
    switch (style_) {
    case 3: case 4: case 5: {
        // Blinking ignores the pattern byte: even steps turn the ring all on and odd steps all
        // off.
        const std::uint8_t blink = k_ % 2 == 0 ? 0xFF : 0x00;
        if (RedUsed())
            Fill(red_, blink);
        if (GreenUsed())
            Fill(green_, blink);
        break;
    }
    case 6: case 7: case 8:
        // k_ % 3 of 0, 1 and 2 gives red only, then green only, then both; green is refilled only
        // when colour_ is not 0.
        Fill(red_, k_ % 3 == 1 ? 0 : P);
        if (colour_ != 0)
            Fill(green_, k_ % 3 == 0 ? 0 : P);
        break;
    case 9: case 10: case 13: case 14: case 15:
        Rotate(red_, anti);
        if (colour_ != 0)
            Rotate(green_, anti);
        break;
    case 11: case 12: case 16: case 17: case 18:
        Rotate(red_, anti);
        if (colour_ != 0)
            Rotate(green_, !anti);
        break;
    default:
        break;
    }
    ++k_;
    return StepDelay();
}

// ---------------------------------------------------------------- magic

MagicBorder::MagicBorder(const BorderParams& p, ScreenPlanes& planes)
    : planes_(planes), twoColor_(p.twoColor != 0), w_(p.screenW), h_(p.screenH), band_(p.width),
      length_(p.patternLength), effect_(p.magicEffect), speed_(p.magicSpeed), pattern_(p.pattern)
{
    // Length 0 means there is no pattern, and Period only waits.
    if (length_ > 0) {
        if (effect_ == 1) {
            // Anticlockwise feed columns start in L..2L-1: w 64, h 16 and L 10 give u_ 13 and v_
            // 15.
            u_ = Mod(w_ - 1, length_) + length_;
            v_ = Mod(h_ - 1, length_) + length_;
        } else {
            u_ = v_ = length_ - 1;
        }
    }
}

bool MagicBorder::PatternBit(int row, int t) const
{
    if (length_ <= 0)
        return false;
    // Rows are padded to whole bytes. L 12 gives 2 bytes a row, so bit t of row 1 lies in byte 2 +
    // (t mod 12) / 8.
    const int rowBytes = (length_ + 7) / 8;
    const int col = Mod(t, length_);
    const qsizetype i = qsizetype(row) * rowBytes + col / 8;
    return i >= 0 && i < pattern_.size() && (std::uint8_t(pattern_[i]) & (0x80 >> (col % 8)));
}

// Calls fn(x, y, depth, t) for every LED of the band: the four sides cut on
// the diagonal at the corners, t the distance from the side's first corner
// going clockwise.
template <class Fn>
void MagicBorder::ForEachBandLed(Fn&& fn) const
{
    // Ring d lies d LEDs in from the edge. Each side starts at its own first corner and stops one
    // short of the next corner, which the next side takes.
    for (int d = 0; d < band_; ++d) {
        for (int x = d; x <= w_ - 2 - d; ++x)
            fn(x, d, d, x);
        for (int y = d; y <= h_ - 2 - d; ++y)
            fn(w_ - 1 - d, y, d, y);
        for (int x = w_ - 1 - d; x >= d + 1; --x)
            fn(x, h_ - 1 - d, d, w_ - 1 - x);
        for (int y = h_ - 1 - d; y >= d + 1; --y)
            fn(d, y, d, h_ - 1 - y);
    }
}

void MagicBorder::DrawPattern()
{
    planes_.Modify([&](PlaneBits& red, PlaneBits& green) {
        ForEachBandLed([&](int x, int y, int d, int t) {
            // Sets bits only: red comes from pattern row d, green from row band + d.
            if (PatternBit(d, t))
                red.Set(x, y, true);
            if (twoColor_ && PatternBit(band_ + d, t))
                green.Set(x, y, true);
        });
    });
}

void MagicBorder::ClearBorder()
{
    planes_.Modify([&](PlaneBits& red, PlaneBits& green) {
        ForEachBandLed([&](int x, int y, int, int) {
            red.Set(x, y, false);
            green.Set(x, y, false);
        });
    });
}

// Shifts every ring of the band one LED along each side, and each side's loop reads its end corner
// before that corner is rewritten. Clockwise, all four corners take column v_ + d. Anticlockwise,
// the LED beside each corner takes column u_ - d on the top and bottom, and v_ - d on the sides.
// No bit passes round a corner: each side is fed from the pattern.
void MagicBorder::Move(PlaneBits& plane, int rowBase, bool clockwise)
{
    const int W = w_, H = h_;
    for (int d = 0; d < band_; ++d) {
        if (clockwise) {
            const bool in = PatternBit(rowBase + d, v_ + d);
            for (int x = W - 2 - d; x >= d + 1; --x)   // top: right
                plane.Set(x, d, plane.Get(x - 1, d));
            if (d <= W - 2 - d)
                plane.Set(d, d, in);
            for (int x = d + 1; x <= W - 2 - d; ++x)   // bottom: left
                plane.Set(x, H - 1 - d, plane.Get(x + 1, H - 1 - d));
            if (W - 1 - d >= d + 1)
                plane.Set(W - 1 - d, H - 1 - d, in);
            for (int y = d + 1; y <= H - 2 - d; ++y)   // left: up
                plane.Set(d, y, plane.Get(d, y + 1));
            if (H - 1 - d >= d + 1)
                plane.Set(d, H - 1 - d, in);
            for (int y = H - 2 - d; y >= d + 1; --y)   // right: down
                plane.Set(W - 1 - d, y, plane.Get(W - 1 - d, y - 1));
            if (d <= H - 2 - d)
                plane.Set(W - 1 - d, d, in);
        } else {
            const bool inH = PatternBit(rowBase + d, u_ - d);
            const bool inV = PatternBit(rowBase + d, v_ - d);
            for (int x = d; x <= W - 3 - d; ++x)       // top: left
                plane.Set(x, d, plane.Get(x + 1, d));
            if (W - 2 - d >= d)
                plane.Set(W - 2 - d, d, inH);
            for (int x = W - 1 - d; x >= d + 2; --x)   // bottom: right
                plane.Set(x, H - 1 - d, plane.Get(x - 1, H - 1 - d));
            if (d + 1 <= W - 1 - d)
                plane.Set(d + 1, H - 1 - d, inH);
            for (int y = H - 1 - d; y >= d + 2; --y)   // left: down
                plane.Set(d, y, plane.Get(d, y - 1));
            if (d + 1 <= H - 1 - d)
                plane.Set(d, d + 1, inV);
            for (int y = d; y <= H - 3 - d; ++y)       // right: up
                plane.Set(W - 1 - d, y, plane.Get(W - 1 - d, y + 1));
            if (H - 2 - d >= d)
                plane.Set(W - 1 - d, H - 2 - d, inV);
        }
    }
}

std::chrono::milliseconds MagicBorder::Period()
{
    // The pattern is drawn once, and its first period follows at once.
    if (!started_) {
        started_ = true;
        DrawPattern();
    }
    if (length_ <= 0)
        return Delay();
    switch (effect_) {
    case 0:
    case 1: {
        const bool clockwise = effect_ == 0;
        planes_.Modify([&](PlaneBits& red, PlaneBits& green) {
            Move(red, 0, clockwise);
            if (twoColor_)
                Move(green, band_, clockwise);
        });
        // Clockwise, the counters run down through L-1..0; anticlockwise, they run up through
        // L..2L-1. Either way, each period feeds the next pattern column.
        if (clockwise) {
            u_ = u_ == 0 ? length_ - 1 : u_ - 1;
            v_ = v_ == 0 ? length_ - 1 : v_ - 1;
        } else {
            u_ = u_ == 2 * length_ - 1 ? length_ : u_ + 1;
            v_ = v_ == 2 * length_ - 1 ? length_ : v_ + 1;
        }
        break;
    }
    case 2:
        // v_ counts periods from L-1. The band is redrawn when v_ % 8 reaches 4 and cleared when
        // it reaches 0, so it stays on for four periods and off for four.
        ++v_;
        if (v_ % 8 == 4)
            DrawPattern();
        else if (v_ % 8 == 0)
            ClearBorder();
        break;
    default:
        break;
    }
    return Delay();
}

} // namespace preview
