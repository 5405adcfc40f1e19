/*
 * Runs the transitions that bring a region's incoming frame onto its shown frame, one step per
 * call. StepCount gives how many steps an effect code takes for a region size, and RunStep applies
 * step s of that code to a RegionFrames. Most effects build on what earlier steps left in the
 * shown frame, so steps run in order 0..n-1. The helpers in the unnamed namespace each draw one
 * step of one effect family.
 */
#include "display/preview/Effects.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace preview {
namespace {

int Mod(int a, int m) { return ((a % m) + m) % m; }

void ShiftRow(RegionFrames& f, int y, int dir)
{
    f.ShiftRow(y, dir);
}

void MoveInFromRight(RegionFrames& f, int y, int s)
{
    // Step s moves the row by one and puts incoming column s at the right edge, so columns 0..W-1
    // enter in order over W steps.
    ShiftRow(f, y, -1);
    f.SetPixel(f.W() - 1, y, f.GetPixel(Buf::Incoming, s, y));
}

void MoveInFromLeft(RegionFrames& f, int y, int s)
{
    ShiftRow(f, y, +1);
    // Step s puts incoming column W-1-s at x 0.
    f.SetPixel(0, y, f.GetPixel(Buf::Incoming, f.W() - 1 - s, y));
}

// Rows of the incoming frame that a squeeze to n rows keeps: row i (counted
// from the top, or from the bottom when fromBottom) is kept when
// floor((i + 1) n / H) > floor(i n / H).
std::vector<int> TakenRows(int n, int h, bool fromBottom)
{
    std::vector<int> rows;
    for (int i = 0; i < h; ++i) {
        // n 3 of h 8 keeps rows 2, 5 and 7 (from the bottom: 5, 2 and 0). The 64-bit products
        // avoid overflow.
        if (((long long)(i + 1) * n) / h > ((long long)i * n) / h)
            rows.push_back(fromBottom ? h - 1 - i : i);
    }
    return rows;
}

void PutRows(RegionFrames& f, const std::vector<int>& rows, int firstShownRow, int dir = 1)
{
    // Rows are placed downward for dir 1 and upward for -1; shown rows outside the stretch keep
    // what they had.
    int to = firstShownRow;
    for (int r : rows) {
        f.CopyRow(Buf::Incoming, r, to);
        to += dir;
    }
}

// Effect 15's end point at step s: up the right edge, then left along the top.
void Sweep15(RegionFrames& f, int s)
{
    const int w = f.W(), h = f.H();
    // On a 5x3 region the end point goes (4,2), (4,1), (4,0), then along the top to (0,0) at s 6,
    // the last of w + h - 1 steps.
    const int px = s <= h - 1 ? w - 1 : w - 1 - (s - h + 1);
    const int py = s <= h - 1 ? h - 1 - s : 0;
    f.DrawLine(0, h - 1, px, py, kReveal);
}

void Sweep16(RegionFrames& f, int s)
{
    const int w = f.W(), h = f.H();
    const int px = s <= h - 1 ? 0 : s - h + 1;
    const int py = s <= h - 1 ? h - 1 - s : 0;
    f.DrawLine(w - 1, h - 1, px, py, kReveal);
}

void Fan17(RegionFrames& f, int s)
{
    const int w = f.W(), h = f.H();
    // Lines run from the bottom middle, and their ends move outward along the top, then down the
    // sides. On 6x4 the ends are (2,0) and (3,0) at s 0, (0,0) and (5,0) at s 2, and (0,3) and
    // (5,3) at s 5, the last step.
    const int mL = (w - 1) / 2, mR = w / 2;
    const int t = s <= mL ? 0 : s - mL;
    f.DrawLine(mL, h - 1, std::max(mL - s, 0), t, kReveal);
    f.DrawLine(mR, h - 1, std::min(mR + s, w - 1), t, kReveal);
}

void Turn19(RegionFrames& f, int s)
{
    const int w = f.W(), h = f.H();
    const int mL = (w - 1) / 2, mR = w / 2;
    // Two hands turn together from centres one row apart (the same row for odd h). On 6x4 the
    // centres are (2,1) and (3,2), and the ends go (2,3),(3,0) at s 0, (0,3),(5,0) at s 2,
    // (0,0),(5,3) at s 5, and (2,0),(3,3) at s 7.
    const int lcx = mL, lcy = h / 2 - 1 + h % 2;
    const int rcx = mR, rcy = h / 2;
    int lx, ly, rx, ry;
    if (s < mL) {
        lx = mL - s; ly = h - 1;
        rx = mR + s; ry = 0;
    } else if (const int u = s - mL; u <= h - 1) {
        lx = 0; ly = h - 1 - u;
        rx = w - 1; ry = u;
    } else {
        const int v = u - h + 1;
        lx = v; ly = 0;
        rx = w - 1 - v; ry = h - 1;
    }
    f.DrawLine(lcx, lcy, lx, ly, kReveal);
    f.DrawLine(rcx, rcy, rx, ry, kReveal);
}

// Cascade: lines i0 + 7m, m = 0..min(s, 7); lines at or past `count` skipped.
template <class Reveal>
void Cascade(int s, int count, Reveal reveal)
{
    // With 16 lines, steps 0-8 reveal 0; 1 and 8; 2 and 9; and so on through 7 and 14; then 15.
    const int i0 = s <= 7 ? s : 8 * s - 49;
    for (int m = 0; m <= std::min(s, 7); ++m) {
        const int line = i0 + 7 * m;
        if (line >= 0 && line < count)
            reveal(line);
    }
}

// 16 lines take 9 steps and 64 lines take 15; the last step's first line is 8s - 49, which is 63
// for s 14.
int CascadeSteps(int n) { return (n - 8) / 8 + 8; }

// Falling rows (28, 29) and, mirrored, rising rows (30, 31). Row indices go
// through `row` so that the same code runs upside down.
void FallingRows(RegionFrames& f, int s, bool clearTop, bool mirrored)
{
    static constexpr std::array<std::uint8_t, 4> M4 = {0x09, 0x22, 0x84, 0x50};
    static constexpr std::array<std::uint8_t, 3> M3 = {0x22, 0x84, 0x50};
    const int h = f.H();
    const int w = f.W();
    auto row = [&](int r) { return mirrored ? h - 1 - r : r; };
    // Mask bit of region column x: the byte mask applies to buffer bytes.
    auto inMask = [&](std::uint8_t m, int x) { return (m & (0x80 >> ((f.BitOffset() + x) % 8))) != 0; };
    const int planes = f.TwoColor() ? 2 : 1;
    for (int pl = 0; pl < planes; ++pl) {
        auto shown = pl == 0 ? f.Red(Buf::Shown) : f.Green(Buf::Shown);
        auto incoming = pl == 0 ? f.Red(Buf::Incoming) : f.Green(Buf::Incoming);
        int band = h;
        // From s = h, the shifting stops one row higher every three steps (band is h - 1 for s
        // h..h+2). Row band takes the row above it in the M3 columns only.
        if (s >= h) {
            band = h - (s - h) / 3 - 1;
            const std::uint8_t m = M3[std::size_t((s - h) % 3)];
            const int r = band;
            for (int x = 0; x < w; ++x) {
                if (!inMask(m, x))
                    continue;
                const bool above = r > 0 && f.GetBit(shown, x, row(r - 1));
                f.SetBit(shown, x, row(r), above);
            }
        }
        if (band > 0) {
            // Bottom row first, so each row reads its neighbour before that neighbour changes.
            for (int r = band - 1; r >= 1; --r) {
                for (int x = 0; x < w; ++x)
                    f.SetBit(shown, x, row(r), f.GetBit(shown, x, row(r - 1)));
            }
            if (clearTop) {
                for (int x = 0; x < w; ++x)
                    f.SetBit(shown, x, row(0), false);
            }
        }
        // Row 0 takes incoming row h - 1 - s/4 in the columns of mask s % 4, so each incoming row,
        // the last one first, enters over four steps. Without clearTop, row 0 keeps its old bits
        // outside the mask.
        const std::uint8_t m = M4[std::size_t(s % 4)];
        const int src = row(h - 1 - s / 4);
        for (int x = 0; x < w; ++x) {
            if (inMask(m, x))
                f.SetBit(shown, x, row(0), f.GetBit(incoming, x, src));
        }
    }
}

void ShotPixels(RegionFrames& f, int s, bool fromLeft)
{
    const int w = f.W(), h = f.H();
    // c is the column being filled; it moves one column every four steps, starting at the edge
    // opposite far. Rows with y % 4 equal to s % 4 get a shot from far to c in incoming's colour
    // at (c, y). Other rows are cleared from far up to c, or to one short of c once they have been
    // shot into it, which wipes the trail and keeps the landed pixel.
    const int c = fromLeft ? w - 1 - s / 4 : s / 4;
    const int far = fromLeft ? 0 : w - 1;
    for (int y = 0; y < h; ++y) {
        if (y % 4 == s % 4) {
            f.DrawLine(far, y, c, y, f.GetPixel(Buf::Incoming, c, y));
            continue;
        }
        if (c == far)
            continue;
        const bool shotAlready = y % 4 < s % 4;
        const int last = fromLeft ? (shotAlready ? c - 1 : c) : (shotAlready ? c + 1 : c);
        const int lo = std::min(far, last), hi = std::max(far, last);
        for (int x = lo; x <= hi; ++x)
            f.SetPixel(x, y, kOff);
    }
}

void TurnOver(RegionFrames& f, int s)
{
    const int h = f.H();
    // Runs three phases of ceil(h/2) steps: the frame grows upside down from the middle, shrinks
    // back with its outer rows turned off, then grows upright. With h 4, s 0 puts incoming rows 2
    // and 0 at shown rows 1-2, and s 1-2 show rows 3 down to 0. s 3 shows 2 and 0 again and clears
    // rows 0 and 3. s 4 puts rows 1 and 3 at rows 1-2, and s 5 shows the frame upright.
    const int hh = (h + 1) / 2;
    const int even = h % 2 == 0 ? 1 : 0;
    if (s < hh) {
        const int n = 2 * s + 2 - h % 2;
        PutRows(f, TakenRows(n, h, true), h / 2 - s - even);
    } else if (s < 2 * hh) {
        const int d = s - h / 2 - h % 2;
        const int n = h - 2 * d;
        PutRows(f, TakenRows(n, h, true), d);
        if (s > hh) {
            f.SetRowOff(d - 1);
            f.SetRowOff(h - d);
        }
    } else {
        const int n = 2 * s - 3 * (h % 2) - 2 * h + 2;
        PutRows(f, TakenRows(n, h, false), h + h / 2 + 2 * (h % 2) - s - 1);
    }
}

} // namespace

int StepCount(int code, int w, int h)
{
    // An empty region has no steps, like an unknown code, so RunStep does nothing for it.
    if (w <= 0 || h <= 0)
        return 0;
    switch (code) {
    case 0: return 1;
    case 1: case 2: case 5: case 6: case 21:
    case kMoveLeft: case kMoveRight: return w;
    case 3: case 4: case 7: case 8: case 36: case 37:
    case kMoveUp: case kMoveDown: return h;
    case 9: case 10: case 38: return (h + 1) / 2;
    case 11: case 12: return (w + 1) / 2;
    case 13: case 14: return 8;
    case 15: case 16: return w + h - 1;
    case 17: case 18: return w % 2 == 0 ? w / 2 + h - 1 : w / 2 + h;
    case 19: case 20: return w + w % 2 + h - 2;
    case 22: case 23: return CascadeSteps(h);
    case 24: case 25: return CascadeSteps(w);
    case 26: case 27: return 16;
    case 28: case 29: case 30: case 31: return 4 * h;
    case 32: case 33: return 4 * w;
    case 34: case 35: return 7;
    case 39: return 3 * ((h + 1) / 2);
    default: return 0;
    }
}

void RunStep(int code, int s, RegionFrames& f)
{
    const int w = f.W(), h = f.H();
    const int n = StepCount(code, w, h);
    if (s < 0 || s >= n)
        return;
    switch (code) {
    case 0:
        f.CopyIncomingToShown();
        break;
    case 1: case kMoveLeft:
        for (int y = 0; y < h; ++y)
            MoveInFromRight(f, y, s);
        break;
    case 2: case kMoveRight:
        for (int y = 0; y < h; ++y)
            MoveInFromLeft(f, y, s);
        break;
    case 3: case kMoveUp:
        // Top row first, so each row reads the row below before that row changes.
        for (int y = 1; y < h; ++y)
            f.CopyRow(Buf::Shown, y, y - 1);
        f.CopyRow(Buf::Incoming, s, h - 1);
        break;
    case 4: case kMoveDown:
        for (int y = h - 1; y > 0; --y)
            f.CopyRow(Buf::Shown, y - 1, y);
        f.CopyRow(Buf::Incoming, h - 1 - s, 0);
        break;
    case 5: f.RevealColumn(s); break;
    case 6: f.RevealColumn(w - 1 - s); break;
    case 7: f.RevealRow(s); break;
    case 8: f.RevealRow(h - 1 - s); break;
    case 9:
        // h 5 reveals row 2 (twice), then rows 3 and 1, then rows 4 and 0.
        f.RevealRow(h / 2 + s);
        f.RevealRow(h - 1 - (h / 2 + s));
        break;
    case 10:
        f.RevealRow(s);
        f.RevealRow(h - 1 - s);
        break;
    case 11:
        f.RevealColumn(w / 2 + s);
        f.RevealColumn(w - 1 - (w / 2 + s));
        break;
    case 12:
        f.RevealColumn(s);
        f.RevealColumn(w - 1 - s);
        break;
    case 13:
        for (int x = 0; x < w; ++x)
            if ((f.BitOffset() + x) % 8 == s)
                f.RevealColumn(x);
        break;
    case 14:
        for (int y = s; y < h; y += 8)
            f.RevealRow(y);
        break;
    case 15: Sweep15(f, s); break;
    case 16: Sweep16(f, s); break;
    case 17: Fan17(f, s); break;
    case 18: Fan17(f, n - 1 - s); break;
    case 19: Turn19(f, s); break;
    case 20: Turn19(f, n - 1 - s); break;
    case 21:
        for (int y = 0; y < h; ++y) {
            if (y % 2 == 0)
                MoveInFromRight(f, y, s);
            else
                MoveInFromLeft(f, y, s);
        }
        break;
    case 22: Cascade(s, h, [&](int r) { f.RevealRow(r); }); break;
    case 23: Cascade(n - 1 - s, h, [&](int r) { f.RevealRow(r); }); break;
    case 24: Cascade(s, w, [&](int c) { f.RevealColumn(c); }); break;
    case 25: Cascade(n - 1 - s, w, [&](int c) { f.RevealColumn(c); }); break;
    case 26:
        for (int y = 0; y < h; ++y) {
            // Bands are 8 rows high, and odd bands run 8 steps out of phase with even ones.
            const bool evenBand = (y / 8) % 2 == 0;
            for (int x = 0; x < w; ++x)
                if (Mod(evenBand ? x : x - 8, 16) == s)
                    f.Reveal(x, y);
        }
        break;
    case 27:
        for (int x = 0; x < w; ++x) {
            const bool evenBand = (x / 8) % 2 == 0;
            for (int y = 0; y < h; ++y)
                if (Mod(evenBand ? y : y - 8, 16) == s)
                    f.Reveal(x, y);
        }
        break;
    case 28: FallingRows(f, s, true, false); break;
    case 29: FallingRows(f, s, false, false); break;
    case 30: FallingRows(f, s, true, true); break;
    case 31: FallingRows(f, s, false, true); break;
    case 32: ShotPixels(f, s, true); break;
    case 33: ShotPixels(f, s, false); break;
    case 34:
        // Step 6, the last of 7, leaves the incoming frame shown.
        if (s % 2)
            f.ClearShown();
        else
            f.CopyIncomingToShown();
        break;
    case 35:
        // Odd steps show each pixel value v as 3 - v.
        if (s % 2) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    f.SetPixel(x, y, 3 - f.GetPixel(Buf::Incoming, x, y));
        } else {
            f.CopyIncomingToShown();
        }
        break;
    case 36: PutRows(f, TakenRows(s + 1, h, false), 0); break;
    // Rows taken bottom first fill upward from row h-1, so the frame stays upright.
    case 37: PutRows(f, TakenRows(s + 1, h, true), h - 1, -1); break;
    case 38: {
        // With h 4, step 0 puts incoming rows 1 and 3 at shown rows 1-2, and step 1 shows all four
        // rows.
        const int even = h % 2 == 0 ? 1 : 0;
        PutRows(f, TakenRows(2 * s + 1 + even, h, false), h / 2 - s - even);
        break;
    }
    case 39: TurnOver(f, s); break;
    default: break;
    }
}

} // namespace preview
