/*
 * Draws the analogue clock into a 32-bit image with integer raster routines that clip to the
 * canvas: pixels, row and column runs, a midpoint disc, a Bresenham line and a scan-line triangle
 * fill. DrawClock paints the background, then the minute and hour marks around the dial that
 * DialGeometryOf sizes, then the hands through DrawHand when asked. RenderClock reads the time
 * from the given clock, draws, copies the picture out and writes it to disp as one frame.
 */
#include "display/dials/ClockDial.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace dials {

namespace {

// The dial's arithmetic is single precision with this value of pi, so that
// the marks stand where the controller puts them.
constexpr float kPi = 3.1415925f;

// Mark radii beyond this (or below 0) only come from damaged files.
constexpr int kMaxMarkRadius = 255;

// Writes straight into 32-bit scan lines, so it relies on the canvas being RGB32 or ARGB32, which
// EnsureRgb32 provides for the public drawing calls.
void Plot(QImage& canvas, int x, int y, QRgb colour)
{
    if (x >= 0 && y >= 0 && x < canvas.width() && y < canvas.height())
        reinterpret_cast<QRgb*>(canvas.scanLine(y))[x] = colour;
}

void Run(QImage& canvas, int y, int x1, int x2, QRgb colour)
{
    if (y < 0 || y >= canvas.height())
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, canvas.width() - 1);
    auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
    for (int x = x1; x <= x2; ++x)
        line[x] = colour;
}

void Column(QImage& canvas, int x, int y1, int y2, QRgb colour)
{
    if (x < 0 || x >= canvas.width())
        return;
    y1 = std::max(y1, 0);
    y2 = std::min(y2, canvas.height() - 1);
    for (int y = y1; y <= y2; ++y)
        reinterpret_cast<QRgb*>(canvas.scanLine(y))[x] = colour;
}

int RoundTrunc(float v)
{
    // Truncation toward zero, as the dial arithmetic does; kept in int range.
    return int(std::clamp(v, -1.0e9f, 1.0e9f));
}

// Angle 0 points right, and angles turn clockwise on screen because y grows downward; the added
// 0.5 makes truncation round: angle 0, radius 10 and centre (31, 31) give (41, 31).
QPoint OnCircle(float angle, float radius, QPoint centre)
{
    return {RoundTrunc(std::cos(angle) * radius + float(centre.x()) + 0.5f),
            RoundTrunc(std::sin(angle) * radius + float(centre.y()) + 0.5f)};
}

void EnsureRgb32(QImage& canvas)
{
    if (!canvas.isNull() && canvas.format() != QImage::Format_RGB32 && canvas.format() != QImage::Format_ARGB32)
        canvas = canvas.convertToFormat(QImage::Format_RGB32);
}

// One triangle edge: x at row y by the 7-bit fixed-point slope, or by plain
// interpolation where that slope rounds to 0 on a sloping edge.
struct Edge {
    QPoint a, b;
    bool vertical() const { return a.x() == b.x(); }

    int xAt(int y) const
    {
        const std::int64_t x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
        // Slope in 1/128 units of y per x; callers check vertical() first, since x1 - x2 is 0
        // there. Example a (0, 0), b (10, 5): k is 64, and row 3 gives ((384 * 128) / 64 + 64) >>
        // 7 = 6.
        const std::int64_t k = ((y1 - y2) * 128) / (x1 - x2);
        // Example a (0, 0), b (300, 1): k truncates to 0, so row 1 is interpolated to x 300.
        if (k == 0) {
            if (y1 == y2)
                return int(x1);
            return int(x1 + std::lround(double((y - y1) * (x2 - x1)) / double(y2 - y1)));
        }
        const std::int64_t c = y1 * 128 - k * x1;
        return int((((std::int64_t(y) * 128 - c) * 128) / k + 64) >> 7);
    }
};

}  // namespace

DialGeometry DialGeometryOf(int width, int height, int hourRadius)
{
    // Example 64 x 32 with hour radius 2: e is 28, which is even, so the radius is 13 and the
    // centre (31, 15). A negative e gives radius 0.
    const std::int64_t e = std::int64_t(std::min(width, height)) - 2 * std::int64_t(hourRadius);
    std::int64_t r = e / 2;
    if (e % 2 == 0)
        r -= 1;
    DialGeometry g;
    g.radius = int(std::max<std::int64_t>(r, 0));
    g.centre = QPoint(width % 2 == 0 ? width / 2 - 1 : width / 2, height % 2 == 0 ? height / 2 - 1 : height / 2);
    return g;
}

void DrawDisc(QImage& canvas, int x, int y, QColor colour, int radius)
{
    EnsureRgb32(canvas);
    if (canvas.isNull())
        return;
    const QRgb c = colour.rgb();
    const std::int64_t r0 = std::max(radius, 0);
    // A disc wholly off the canvas draws nothing.
    if (std::int64_t(x) + r0 < 0 || std::int64_t(x) - r0 >= canvas.width() || std::int64_t(y) + r0 < 0
        || std::int64_t(y) - r0 >= canvas.height())
        return;
    // A disc reaching past every corner covers the canvas; a larger radius
    // (from a damaged file) would only cost time.
    const std::int64_t reach = std::abs(std::int64_t(x)) + canvas.width() + std::abs(std::int64_t(y))
        + canvas.height() + 2;
    // Midpoint circle: i walks outward while r shrinks whenever the error term is non-negative.
    // Each step fills four mirrored vertical spans, which together cover the disc. Radius 0 fills
    // the single LED at (x, y) and stops.
    std::int64_t i = 0;
    std::int64_t r = std::min(r0, reach);
    std::int64_t e = 1 - r;
    auto column = [&](std::int64_t cx, std::int64_t y1, std::int64_t y2) {
        if (cx < 0 || cx >= canvas.width())
            return;
        // The bounds are pinned near the canvas before narrowing to int, so large 64-bit values
        // cannot overflow; Column then clips them exactly.
        Column(canvas, int(cx), int(std::max<std::int64_t>(y1, -1)), int(std::min<std::int64_t>(y2, canvas.height())), c);
    };
    for (;;) {
        column(x + i, y - r, y + r);
        column(x - i, y - r, y + r);
        column(x + r, y - i, y + i);
        column(x - r, y - i, y + i);
        if (i >= r)
            break;
        if (e < 0) {
            e += 2 * i + 3;
        } else {
            e += 2 * i + 5 - 2 * r;
            --r;
        }
        ++i;
    }
}

void DrawLine(QImage& canvas, QPoint from, QPoint to, QColor colour)
{
    EnsureRgb32(canvas);
    if (canvas.isNull())
        return;
    const QRgb c = colour.rgb();
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    // Stops on reaching `to` before plotting it, so a line from a point to itself draws nothing;
    // dy is kept negative so that one error term serves both axes.
    while (x != to.x() || y != to.y()) {
        Plot(canvas, x, y, c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void FillTriangle(QImage& canvas, QPoint p1, QPoint p2, QPoint p3, QColor colour)
{
    EnsureRgb32(canvas);
    if (canvas.isNull())
        return;
    // The three swaps order the points by y, largest first: p1 >= p3 >= p2, which become A, B and
    // C.
    if (p1.y() < p3.y()) std::swap(p1, p3);
    if (p1.y() < p2.y()) std::swap(p1, p2);
    if (p3.y() < p2.y()) std::swap(p3, p2);
    const QPoint A = p1, B = p3, C = p2;  // A lowest on the screen, C highest
    const int xmin = std::min({A.x(), B.x(), C.x()});
    const int xmax = std::max({A.x(), B.x(), C.x()});
    const QRgb c = colour.rgb();

    const Edge AB{A, B}, AC{A, C}, BC{B, C};
    auto fill = [&](int yFrom, int yTo, const Edge& e1, const Edge& e2, int vx1, int vx2) {
        // Two vertical edges leave no span to fill; the outline drawn afterwards still shows the
        // triangle.
        if (e1.vertical() && e2.vertical())
            return;
        // Rows off the canvas draw nothing.
        for (int y = std::max(yFrom, 0); y < std::min(yTo, canvas.height()); ++y) {
            int xa = e1.vertical() ? vx1 : e1.xAt(y);
            int xb = e2.vertical() ? vx2 : e2.xAt(y);
            if (xa > xb) std::swap(xa, xb);
            // Clamping to the vertices' x range keeps rounded edge positions from spilling past
            // the triangle.
            Run(canvas, y, std::max(xa, xmin), std::min(xb, xmax), c);
        }
    };
    // The spans cover rows C.y to A.y - 1. Row A.y and the edges come from the outline, and each
    // of its three lines starts at a vertex, so every vertex is drawn.
    fill(B.y(), A.y(), AC, AB, A.x(), A.x());   // lower part
    fill(C.y(), B.y(), BC, AC, B.x(), A.x());   // upper part

    DrawLine(canvas, A, B, colour);
    DrawLine(canvas, B, C, colour);
    DrawLine(canvas, C, A, colour);
}

void DrawHand(QImage& canvas, QPoint centre, QColor colour, Hand hand, int width, int dialRadius,
              const QTime& now)
{
    int value = 0;
    float length = 0.f, step = 0.f;
    const float R = float(dialRadius);
    switch (hand) {
    case Hand::Hour:
        // Only the hour counts: 13 o'clock gives the same angle as 1 o'clock, since 13 * pi / 6 is
        // a full turn past pi / 6.
        value = now.hour();
        // Example dial radius 40: the hour hand is 24 long, the minute hand 30 and the second hand
        // 36.
        length = float(RoundTrunc(0.6f * R + 0.5f));
        step = kPi / 6.f;
        break;
    case Hand::Minute:
        value = now.minute();
        length = float(RoundTrunc(0.75f * R + 0.5f));
        step = kPi / 30.f;
        break;
    case Hand::Second:
        value = now.second();
        length = float(RoundTrunc(0.9f * R + 0.5f));
        step = kPi / 30.f;
        break;
    }
    const float turn = float(value) * step;
    // 1.5 pi points straight up, so value 0 stands at twelve; minute 15 adds pi / 2 and points
    // right.
    const QPoint tip = OnCircle(1.5f * kPi + turn, length, centre);
    if (width != 0) {
        // The base corners lie `width` from the hub at right angles to the hand, and a disc of the
        // same radius rounds off the hub.
        const QPoint side1 = OnCircle(kPi + turn, float(width), centre);
        const QPoint side2 = OnCircle(2.f * kPi + turn, float(width), centre);
        DrawDisc(canvas, centre.x(), centre.y(), colour, width);
        FillTriangle(canvas, side1, tip, side2, colour);
    } else {
        DrawLine(canvas, tip, centre, colour);
    }
}

QImage DrawClock(const DialRegion& region, bool showHands, const QTime& now)
{
    const int W = region.geometry.width, H = region.geometry.height;
    QImage surface = BlackImage(W, H);
    if (surface.isNull())
        return surface;
    const auto& attr = region.attr;
    DrawBackground(surface, region.content, attr(QStringLiteral("bkOffsetX")), attr(QStringLiteral("bkOffsetY")), -1);

    // The clamped hour-mark radius also shrinks the dial, so the hour marks stay inside the
    // region.
    const DialGeometry dial = DialGeometryOf(W, H, std::clamp(attr(QStringLiteral("HourRadius")), 0, kMaxMarkRadius));
    const float R = float(dial.radius);
    auto marks = [&](float step, const char* colourName, const char* radiusName) {
        const QColor colour = display::NDispData::QColorOfIndex(attr(QLatin1String(colourName)));
        const int radius = std::clamp(attr(QLatin1String(radiusName)), 0, kMaxMarkRadius);
        for (float a = 0.f; a < 2.f * kPi; a += step) {
            const QPoint p = OnCircle(a, R, dial.centre);
            DrawDisc(surface, p.x(), p.y(), colour, radius);
        }
    };
    marks(kPi / 30.f, "secondColor", "SecondRadius");
    // The hour marks are drawn second, so where they overlap minute marks the hour colour shows.
    marks(kPi / 6.f, "hourColor", "HourRadius");

    if (showHands) {
        // Hand widths travel in one byte of the clock head.
        auto hand = [&](Hand which, const char* widthName, const char* colourName) {
            DrawHand(surface, dial.centre, display::NDispData::QColorOfIndex(attr(QLatin1String(colourName))),
                     which, attr(QLatin1String(widthName)) & 0xFF, dial.radius, now);
        };
        hand(Hand::Hour, "HourHand", "hourHandColor");
        hand(Hand::Minute, "MinuteHand", "minuteHandColor");
        hand(Hand::Second, "SecondHand", "secondHandColor");
    }
    return surface;
}

int RenderClock(display::NDispData& disp, const DialRegion& region, QImage* bitmap, bool showHands,
                const Clock& clock)
{
    // With the hands hidden the clock is not read; midnight only fills the argument.
    const QTime now = showHands ? (clock ? clock() : SystemClock()).time() : QTime(0, 0);
    const QImage surface = DrawClock(region, showHands, now);
    if (bitmap)
        *bitmap = surface;
    // The lock spans the region settings and the render, so the frame is written with this
    // region's rectangle and colour mode.
    auto lock = disp.Lock();
    disp.SetRegionRect(region.geometry.x, region.geometry.y, region.geometry.width, region.geometry.height);
    disp.SetTwoColor(region.geometry.twoColor);
    return disp.RenderPicture(QString(), &surface);
}

}  // namespace dials
