// The firmware update window: reads the controller's firmware version and
// manufacturing date, and sends it a firmware file, for the editor's current
// screen. Every report stays as a coloured line; a double click on the report
// area empties it. The work is done by FirmwareUpdate.
#pragma once

#include "comm/firmware/FirmwareUpdate.h"

#include "platform/qt/QtWindow.h"

#include <QDialog>

#include <functional>
#include <memory>

class NLanguage;
class QProgressBar;
class QPushButton;
class QTextEdit;

class TUpdateFirmwareForm : public QDialog {
public:
    // `currentScreen` gives the editor's current screen (null: none); `box`
    // may be null; `post` defaults to KQP_PostPacket.
    TUpdateFirmwareForm(FirmwareUpdate::ScreenSource currentScreen, const NLanguage& language, NCommBox* box,
                        LanPoster post = {}, QWidget* parent = nullptr);
    ~TUpdateFirmwareForm() override;

    // The main window's shared file-open dialog: given the filter, returns the
    // chosen path or an empty text when cancelled. A plain file dialog unless set.
    std::function<QString(const QString& filter)> chooseFile;

    void getVersionClick();
    void updateFirmwareClick();
    void FeedbackDblClick();

    FirmwareUpdate& Logic() { return *logic_; }
    platform::HWND Handle() const { return window_ ? window_->Handle() : 0; }

    QPushButton* getVersion = nullptr;
    QPushButton* updateFirmware = nullptr;
    QTextEdit* Feedback = nullptr;
    QProgressBar* updateProgress = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Refresh();

    std::unique_ptr<FirmwareUpdate> logic_;
    std::unique_ptr<platform::QtWindow> window_;
    std::size_t shownLines_ = 0;
};
