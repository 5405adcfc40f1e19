/*
 * Builds the preview's bitmap glyph records once per process, for each of the three cell sizes,
 * and hands them out by size and code. On first use, TheTable fills one map per size under
 * std::call_once. Digits, punctuation and Latin words are drawn from a bold, non-antialiased
 * monospace font by TextRecord. CJK-wide glyphs are copied from the dials' built-in records by
 * CjkRecord. Persian weekday names are drawn by RunRecord at the dials' own run width. Every
 * record has the same layout: width, height and bytes per row, each in one byte, followed by
 * packed rows. Nothing changes the table once it is filled, so the spans that GlyphOf returns stay
 * valid for the life of the process.
 */
#include "display/preview/PreviewFont.h"

#include "display/dials/DialCommon.h"
#include "display/dials/Glyphs.h"
#include "display/dials/ShownValues.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <array>
#include <map>
#include <mutex>
#include <vector>

namespace preview {
namespace {

// Indexed by size 0 to 2, in FontMetrics field order: digit width, CJK width, height.
constexpr std::array<FontMetrics, 3> kMetrics = {{{6, 12, 12}, {9, 17, 16}, {11, 21, 20}}};

using Record = std::vector<std::uint8_t>;

Record EmptyRecord(int w, int h)
{
    // Rows are rounded up to whole bytes; a width of 9 takes 2 bytes per row. The three header
    // bytes hold width, height and bytes per row, narrowed to one byte each.
    const int perRow = (w + 7) / 8;
    Record r(std::size_t(3 + perRow * h), 0);
    r[0] = std::uint8_t(w);
    r[1] = std::uint8_t(h);
    r[2] = std::uint8_t(perRow);
    return r;
}

void SetRecordBit(Record& r, int x, int y)
{
    const int w = r[0], h = r[1], perRow = r[2];
    // Bits outside the record are dropped without error. CjkRecord relies on this when a glyph is
    // larger than the cell and its offset goes negative.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    // Bit 7 is the leftmost LED; x = 10 sets mask 0x20 in byte 1 of its row.
    r[std::size_t(3 + y * perRow + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
}

// Picks the largest monospaced face whose advance and height fit the cell.
QFont CellFont(const FontMetrics& m)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setBold(true);
    // The search starts at the cell height and shrinks by one pixel a step. The height may exceed
    // the cell by 2 pixels. If nothing fits, the font is left at pixel size 5.
    for (int px = m.height; px > 4; --px) {
        font.setPixelSize(px);
        const QFontMetrics fm(font);
        if (fm.horizontalAdvance(QLatin1Char('0')) <= m.digit && fm.ascent() + fm.descent() <= m.height + 2)
            break;
    }
    return font;
}

// Renders `text` a digit width per character into a record of the cell.
Record TextRecord(const QString& text, const FontMetrics& m, const QFont& font)
{
    // One digit width per character; "Sunday" at size 1 is 9 × 6 = 54 LEDs wide.
    const int w = m.digit * int(text.size());
    Record rec = EmptyRecord(w, m.height);
    QImage img(w, m.height, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::white);
        const QFontMetrics fm(font);
        // Centres the font's ascent plus descent in the cell. With height 12 and 13 pixels of
        // font, (12 − 13) / 2 truncates to 0, so the baseline sits at the ascent.
        const int baseline = (m.height - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
        for (int i = 0; i < text.size(); ++i) {
            const int adv = fm.horizontalAdvance(text[i]);
            // Each character is centred in its own digit-wide slot, so narrow glyphs such as ':'
            // keep their column.
            p.drawText(i * m.digit + (m.digit - adv) / 2, baseline, QString(text[i]));
        }
    }
    // The text is white on black without antialiasing, so a red value of 128 or more marks a lit
    // LED.
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < w; ++x)
            if (qRed(img.pixel(x, y)) >= 128)
                SetRecordBit(rec, x, y);
    return rec;
}

// A day name whose letters join, drawn as the panel draws it: one run at the
// name's own width.
Record RunRecord(int size, int dayOfWeek, int style, const FontMetrics& m)
{
    // The width comes from the dials code, so the record matches the run the panel draws.
    const int w = dials::WeekdayRunWidth(size, dayOfWeek);
    Record rec = EmptyRecord(w, m.height);
    QImage img = dials::BlackImage(w, m.height);
    // A null image leaves the record blank at the run's width.
    if (img.isNull())
        return rec;
    dials::DrawRunText(img, dials::WeekdayName(style, dayOfWeek), 0, 0, w, size, Qt::white);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < w; ++x)
            if (qRed(img.pixel(x, y)) >= 128)
                SetRecordBit(rec, x, y);
    return rec;
}

// A built-in CJK glyph centred in a cell of the CJK width and the height.
Record CjkRecord(int dialIndex, int size, const FontMetrics& m)
{
    Record rec = EmptyRecord(m.cjk, m.height);
    const auto src = dials::GlyphRecord(dialIndex, size);
    // A source too short for its own header, or for its rows, gives a blank cell instead.
    if (src.size() < 3)
        return rec;
    const int w = src[0], h = src[1], perRow = src[2];
    if (src.size() < std::size_t(3 + h * perRow))
        return rec;
    // Centres the glyph; a glyph 10 wide in a 12-wide CJK cell gets dx = 1.
    const int dx = (m.cjk - w) / 2;
    const int dy = (m.height - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (src[std::size_t(3 + y * perRow + x / 8)] & (0x80 >> (x % 8)))
                SetRecordBit(rec, x + dx, y + dy);
    return rec;
}

struct Table {
    std::array<std::map<int, Record>, 3> glyphs;
};

// Maps this header's glyph codes to dials glyph indices; any other code gives -1, which the table
// build skips.
int DialIndexOf(int code)
{
    if (code >= kGlyphYear && code <= kGlyphDay)
        return dials::GlyphYear + (code - kGlyphYear);
    if (code == kGlyphWeek1 || code == kGlyphWeek2)
        return dials::GlyphWeek1 + (code - kGlyphWeek1);
    if (code >= kGlyphHour && code <= kGlyphSecond)
        return dials::GlyphHour + (code - kGlyphHour);
    if (code >= kGlyphSunday && code < kGlyphSunday + 7)
        return dials::GlyphSunday + (code - kGlyphSunday);
    if (code == kGlyphHourTraditional)
        return dials::GlyphHourTraditional;
    if (code == kGlyphDays)
        return dials::GlyphDays;
    if (code == kGlyphCelsius)
        return dials::GlyphCelsius;
    if (code == kGlyphFahrenheit)
        return dials::GlyphFahrenheit;
    return -1;
}

const Table& TheTable()
{
    static Table table;
    static std::once_flag once;
    std::call_once(once, [] {
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
        static const char* const units[] = {"Day", "Hour", "Min", "Sec"};
        for (int size = 0; size < 3; ++size) {
            const FontMetrics& m = kMetrics[std::size_t(size)];
            const QFont font = CellFont(m);
            auto& g = table.glyphs[std::size_t(size)];
            const QString simple = QStringLiteral("0123456789-/:, ");
            // The string's order matches codes 0 to 14, so the character's index is its code.
            for (int c = 0; c < simple.size(); ++c)
                g[c] = TextRecord(simple.mid(c, 1), m, font);
            for (int code = kGlyphYear; code <= kGlyphFahrenheit; ++code)
                if (const int idx = DialIndexOf(code); idx >= 0)
                    g[code] = CjkRecord(idx, size, m);
            for (int i = 0; i < 12; ++i)
                g[kGlyphMonthAbbrev + i] = TextRecord(QString::fromLatin1(months[i]), m, font);
            for (int i = 0; i < 7; ++i) {
                const QString name = QString::fromLatin1(days[i]);
                g[kGlyphWeekdayAbbrev + i] = TextRecord(name.left(3), m, font);
                g[kGlyphWeekdayName + i] = TextRecord(name, m, font);
                // Turkish names come from dials weekday style 3 and are drawn a digit width per
                // letter.
                g[kGlyphWeekdayTurkish + i] = TextRecord(dials::WeekdayName(3, i), m, font);
                // Persian names use style 4, drawn as one joined run.
                g[kGlyphWeekdayPersian + i] = RunRecord(size, i, 4, m);
            }
            for (int i = 0; i < 4; ++i)
                g[kGlyphDayWord + i] = TextRecord(QString::fromLatin1(units[i]), m, font);
        }
    });
    return table;
}

} // namespace

std::optional<FontMetrics> MetricsOf(int size)
{
    if (size < 0 || size > 2)
        return std::nullopt;
    return kMetrics[std::size_t(size)];
}

std::span<const std::uint8_t> GlyphOf(int size, int code)
{
    // Out-of-range sizes return an empty span before the table is ever built.
    if (size < 0 || size > 2)
        return {};
    const auto& g = TheTable().glyphs[std::size_t(size)];
    const auto it = g.find(code);
    if (it == g.end())
        return {};
    // The span points into the static table's record.
    return it->second;
}

} // namespace preview
