/*
 * Builds the multi-screen send window: a button bar, a checkable list of screens on the left and a
 * scrolled column of job rows on the right, all drawn from a MultiSendSession. Button clicks and
 * list checks call into the session, and ShowItems then redraws the list from the session's items.
 * The session's OnRowsChanged calls SyncRows, which creates, updates and deletes TMultipeSendFrame
 * widgets keyed by job index. Build answers and lanpost notifications reach WndProc through the
 * QtWindow handle. The screen list is refilled from openScreens_ at every showing and forgotten at
 * every hiding.
 */
#include "comm/widgets/send/TMultipeSendForm.h"

#include "comm/widgets/NoDefaultButton.h"

#include "comm/widgets/send/BuildRequests.h"
#include "comm/widgets/send/TMultipeSendFrame.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NStream.h"
#include "display/pipeline/NCreateDataThread.h"
#include "lanpost/lanpost.h"
#include "ui/DirectionMarks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

TMultipeSendForm::TMultipeSendForm(NSetting& settings, NLanguage& language, NCreateDataThread& buildThread,
                                   ScreenSource openScreens, QWidget* parent, sending::LanPostFn postPacket)
    : QDialog(parent), settings_(settings), language_(language), openScreens_(std::move(openScreens))
{
    commui::NoDefaultButton(*this);
    setObjectName(QStringLiteral("TMultipeSendForm"));
    // CustomizeWindowHint turns off the default decorations, so only the title and the close
    // button are shown, with no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(684, 462);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    top->setFixedHeight(40);
    auto* bar = new QHBoxLayout(top);
    CheckAllBtn = new QPushButton(top);
    CheckAllBtn->setObjectName(QStringLiteral("CheckAllBtn"));
    InverseBtn = new QPushButton(top);
    InverseBtn->setObjectName(QStringLiteral("InverseBtn"));
    SendBtn = new QPushButton(top);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    // Captions change with the language: the buttons keep their height and
    // widen to their caption.
    for (auto [button, width] : {std::pair{CheckAllBtn, 60}, std::pair{InverseBtn, 60}, std::pair{SendBtn, 80}}) {
        button->setMinimumWidth(width);
        button->setFixedHeight(25);
    }
    ClearBtn = new QPushButton(top);
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    ClearBtn->setFixedSize(25, 25);
    ClearBtn->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    // Shown as stored, in every language.
    Label1 = new QLabel(QStringLiteral("集群发送 只适用于以太网(固定IP地址)模式"), top);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    for (QWidget* w : {static_cast<QWidget*>(CheckAllBtn), static_cast<QWidget*>(InverseBtn),
                       static_cast<QWidget*>(SendBtn), static_cast<QWidget*>(ClearBtn), static_cast<QWidget*>(Label1)})
        bar->addWidget(w);
    bar->addStretch(1);
    outer->addWidget(top);

    auto* body = new QHBoxLayout;
    FileCheckList = new QListWidget(this);
    FileCheckList->setObjectName(QStringLiteral("FileCheckList"));
    FileCheckList->setFixedWidth(131);
    FileCheckList->setStyleSheet(QStringLiteral("QListWidget { background: white; } QListWidget::item { height: 16px; }"));
    ui::ShowColumnAsNames(*FileCheckList, 0);
    body->addWidget(FileCheckList);
    auto* panel = new QFrame(this);
    panel->setStyleSheet(QStringLiteral("QFrame#rowsPanel { background: white; border: 1px solid grey; }"));
    panel->setObjectName(QStringLiteral("rowsPanel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    ScrollBox = new QScrollArea(panel);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(true);
    auto* rows = new QWidget(ScrollBox);
    rows->setStyleSheet(QStringLiteral("background: white;"));
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // The trailing stretch keeps the rows packed at the top. Frames are inserted at positions
    // before it, and Frames skips it because its layout item has no widget.
    rowsLayout_->addStretch(1);
    ScrollBox->setWidget(rows);
    panelLayout->addWidget(ScrollBox);
    body->addWidget(panel, 1);
    outer->addLayout(body, 1);

    connect(CheckAllBtn, &QPushButton::clicked, this, [this] { CheckAllBtnClick(); });
    connect(InverseBtn, &QPushButton::clicked, this, [this] { InverseBtnClick(); });
    connect(SendBtn, &QPushButton::clicked, this, [this] { SendBtnClick(); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    // itemChanged also fires for the setText, setFlags and setCheckState calls in ShowItems;
    // ItemChanged ignores those through filling_.
    connect(FileCheckList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemChanged(item); });

    window_ = std::make_unique<platform::QtWindow>(
        this, [this](platform::UINT m, platform::WPARAM w, platform::LPARAM l) { return WndProc(m, w, l); });
    // The handle is taken before the session is made because the build callback captures it by
    // value along with the thread pointer, and each build answer is addressed to it.
    const platform::HWND hwnd = window_->Handle();
    NCreateDataThread* thread = &buildThread;
    session_ = std::make_unique<sending::MultiSendSession>(
        &language_, settings_.tempDir,
        [thread, hwnd](std::shared_ptr<IScreenCompiler> compiler, std::int32_t jobIndex) {
            // The callback returns false for a null compiler and when the build thread refuses the
            // post, so the session learns that no answer will come for that job index.
            return compiler && PostBuildRequest(*thread, std::move(compiler), hwnd, jobIndex);
        },
        std::move(postPacket));
    session_->SetWindow(hwnd);
    session_->OnRowsChanged = [this] { SyncRows(); };
}

TMultipeSendForm::~TMultipeSendForm()
{
    // Only the window handle is released explicitly, before the other members go, so WndProc is no
    // longer reached during the rest of destruction.
    window_.reset();
}

void TMultipeSendForm::ApplyLanguage()
{
    // When the session's ApplyLanguage returns false, the title and button captions are left as
    // they are.
    if (!session_->ApplyLanguage(settings_.language))
        return;
    setWindowTitle(language_.GetParam(QStringLiteral("MultipeSend")));
    CheckAllBtn->setText(language_.GetParam(QStringLiteral("CheckAll")));
    InverseBtn->setText(language_.GetParam(QStringLiteral("Inverse")));
    SendBtn->setText(language_.GetParam(QStringLiteral("send")));
}

void TMultipeSendForm::FormShow()
{
    ApplyLanguage();
    // A null openScreens_ fills the session with an empty list, and the list on the left then
    // shows no items.
    session_->Fill(openScreens_ ? openScreens_() : std::vector<sending::MultiSendScreen>{});
    ShowItems();
}

void TMultipeSendForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs at every showing, not only the first, so the list is rebuilt from the screens
    // open at that moment.
    FormShow();
}

void TMultipeSendForm::hideEvent(QHideEvent* event)
{
    // The screens are forgotten first, and the list is then redrawn from whatever the session
    // still holds.
    session_->ForgetScreens();
    ShowItems();
    QDialog::hideEvent(event);
}

void TMultipeSendForm::CheckAllBtnClick()
{
    session_->CheckAll();
    ShowItems();
}

void TMultipeSendForm::InverseBtnClick()
{
    session_->Inverse();
    ShowItems();
}

void TMultipeSendForm::SendBtnClick()
{
    // Send and Clear do not redraw anything themselves; the job rows change through OnRowsChanged
    // and SyncRows.
    session_->Send();
}

void TMultipeSendForm::ClearBtnClick()
{
    session_->Clear();
}

platform::LRESULT TMultipeSendForm::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (msg == WM_KQP_ERROR || msg == WM_KQP_REPLY)
        session_->LanMessage({Handle(), msg, wParam, lParam});
    else
        TakeBuildAnswer(
            msg, wParam, [this](const CreateDataParams& r) { session_->DataCreated(*r.stream, r.index); },
            [this, lParam](const CreateDataParams& r) { session_->DataFailed(r.error, std::int32_t(lParam)); });
    return 0;
}

std::vector<TMultipeSendFrame*> TMultipeSendForm::Frames() const
{
    std::vector<TMultipeSendFrame*> out;
    // The walk goes through the layout in display order, which is newest first, and the
    // dynamic_cast drops the stretch item, whose widget() is null.
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (auto* f = dynamic_cast<TMultipeSendFrame*>(rowsLayout_->itemAt(i)->widget()))
            out.push_back(f);
    return out;
}

void TMultipeSendForm::ShowItems()
{
    filling_ = true;
    const auto& items = session_->Items();
    // The items are rebuilt only when the count differs. For example, with 3 items in the widget
    // and 3 in the session, the existing items are updated in place.
    if (FileCheckList->count() != int(items.size())) {
        FileCheckList->clear();
        for (std::size_t i = 0; i < items.size(); ++i)
            FileCheckList->addItem(new QListWidgetItem(FileCheckList));
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        QListWidgetItem* item = FileCheckList->item(int(i));
        item->setText(items[i].text);
        // A disabled entry keeps only ItemIsUserCheckable; without ItemIsEnabled the user cannot
        // toggle or select it.
        item->setFlags(items[i].enabled ? (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable)
                                        : Qt::ItemIsUserCheckable);
        item->setCheckState(items[i].checked ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

void TMultipeSendForm::ItemChanged(QListWidgetItem* item)
{
    if (filling_)
        return;
    // The row number is used as the session's item index, which holds because ShowItems creates
    // items in the same order as Items().
    session_->SetChecked(std::size_t(FileCheckList->row(item)), item->checkState() == Qt::Checked);
    ShowItems();   // a disabled item snaps back
}

void TMultipeSendForm::SyncRows()
{
    const auto& rows = session_->Rows();
    // Maps each live job index to its row so that frames for jobs the session no longer lists can
    // be found and deleted.
    std::map<std::int32_t, const sending::MultiSendRow*> live;
    for (const auto& row : rows)
        live[row.jobIndex] = &row;
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (!live.count(it->first)) {
            rowsLayout_->removeWidget(it->second);
            // The frame is taken out of the layout before it is deleted, and its map entry is
            // erased through the iterator that erase returns.
            delete it->second;
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
    // Newest on top: walk the rows (newest first) and place each at its index.
    int position = 0;
    for (const auto& row : rows) {
        auto it = frames_.find(row.jobIndex);
        if (it == frames_.end()) {
            auto* frame = new TMultipeSendFrame(ScrollBox->widget(), row.jobIndex);
            it = frames_.emplace(row.jobIndex, frame).first;
            // Only new frames are inserted; existing ones keep their place. With rows [7, 5] and
            // frame 5 already at index 0, frame 7 is inserted at 0 and frame 5 moves to 1.
            rowsLayout_->insertWidget(position, frame);
        }
        // Every row, new or old, is redrawn from the session's current state.
        it->second->Show(row);
        ++position;
    }
}
