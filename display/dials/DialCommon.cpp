#include "display/dials/DialCommon.h"

#include "document/NkqRegion.h"
#include "display/render/RichPages.h"
#include "display/richtext/RichContent.h"
#include "document/WallClock.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace dials {

namespace {

constexpr CellMetrics kMetrics[3] = {{6, 12, 12}, {8, 16, 16}, {10, 20, 20}};

std::int32_t ToInt32(std::uint32_t v)
{
    return std::int32_t(std::min<std::uint32_t>(v, std::uint32_t(std::numeric_limits<std::int32_t>::max())));
}

// The writing system of a text's first letter, for choosing a font that has
// its letters.
QFontDatabase::WritingSystem WritingSystemOf(const QString& text)
{
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Arabic: return QFontDatabase::Arabic;
        case QChar::Script_Han: return QFontDatabase::SimplifiedChinese;
        case QChar::Script_Cyrillic: return QFontDatabase::Cyrillic;
        case QChar::Script_Latin: return QFontDatabase::Latin;
        default: break;
        }
    }
    return QFontDatabase::Any;
}

// The font as DrawRunText draws with it: `family` at the line height,
// without smoothing, narrowed until the run is at most `width` wide.
QFont NarrowedRunFont(const QString& family, int lineHeight, const QString& text, int width)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamilies({family});
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setPixelSize(lineHeight);
    for (int stretch = 100; stretch > 1 && QFontMetrics(font).horizontalAdvance(text) > width; --stretch)
        font.setStretch(stretch);
    return font;
}

// Draws a run centred in its box, without smoothing.
void PaintRun(QPainter& p, const QFont& font, const QRect& box, const QString& text, QColor colour)
{
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// How legible a font draws a run in its box: the rows its letters light
// inside the line (top to bottom), less the rows and columns of ink the
// box's edges cut off; then how little it had to be narrowed and how many
// LEDs it lights.
struct RunLegibility {
    int rows = std::numeric_limits<int>::min();
    int stretch = 0;
    int lit = 0;
    auto operator<=>(const RunLegibility&) const = default;
};

RunLegibility MeasureRun(const QFont& font, const QString& text, int lineHeight, int width)
{
    // The box in the middle of a canvas with a line's margin all round, so
    // that ink beyond its edges shows.
    const int margin = lineHeight;
    const QRect box(margin, margin, width, lineHeight);
    QImage canvas(width + 2 * margin, lineHeight + 2 * margin, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        PaintRun(p, font, box, text, Qt::white);
    }
    RunLegibility m;
    m.lit = 0;
    int first = -1, last = -1, cut = 0;
    std::vector<bool> inkedColumn(std::size_t(canvas.width()), false);
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        bool inked = false;
        for (int x = 0; x < canvas.width(); ++x) {
            if (qRed(row[x]) < 128)
                continue;
            inked = true;
            inkedColumn[std::size_t(x)] = true;
            if (box.contains(x, y))
                ++m.lit;
        }
        if (!inked)
            continue;
        if (y < box.top() || y > box.bottom()) {
            ++cut;
        } else {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    for (int x = 0; x < canvas.width(); ++x)
        cut += (x < box.left() || x > box.right()) && inkedColumn[std::size_t(x)] ? 1 : 0;
    m.rows = (first < 0 ? 0 : last - first + 1) - cut;
    m.stretch = font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
    return m;
}

// A font for `text` at the line height whose run is at most `width` wide.
// Of the installed families that have every letter of the text, the one
// that draws it most legibly in the line: the most rows lit, no ink cut off
// at the line's edges. Faces differ in how much of their em box their
// letters fill, so a face that draws small (or needs much narrowing) loses
// to one that fills the line; installing more fonts never makes the text
// smaller. The run is narrowed to the width, never shrunk below the line
// height, which would leave it a few unreadable rows high. Choices are kept:
// the texts and sizes are few, and the installed fonts do not change while
// the program runs.
QFont RunFont(const QString& text, int lineHeight, int width)
{
    static std::mutex mutex;
    static std::map<std::tuple<QString, int, int>, QString> chosen;
    const auto key = std::make_tuple(text, lineHeight, width);
    {
        const std::lock_guard lock(mutex);
        if (const auto it = chosen.find(key); it != chosen.end())
            return NarrowedRunFont(it->second, lineHeight, text, width);
    }
    QString best;
    RunLegibility bestMeasure;
    for (const QString& family : QFontDatabase::families(WritingSystemOf(text))) {
        QFont plain;
        plain.setFamilies({family});
        plain.setPixelSize(lineHeight);
        const QFontMetrics metrics(plain);
        bool covers = true;
        for (const QChar c : text)
            covers = covers && (c.isSpace() || c.category() == QChar::Other_Format || metrics.inFont(c));
        if (!covers)
            continue;
        const RunLegibility m = MeasureRun(NarrowedRunFont(family, lineHeight, text, width), text, lineHeight, width);
        if (m > bestMeasure) {
            bestMeasure = m;
            best = family;
        }
    }
    const std::lock_guard lock(mutex);
    chosen.emplace(key, best);
    return NarrowedRunFont(best, lineHeight, text, width);
}

}  // namespace

// The fixed font at the line height of a size, narrowed when its digits are
// wider than the half-width cell. The controller's face where it is
// installed; elsewhere a CJK face whose Latin letters are half-width too, so
// that every letter fits its cell (a proportional fallback's wide letters
// would be cut).
QFont CellFont(int size)
{
    const CellMetrics m = MetricsOfSize(size);
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(m.L);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferBitmap));
    font.setHintingPreference(QFont::PreferFullHinting);
    const int advance = QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
    if (advance > m.h)
        font.setStretch(std::max(1, 100 * m.h / advance));
    return font;
}

QDateTime SystemClock()
{
    return QDateTime::currentDateTime();
}

DialRegion DialRegionOf(const NkqRegion& region, bool twoColor)
{
    DialRegion d;
    d.geometry.x = ToInt32(region.RegionX);
    d.geometry.y = ToInt32(region.RegionY);
    d.geometry.width = ToInt32(region.RegionW);
    d.geometry.height = ToInt32(region.RegionH);
    d.geometry.vAlign = ToInt32(region.VAlign);
    d.geometry.dispEffect = ToInt32(region.DispEffect);
    d.geometry.twoColor = twoColor;
    d.attr = [&region](const QString& name) { return region.GetAttribute(name); };
    d.content = region.content.Bytes();
    return d;
}

int SizeIndex(int size)
{
    return size < 1 ? 0 : (size < 2 ? 1 : 2);
}

CellMetrics MetricsOfSize(int size)
{
    return kMetrics[SizeIndex(size)];
}

QImage BlackImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

void DrawCellText(QImage& canvas, const QString& text, int x, int y, int size, QColor colour)
{
    if (canvas.isNull() || text.isEmpty())
        return;
    const CellMetrics m = MetricsOfSize(size);
    const QFont font = CellFont(size);
    const QFontMetrics fm(font);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font);
    p.setPen(colour);
    const int baseline = y + std::min(fm.ascent(), m.L - std::min(fm.descent(), m.L / 4));
    int cellX = x;
    for (const QChar c : text) {
        if (!c.isSpace()) {
            const int advance = fm.horizontalAdvance(c);
            p.setClipRect(cellX, y, m.h, m.L);
            p.drawText(cellX + (m.h - advance) / 2, baseline, QString(c));
        }
        cellX += m.h;
    }
}

void DrawRunText(QImage& canvas, const QString& text, int x, int y, int width, int size, QColor colour)
{
    if (canvas.isNull() || text.isEmpty() || width <= 0)
        return;
    const CellMetrics m = MetricsOfSize(size);
    const QFont font = RunFont(text, m.L, width);
    QPainter p(&canvas);
    p.setClipRect(x, y, width, m.L);
    PaintRun(p, font, QRect(x, y, width, m.L), text, colour);
}

std::uint32_t LocalSeconds(const QDateTime& now) { return wallclock::Seconds32(now); }

void DrawBackground(QImage& canvas, const QByteArray& content, int x, int y, int vAlign)
{
    if (canvas.isNull() || content.isEmpty())
        return;
    display::RichPages pages(content, canvas.width());
    const auto list = pages.Paginate(canvas.height());
    if (list.empty())
        return;
    const auto& first = list.front();
    // Bottom (1) and middle (2) move the page; any other value keeps it on top.
    const int top = (vAlign == 1 || vAlign == 2)
        ? display::NDispData::VerticalOffset(vAlign, canvas.height(), first.endAt) : 0;
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    pages.DrawPage(p, x, double(y) + top, first, QRectF(0, 0, canvas.width(), canvas.height()));
}

void BlitClipped(QImage& dst, const QImage& src, int x, int y)
{
    if (dst.isNull() || src.isNull())
        return;
    // Intersect in 64 bits: positions come from stored attributes.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(x) + src.width(), dst.width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(y) + src.height(), dst.height());
    if (left >= right || top >= bottom)
        return;
    QPainter p(&dst);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(int(left), int(top)), src,
                QRect(int(left - x), int(top - y), int(right - left), int(bottom - top)));
}

}  // namespace dials
