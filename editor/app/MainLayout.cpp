// The main window's layout: the screen windows' area, the tree on the
// leading side, the parameter frame below, the status bar, the panes'
// keys, and the tool-bar captions fitted to the window's width.
#include "editor/app/TMainForm.h"

#include "editor/app/MainCommands.h"
#include "editor/app/MainFormParts.h"
#include "editor/app/MainImages.h"
#include "editor/app/MainKeys.h"

#include "editor/model/TreeNodes.h"
#include "editor/widgets/NBalloon.h"
#include "editor/widgets/TG_NWindow.h"

#include "ui/TabOrder.h"

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <cstdlib>

void TMainForm::BuildWidgets()
{
    treenodes::SetImageProvider(&MainImage);
    BuildCommands();
    BuildMenus();
    BuildPanes();
    balloon_ = new NBalloon(this);
    BuildStatusBar();
    BuildKeys();
}

void TMainForm::BuildPanes()
{
    // The multiple-document area, the tree on the left, the frames below.
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // A screen window larger than the visible part of the area scrolls.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (shutDown_)
            return;
        if (auto* w = sub ? qobject_cast<TG_NWindow*>(sub->widget()) : nullptr)
            w->WndProc(WM_SETFOCUS, 0, 0);
    });

    auto* treeDock = new QDockWidget(this);
    treeDock->setObjectName(QStringLiteral("dockPanel"));
    treeDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    treeDock->setTitleBarWidget(new QWidget(treeDock));
    treeView = new QTreeView(treeDock);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setHeaderHidden(true);
    // Long node names scroll sideways instead of being cut short.
    treeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    treeView->header()->setStretchLastSection(false);
    treeView->setModel(new QStandardItemModel(treeView));
    treeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    treeView->setMinimumWidth(163);
    connect(treeView, &QTreeView::customContextMenuRequested, this, &TMainForm::ShowTreeMenu);
    treeDock->setWidget(treeView);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);
    resizeDocks({treeDock}, {163}, Qt::Horizontal);
    // The tree widens to its longest node name, up to a quarter of the window;
    // beyond that the names scroll.
    // The dock is resized after the header's own layout pass: a dock resized
    // from inside that pass keeps its old width.
    connect(treeView->header(), &QHeaderView::sectionResized, this, [this, treeDock] {
        QTimer::singleShot(0, this, [this, treeDock] {
            const int need = treeView->header()->length() + 2 * treeView->frameWidth() +
                             treeView->verticalScrollBar()->sizeHint().width();
            if (treeDock->width() < need)
                resizeDocks({treeDock}, {std::min(need, std::max(width() / 4, 163))}, Qt::Horizontal);
        });
    });

    addiPanel = new QDockWidget(this);
    addiPanel->setObjectName(QStringLiteral("addiPanel"));
    addiPanel->setFeatures(QDockWidget::NoDockWidgetFeatures);
    addiPanel->setTitleBarWidget(new QWidget(addiPanel));
    // The frame scrolls sideways in a window narrower than it, instead of
    // widening the window past the screen.
    lowerScroll_ = new QScrollArea(addiPanel);
    lowerScroll_->setObjectName(QStringLiteral("addiScroll"));
    lowerScroll_->setWidgetResizable(true);
    lowerScroll_->setFrameShape(QFrame::NoFrame);
    lowerScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area only holds the frame: a click on something in the frame that
    // takes no focus itself (a format button, a label) leaves the keys where
    // they were, in the text being edited, instead of giving them to the
    // area.
    lowerScroll_->setFocusPolicy(Qt::NoFocus);
    emptyFrame_ = new QWidget(addiPanel);
    emptyFrame_->setMinimumHeight(200);
    lowerScroll_->setWidget(emptyFrame_);
    lowerScroll_->setMinimumHeight(200);
    addiPanel->setWidget(lowerScroll_);
    addDockWidget(Qt::BottomDockWidgetArea, addiPanel);
}

void TMainForm::BuildKeys()
{
    // A command whose key acts in the panes only is one of the tree's and
    // of the screen windows' area (the key's context is set with it).
    for (const MainCommand& command : CommandTable())
        if (command.paneKey) {
            QAction* a = actions_[QLatin1String(command.name)];
            treeView->addAction(a);
            mdiArea->addAction(a);
        }
    MainKeys::Panes panes;
    panes.tree = treeView;
    panes.screens = mdiArea;
    panes.frame = [this] { return lowerScroll_->widget(); };
    panes.treeMenu = [this]() -> QMenu* {
        const QModelIndex index = treeView->currentIndex();
        QMenu* menus[] = {fileMenu_, progMenu_, regionMenu_};
        return index.isValid() ? menus[std::min(mainform::NodeLevel(index), 2)] : nullptr;
    };
    panes.rename = [this] {
        if (!shutDown_)
            pfRenameClick();
    };
    keys_ = new MainKeys(*this, std::move(panes));
}

void TMainForm::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);

    commPanel_ = new QWidget(bar);
    commPanel_->setObjectName(QStringLiteral("commPanel"));
    commPanel_->setMinimumWidth(mainform::kCommPanelWidth);
    auto* row = new QHBoxLayout(commPanel_);
    row->setContentsMargins(2, 0, 2, 0);
    commIcon_ = new QLabel(commPanel_);
    commText_ = new QLabel(commPanel_);
    commText_->setObjectName(QStringLiteral("commText"));
    row->addWidget(commIcon_);
    row->addWidget(commText_, 1);

    progressBar_ = new QProgressBar(bar);
    progressBar_->setObjectName(QStringLiteral("progressPanel"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setFixedWidth(165);
    progressBar_->setTextVisible(false);

    // Widths follow the window: the report takes what is left and is the
    // first to shorten (its text is cut at its edge, never drawn over its
    // neighbours); the advertisement shortens next, down to nothing.
    reportLabel_ = new QLabel(bar);
    reportLabel_->setObjectName(QStringLiteral("reportPanel"));
    reportLabel_->setTextFormat(Qt::RichText);
    reportLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    reportLabel_->setMinimumWidth(1);

    advertLabel_ = new QLabel(bar);
    advertLabel_->setObjectName(QStringLiteral("advertPanel"));
    advertLabel_->setTextFormat(Qt::PlainText);
    advertLabel_->setMinimumWidth(1);
    advertLabel_->setMaximumWidth(576);

    bar->addPermanentWidget(commPanel_);
    bar->addPermanentWidget(progressBar_);
    bar->addPermanentWidget(reportLabel_, 1);
    bar->addPermanentWidget(advertLabel_);
    commPanel_->installEventFilter(this);
    progressBar_->installEventFilter(this);
}

void TMainForm::SetParamsFrame(QWidget* frame)
{
    if (frame == paramsFrame_)
        return;
    paramsFrame_ = frame;
    QWidget* show = frame ? frame : emptyFrame_;
    if (lowerScroll_->widget() != show) {
        // Frames belong to the model; the lower panel only lends them a
        // place. The scroll area lets go of its widget without deleting it.
        if (QWidget* old = lowerScroll_->takeWidget()) {
            old->hide();
            if (old == emptyFrame_)
                emptyFrame_->setParent(addiPanel);
        }
        lowerScroll_->setWidget(show);
    }
    show->show();
    // Tab walks the frame as it reads, whatever order its parts were made in.
    ui::FollowLayoutTabOrder(show);
    // The whole height of the frame, with room for the sideways scroll bar.
    lowerScroll_->setMinimumHeight(show->minimumSizeHint().height() +
                                   lowerScroll_->horizontalScrollBar()->sizeHint().height());
    if (frame && onFrameRefresh)
        onFrameRefresh();
}

void TMainForm::AddScreenWindow(TG_NWindow* window)
{
    QMdiSubWindow* sub = mdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowIcon(MainImage(0));
    sub->installEventFilter(this);
    sub->show();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The captions were broken for the width they were measured at; a window
    // maximised or widened later has room for them on one line, and one made
    // narrower may need them broken. The window itself is left at the size
    // the user gave it.
    if (event->size().width() != event->oldSize().width() && language_ && addBar_ && addiBar_ && previewBar_ && !fittingCaptions_)
        FitToolBarCaptions(false);
}

void TMainForm::FitToolBarCaptions(bool widen)
{
    if (fittingCaptions_)
        return;
    fittingCaptions_ = true;
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{fittingCaptions_};
    const QToolBar* bars[] = {addBar_, addiBar_, previewBar_};
    const auto barsWidth = [&bars] {
        int sum = 0;
        for (const QToolBar* bar : bars)
            sum += bar->sizeHint().width();
        return sum;
    };
    for (const QToolBar* bar : bars)
        for (QAction* a : bar->actions())
            a->setIconText(QString()); // the caption itself, on one line
    if (barsWidth() <= width())
        return;
    for (const QToolBar* bar : bars)
        for (QAction* a : bar->actions()) {
            QString caption = a->iconText();
            // Broken at the space nearest the middle.
            int best = -1;
            for (int i = 0; i < caption.size(); ++i)
                if (caption[i] == QLatin1Char(' ') && (best < 0 || std::abs(2 * i - int(caption.size())) <
                                                                        std::abs(2 * best - int(caption.size()))))
                    best = i;
            if (best > 0) {
                caption[best] = QLatin1Char('\n');
                a->setIconText(caption);
            }
        }
    // Single words too long still: the window widens to the bars, as far as
    // the screen allows.
    const int need = barsWidth() + 2 * style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this) + 8;
    if (widen && need > width() && !isMaximized() && !isFullScreen()) {
        const QScreen* shownOn = screen();
        const int room = shownOn ? shownOn->availableGeometry().width() - (frameGeometry().width() - width()) : need;
        resize(std::min(need, room), height());
    }
}
