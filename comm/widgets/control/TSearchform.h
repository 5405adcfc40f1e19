// The controller search window: runs the bit-rate detection on every serial
// port in turn (without blocking the window) and scans the local network,
// listing the controllers that answer by their MAC addresses under "Card Info".
#pragma once

#include "ControlDialogSupport.h"
#include "control/ControllerSearch.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class NCommBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TSearchform : public QDialog {
public:
    using PortLister = std::function<QStringList()>;
    // `listPorts` defaults to the system's serial ports; `onClosed` is the
    // main window's redraw of its communication status panel.
    TSearchform(NCommBox* box, QWidget* parent = nullptr, PortLister listPorts = {},
                std::function<void()> onClosed = {}, int pauseMs = 3000);
    ~TSearchform() override;

    // Where the scan request goes (KQP_PostPacket by default).
    void SetPoster(control::PacketPoster poster) { poster_ = std::move(poster); }
    platform::HWND Handle() const { return lan_.Handle(); }

    void SearchCardClick();
    void LanReport(const QString& text, TColor color, NStream* stream);
    void FormShow();
    void FormClose();

    bool Searching() const { return sweep_.Running() || scanning_; }
    const std::vector<control::FoundController>& Found() const { return found_; }

    QProgressBar* progressBar;
    QLabel* searchingLabel;
    QPushButton* SearchCard;
    QPushButton* cancelButton;
    QLabel* cardInfo;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowFound();
    void UpdateBusy();

    NCommBox* box_;
    PortLister listPorts_;
    std::function<void()> onClosed_;
    control::PortSweep sweep_;
    control::PacketPoster poster_;
    control::LanReplyWindow lan_;
    std::vector<control::FoundController> found_;
    bool scanning_ = false;
    bool shown_ = false;
};
