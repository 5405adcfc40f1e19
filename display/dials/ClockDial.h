// The analogue clock region: its rich-text background, the 60 minute marks
// and 12 hour marks of the dial, and (for the preview) the three hands.
// The controller draws the hands itself from the clock head.
#pragma once

#include "display/dials/DialCommon.h"

#include <QPoint>

namespace dials {

// Dial radius and centre of a W x H region: e := min(W, H) - 2 * hourRadius;
// radius e / 2 - 1 for even e, e / 2 for odd e; centre W / 2 - 1 for even W,
// W / 2 for odd W, the same for H.
struct DialGeometry {
    int radius = 0;
    QPoint centre;
};
DialGeometry DialGeometryOf(int width, int height, int hourRadius);

// A filled disc by the midpoint circle method; radius 0 is one LED.
void DrawDisc(QImage& canvas, int x, int y, QColor colour, int radius);

// A filled triangle with its outline. Edges that are neither level nor
// vertical but too flat for a 7-bit fixed-point slope are interpolated.
void FillTriangle(QImage& canvas, QPoint p1, QPoint p2, QPoint p3, QColor colour);

// A line from `from` towards `to`, without the end point.
void DrawLine(QImage& canvas, QPoint from, QPoint to, QColor colour);

enum class Hand { Hour, Minute, Second };

// One hand pointing at the value of `now` for the hand (the hour hand at the
// whole hour); width is the half-width at the hub (0 draws a line).
void DrawHand(QImage& canvas, QPoint centre, QColor colour, Hand hand, int width, int dialRadius,
              const QTime& now);

// The clock at region size: background, marks and, with showHands, the hands.
// Mark radii are taken in 0..255 and hand widths by their low byte, as the
// clock head carries them.
QImage DrawClock(const DialRegion& region, bool showHands, const QTime& now);

// Draws the clock and writes one frame into disp's outStream. When bitmap is
// given it receives the drawing at region size. Returns the frame count.
int RenderClock(display::NDispData& disp, const DialRegion& region, QImage* bitmap, bool showHands,
                const Clock& clock = SystemClock);

}  // namespace dials
