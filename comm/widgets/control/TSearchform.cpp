/*
 * Builds the controller search window and leaves the sweep over the listed ports to
 * control::PortSweep; the window only mirrors its progress and busy state. SearchCardClick starts
 * the sweep with a fresh listing, OnPort moves the progress bar, and OnFinished fills it and
 * enables Search again. FormShow sends the engine's reports to a handler that drops them;
 * FormClose stops the sweep, unhooks the engine and runs onClosed_.
 */
#include "comm/widgets/control/TSearchform.h"

#include "comm/NCommBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TSearchform::TSearchform(NCommBox* box, QWidget* parent, PortLister listPorts, std::function<void()> onClosed,
                         int pauseMs)
    : ShowCloseDialog(parent),
      box_(box),
      listPorts_(listPorts ? std::move(listPorts) : PortLister(&control::SystemSerialPorts)),
      onClosed_(std::move(onClosed)),
      sweep_(box, pauseMs)
{
    setObjectName(QStringLiteral("TSearchform"));
    // Shown as stored, in every language.
    setWindowTitle(QStringLiteral("Search Controller"));

    auto* searchBox = new QGroupBox(this);
    progressBar = new QProgressBar(searchBox);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // Range 0..1 at 0 shows an empty bar until the first OnPort sets the range to the port count.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    searchingLabel = new QLabel(QStringLiteral("正在搜索..."), searchBox);
    searchingLabel->setVisible(false);
    SearchCard = new QPushButton(QStringLiteral("Search"), searchBox);
    SearchCard->setObjectName(QStringLiteral("SearchCard"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"), searchBox);
    connect(SearchCard, &QPushButton::clicked, this, [this] { SearchCardClick(); });
    auto* top = new QVBoxLayout(searchBox);
    top->addWidget(progressBar);
    top->addWidget(searchingLabel);
    auto* buttonsRow = new QHBoxLayout;
    buttonsRow->addStretch();
    buttonsRow->addWidget(SearchCard);
    buttonsRow->addWidget(cancelButton);
    top->addLayout(buttonsRow);

    auto* infoBox = new QGroupBox(QStringLiteral("Card Info"), this);
    cardInfo = new QLabel(infoBox);
    cardInfo->setObjectName(QStringLiteral("cardInfo"));
    cardInfo->setTextFormat(Qt::RichText);
    cardInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* info = new QVBoxLayout(infoBox);
    info->addWidget(cardInfo);

    cardInfo->setMinimumHeight(80);
    cardInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searchBox);
    layout->addWidget(infoBox, 1);
    resize(380, 260);

    // For example, index 2 of 5 ports sets range 0..5 at value 2, a 40% bar.
    sweep_.OnPort = [this](int index, int count) {
        progressBar->setRange(0, count);
        progressBar->setValue(index);
    };
    sweep_.OnFinished = [this] {
        // Filled to the maximum because the last reported index can be below the count.
        progressBar->setValue(progressBar->maximum());
        UpdateBusy();
    };
}

TSearchform::~TSearchform()
{
    if (shown_ && box_) {
        box_->OnReport = nullptr;
        box_->OnProgress = nullptr;
    }
}

void TSearchform::SearchCardClick()
{
    // Clicks during a sweep are ignored.
    if (Searching())
        return;
    // Without an engine no sweep starts, but UpdateBusy still redraws the idle state.
    if (box_)
        sweep_.Start(listPorts_());
    UpdateBusy();
}

void TSearchform::UpdateBusy()
{
    const bool busy = Searching();
    searchingLabel->setVisible(busy);
    SearchCard->setEnabled(!busy);
}

void TSearchform::FormShow()
{
    if (box_) {
        // Reports are dropped rather than unhooked while the window is shown.
        box_->OnReport = [](const QString&, TColor) {};
        box_->OnProgress = nullptr;
    }
}

void TSearchform::FormClose()
{
    shown_ = false;
    // The sweep keeps closing and re-opening ports; it ends with the window.
    sweep_.Stop();
    if (box_) {
        box_->OnReport = nullptr;
        box_->OnProgress = nullptr;
    }
    // The callback is optional; an empty one is skipped.
    if (onClosed_)
        onClosed_();
}
