// The USB-disk export dialog: writes the current screen's display image (and
// optionally a clock file) onto a removable volume.
//
// Wiring (main window, export-to-disk command):
//   TExportFileForm form(compiler, buildThread, settings, language);
//   form.showBalloon = [&](const QString& t) { ShowBalloon(t); };
//   form.exec();
// The image is built on the build thread, as for sending, and written on a
// worker of its own, so that the windows keep answering while a large screen
// is built and written; the progress bar runs meanwhile. The image lives as
// long as the window.
#pragma once

#include "comm/send/UsbExport.h"

#include "platform/qt/QtWindow.h"
#include "display/render/WorkerResult.h"

#include <QDialog>

#include <functional>
#include <memory>

class IScreenCompiler;
class NCreateDataThread;
class NLanguage;
class NSetting;
class NStream;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QProgressBar;
class QPushButton;

class TExportFileForm : public QDialog {
public:
    // `image` is not owned and must outlive the dialog. `services` may
    // replace the mount list, the sysfs root and the clock (tests); its
    // language and scratch directory are taken from the arguments.
    TExportFileForm(const NStream& image, NSetting& settings, NLanguage& language, QWidget* parent = nullptr,
                    sending::ExportServices services = {});
    // Posts the build of the screen `compiler` holds to `buildThread`; the
    // export button waits for the image. A failed build closes the window
    // and says why in the balloon.
    TExportFileForm(std::shared_ptr<IScreenCompiler> compiler, NCreateDataThread& buildThread, NSetting& settings,
                    NLanguage& language, QWidget* parent = nullptr, sending::ExportServices services = {});
    ~TExportFileForm() override;

    // While the image is built or written.
    bool Busy() const { return building_ || writing_; }
    // The window does not close while the files are being written: the
    // write ends soon, and what it reports belongs to this window.
    void done(int result) override;

    void ListDrives();
    void updateDriveListClick();
    // Asks for a folder (the system's directory chooser) and offers it in
    // the drive list, selected; cancelling changes nothing.
    void chooseFolderClick();
    void ExportTimeFileClick();
    void GetSystemTimeClick();
    void exportFileClick();

    // "No device": the main window's balloon (a tool tip when unset).
    std::function<void(const QString& text)> showBalloon;
    // Success and failure notes: a message box when unset.
    std::function<void(const QString& text, const QString& caption, bool failed)> showMessage;

    sending::ExportFileSession& Session() { return *session_; }

    QPushButton* exportFile = nullptr;
    QLabel* driveLabel = nullptr;
    QComboBox* driveList = nullptr;
    QPushButton* updateDriveList = nullptr;
    QPushButton* chooseFolder = nullptr;
    // Says when no removable drive was found.
    QLabel* driveNote = nullptr;
    QCheckBox* ExportTimeFile = nullptr;
    QDateTimeEdit* AdjustTime = nullptr;
    QPushButton* GetSystemTime = nullptr;
    QProgressBar* progress = nullptr;

private:
    void Build(NSetting& settings, sending::ExportServices services);
    // Fills the drive list and the note from the session.
    void ShowDrives();
    // Enables what may be used now and runs the progress bar while busy.
    void ShowState();
    platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void Exported(const sending::ExportResult& result);

    const NLanguage& language_;
    std::unique_ptr<sending::ExportFileSession> session_;
    bool building_ = false;
    bool writing_ = false;
    QString buildError_;
    // Writes the files; declared after the session, so that it is joined
    // before the session goes.
    display::WorkerResult<sending::ExportResult> writer_;
    std::unique_ptr<platform::QtWindow> window_;   // last: unregistered first
};
