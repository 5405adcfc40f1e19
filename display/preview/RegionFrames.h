// The four frame buffers of a playing region: the shown frame (what the
// region displays) and the incoming frame (what an effect brings in), each as
// a red and a green plane over the region's padded width. Column x of the
// region lies at bit bitOffset + x of a buffer row (bitOffset = X mod 8),
// counted from bit 7 of the row's first byte.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace preview {

enum class Buf { Shown, Incoming };

// Pixel colours: bit 0 red, bit 1 green.
inline constexpr int kOff = 0;
inline constexpr int kRed = 1;
inline constexpr int kGreen = 2;
inline constexpr int kBoth = 3;
// DrawLine colour that copies the incoming pixel instead of painting.
inline constexpr int kReveal = 4;

class RegionFrames {
public:
    RegionFrames() = default;
    // Region at screen column x with w by h LEDs; green counts on two-colour
    // screens only.
    RegionFrames(int x, int w, int h, bool twoColor);

    int W() const { return w_; }
    int H() const { return h_; }
    int BitOffset() const { return bitOffset_; }
    int RowBytes() const { return rowBytes_; }
    bool TwoColor() const { return twoColor_; }
    // Bytes of one plane: padded width x H / 8.
    int FrameBytes() const { return rowBytes_ * h_; }

    std::span<std::uint8_t> Red(Buf b) { return b == Buf::Shown ? std::span(shownR_) : std::span(inR_); }
    std::span<std::uint8_t> Green(Buf b) { return b == Buf::Shown ? std::span(shownG_) : std::span(inG_); }
    std::span<const std::uint8_t> Red(Buf b) const { return b == Buf::Shown ? std::span(shownR_) : std::span(inR_); }
    std::span<const std::uint8_t> Green(Buf b) const { return b == Buf::Shown ? std::span(shownG_) : std::span(inG_); }

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    bool GetBit(std::span<const std::uint8_t> plane, int x, int y) const;
    void SetBit(std::span<std::uint8_t> plane, int x, int y, bool on);

    // Red bit + 2 x green bit (green only on two-colour screens); 0 outside.
    int GetPixel(Buf b, int x, int y) const;
    // Writes both shown bits of the pixel; outside the region nothing.
    void SetPixel(int x, int y, int colour);
    void Reveal(int x, int y) { SetPixel(x, y, GetPixel(Buf::Incoming, x, y)); }
    void RevealRow(int y);
    void RevealColumn(int x);
    // Bresenham's line, both endpoints drawn; colour 0-3 or kReveal.
    void DrawLine(int x1, int y1, int x2, int y2, int colour);
    // Midpoint circle (decision 1 - r) filled with vertical spans.
    void FillDisc(int cx, int cy, int r, int colour);
    // Rows between the highest and lowest corner filled between the edges
    // (positions in 1/128 steps, to the nearest LED), then the edges drawn.
    void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour);

    // Whole-region operations on the shown frame (bits beside the region
    // in a row's first and last byte are kept).
    void CopyIncomingToShown();
    void ClearShown();
    void ClearIncoming();
    // Shown row `to` takes the region bits of `from` (of the shown or incoming frame).
    void CopyRow(Buf from, int fromRow, int toRow);
    void SetRowOff(int y);
    // Shifts the region bits of shown row y (both planes) one LED left
    // (dir < 0) or right; the LED that enters keeps the value of its
    // neighbour until the caller sets it.
    void ShiftRow(int y, int dir);

private:
    std::uint8_t RowMask(int byteIndex) const;
    void Blend(std::vector<std::uint8_t>& dst, const std::vector<std::uint8_t>* src);

    int w_ = 0;
    int h_ = 0;
    int bitOffset_ = 0;
    int rowBytes_ = 0;
    bool twoColor_ = false;
    std::vector<std::uint8_t> shownR_, shownG_, inR_, inG_;
};

} // namespace preview
