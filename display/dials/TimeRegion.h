// The time region's preview: date, day of the week and time of day in the
// controller's fixed font and built-in glyphs, centred in the region and
// turned into one frame. The controller draws the real thing from the time
// head; this is only what the panel and the time frame show.
#pragma once

#include "display/dials/DialCommon.h"

#include <QDateTime>
#include <QImage>
#include <QString>

namespace dials {

enum class TimePart { Date, Week, Time };

// Text of a part at the moment `now` by its style attribute; glyphs are not
// part of the text (styles that use them give blanks or nothing there).
QString TimeText(const AttributeReader& attr, TimePart part, const QDateTime& now);
// Width in LEDs of a part by its style and the region's "size".
int TimeWidth(const AttributeReader& attr, TimePart part, const QDateTime& now);

// The drawing at its natural size (r x s); null when nothing is shown.
QImage DrawTime(const AttributeReader& attr, const QDateTime& now);

// The part of a drawing that a region of width x height LEDs shows: all of
// it when it fits, else its middle, cut equally on both sides.
QImage ShownInRegion(const QImage& drawing, int width, int height);

// Centres a drawing in a black width x height image: a smaller drawing is
// placed in the middle, a larger one is cut equally on both sides.
QImage CentreInRegion(const QImage& drawing, int width, int height);

// Draws the region's time at the clock's moment and writes one frame into
// disp's outStream (picture threshold and filter colour). When drawing is
// given it receives the drawing at its natural size. Returns the frame count.
int RenderTime(display::NDispData& disp, const DialRegion& region, QImage* drawing = nullptr,
               const Clock& clock = SystemClock);

}  // namespace dials
