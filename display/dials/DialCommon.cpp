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

// A font for `text` at the line height whose run is at most `width` wide.
// Of the installed families that have the text's script (as fontconfig
// lists them), the one that draws the text narrowest; a text still too wide
// is narrowed, never shrunk below the line height, which would leave it a
// few unreadable rows high.
QFont RunFont(const QString& text, int lineHeight, int width)
{
    QFont font;
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setPixelSize(lineHeight);
    int narrowest = std::numeric_limits<int>::max();
    for (const QString& family : QFontDatabase::families(WritingSystemOf(text))) {
        QFont candidate = font;
        candidate.setFamilies({family});
        const QFontMetrics metrics(candidate);
        bool covers = true;
        for (const QChar c : text)
            covers = covers && (c.isSpace() || c.category() == QChar::Other_Format || metrics.inFont(c));
        const int advance = metrics.horizontalAdvance(text);
        if (covers && advance < narrowest) {
            narrowest = advance;
            font = candidate;
        }
    }
    for (int stretch = 100; stretch > 1 && QFontMetrics(font).horizontalAdvance(text) > width; --stretch)
        font.setStretch(stretch);
    return font;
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
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font);
    p.setPen(colour);
    p.setClipRect(x, y, width, m.L);
    p.drawText(QRect(x, y, width, m.L), Qt::AlignCenter | Qt::TextSingleLine, text);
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
