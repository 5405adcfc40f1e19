// The logic of the custom border-pattern editor: a program's own pattern
// picture (one pixel per LED: width = pattern length, height = border width)
// painted cell by cell on an enlarged grid and saved as a BMP into the
// program's border-pattern stream, which the pattern library reads.
#pragma once

#include "document/NStream.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <optional>

namespace borderedit {

// Each LED is a cell of 17 x 17 pixels on an 18-pixel pitch; the 18th row and
// column stay grey and form the grid.
inline constexpr int kCellSize = 17;
inline constexpr int kPitch = 18;
inline const QColor kGridGrey(85, 85, 85);

inline constexpr int kMinLength = 1, kMaxLength = 64, kDefaultLength = 32;
inline constexpr int kMinWidth = 1, kMaxWidth = 16, kDefaultWidth = 4;

// The four paint colours by button tag: 0 red, 1 green, 2 yellow, 3 black (off).
enum PaintColor { PaintRed = 0, PaintGreen = 1, PaintYellow = 2, PaintBlack = 3 };
QColor ColorOf(PaintColor color);

// The stream's picture; nothing when the stream is empty or not a picture.
std::optional<QImage> ReadPatternPicture(const NStream& stream);

// The grid picture for a w x h pattern: each cell takes pixel (x, y) of
// `picture` (black where there is no picture or the picture is smaller).
QImage DrawGrid(const QImage* picture, int w, int h);

// The window size around a grid picture: at least 500 x 150.
QSize WindowSize(QSize bitmap, int frameWidth, int frameHeight, int captionHeight);

class CustomBorderEditor {
public:
    // `stream` (the program's border-pattern stream) is not owned; it is only
    // written by Confirm().
    explicit CustomBorderEditor(NStream* stream);

    int Length() const { return length_; }   // widthEdit
    int Width() const { return width_; }     // heightEdit
    int MaxWidth() const { return maxWidth_; }

    // Lowers the border width to `maxWidth` when above it and makes it the limit.
    void SetMaxHeight(int maxWidth);
    // The size edits changed: the grid is redrawn all black (the painting is
    // lost). Values are clamped to the edits' ranges.
    void SizeChanged(int length, int width);
    // The first drawing when the window is shown: the stored picture's cells.
    void FormShow();

    PaintColor Color() const { return color_; }
    void SetColor(PaintColor color) { color_ = color; }

    // Pointer events on the grid picture, in its pixel coordinates.
    void MouseDown(QPoint at, Qt::MouseButton button);
    void MouseMove(QPoint at);
    void MouseUp();
    bool Painting() const { return painting_; }

    const QImage& Grid() const { return grid_; }
    // The pattern picture the grid shows (the top-left pixel of each cell).
    QImage Pattern() const;
    // Replaces the stream's content with Pattern() as a BMP. False (stream
    // unchanged) when the picture could not be encoded.
    bool Confirm();

private:
    void PaintCellAt(QPoint at);

    NStream* stream_;
    std::optional<QImage> stored_;
    int length_ = kDefaultLength;
    int width_ = kDefaultWidth;
    int maxWidth_ = kMaxWidth;
    PaintColor color_ = PaintRed;
    bool painting_ = false;
    QImage grid_;
};

}  // namespace borderedit
