/*
 * A widget for one region that draws the region's rendered LED pages, lets the mouse move and
 * resize it, and reports the shown page. Pages arrive whole through LoadPages or as a window of a
 * longer text through LoadPageWindow, which also installs a fetch callback. DrawPage decodes one
 * page from the held bytes at the shape recorded when they arrived, and calls fetch for a page
 * outside them. ShowFault drops all pages and shows a message instead. Dragging changes the pixel
 * geometry and writes the matching LED bounds back to the region.
 */
#include "editor/widgets/NPanel.h"

#include "editor/core/LedPictures.h"
#include "editor/core/PanelGeometry.h"
#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/widgets/TG_NWindow.h"

#include "document/NSetting.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// Current region's border is brighter than the others'; hovering or focus lightens each.
const QColor kBorderCurrent(204, 204, 204);
const QColor kBorderCurrentHover(255, 255, 255);
const QColor kBorderOther(102, 102, 102);
const QColor kBorderOtherHover(136, 136, 136);
const QColor kBackground(34, 34, 34);
const QColor kBackgroundHover(68, 68, 68);
} // namespace

NPanel::NPanel(NRegion* owner, QWidget* canvas) : QWidget(canvas), region(owner)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateBounds();
    show();
}

NPanel::~NPanel() = default;

// At least 1, so the LED conversions below never divide by zero.
int NPanel::GetZoom() const { return region ? std::max(region->GetZoom(), 1) : 1; }
// Integer division truncates: x 37 at zoom 4 gives LED 9.
int NPanel::GetLedX() const { return x() / GetZoom(); }
int NPanel::GetLedY() const { return y() / GetZoom(); }
int NPanel::GetLedWidth() const { return width() / GetZoom(); }
int NPanel::GetLedHeight() const { return height() / GetZoom(); }

// Also resets the border to the non-current colour and redraws the shown page at the new zoom,
// from the shape the pages were rendered for.
void NPanel::UpdateBounds()
{
    SetBorderColor(kBorderOther);
    if (region) {
        const editor::PixelRect r = editor::PanelRect(region->Rect(), GetZoom());
        setGeometry(int(r.left), int(r.top), int(r.width), int(r.height));
    }
    DrawPage(page);
}

void NPanel::SetBorderColor(const QColor& c)
{
    // Repaints only on a real change, since SetHighlight runs on every mouse move.
    if (borderColor_ != c) {
        borderColor_ = c;
        update();
    }
}

void NPanel::SetColor(const QColor& c)
{
    if (color_ != c) {
        color_ = c;
        update();
    }
}

void NPanel::SetHighlight(bool hovered)
{
    const bool current = region && region->IsCurrent();
    if (hovered)
        SetBorderColor(current ? kBorderCurrentHover : kBorderOtherHover);
    else
        SetBorderColor(current ? kBorderCurrent : kBorderOther);
    // A panel that holds pages keeps its colour.
    if (pages.isEmpty())
        SetColor(hovered ? kBackgroundHover : kBackground);
}

NPanel::PageShape NPanel::CurrentShape() const
{
    return {GetLedX(), GetLedWidth(), GetLedHeight(), region && region->IsTwoColor()};
}

qint64 NPanel::SizeOf(const PageShape& shape)
{
    return editor::PageSize(shape.x, shape.width, shape.height, shape.twoColor);
}

int NPanel::GetPageSize() const { return int(SizeOf(CurrentShape())); }

int NPanel::FirstShown() const
{
    const bool showLast = region && region->program->file->control->host.Settings().PreviewPos != 0;
    return showLast ? -1 : 0;
}

void NPanel::TakePages(const NStream& stream)
{
    fault_.clear();
    setToolTip(QString());
    // The shape is recorded here, so later geometry changes do not make DrawPage cut the bytes
    // into pages of another size.
    pages = stream.Bytes();
    pagesShape_ = CurrentShape();
}

int NPanel::HeldCount() const
{
    const qint64 size = SizeOf(pagesShape_);
    // Example: 3000 bytes with pages of 1000 hold 3 pages; trailing bytes short of a page are
    // ignored, and a zero size gives 0.
    return size > 0 ? int(pages.size() / size) : 0;
}

void NPanel::LoadPages(const NStream& stream)
{
    TakePages(stream);
    // A whole text starts at page 0 and needs no fetching, so any fetch pending for an earlier
    // window is dropped.
    pagesFirst_ = 0;
    fetch_ = nullptr;
    fetching_ = -1;
    pageCount = HeldCount();
    // An empty stream shown from the end gives page -1, which DrawPage reports and draws nothing
    // for.
    page = FirstShown() < 0 ? pageCount - 1 : 0;
    DrawPage(page);
}

void NPanel::LoadPageWindow(const NStream& stream, int first, int total, int shown,
                            std::function<void(NRegion&, int)> fetch)
{
    TakePages(stream);
    pagesFirst_ = first;
    fetch_ = std::move(fetch);
    pageCount = total;
    // A page turned to while these were drawn stays shown (its own pages
    // follow), rather than the counter stepping back for a moment.
    page = fetching_ >= 0 && fetching_ < total ? fetching_ : shown;
    fetching_ = -1;
    DrawPage(page);
}

void NPanel::ShowFault(const QString& text)
{
    fault_ = text;
    pages.clear();
    pagesFirst_ = 0;
    fetch_ = nullptr;
    fetching_ = -1;
    // The old picture is cleared so paintEvent shows only the background and the message.
    pageBitmap = QImage();
    pageCount = 0;
    page = 0;
    setToolTip(text);
    ReportPage(page);
    update();
}

void NPanel::PrevPage()
{
    // Stops at the first page; there is no wrap-around, as with NextPage at the last.
    if (page > 0)
        DrawPage(--page);
}

void NPanel::NextPage()
{
    if (page < pageCount - 1)
        DrawPage(++page);
}

void NPanel::DrawPage(int n)
{
    // Reported before the range checks, so the counter moves even to a page not held yet.
    ReportPage(n);
    const PageShape& shape = pagesShape_;
    const qint64 size = SizeOf(shape);
    // Position within the held pages. Example: first held 30, n 35, size 512 gives held 5, bytes
    // 2560 to 3071, so pages must hold at least 3072 bytes.
    const qint64 held = n - qint64(pagesFirst_);
    if (n < 0 || n >= pageCount || size <= 0)
        return;
    if (held < 0 || (held + 1) * size > pages.size()) {
        // A page of a long text not rendered yet: it shows when it is in.
        if (fetch_ && region) {
            fetching_ = n;
            // The old picture stays on screen until LoadPageWindow brings this page's bytes.
            fetch_(*region, n);
        }
        return;
    }
    const QByteArray bytes = pages.mid(qsizetype(held * size), qsizetype(size));
    pageBitmap = editor::DrawPagePicture(bytes, GetZoom(), shape.x, shape.width, shape.height, shape.twoColor);
    update();
}

void NPanel::ReportPage(int n) const
{
    // The counter belongs to the current region: other panels redrawing
    // (after a zoom change, or a fault, say) must not overwrite it.
    if (!region || !region->IsCurrent())
        return;
    // Posted rather than sent; the counter gets the count as WPARAM and the page as LPARAM.
    if (TG_NWindow* w = region->program->file->window.data())
        platform::PostMessage(w->Handle(), WM_PAGE_CHANGED, platform::WPARAM(pageCount), platform::LPARAM(n));
}

void NPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The panel paints opaquely, so the whole rectangle is filled before anything else.
    p.fillRect(rect(), color_);
    // The page shows inside the one-pixel border, in the same pixel geometry
    // as the screen window's grid.
    if (!pageBitmap.isNull() && width() > 2 && height() > 2)
        p.drawImage(QPoint(1, 1), pageBitmap, QRect(1, 1, width() - 2, height() - 2));
    if (!fault_.isEmpty()) {
        p.setPen(QColor(255, 80, 80));
        p.drawText(rect().adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextWordWrap, fault_);
    }
    p.setPen(borderColor_);
    p.setBrush(Qt::NoBrush);
    // Shrunk by one so the pen's right and bottom edges fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void NPanel::MouseDown(QPoint local, QPoint global)
{
    if (region)
        region->program->SelectRegion(region->program->IndexOfRegion(region));
    setFocus(Qt::MouseFocusReason);
    downPos = global;
    startRect = geometry();
    // Recorded with the press position and geometry; MouseMove drags from these.
    hitZone = editor::HitZoneAt(local.x(), local.y(), width(), height(), margin);
}

void NPanel::MouseMove(QPoint local, QPoint global)
{
    SetHighlight(true);
    switch (editor::CursorAt(local.x(), local.y(), width(), height(), margin)) {
    case editor::PanelCursor::SizeAll: setCursor(Qt::SizeAllCursor); break;
    case editor::PanelCursor::SizeWE: setCursor(Qt::SizeHorCursor); break;
    case editor::PanelCursor::SizeNS: setCursor(Qt::SizeVerCursor); break;
    case editor::PanelCursor::SizeNWSE: setCursor(Qt::SizeFDiagCursor); break;
    case editor::PanelCursor::SizeNESW: setCursor(Qt::SizeBDiagCursor); break;
    case editor::PanelCursor::Unchanged: break;
    }
    // Only a zone from kHitBody to kHitBottomRight hit at press drags; MouseUp sets -1, so plain
    // hovering moves nothing.
    if (hitZone < editor::kHitBody || hitZone > editor::kHitBottomRight || !region)
        return;
    const editor::PixelRect start{startRect.left(), startRect.top(), startRect.width(), startRect.height()};
    // The offset from the press is applied to the geometry at press, not added step by step, so
    // moves do not build up rounding error.
    const editor::PixelRect r = editor::DragRect(hitZone, start, global.x() - downPos.x(),
                                                 global.y() - downPos.y(), region->Bounds(), GetZoom());
    setGeometry(int(r.left), int(r.top), int(r.width), int(r.height));
    // LED bounds come from the new geometry by truncating division by the zoom.
    region->SetBounds(GetLedX(), GetLedY(), GetLedWidth(), GetLedHeight());
}

void NPanel::MouseUp()
{
    // The preview renders again only on release, not on each move of the drag.
    hitZone = -1;
    setCursor(Qt::ArrowCursor);
    if (region)
        region->RefreshPreview();
}

void NPanel::mousePressEvent(QMouseEvent* event)
{
    MouseDown(event->position().toPoint(), event->globalPosition().toPoint());
}

void NPanel::mouseMoveEvent(QMouseEvent* event)
{
    MouseMove(event->position().toPoint(), event->globalPosition().toPoint());
}

void NPanel::mouseReleaseEvent(QMouseEvent*) { MouseUp(); }

void NPanel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    SetHighlight(false);
    setCursor(Qt::ArrowCursor);
}

void NPanel::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    SetHighlight(true);
}

void NPanel::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    SetHighlight(false);
}
