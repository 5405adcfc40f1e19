#include "comm/widgets/send/TMultipeSendFrame.h"

#include "comm/send/ReportLines.h"
#include "ui/DirectionMarks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

TMultipeSendFrame::TMultipeSendFrame(QWidget* owner, std::int32_t jobIndex) : QFrame(owner), jobIndex_(jobIndex)
{
    setObjectName(QStringLiteral("TMultipeSendFrame"));
    setFixedHeight(25);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    lbFileName = new QLabel(this);
    lbFileName->setObjectName(QStringLiteral("lbFileName"));
    lbIPAddress = new QLabel(QStringLiteral("255.255.255.255"), this);
    lbIPAddress->setObjectName(QStringLiteral("lbIPAddress"));
    // The columns line up from row to row; a name in wide letters or the word
    // shown for a broadcast address widens its row (the rows scroll sideways).
    lbFileName->setMinimumWidth(120);
    lbIPAddress->setMinimumWidth(110);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setFixedSize(100, 15);
    progress->setTextVisible(false);
    lbFeedback = new QLabel(this);
    lbFeedback->setObjectName(QStringLiteral("lbFeedback"));
    layout->addWidget(lbFileName);
    layout->addWidget(lbIPAddress);
    layout->addWidget(progress);
    layout->addWidget(lbFeedback, 1);
}

void TMultipeSendFrame::Show(const sending::MultiSendRow& row)
{
    // A Persian screen name reads as written: "صفحه-1.kq3", not "kq3.1-صفحه".
    lbFileName->setText(ui::IsolatedName(row.shownName));
    lbFileName->setToolTip(row.hint);
    lbIPAddress->setText(row.address);
    progress->setMaximum(std::max(row.progress.maximum, 1));
    progress->setValue(row.progress.position);
    lbFeedback->setText(row.feedback);
    lbFeedback->setStyleSheet(QStringLiteral("color: ") + sending::HtmlColour(row.feedbackColor) + QLatin1Char(';'));
}
