#include "render/RichPages.h"

#include "render/NDispData.h"
#include "richtext/RichContent.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace display {

namespace {

std::unique_ptr<QTextDocument> LoadDocument(const QByteArray& content)
{
    auto doc = std::make_unique<QTextDocument>();
    if (content.isEmpty())
        return doc;
    QString error;
    if (!richtext::Read(content, *doc, &error))
        throw RenderError(QStringLiteral("Rich content cannot be read: %1").arg(error).toStdString());
    return doc;
}

}  // namespace

RichPages::RichPages(const QByteArray& content, int width) : doc_(LoadDocument(content))
{
    Prepare(width);
}

RichPages::RichPages(std::unique_ptr<QTextDocument> doc, int width) : doc_(std::move(doc))
{
    if (!doc_)
        doc_ = std::make_unique<QTextDocument>();
    Prepare(width);
}

RichPages::~RichPages() = default;

void RichPages::Prepare(int width)
{
    QTextDocument& doc = *doc_;
    doc.setDocumentMargin(0);
    QFont base = doc.defaultFont();
    base.setStyleStrategy(QFont::NoAntialias);
    doc.setDefaultFont(base);
    // LED text has hard edges: every run is drawn without antialiasing.
    {
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat aliased;
        aliased.setFontStyleStrategy(QFont::NoAntialias);
        all.mergeCharFormat(aliased);
    }
    if (width > 0) {
        doc.setTextWidth(width);
    } else {
        QTextOption opt = doc.defaultTextOption();
        opt.setWrapMode(QTextOption::NoWrap);
        doc.setDefaultTextOption(opt);
        doc.setTextWidth(-1);
    }

    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    (void)layout->documentSize();  // completes the layout
    std::vector<std::pair<double, double>> lines;
    double widest = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* tl = b.layout();
        if (!tl)
            continue;
        const QRectF blockRect = layout->blockBoundingRect(b);
        const QPointF origin = blockRect.topLeft() - tl->boundingRect().topLeft();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            lines.emplace_back(origin.y() + line.y(), origin.y() + line.y() + line.height());
            widest = std::max(widest, origin.x() + line.x() + line.naturalTextWidth());
        }
    }
    widest = std::max(widest, width > 0 ? 0.0 : doc.idealWidth());
    naturalWidth_ = int(std::ceil(widest - 1e-6));

    std::sort(lines.begin(), lines.end());
    bands_.clear();
    for (const auto& l : lines) {
        if (!bands_.empty() && l.first < bands_.back().second - 1e-6)
            bands_.back().second = std::max(bands_.back().second, l.second);
        else
            bands_.push_back(l);
    }
}

std::vector<RichPages::Page> RichPages::Paginate(int pageHeight) const
{
    std::vector<Page> pages;
    const double limit = std::max(1, pageHeight) + 1e-6;
    std::size_t i = 0;
    while (i < bands_.size()) {
        const double start = bands_[i].first;
        double end = bands_[i].second;
        ++i;
        while (i < bands_.size() && bands_[i].second - start <= limit) {
            end = bands_[i].second;
            ++i;
        }
        pages.push_back({start, int(std::ceil(end - start - 1e-6))});
    }
    if (pages.empty())
        pages.push_back({0, 0});
    return pages;
}

int RichPages::ContentHeight() const
{
    return bands_.empty() ? 0 : int(std::ceil(bands_.back().second - 1e-6));
}

int RichPages::NaturalWidth() const { return naturalWidth_; }

void RichPages::Draw(QPainter& painter, double left, double top, double docTop, double height,
                     const QRectF& clip) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    // Only the band docTop .. docTop + height shows, so a line of the next
    // page never peeks in.
    const double big = 1e9;
    QRectF visible(-big, top, 2 * big, height);
    if (!clip.isEmpty())
        visible = visible.intersected(clip);
    painter.setClipRect(visible, Qt::IntersectClip);
    painter.translate(left, top - docTop);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = visible.translated(-left, docTop - top);
    ctx.palette.setColor(QPalette::Text, richtext::DefaultTextColor());
    doc_->documentLayout()->draw(&painter, ctx);
    painter.restore();
}

void RichPages::DrawPage(QPainter& painter, double left, double top, const Page& page, const QRectF& clip) const
{
    Draw(painter, left, top, page.top, page.endAt, clip);
}

}  // namespace display
