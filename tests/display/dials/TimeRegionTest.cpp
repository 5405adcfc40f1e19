/*
 * Tests the date, week and time region on a fixed moment, Wednesday 9 May 2012 at 13:04:05.
 * TimeText and TimeWidth give the string and column width of each part for every style and size.
 * DrawTime lays the enabled parts out on one line or several, placing built-in glyphs where the
 * text leaves double spaces or nothing. CentreInRegion centres or crops that drawing to a region,
 * and RenderTime writes the result as one frame of planes into NDispData's stream. Two further
 * tests check that font letters fit their cells and that Persian day names keep their height.
 */
#include "display/dials/TimeRegion.h"

#include "display/dials/Glyphs.h"

#include "tests/display/dials/DialTestSupport.h"

#include <QFontMetrics>

namespace {

using dialtest::Attrs;
using dialtest::Wednesday;
using dials::TimePart;

struct TextCase {
    TimePart part;
    int style;
    int size;
    const char* text;
    int width;
};

TEST(TimeText, TextsAndWidthsOfEveryStyle)
{
    // Widths follow 6, 8 or 10 columns per character at sizes 0, 1 and 2. At size 0, "2012/05/09"
    // is 10 x 6 = 60; at size 1, style 5's 14 characters are 14 x 8 = 112. Double spaces reserve
    // room for a glyph. An empty text with a width, as in date style 6 or week style 0, is drawn
    // from glyphs alone. Out-of-range styles (date 7, week 5, time -1) give no text and width 0.
    const TextCase cases[] = {
        {TimePart::Date, 0, 0, "2012/05/09", 60},
        {TimePart::Date, 1, 0, "05/09/2012", 60},
        {TimePart::Date, 2, 0, "09/05/2012", 60},
        {TimePart::Date, 3, 0, "May 09,2012", 66},
        {TimePart::Date, 4, 0, "09 May,2012", 66},
        {TimePart::Date, 5, 0, "2012  05  09  ", 84},
        {TimePart::Date, 6, 0, "", 48},
        {TimePart::Date, 7, 0, "", 0},
        {TimePart::Date, 5, 1, "2012  05  09  ", 112},
        {TimePart::Date, 0, 2, "2012/05/09", 100},
        {TimePart::Week, 0, 0, "", 36},
        {TimePart::Week, 1, 0, "Wed", 18},
        {TimePart::Week, 2, 0, "Wednesday", 54},
        {TimePart::Week, 2, 1, "Wednesday", 72},
        {TimePart::Week, 3, 0, "Carsamba", 48},
        {TimePart::Week, 5, 0, "", 0},
        {TimePart::Time, 0, 0, "13:04:05", 48},
        {TimePart::Time, 1, 0, "13:04", 30},
        {TimePart::Time, 2, 0, "13  04  05  ", 72},
        {TimePart::Time, 3, 0, "13  04  ", 48},
        {TimePart::Time, 4, 1, "13  04  05  ", 96},
        {TimePart::Time, 5, 2, "13  04  ", 80},
        {TimePart::Time, -1, 0, "", 0},
    };
    for (const TextCase& c : cases) {
        // Each part reads its style from its own attribute, and all parts share "size".
        const char* key = c.part == TimePart::Date ? "dateStyle" : c.part == TimePart::Week ? "weekStyle" : "timeStyle";
        const auto attr = Attrs({{key, c.style}, {"size", c.size}});
        EXPECT_EQ(dials::TimeText(attr, c.part, Wednesday()), QString::fromUtf8(c.text)) << key << " " << c.style;
        EXPECT_EQ(dials::TimeWidth(attr, c.part, Wednesday()), c.width) << key << " " << c.style << " size " << c.size;
    }
}

TEST(TimeText, DayNamesFollowTheDayOfTheWeek)
{
    // Sunday 6 May 2012 to Saturday 12 May 2012.
    const int englishCells[] = {6, 6, 7, 9, 8, 6, 8};
    // Wednesday is index 3: "Carsamba" has 8 letters, so 6 x 8 = 48, matching the style 3 case
    // above.
    const int turkishCells[] = {5, 9, 4, 8, 8, 4, 9};
    const int persianSize1[] = {26, 27, 33, 39, 34, 22, 18};
    const char* shortNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int d = 0; d < 7; ++d) {
        const QDateTime day(QDate(2012, 5, 6 + d), QTime(8, 0));
        EXPECT_EQ(dials::TimeText(Attrs({{"weekStyle", 1}}), TimePart::Week, day), QLatin1String(shortNames[d]));
        EXPECT_EQ(dials::TimeWidth(Attrs({{"weekStyle", 2}}), TimePart::Week, day), 6 * englishCells[d]) << d;
        EXPECT_EQ(dials::TimeWidth(Attrs({{"weekStyle", 3}}), TimePart::Week, day), 6 * turkishCells[d]) << d;
        // The Persian style has a fixed column count per day, not a multiple of a character cell.
        EXPECT_EQ(dials::TimeWidth(Attrs({{"weekStyle", 4}, {"size", 1}}), TimePart::Week, day), persianSize1[d]);
        EXPECT_FALSE(dials::TimeText(Attrs({{"weekStyle", 4}}), TimePart::Week, day).isEmpty());
    }
}

TEST(TimeText, InvalidMomentGivesZeros)
{
    const auto attr = Attrs({{"dateStyle", 3}, {"timeStyle", 0}, {"weekStyle", 2}});
    // An invalid moment still yields an 11-character style 3 date, the length of "May 09,2012",
    // and zeros for the time.
    EXPECT_EQ(dials::TimeText(attr, TimePart::Date, QDateTime()).size(), 11);
    EXPECT_EQ(dials::TimeText(attr, TimePart::Time, QDateTime()), QStringLiteral("00:00:00"));
    EXPECT_FALSE(dials::TimeText(attr, TimePart::Week, QDateTime()).isEmpty());
}

TEST(DrawTime, MeasuresOneLineAndSeveralLines)
{
    const struct {
        const char* what;
        dials::AttributeReader attr;
        QSize size;
    } cases[] = {
        {"one line date and time", Attrs({{"showDate", 1}, {"showTime", 1}, {"space", 6}}), {114, 12}},
        {"several lines", Attrs({{"display", 1}, {"size", 1}, {"space", 2}, {"showDate", 1}, {"dateStyle", 5},
                                 {"showWeek", 1}, {"showTime", 1}, {"timeStyle", 2}}), {112, 52}},
        {"one line, all three", Attrs({{"showDate", 1}, {"showWeek", 1}, {"weekStyle", 1}, {"showTime", 1},
                                       {"timeStyle", 1}, {"space", 3}}), {60 + 3 + 18 + 3 + 30, 12}},
        {"nothing shown", Attrs({{"space", 6}}), {0, 0}},
    };
    for (const auto& c : cases) {
        const QImage img = dials::DrawTime(c.attr, Wednesday());
        EXPECT_EQ(img.isNull() ? QSize(0, 0) : img.size(), c.size) << c.what;
    }
}

// Where the built-in glyphs land in the drawing shows the layout of the parts.
TEST(DrawTime, GlyphsStandWhereTheLayoutPutsThem)
{
    const struct {
        const char* what;
        dials::AttributeReader attr;
        int glyph;
        int x, y, size;
    } cases[] = {
        {"year glyph after four digits", Attrs({{"showDate", 1}, {"dateStyle", 5}, {"size", 1}}), dials::GlyphYear, 32, 0, 1},
        {"month glyph in style 6", Attrs({{"showDate", 1}, {"dateStyle", 6}}), dials::GlyphMonth, 12, 0, 0},
        {"day glyph in style 6", Attrs({{"showDate", 1}, {"dateStyle", 6}}), dials::GlyphDay, 36, 0, 0},
        {"Wednesday glyph", Attrs({{"showWeek", 1}, {"weekStyle", 0}, {"size", 2}}), dials::GlyphSunday + 3, 40, 0, 2},
        {"week after date", Attrs({{"showDate", 1}, {"showWeek", 1}, {"space", 4}}), dials::GlyphWeek1, 64, 0, 0},
        {"week before date", Attrs({{"showDate", 1}, {"showWeek", 1}, {"space", 4}, {"replaceLocation", 1}}),
         dials::GlyphWeek1, 0, 0, 0},
        {"week line centred under the date", Attrs({{"display", 1}, {"showDate", 1}, {"dateStyle", 5},
                                                    {"showWeek", 1}, {"space", 3}}), dials::GlyphWeek2, 24 + 12, 15, 0},
        {"seconds glyph", Attrs({{"showTime", 1}, {"timeStyle", 2}}), dials::GlyphSecond, 60, 0, 0},
        {"traditional hour glyph", Attrs({{"showTime", 1}, {"timeStyle", 5}}), dials::GlyphHourTraditional, 12, 0, 0},
    };
    for (const auto& c : cases) {
        const QImage img = dials::DrawTime(c.attr, Wednesday());
        ASSERT_FALSE(img.isNull()) << c.what;
        // The reference is a glyph drawn on its own on a black square of the same cell, compared
        // pixel by pixel against the drawing.
        const int cell = dials::MetricsOfSize(c.size).f;
        QImage ref = dials::BlackImage(cell, cell);
        dials::DrawGlyph(ref, c.glyph, 0, 0, c.size, Qt::red);
        ASSERT_LE(c.x + cell, img.width()) << c.what;
        EXPECT_TRUE(dialtest::SameBlock(img, c.x, c.y, ref, 0, 0, cell, cell)) << c.what;
    }
}

TEST(DrawTime, PartsTakeTheirColours)
{
    const auto attr = Attrs({{"showDate", 1}, {"dateStyle", 6}, {"dateColor", 1}, {"showTime", 1},
                             {"timeStyle", 3}, {"timeColor", 2}, {"space", 0}});
    const QImage img = dials::DrawTime(attr, Wednesday());
    // Date style 6 and time style 3 ("13  04  ", 8 x 6) are 48 columns each, and space 0 puts them
    // side by side.
    ASSERT_EQ(img.width(), 48 + 48);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFF;
            if (p) {
                // Colour 1 draws green and colour 2 yellow, so every lit pixel's colour tells
                // which part drew it.
                EXPECT_EQ(p, x < 48 ? 0x00FF00u : 0xFFFF00u) << x << "," << y;
            }
        }
}

TEST(CentreInRegion, SmallDrawingsAreCentredLargeOnesCutEqually)
{
    // A drawing whose pixels encode their own column and row.
    QImage drawing(114, 12, QImage::Format_RGB32);
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x)
            drawing.setPixel(x, y, qRgb(x + 1, y + 1, 200));

    const QImage inside = dials::CentreInRegion(drawing, 128, 16);
    // A 114 x 12 drawing in 128 x 16 sits at offset ((128 - 114) / 2, (16 - 12) / 2) = (7, 2). Its
    // last pixel lands at (120, 13), and everything outside stays black.
    EXPECT_EQ(inside.pixel(7, 2) & 0xFFFFFF, qRgb(1, 1, 200) & 0xFFFFFF);
    EXPECT_EQ(inside.pixel(120, 13) & 0xFFFFFF, qRgb(114, 12, 200) & 0xFFFFFF);
    EXPECT_EQ(inside.pixel(6, 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(inside.pixel(121, 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(inside.pixel(7, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(inside.pixel(7, 14) & 0xFFFFFF, 0u);

    // 114 x 12 into 100 x 8: 7 columns and 2 rows cut on each side.
    const QImage cut = dials::CentreInRegion(drawing, 100, 8);
    // Output (0, 0) is drawing (7, 2), whose encoding is (8, 3). Output (99, 7) is drawing (106,
    // 9), encoded (107, 10).
    EXPECT_EQ(cut.pixel(0, 0) & 0xFFFFFF, qRgb(8, 3, 200) & 0xFFFFFF);
    EXPECT_EQ(cut.pixel(99, 7) & 0xFFFFFF, qRgb(107, 10, 200) & 0xFFFFFF);

    // A null drawing centres to an all-dark region.
    EXPECT_EQ(dialtest::LitCount(dials::CentreInRegion(QImage(), 16, 8)), 0);
}

TEST(RenderTime, WritesOneFrameAndHandsBackTheDrawing)
{
    display::NDispData disp;
    auto region = dialtest::Region(128, 16, Attrs({{"showTime", 1}, {"timeColor", 1}}), 13);
    region.geometry.twoColor = true;
    QImage drawing;
    // RenderTime returns the frame count, 1 here, and hands back the unclipped drawing through the
    // pointer. Time style 0 at size 0 is 8 x 6 = 48 columns by 12 rows.
    EXPECT_EQ(dials::RenderTime(disp, region, &drawing, [] { return Wednesday(); }), 1);
    EXPECT_EQ(drawing.size(), QSize(48, 12));
    const int fw = display::NDispData::PaddedWidth(13, 128);
    const NStream& out = disp.OutStream();
    // A two-colour region writes two planes of padded-width x 16 rows at 8 columns per byte.
    ASSERT_EQ(out.Size(), fw * 16 / 8 * 2);
    // Green text only: the red plane is dark, the green plane is not.
    const auto* bytes = out.Data();
    // The first half of the stream is the red plane and the second the green, as the checks below
    // assume.
    const qsizetype plane = out.Size() / 2;
    EXPECT_TRUE(std::all_of(bytes, bytes + plane, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::any_of(bytes + plane, bytes + out.Size(), [](std::uint8_t b) { return b != 0; }));

    // Nothing shown: one dark frame.
    auto empty = dialtest::Region(64, 16, Attrs({}));
    EXPECT_EQ(dials::RenderTime(disp, empty, nullptr, [] { return Wednesday(); }), 1);
    // The stream must hold only the latest frame: one plane, since the region is not two-colour,
    // of 64 x 16 / 8 = 128 bytes.
    ASSERT_EQ(disp.OutStream().Size(), 64 * 16 / 8);
    EXPECT_TRUE(std::all_of(disp.OutStream().Data(), disp.OutStream().Data() + disp.OutStream().Size(),
                            [](std::uint8_t b) { return b == 0; }));
}

}  // namespace

namespace {

// Every letter of the English words that the time and count-down regions
// show lies wholly within its half-width cell, in every size: none is cut
// at the cell's edges.
TEST(CellText, EveryLetterFitsItsCell)
{
    // Covers the month and day names, the count-down units, the digits and the separators at every
    // size.
    const QString words = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec"
                                         "SundayMondayTuesdayWednesdayThursdayFridaySaturday"
                                         "DayHourMinSec0123456789:/,");
    for (int size = 0; size < 3; ++size) {
        const dials::CellMetrics m = dials::MetricsOfSize(size);
        const QFontMetrics fm(dials::CellFont(size));
        for (const QChar c : words) {
            const int advance = fm.horizontalAdvance(c);
            const QRect ink = fm.boundingRect(c);
            // DrawCellText centres the advance in the cell.
            const int left = (m.h - advance) / 2 + ink.left();
            EXPECT_LE(advance, m.h) << "size " << size << " '" << QString(c).toStdString() << "'";
            EXPECT_GE(left, 0) << "size " << size << " '" << QString(c).toStdString() << "'";
            EXPECT_LE(left + ink.width(), m.h) << "size " << size << " '" << QString(c).toStdString() << "'";
        }
    }
}

}  // namespace

namespace {

// Rows from the first to the last that have a lit LED.
int LitRowSpan(const QImage& img)
{
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (dialtest::Lit(img, x, y)) {
                // Only the first lit pixel of a row matters, so the scan breaks out to the next
                // row. Unlit rows in between still count: lit rows 2 and 9 give a span of 8.
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

}  // namespace

// The Persian day names take a fixed number of LEDs, fewer than the letters
// need at the line height: they are narrowed, not shrunk until unreadable.
// The days of each size keep on average two thirds of the line's height
// (some names have no tall letter), each lights LEDs in its run.
TEST(DrawTime, PersianDayNamesKeepALegibleHeight)
{
    for (int size = 0; size < 3; ++size) {
        SCOPED_TRACE(size);
        const int lineHeight = dials::MetricsOfSize(size).L;
        int spans = 0;
        for (int d = 0; d < 7; ++d) {
            SCOPED_TRACE(d);
            // Seven days counted from Wednesday cover each day of the week once.
            const QDateTime day = Wednesday().addDays(d);
            const auto attr = Attrs({{"showWeek", 1}, {"weekStyle", 4}, {"size", size}});
            const QImage drawing = dials::DrawTime(attr, day);
            // The drawing of a lone week part must be exactly as wide as TimeWidth reports.
            ASSERT_EQ(drawing.width(), dials::TimeWidth(attr, TimePart::Week, day));
            EXPECT_GT(LitRowSpan(drawing), lineHeight / 3);
            EXPECT_GT(dialtest::LitCount(drawing), drawing.width());
            spans += LitRowSpan(drawing);
        }
        // The spans of the seven days must sum to at least two thirds of the line height each, on
        // average.
        EXPECT_GE(spans, 7 * lineHeight * 2 / 3);
    }
}
