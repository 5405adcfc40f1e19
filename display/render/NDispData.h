// NDispData: the LED renderer. Draws region content (rich-text pages,
// pictures, and the bitmaps the time/clock/count-down/temperature renderers
// prepare) into off-screen images and turns each image into one frame of LED
// bit planes appended to outStream.
//
// Frame layout: FW x H LEDs, FW = PaddedWidth() (whole bytes of the screen row
// the region touches). Red plane first, H rows top row first, FW/8 bytes a row,
// bit 7 the leftmost LED; on two-colour screens the green plane follows.
//
// One NDispData is shared by the UI thread and the build thread. Every public
// render call locks an internal recursive mutex for its whole run; code that
// sets the state fields and then renders (the dial renderers) holds Lock()
// across both so no other render interleaves.
#pragma once

#include "document/NStream.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <stdexcept>

class QPainter;
class QRectF;
class QTextDocument;

namespace display {

// Colours are stored as 0x00BBGGRR (red in the low byte).
using ColorRef = std::uint32_t;

// Threshold and filter colour pairs used when a bitmap becomes LED bits.
struct ConversionSettings {
    std::int32_t textScanRange = 30;
    ColorRef textFilterColor = 0x000000;
    std::int32_t picScanRange = 127;
    ColorRef picFilterColor = 0xFFFFFF;
};

// Left, top, right (left + width), bottom (top + height) in screen LEDs.
struct RegionRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
};

// What a render needs to know about one region, independent of the editor.
struct RenderRegion {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t vAlign = 0;      // 0 top, 1 bottom, 2 (or other) middle
    std::int32_t dispEffect = 0;  // 202/203 horizontal move, 204/205 vertical move
    bool twoColor = false;
};

// One hypertext item: its file and the parts of it that steer rendering.
struct RenderItemSpec {
    QString path;
    std::int32_t dispEffect = 0;
    std::int32_t valign = 0;
};

// Raised when a file or rich content cannot be read (what() names the file),
// or when a region is too large to draw.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // No LED image of that size can be made (a hand-edited region size);
    // the compiler tells the user in their language.
    static RenderError ImageTooLarge(int width, int height);
    bool imageTooLarge = false;
    int width = 0;
    int height = 0;

    // Refused by its count before any frame is drawn: more frames than one
    // text or item may give (NDispData::FramesAllowed), or frames that would
    // take more bytes than the room the render was given
    // (NDispData::RoomScope). `frames` is the count.
    static RenderError TooManyFrames(std::int64_t frames);
    static RenderError OverRoom(std::int64_t frames, std::uint64_t bytes, std::uint64_t room);
    bool tooManyFrames = false;
    bool overRoom = false;
    std::int64_t frames = 0;
};

class NDispData {
public:
    using SettingsSource = std::function<ConversionSettings()>;

    // settings is asked each time a conversion needs a threshold or filter
    // colour, so changed settings take effect at the next render. Without
    // one, the defaults apply.
    explicit NDispData(SettingsSource settings = {});
    ~NDispData();
    NDispData(const NDispData&) = delete;
    NDispData& operator=(const NDispData&) = delete;

    // Holds off every other render while the caller prepares state and
    // renders. Recursive: render calls made under it lock again freely.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mutex_); }

    // --- state shared by renders (persists between calls) -----------------
    // Negative coordinates and sizes are clamped to 0.
    void SetRegion(const RenderRegion& region);
    void SetRegionRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    const RegionRect& GetRegionRect() const { return regionRect; }
    void SetVAlign(std::int32_t v) { vAlign = v; }
    std::int32_t GetVAlign() const { return vAlign; }
    void SetMoves(bool horizontal, bool vertical) { hMove = horizontal; vMove = vertical; }
    void SetTwoColor(bool two) { twoColor = two ? 1 : 0; }
    bool IsTwoColor() const { return twoColor != 0; }

    // The most bytes the frames of one render may take while the scope
    // lasts (the compiler gives what is left of the display image). Frames
    // are counted before any is drawn, and a render that would give more
    // throws RenderError (overRoom) with nothing drawn. Unbounded outside a
    // scope. Hold Lock() across the scope and the renders it bounds.
    class RoomScope {
    public:
        RoomScope(NDispData& disp, std::uint64_t bytes);
        ~RoomScope();
        RoomScope(const RoomScope&) = delete;
        RoomScope& operator=(const RoomScope&) = delete;

    private:
        NDispData& disp_;
        std::uint64_t before_;
    };

    // Frames of the last render. Readers seek to 0 first.
    NStream& OutStream() { return outStream; }
    const NStream& OutStream() const { return outStream; }

    // --- geometry and conversion ------------------------------------------
    // Padded frame width of the current region (a multiple of 8).
    std::int32_t PaddedWidth() const;
    static std::int32_t PaddedWidth(std::int32_t x, std::int32_t width);
    // Bytes of one frame of the current region (both planes when two-colour).
    qsizetype FrameSize() const;

    // Converts one image into one frame in buffer (P = W*H/8 bytes, 2P when
    // two-colour). Returns false, buffer untouched, when the width is not a
    // multiple of 8, under 8, the height under 8, or the buffer too small.
    // A pixel whose colour (0x00BBGGRR) equals filterColor stays dark;
    // otherwise red lights when R >= threshold, green when G >= threshold.
    bool BitmapToPlanes(const QImage& bitmap, std::span<std::uint8_t> buffer,
                        std::int32_t threshold, ColorRef filterColor) const;

    // 0 red 0x0000FF, 1 green 0x00FF00, anything else yellow 0x00FFFF.
    static ColorRef ColorOfIndex(std::int32_t index);
    // The same colour for drawing with QPainter.
    static QColor QColorOfIndex(std::int32_t index);

    ConversionSettings Settings() const;

    // --- renderers -------------------------------------------------------
    // Lays out rich content (our rich format) at the region size and writes
    // its frames to outStream: one frame per page, or for continuous moves
    // one frame per region width (horizontal) or height (vertical) of the
    // content strip. A horizontal strip shows the paragraphs stacked when
    // they fit the region's height, else joined on one line with a space
    // between them. With a region, SetRegion first; without, the current
    // state is used. Returns the frame count. Throws RenderError when the
    // content is not in our rich format.
    int RenderText(const NStream& content, const RenderRegion* region = nullptr);
    int RenderText(const QByteArray& content, const RenderRegion* region = nullptr);

    // Which frames of a text's render a view needs: the one it shows (a
    // negative index counts from the end, -1 the last) and at most `around`
    // on either side of it.
    struct FrameWindow {
        int shown = 0;
        int around = 0;
    };
    // What a windowed render gave: frames first .. first + held - 1 of the
    // total that RenderText gives, and the shown frame resolved.
    struct FramesHeld {
        int first = 0;
        int held = 0;
        int total = 0;
        int shown = 0;
    };
    // Lays out the text as RenderText does but draws only the frames of the
    // window, each the same bytes RenderText writes for it, to outStream.
    FramesHeld RenderTextWindow(const QByteArray& content, const RenderRegion& region, FrameWindow window);

    // One frame of a picture stretched to the region (one per image of a
    // GIF, composed over the earlier ones). With an empty path, renders
    // bitmap instead. Throws RenderError naming the file when it cannot be
    // read. Returns the frame count.
    int RenderPicture(const QString& path, const QImage* bitmap = nullptr);
    // The most canvas pixels decoded for the images of one GIF together
    // (each image is decoded at the size of the whole canvas); images beyond
    // are left out. The first image is always shown.
    static constexpr std::int64_t kMaxAnimationPixels = std::int64_t(1) << 30;
    // The most frames one item may give: the display image counts them in
    // 16 bits. A GIF that holds more is refused before any frame is drawn.
    // The pages of a text, of a text region as of a page item, are bounded
    // by the same rule (FramesAllowed).
    static constexpr int kMaxItemFrames = 0xFFFF;
    static constexpr bool FramesAllowed(std::int64_t frames) { return frames <= kMaxItemFrames; }
    // The most frames a moving text gives, across or up: a strip of at most
    // this many region widths or heights. What lies beyond is not shown.
    static constexpr int kMaxStripFrames = 1001;

    // Renders one hypertext item by its file's kind (ItemKindOf): pictures
    // and .hf rich pages. Takes the region's rectangle and colours, and the
    // item's effect and alignment. Returns the frame count; 0 (outStream
    // cleared, LastError() says why) for a file of a kind no item takes; -1
    // (outStream cleared, LastError() names the file) when the file does not
    // exist. Throws RenderError naming the file when it exists
    // but cannot be read.
    int RenderItem(const RenderRegion& region, const RenderItemSpec& item);

    // Message of the last RenderItem that returned -1, or 0 for a file of a
    // kind no item takes.
    QString LastError() const { return lastError_; }

    // Vertical offset of content of height endAt in a box of height box.
    static std::int32_t VerticalOffset(std::int32_t vAlign, std::int32_t box, std::int32_t endAt);

private:
    // Throws when `frames` frames of the current region would take more
    // than the room a RoomScope gives; called once they are counted, before
    // any is drawn.
    void CheckRoom(std::int64_t frames) const;
    // Appends one frame made from image (FW x H), or a dark frame when the
    // conversion fails.
    void AppendFrame(const QImage& image, std::int32_t threshold, ColorRef filter);
    // Appends `count` frames cut from a strip of region widths (horizontal)
    // or heights. draw paints the strip part starting at `offset` into a
    // tile whose origin is that offset.
    // Only frames from .. to - 1 of them are drawn and appended; the tiles
    // start at frame `from`.
    void AppendStripFrames(int from, int to, bool horizontal,
                           const std::function<void(QPainter&, int offset, const QRectF& clip)>& draw);
    // RenderText, drawing only the frames the window picks (all without one).
    FramesHeld RenderTextFrames(const QByteArray& content, const RenderRegion* region, const FrameWindow* window);
    // A tile holds at most this many pixels, and reaches at most this far
    // along the strip (the raster engine's coordinate range).
    static constexpr std::int64_t kTilePixels = std::int64_t(8) << 20;
    static constexpr int kTileExtent = 1 << 20;

    std::recursive_mutex mutex_;
    SettingsSource settings_;
    std::uint64_t room_ = UINT64_MAX;
    QString lastError_;

    // Field names follow the renderer's established state.
    RegionRect regionRect;
    std::int32_t vAlign = 0;
    bool hMove = false;
    bool vMove = false;
    std::uint8_t twoColor = 0;
    NStream workStream;
    NStream outStream;
};

}  // namespace display
