// The USB-disk export dialog: writes the current screen's display image (and
// optionally a clock file) onto a removable volume.
//
// Wiring (main window, export-to-disk command): build the image first, then
//   TExportFileForm form(image, settings, language);
//   form.showBalloon = [&](const QString& t) { ShowBalloon(t); };
//   form.exec();
#pragma once

#include "send/UsbExport.h"

#include <QDialog>

#include <functional>
#include <memory>

class NLanguage;
class NSetting;
class NStream;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;

class TExportFileForm : public QDialog {
public:
    // `image` is not owned and must outlive the dialog. `services` may
    // replace the mount list, the sysfs root and the clock (tests); its
    // language and scratch directory are taken from the arguments.
    TExportFileForm(const NStream& image, NSetting& settings, NLanguage& language, QWidget* parent = nullptr,
                    sending::ExportServices services = {});
    ~TExportFileForm() override;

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

private:
    // Fills the drive list and the note from the session.
    void ShowDrives();

    const NLanguage& language_;
    std::unique_ptr<sending::ExportFileSession> session_;
};
