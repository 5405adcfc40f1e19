#include "TSearchform.h"

#include "NCommBox.h"
#include "NStream.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TSearchform::TSearchform(NCommBox* box, QWidget* parent, PortLister listPorts, std::function<void()> onClosed,
                         int pauseMs)
    : QDialog(parent),
      box_(box),
      listPorts_(listPorts ? std::move(listPorts) : PortLister(&control::SystemSerialPorts)),
      onClosed_(std::move(onClosed)),
      sweep_(box, pauseMs),
      poster_([](const KQP_Packet& p) { KQP_PostPacket(&p); }),
      lan_(this, [this](const QString& t, TColor c, NStream* s) { LanReport(t, c, s); })
{
    setObjectName(QStringLiteral("TSearchform"));
    // Shown as stored, in every language.
    setWindowTitle(QStringLiteral("Search Controller"));

    auto* searchBox = new QGroupBox(this);
    progressBar = new QProgressBar(searchBox);
    progressBar->setObjectName(QStringLiteral("progressBar"));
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

    sweep_.OnPort = [this](int index, int count) {
        progressBar->setRange(0, count);
        progressBar->setValue(index);
    };
    sweep_.OnFinished = [this] {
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
    if (Searching())
        return;
    found_.clear();
    ShowFound();
    scanning_ = true;
    UpdateBusy();
    control::PostScan(poster_, lan_.Handle());
    if (box_)
        sweep_.Start(listPorts_());
    UpdateBusy();
}

void TSearchform::LanReport(const QString& text, TColor color, NStream* stream)
{
    // One green answer with the controller's data per controller found; the
    // scan ends with a line without data ("ScanningComplete", or an error).
    if (stream && color == clReportGreen) {
        const QByteArray bytes = stream->Bytes();
        const auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
        if (auto found = control::ParseScanAnswer(data)) {
            found_.push_back(*found);
            ShowFound();
        }
        Q_UNUSED(text);
        return;
    }
    scanning_ = false;
    UpdateBusy();
}

void TSearchform::ShowFound()
{
    QString html;
    for (const auto& f : found_) {
        // "发现设备" is shown as stored, in every language.
        html += QStringLiteral("<p>") + QStringLiteral("发现设备").toHtmlEscaped() + QStringLiteral(" &nbsp; <b>") +
                f.mac.toHtmlEscaped() + QStringLiteral("</b>");
        if (!f.ip.isEmpty())
            html += QStringLiteral(" &nbsp; ") + f.ip.toHtmlEscaped();
        html += QStringLiteral("</p>");
    }
    cardInfo->setText(html);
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
    if (onClosed_)
        onClosed_();
}

void TSearchform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        FormShow();
    }
}

void TSearchform::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous() && shown_)
        FormClose();
}
