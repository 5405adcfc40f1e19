// One job row of the multi-screen send window: file name, address, progress
// and the job's last message in its report colour.
#pragma once

#include "comm/send/MultiSendSession.h"

#include <QFrame>

class QLabel;
class QProgressBar;

class TMultipeSendFrame : public QFrame {
public:
    TMultipeSendFrame(QWidget* owner, std::int32_t jobIndex);

    std::int32_t JobIndex() const { return jobIndex_; }
    // Shows the row's current state.
    void Show(const sending::MultiSendRow& row);

    QLabel* lbFileName = nullptr;
    QLabel* lbIPAddress = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* lbFeedback = nullptr;

private:
    std::int32_t jobIndex_;
};
