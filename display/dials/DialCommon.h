// What the time, clock, count-down and temperature renderers share: the
// region as they see it, the clock they read, the cell metrics of the three
// font sizes, fixed-cell text, the rich-text background and clipped copies.
#pragma once

#include "display/render/NDispData.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

class NkqRegion;

namespace dials {

// Reads a region's named integer attribute; 0 when it is missing.
using AttributeReader = std::function<std::int32_t(const QString& name)>;

// The current local date and time; tests inject a fixed moment in a chosen
// time zone. Only the wall-clock fields of the returned value are used.
using Clock = std::function<QDateTime()>;
QDateTime SystemClock();

// One region as the dial renderers need it.
struct DialRegion {
    display::RenderRegion geometry;  // x, y, width, height, vAlign, twoColor
    AttributeReader attr;
    QByteArray content;              // rich-text background (may be empty)
};

// A region of the document on a screen with one or two colours. Its
// attribute reader refers to the region, which must outlive the result.
DialRegion DialRegionOf(const NkqRegion& region, bool twoColor);

// Cells of a font size: half-width h, full-width f, line height L.
struct CellMetrics {
    int h;
    int f;
    int L;
};
// Sizes below 1 take the first set, below 2 the second, any other the third
// (the same rule as the glyph table).
CellMetrics MetricsOfSize(int size);
int SizeIndex(int size);

// A black RGB32 image (null for an empty size).
QImage BlackImage(int width, int height);

// The fixed font of a size's cells, at the size's line height.
QFont CellFont(int size);

// Draws text in the fixed font, one character to a half-width cell starting
// at x (top of the cells at y), without antialiasing.
void DrawCellText(QImage& canvas, const QString& text, int x, int y, int size, QColor colour);
// Draws text as one run (for scripts whose letters join) centred in the box
// x..x + width - 1, at the line height, in an installed font that has the
// text's letters, narrowed where the run would be wider than the box.
void DrawRunText(QImage& canvas, const QString& text, int x, int y, int width, int size, QColor colour);

// Wall-clock seconds since 1970-01-01 00:00 of the moment's own local time
// (wallclock::Seconds32: the second begun).
std::uint32_t LocalSeconds(const QDateTime& now);

// Lays out rich content at the canvas width, takes its first page of the
// canvas height and draws it at (x, y + top): top is 0, or moves the page to
// the bottom (vAlign 1) or the middle (vAlign 2). Empty content draws
// nothing; content not in our rich format throws display::RenderError.
void DrawBackground(QImage& canvas, const QByteArray& content, int x, int y, int vAlign);

// Copies src onto dst with its top-left at (x, y), clipped to dst.
void BlitClipped(QImage& dst, const QImage& src, int x, int y);

}  // namespace dials
