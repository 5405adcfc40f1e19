/*
 * Builds a time region's picture from one clock moment: the date, the day of the week and the time
 * of day. Numbers sit in fixed half-width cells with built-in glyphs between them, or a Persian
 * day name is drawn as one joined run. TimeWidth and TimeText agree style by style with what
 * DrawDate, DrawWeek and DrawTimeOfDay draw. DrawTime sizes its canvas from TimeWidth before
 * drawing. RenderTime centres that drawing in the region, cropping it when it is larger, and hands
 * the frame to the display under its lock.
 */
#include "display/dials/TimeRegion.h"

#include "display/dials/Glyphs.h"
#include "display/dials/ShownValues.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace dials {

namespace {

const std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// 1 = Sunday to 7 = Saturday.
int DayOfWeek(const QDateTime& now)
{
    // QDate counts Monday 1 to Sunday 7, so % 7 + 1 gives Sunday 1 and Monday 2. For Sunday, 7 % 7
    // + 1 = 1, and 8 + 1 is GlyphSunday.
    return now.date().dayOfWeek() % 7 + 1;
}

QString Two(int v)
{
    // Pads to at least two digits: 7 gives "07", and a longer value keeps all its digits.
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString Four(int v)
{
    return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0'));
}

struct Parts {
    QString yyyy, mm, dd, hh, nn, ss;
    // The month as a number, used to index kMonths. It is 1 when the date is invalid, so
    // kMonths[month - 1] stays in range.
    int month;
};

Parts Split(const QDateTime& now)
{
    // An invalid moment (a failing clock) reads as zeros and January.
    const QDate d = now.date().isValid() ? now.date() : QDate();
    const QTime t = now.time().isValid() ? now.time() : QTime(0, 0);
    // With no valid date, the year, month and day print as 0000, 00 and 00.
    const bool date = d.isValid();
    return {Four(date ? d.year() : 0), Two(date ? d.month() : 0), Two(date ? d.day() : 0), Two(t.hour()),
            Two(t.minute()), Two(t.second()), date ? d.month() : 1};
}

// Each part reads its own style attribute. -1 comes back only for a part value outside the three
// named ones.
int Style(const AttributeReader& attr, TimePart part)
{
    switch (part) {
    case TimePart::Date: return attr(QStringLiteral("dateStyle"));
    case TimePart::Week: return attr(QStringLiteral("weekStyle"));
    case TimePart::Time: return attr(QStringLiteral("timeStyle"));
    }
    return -1;
}

QColor PartColour(const AttributeReader& attr, const char* name)
{
    return display::NDispData::QColorOfIndex(attr(QLatin1String(name)));
}

void DrawDate(QImage& c, const AttributeReader& attr, const QDateTime& now, int x0, int y, int size)
{
    const CellMetrics m = MetricsOfSize(size);
    const QColor colour = PartColour(attr, "dateColor");
    const Parts p = Split(now);
    const int style = attr(QStringLiteral("dateStyle"));
    switch (style) {
    // The x advances here add up to TimeWidth: for style 5, 4h + f + 2h + f + 2h + f = 8h + 3f.
    case 5:    // year, month and day with their glyphs
    case 6: {  // month and day with their glyphs
        int x = x0;
        if (style == 5) {
            DrawCellText(c, p.yyyy, x, y, size, colour);
            x += 4 * m.h;
            DrawGlyph(c, GlyphYear, y, x, size, colour);
            x += m.f;
        }
        DrawCellText(c, p.mm, x, y, size, colour);
        x += 2 * m.h;
        DrawGlyph(c, GlyphMonth, y, x, size, colour);
        x += m.f;
        DrawCellText(c, p.dd, x, y, size, colour);
        x += 2 * m.h;
        DrawGlyph(c, GlyphDay, y, x, size, colour);
        break;
    }
    // Other styles are plain text from TimeText; an unknown style gives empty text and draws
    // nothing.
    default:
        DrawCellText(c, TimeText(attr, TimePart::Date, now), x0, y, size, colour);
        break;
    }
}

void DrawWeek(QImage& c, const AttributeReader& attr, const QDateTime& now, int x0, int y, int size)
{
    const CellMetrics m = MetricsOfSize(size);
    const QColor colour = PartColour(attr, "weekColor");
    const int style = attr(QStringLiteral("weekStyle"));
    // The run is centred in the width from WeekdayRunWidth, the same width TimeWidth reserves for
    // it.
    if (WeekdayNameIsRun(style)) {
        DrawRunText(c, TimeText(attr, TimePart::Week, now), x0, y, TimeWidth(attr, TimePart::Week, now), size,
                    colour);
        return;
    }
    DrawCellText(c, TimeText(attr, TimePart::Week, now), x0, y, size, colour);
    // Style 0's text is empty, so only its three full-width glyphs show: two for the word and one
    // for the day, 3f wide in all.
    if (style == 0) {
        DrawGlyph(c, GlyphWeek1, y, x0, size, colour);
        DrawGlyph(c, GlyphWeek2, y, x0 + m.f, size, colour);
        DrawGlyph(c, 8 + DayOfWeek(now), y, x0 + 2 * m.f, size, colour);
    }
}

void DrawTimeOfDay(QImage& c, const AttributeReader& attr, const QDateTime& now, int x0, int y, int size)
{
    const CellMetrics m = MetricsOfSize(size);
    const QColor colour = PartColour(attr, "timeColor");
    const Parts p = Split(now);
    const int style = attr(QStringLiteral("timeStyle"));
    // Styles 0, 1 and unknown ones are plain text. Styles 4 and 5 use the traditional hour glyph,
    // and styles 2 and 4 add seconds.
    if (style < 2 || style > 5) {
        DrawCellText(c, TimeText(attr, TimePart::Time, now), x0, y, size, colour);
        return;
    }
    const int hourGlyph = style >= 4 ? GlyphHourTraditional : GlyphHour;
    const bool seconds = style == 2 || style == 4;
    // At size 0 (h 6, f 12), style 2 puts the hours at 0, the hour glyph at 12, the minutes at 24,
    // the minute glyph at 36, the seconds at 48 and the second glyph at 60, 72 wide in all.
    DrawCellText(c, p.hh, x0, y, size, colour);
    DrawGlyph(c, hourGlyph, y, x0 + 2 * m.h, size, colour);
    DrawCellText(c, p.nn, x0 + 2 * m.h + m.f, y, size, colour);
    DrawGlyph(c, GlyphMinute, y, x0 + 4 * m.h + m.f, size, colour);
    if (seconds) {
        DrawCellText(c, p.ss, x0 + 4 * m.h + 2 * m.f, y, size, colour);
        DrawGlyph(c, GlyphSecond, y, x0 + 6 * m.h + 2 * m.f, size, colour);
    }
}

}  // namespace

QString TimeText(const AttributeReader& attr, TimePart part, const QDateTime& now)
{
    const Parts p = Split(now);
    const int style = Style(attr, part);
    // 0 for Sunday, as WeekdayName expects.
    const int day = DayOfWeek(now) - 1;
    switch (part) {
    case TimePart::Date:
        switch (style) {
        case 0: return p.yyyy + u'/' + p.mm + u'/' + p.dd;
        case 1: return p.mm + u'/' + p.dd + u'/' + p.yyyy;
        case 2: return p.dd + u'/' + p.mm + u'/' + p.yyyy;
        case 3: return QLatin1String(kMonths[std::size_t(p.month - 1)]) + u' ' + p.dd + u',' + p.yyyy;
        case 4: return p.dd + u' ' + QLatin1String(kMonths[std::size_t(p.month - 1)]) + u',' + p.yyyy;
        // Each glyph's full-width cell is kept as two half-width blanks, so the 14 characters
        // match TimeWidth's 8h + 3f (f is 2h at every size).
        case 5: return p.yyyy + QLatin1String("  ") + p.mm + QLatin1String("  ") + p.dd + QLatin1String("  ");
        default: return {};
        }
    case TimePart::Week:
        return WeekdayName(style, day);
    case TimePart::Time:
        switch (style) {
        case 0: return p.hh + u':' + p.nn + u':' + p.ss;
        case 1: return p.hh + u':' + p.nn;
        case 2: case 4: return p.hh + QLatin1String("  ") + p.nn + QLatin1String("  ") + p.ss + QLatin1String("  ");
        case 3: case 5: return p.hh + QLatin1String("  ") + p.nn + QLatin1String("  ");
        default: return {};
        }
    }
    return {};
}

int TimeWidth(const AttributeReader& attr, TimePart part, const QDateTime& now)
{
    // Widths are in LEDs: at size 0, date style 0 is 10 cells of 6, so 60.
    const int size = attr(QStringLiteral("size"));
    const CellMetrics m = MetricsOfSize(size);
    const int style = Style(attr, part);
    switch (part) {
    case TimePart::Date:
        switch (style) {
        case 0: case 1: case 2: return 10 * m.h;
        case 3: case 4: return 11 * m.h;
        case 5: return 8 * m.h + 3 * m.f;
        case 6: return 4 * m.h + 2 * m.f;
        default: return 0;
        }
    case TimePart::Week:
        switch (style) {
        case 0: return 3 * m.f;
        // These names take one half-width cell per letter, so the width changes with the day:
        // "Wednesday" at size 0 is 9 x 6 = 54.
        case 1: case 2: case 3: return int(TimeText(attr, part, now).size()) * m.h;
        case 4: return WeekdayRunWidth(SizeIndex(size), DayOfWeek(now) - 1);
        default: return 0;
        }
    case TimePart::Time:
        switch (style) {
        case 0: return 8 * m.h;
        case 1: return 5 * m.h;
        case 2: case 4: return 6 * m.h + 3 * m.f;
        case 3: case 5: return 4 * m.h + 2 * m.f;
        default: return 0;
        }
    }
    return 0;
}

QImage DrawTime(const AttributeReader& attr, const QDateTime& now)
{
    // The controller takes the gap from one byte of the time head.
    const int space = attr(QStringLiteral("space")) & 0xFF;
    // Non-zero stacks the parts in lines, each centred in the widest; zero sets them side by side
    // on one line.
    const bool lines = attr(QStringLiteral("display")) != 0;
    const int size = attr(QStringLiteral("size"));
    const CellMetrics m = MetricsOfSize(size);
    const bool showDate = attr(QStringLiteral("showDate")) != 0;
    const bool showWeek = attr(QStringLiteral("showWeek")) != 0;
    const bool showTime = attr(QStringLiteral("showTime")) != 0;
    const int dateW = showDate ? TimeWidth(attr, TimePart::Date, now) : 0;
    const int weekW = showWeek ? TimeWidth(attr, TimePart::Week, now) : 0;
    const int timeW = showTime ? TimeWidth(attr, TimePart::Time, now) : 0;

    // r becomes the canvas width and s its height. In lines, each shown part adds a line height,
    // and the date and the week each add the gap too.
    int r = 0, s = 0;
    if (lines) {
        if (showDate) { r = dateW; s += m.L + space; }
        if (showWeek) { r = std::max(r, weekW); s += m.L + space; }
        if (showTime) { r = std::max(r, timeW); s += m.L; }
    } else {
        // At size 0 with a gap of 2: date style 0 (60) + 2, week style 1 "Mon" (18) + 2, and time
        // style 0 (48) give r = 130, with s = 12.
        if (showDate) r = dateW + space;
        if (showWeek) r += weekW + space;
        if (showTime) r += timeW;
        if (r > 0) s = m.L;
    }
    // When nothing is shown the size is zero, and the null canvas is returned as it is.
    QImage canvas = BlackImage(r, s);
    if (canvas.isNull())
        return canvas;

    int x = 0, y = 0;
    // Draws one part at its place and advances to the next place.
    auto place = [&](int width, auto&& draw) {
        if (lines) {
            draw((r - width) / 2, y);
            y += m.L + space;
        } else {
            draw(x, 0);
            x += width + space;
        }
    };
    auto date = [&] {
        place(dateW, [&](int px, int py) { DrawDate(canvas, attr, now, px, py, size); });
    };
    auto week = [&] {
        place(weekW, [&](int px, int py) { DrawWeek(canvas, attr, now, px, py, size); });
    };
    // A non-zero value puts the day of the week before the date; the time always comes last.
    const bool weekFirst = attr(QStringLiteral("replaceLocation")) != 0;
    if (weekFirst) {
        if (showWeek) week();
        if (showDate) date();
    } else {
        if (showDate) date();
        if (showWeek) week();
    }
    if (showTime)
        place(timeW, [&](int px, int py) { DrawTimeOfDay(canvas, attr, now, px, py, size); });
    return canvas;
}

QImage ShownInRegion(const QImage& drawing, int width, int height)
{
    if (drawing.isNull() || width <= 0 || height <= 0)
        return {};
    // A drawing larger than the region is cropped to its centre: 130 wide in a region 100 wide
    // keeps columns 15 to 114. A smaller drawing is returned whole.
    const int w = std::min(drawing.width(), width), h = std::min(drawing.height(), height);
    return drawing.copy((drawing.width() - w) / 2, (drawing.height() - h) / 2, w, h);
}

QImage CentreInRegion(const QImage& drawing, int width, int height)
{
    QImage out = BlackImage(width, height);
    const QImage shown = ShownInRegion(drawing, width, height);
    if (out.isNull() || shown.isNull())
        return out;
    // The shown part is centred on the black region-sized image: a drawing 72 wide in a region 100
    // wide starts at x 14.
    BlitClipped(out, shown, (width - shown.width()) / 2, (height - shown.height()) / 2);
    return out;
}

int RenderTime(display::NDispData& disp, const DialRegion& region, QImage* drawing, const Clock& clock)
{
    // One clock reading serves the whole frame, so the parts all show the same moment. A null
    // clock falls back to the system clock.
    const QDateTime now = clock ? clock() : SystemClock();
    QImage natural = DrawTime(region.attr, now);
    // The frame is built before natural is moved out, and the caller receives the drawing at its
    // own size, not the region's.
    const QImage frame = CentreInRegion(natural, region.geometry.width, region.geometry.height);
    if (drawing)
        *drawing = std::move(natural);
    // The lock is held across setting the region's rectangle and colour mode and rendering the
    // frame with those settings.
    auto lock = disp.Lock();
    disp.SetRegionRect(region.geometry.x, region.geometry.y, region.geometry.width, region.geometry.height);
    disp.SetTwoColor(region.geometry.twoColor);
    return disp.RenderPicture(QString(), &frame);
}

}  // namespace dials
