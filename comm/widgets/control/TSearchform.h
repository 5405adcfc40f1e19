// The controller search window: runs the bit-rate detection on every serial
// port in turn, without blocking the window. Its reports are discarded, and
// nothing fills "Card Info".
#pragma once

#include "comm/widgets/control/ControlDialog.h"
#include "comm/control/ControllerSearch.h"

#include <QStringList>

#include <functional>

class NCommBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TSearchform : public control::ShowCloseDialog {
public:
    using PortLister = std::function<QStringList()>;
    // `listPorts` defaults to the system's serial ports; `onClosed` is the
    // main window's redraw of its communication status panel.
    TSearchform(NCommBox* box, QWidget* parent = nullptr, PortLister listPorts = {},
                std::function<void()> onClosed = {}, int pauseMs = 3000);
    ~TSearchform() override;

    void SearchCardClick();
    void FormShow() override;
    void FormClose() override;

    bool Searching() const { return sweep_.Running(); }

    QProgressBar* progressBar;
    QLabel* searchingLabel;
    QPushButton* SearchCard;
    QPushButton* cancelButton;
    QLabel* cardInfo;

private:
    void UpdateBusy();

    NCommBox* box_;
    PortLister listPorts_;
    std::function<void()> onClosed_;
    control::PortSweep sweep_;
};
