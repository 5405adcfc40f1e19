/*
 * Keeps an enlarged grid picture of a border pattern, one kPitch-square cell per pattern pixel,
 * lets pointer drags paint cells, and writes the result back into the program's stream as a BMP.
 * The constructor takes only the size from the stored picture and draws a black grid; FormShow
 * then fills the cells from that picture. SizeChanged and SetMaxHeight redraw the grid black and
 * end any drag. Confirm encodes Pattern() and re-reads stored_, so a later FormShow shows what was
 * saved.
 */
#include "display/borderedit/CustomBorderEditor.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>

namespace borderedit {

QColor ColorOf(PaintColor color)
{
    switch (color) {
    case PaintRed: return QColor(255, 0, 0);
    case PaintGreen: return QColor(0, 255, 0);
    case PaintYellow: return QColor(255, 255, 0);
    case PaintBlack: break;
    }
    return QColor(0, 0, 0);
}

std::optional<QImage> ReadPatternPicture(const NStream& stream)
{
    if (stream.Size() == 0)
        return std::nullopt;
    QImage picture;
    if (!picture.loadFromData(stream.Bytes()) || picture.isNull())
        return std::nullopt;
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage DrawGrid(const QImage* picture, int w, int h)
{
    // A 32 x 4 pattern gives a 576 x 72 grid; the grey fill survives only in the 18th row and
    // column of each cell.
    QImage grid(w * kPitch, h * kPitch, QImage::Format_RGB32);
    grid.fill(kGridGrey);
    QPainter painter(&grid);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A stored picture 16 pixels wide in a 32-long grid leaves cells 16..31 black.
            const bool inside = picture && picture->valid(x, y);
            const QColor c = inside ? picture->pixelColor(x, y) : QColor(0, 0, 0);
            painter.fillRect(x * kPitch, y * kPitch, kCellSize, kCellSize, c);
        }
    return grid;
}

QSize WindowSize(QSize bitmap, int frameWidth, int frameHeight, int captionHeight)
{
    return {std::max(bitmap.width() + 2 * frameWidth, 500),
            std::max(captionHeight + 2 * frameHeight + bitmap.height() + 30, 150)};
}

CustomBorderEditor::CustomBorderEditor(NStream* stream) : stream_(stream)
{
    if (stream_)
        stored_ = ReadPatternPicture(*stream_);
    if (stored_) {
        // A 100 x 20 stored picture gives length 64 and width 16.
        length_ = std::clamp(stored_->width(), kMinLength, kMaxLength);
        width_ = std::clamp(stored_->height(), kMinWidth, kMaxWidth);
    }
    grid_ = DrawGrid(nullptr, length_, width_);
}

void CustomBorderEditor::SetMaxHeight(int maxWidth)
{
    maxWidth_ = std::clamp(maxWidth, kMinWidth, kMaxWidth);
    if (width_ > maxWidth_)
        SizeChanged(length_, maxWidth_);
}

void CustomBorderEditor::SizeChanged(int length, int width)
{
    length_ = std::clamp(length, kMinLength, kMaxLength);
    width_ = std::clamp(width, kMinWidth, maxWidth_);
    painting_ = false;
    grid_ = DrawGrid(nullptr, length_, width_);
}

void CustomBorderEditor::FormShow()
{
    grid_ = DrawGrid(stored_ ? &*stored_ : nullptr, length_, width_);
}

void CustomBorderEditor::PaintCellAt(QPoint at)
{
    // Pointers off the picture (a drag that left it) paint nothing.
    if (at.x() < 0 || at.y() < 0 || at.x() >= grid_.width() || at.y() >= grid_.height())
        return;
    // Rounds down to the cell's corner: x 40 gives 36, which is cell 2; a point on a grey grid
    // line, such as x 35, paints the cell before it.
    const int x = at.x() / kPitch * kPitch;
    const int y = at.y() / kPitch * kPitch;
    QPainter painter(&grid_);
    painter.fillRect(x, y, kCellSize, kCellSize, ColorOf(color_));
}

void CustomBorderEditor::MouseDown(QPoint at, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    painting_ = true;
    PaintCellAt(at);
}

void CustomBorderEditor::MouseMove(QPoint at)
{
    if (painting_)
        PaintCellAt(at);
}

void CustomBorderEditor::MouseUp()
{
    painting_ = false;
}

QImage CustomBorderEditor::Pattern() const
{
    QImage pattern(length_, width_, QImage::Format_RGB32);
    // Samples each cell's top-left pixel, which always lies inside its coloured square and never
    // on a grid line.
    for (int y = 0; y < width_; ++y)
        for (int x = 0; x < length_; ++x)
            pattern.setPixel(x, y, grid_.pixel(x * kPitch, y * kPitch));
    return pattern;
}

bool CustomBorderEditor::Confirm()
{
    if (!stream_)
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!Pattern().save(&buffer, "BMP"))
        return false;
    stream_->Assign(bytes);
    // Re-reading keeps stored_ equal to what the stream now holds.
    stored_ = ReadPatternPicture(*stream_);
    return true;
}

}  // namespace borderedit
