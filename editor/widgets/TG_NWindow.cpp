/*
 * Builds the screen window and turns its tool bar clicks into the closures the model binds. The
 * LED area centres a dark background panel, and the grid picture sits inside it with a 5-pixel
 * margin. SetScreen draws the grid at a zoom and LED size, sizes the panels, the window and any
 * enclosing MDI subwindow, and places that subwindow in the work area. The zoom buttons call
 * SetScreen again with the stored LED size. A hosted program canvas covers the grid panel exactly;
 * its picture is either the plain grid or the grid with a border ring. Messages posted to the
 * window reach WndProc through the platform window object.
 */
#include "editor/widgets/TG_NWindow.h"

#include "editor/core/WindowPlacement.h"
#include "document/NCardType.h"
#include "ui/KeptInside.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Appends an auto-raised button to the bar, at least 24 pixels wide, with an object name and a
// tooltip. Buttons without an icon get their text from the caller.
QToolButton* AddButton(QToolBar* bar, const QIcon& icon, const QString& name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setToolTip(text);
    b->setAutoRaise(true);
    b->setMinimumWidth(24);
    bar->addWidget(b);
    return b;
}

} // namespace

TG_NWindow::TG_NWindow(QWidget* owner) : QWidget(owner)
{
    // Closing only hides the window; whoever owns it decides when it is destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    clientPanel = new QWidget(this);
    clientPanel->setObjectName(QStringLiteral("clientPanel"));
    clientPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The LEDs are addressed from the left whatever the interface language.
    clientPanel->setLayoutDirection(Qt::LeftToRight);
    // The dark panel is kept 10 pixels larger than the grid, which leaves a 5-pixel frame around
    // the panel placed at (5, 5).
    bkPanel = new QWidget(clientPanel);
    bkPanel->setObjectName(QStringLiteral("bkPanel"));
    bkPanel->setAutoFillBackground(true);
    bkPanel->setBackgroundRole(QPalette::Dark);
    panel = new PicturePanel(bkPanel);
    panel->setObjectName(QStringLiteral("panel"));
    panel->move(5, 5);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setIconSize(QSize(16, 16));
    // The arrow and page buttons act on the LED picture, which stays left to
    // right: the left arrow keeps its place on the left, "previous" before "next".
    toolBar->setLayoutDirection(Qt::LeftToRight);
    QStyle* s = style();
    // Zoom has no standard icon, so these two buttons show "+" and "-" as text.
    zoomIn = AddButton(toolBar, QIcon(), QStringLiteral("zoomIn"), QStringLiteral("+"));
    zoomIn->setText(QStringLiteral("+"));
    zoomOut = AddButton(toolBar, QIcon(), QStringLiteral("zoomOut"), QStringLiteral("-"));
    zoomOut->setText(QStringLiteral("-"));
    toolBar->addSeparator();
    leftBtn = AddButton(toolBar, s->standardIcon(QStyle::SP_ArrowLeft), QStringLiteral("leftBtn"), {});
    rightBtn = AddButton(toolBar, s->standardIcon(QStyle::SP_ArrowRight), QStringLiteral("rightBtn"), {});
    upBtn = AddButton(toolBar, s->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("upBtn"), {});
    downBtn = AddButton(toolBar, s->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("downBtn"), {});
    toolBar->addSeparator();
    previewPrev = AddButton(toolBar, s->standardIcon(QStyle::SP_MediaSeekBackward), QStringLiteral("previewPrev"), {});
    // Shows "page/count" as centred red rich text, filled in by WndProc when WM_PAGE_CHANGED
    // arrives.
    PagePanel = new QLabel(toolBar);
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    PagePanel->setFixedSize(65, 22);
    PagePanel->setFrameShape(QFrame::Box);
    PagePanel->setTextFormat(Qt::RichText);
    PagePanel->setAlignment(Qt::AlignCenter);
    PagePanel->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-size: 13px;"));
    toolBar->addWidget(PagePanel);
    previewNext = AddButton(toolBar, s->standardIcon(QStyle::SP_MediaSeekForward), QStringLiteral("previewNext"), {});

    // A stretch of 1 gives all spare height to the LED area; the tool bar keeps its hinted height.
    layout->addWidget(clientPanel, 1);
    layout->addWidget(toolBar);

    connect(zoomIn, &QToolButton::clicked, this, [this] { zoomInClick(); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { zoomOutClick(); });
    connect(leftBtn, &QToolButton::clicked, this, [this] { leftBtnClick(); });
    connect(rightBtn, &QToolButton::clicked, this, [this] { rightBtnClick(); });
    connect(upBtn, &QToolButton::clicked, this, [this] { upBtnClick(); });
    connect(downBtn, &QToolButton::clicked, this, [this] { downBtnClick(); });
    connect(previewPrev, &QToolButton::clicked, this, [this] { previewPrevClick(); });
    connect(previewNext, &QToolButton::clicked, this, [this] { previewNextClick(); });

    // The platform window is created last and routes each message to WndProc, which uses
    // PagePanel; PagePanel already exists at this point.
    handle_ = std::make_unique<platform::QtWindow>(
        this, [this](platform::UINT msg, platform::WPARAM w, platform::LPARAM l) { return WndProc(msg, w, l); });
}

// The canvas is detached before Qt deletes this widget's children, and the platform handle is
// released while the widget still exists.
TG_NWindow::~TG_NWindow()
{
    // The canvas belongs to its program, not to this window.
    if (hostedCanvas)
        hostedCanvas->setParent(nullptr);
    handle_.reset();
}

// Returns 0 when there is no platform window.
platform::HWND TG_NWindow::Handle() const { return handle_ ? handle_->Handle() : 0; }

void TG_NWindow::SetScreen(int z, int width, int height)
{
    zoom = z;
    // The grid is never larger than the largest screen a model allows: a
    // size edited into a file by hand (tens of thousands of LEDs each way)
    // would take the window minutes and gigabytes to draw. Such a size is
    // reported as the project opens and never built into an image.
    const ScreenExtent largest = LargestScreen();
    // Clamps each side separately. For example, a width of 50000 against a largest width of 2048
    // is drawn as 2048. ledWidth and ledHeight keep the clamped values, so later zooms use them
    // too.
    ledWidth = std::min(width, int(largest.width));
    ledHeight = std::min(height, int(largest.height));
    const QImage grid = editor::DrawGrid(z, ledWidth, ledHeight);
    panel->SetPicture(grid);
    panel->resize(grid.size());
    // Matches the 5-pixel margin from panel->move(5, 5) on each side.
    bkPanel->resize(grid.width() + 10, grid.height() + 10);
    // The hosted canvas follows the new grid size and goes back to the plain grid, which drops any
    // border ring.
    if (hostedCanvas) {
        hostedCanvas->setGeometry(panel->rect());
        hostedCanvas->SetPicture(grid);
    }

    const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Example: with a frame of 4 and a dark panel 650 wide, minWidth is 658 and the content is 650
    // wide. With a dark panel 200 wide, minWidth is 300 and the content is 292 wide.
    const int minWidth = std::max(2 * frame + bkPanel->width(), 300);
    const int contentHeight = bkPanel->height() + toolBar->sizeHint().height();
    const QSize content(minWidth - 2 * frame, contentHeight);
    setMinimumSize(content);
    resize(content);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // The subwindow's minimum size adds the caption and both frames to the content height, so
        // the tool bar and grid are never cut off.
        sub->setMinimumSize(minWidth, caption + 2 * frame + contentHeight);
        sub->resize(sub->minimumSize());
        PlaceInArea(*sub);
    }
    // Recentres the dark panel in the LED area at its new size.
    FormResize();
}

void TG_NWindow::PlaceInArea(QMdiSubWindow& sub)
{
    // placed_ is set before the early returns, so only the first call can cascade, even if that
    // call returns without moving anything.
    const bool first = !placed_;
    placed_ = true;
    QMdiArea* area = sub.mdiArea();
    // An area not shown yet places its windows itself when it is shown, at
    // the size they have then.
    if (!area || !area->isVisible() || sub.isMaximized() || sub.isMinimized())
        return;
    const QRect visible = area->viewport()->rect();
    if (!first) {
        // Later calls, such as after a zoom, move the window only as far as needed to lie within
        // the viewport.
        sub.move(ui::KeptInside(sub.geometry(), visible));
        return;
    }
    // The positions of the other visible subwindows are passed in, so the cascade can step past
    // the places already taken.
    std::vector<QPoint> taken;
    for (const QMdiSubWindow* other : area->subWindowList())
        if (other != &sub && other->isVisible())
            taken.push_back(other->pos());
    sub.move(editor::CascadePosition(sub.size(), visible.size(), taken,
                                     sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &sub)));
}

void TG_NWindow::DrawBorder(const QByteArray& planes, int length, bool twoColor, int borderWidth)
{
    // Without a hosted canvas there is nothing to draw on.
    if (!hostedCanvas)
        return;
    editor::BorderPattern p;
    p.planes = planes;
    p.length = length;
    p.twoColor = twoColor;
    p.width = borderWidth;
    // Draws a fresh grid with the ring at the current zoom and LED size. The grid panel's own
    // picture is left alone, so ClearBorder can restore it.
    hostedCanvas->SetPicture(editor::DrawBorderOnGrid(zoom, ledWidth, ledHeight, p));
}

void TG_NWindow::ClearBorder()
{
    // Copies the grid panel's plain picture back, which removes the ring.
    if (hostedCanvas)
        hostedCanvas->SetPicture(panel->Picture());
}

void TG_NWindow::SetProgramPanel(PicturePanel* canvas)
{
    // Setting the same canvas again does nothing, so its picture and geometry are kept.
    if (canvas == hostedCanvas)
        return;
    if (hostedCanvas)
        hostedCanvas->setParent(nullptr);
    hostedCanvas = canvas;
    if (!canvas)
        return;
    // The new canvas is parented to the grid panel, covers it exactly and starts out showing the
    // plain grid.
    canvas->setParent(panel);
    canvas->setGeometry(panel->rect());
    canvas->SetPicture(panel->Picture());
    canvas->show();
}

void TG_NWindow::ClearPageCounter()
{
    PagePanel->clear();
}

platform::LRESULT TG_NWindow::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    // Every message returns 0, whether it is handled or not.
    switch (msg) {
    case WM_SETFOCUS:
        // While BringToFront is running, activation does not fire OnActivate, because the model
        // asked for it.
        if (OnActivate && !bringingToFront_)
            OnActivate();
        break;
    case WM_PAGE_CHANGED:
        // The page shown counts from 0 in lParam and is displayed from 1. For example, lParam 2
        // with wParam 5 gives "3/5", and lParam -1 gives "0/5".
        PagePanel->setText(QStringLiteral("<P align=\"center\">%1/%2</P>")
                               .arg(qint64(lParam) + 1)
                               .arg(quint64(wParam)));
        break;
    default:
        break;
    }
    return 0;
}

void TG_NWindow::FormResize()
{
    // Integer halves of the spare room. With an LED area 400 wide and a dark panel 330 wide, left
    // is 35. When the panel is larger, the offset is negative and both sides are cropped about
    // equally.
    const int top = (clientPanel->height() - bkPanel->height()) / 2;
    const int left = (clientPanel->width() - bkPanel->width()) / 2;
    bkPanel->move(left, top);
}

void TG_NWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the dark panel centred after every resize.
    FormResize();
}

void TG_NWindow::zoomInClick()
{
    // Zoom runs from 1 to 3, and nothing happens unless the model has bound OnZoom.
    if (!OnZoom || zoom >= 3)
        return;
    SetScreen(zoom + 1, ledWidth, ledHeight);
    FormResize();
    OnZoom(zoom);
}

void TG_NWindow::zoomOutClick()
{
    // Stops at zoom 1.
    if (!OnZoom || zoom < 2)
        return;
    SetScreen(zoom - 1, ledWidth, ledHeight);
    FormResize();
    OnZoom(zoom);
}

void TG_NWindow::ClearRegionClosures()
{
    // OnZoom and OnActivate stay bound; only the closures for the current region are dropped.
    OnMoveLeft = OnMoveRight = OnMoveUp = OnMoveDown = OnPrevPage = OnNextPage = nullptr;
    closureOwner = nullptr;
}

void TG_NWindow::BringToFront()
{
    // setActiveSubWindow emits subWindowActivated, and that signal calls WndProc with WM_SETFOCUS
    // before returning, so the flag must be set first.
    bringingToFront_ = true;
    // Activating the window gives it the keyboard. A user working outside
    // the screen windows (walking the tree with the arrow keys, say) keeps it.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = sub->mdiArea()) {
            area->setActiveSubWindow(sub);
            // Focus is given back only if activation took it and it had been outside the work
            // area.
            if (focused && focused != QApplication::focusWidget() && !area->isAncestorOf(focused))
                focused->setFocus(Qt::OtherFocusReason);
        } else {
            // A subwindow that is not in an area is just raised.
            sub->raise();
        }
    } else {
        raise();
    }
    bringingToFront_ = false;
}

TG_NWindow* CreateScreenWindow(const QString& caption)
{
    // The window is created with no parent; AddScreenWindow later wraps it in a subwindow.
    auto* w = new TG_NWindow(nullptr);
    w->setWindowTitle(caption);
    return w;
}
