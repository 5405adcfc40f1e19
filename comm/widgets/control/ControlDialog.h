// Bases of the controller dialogs: the show/close tracking they all follow,
// and the members of the dialogs that send one setting to the controller of
// the editor's current screen and show the answers in a label.
#pragma once

#include "comm/widgets/control/ControlDialogSupport.h"
#include "comm/control/ControllerLink.h"

#include <QDialog>

class NCommBox;
class NLanguage;
class NkqFile;
class NStream;

namespace control {

// The first show that the program asks for calls FormShow; the program's hide
// after it calls FormClose. The system's own shows and hides (minimising,
// restoring) call neither. FormClose clears `shown_` so the next show counts.
class ShowCloseDialog : public QDialog {
public:
    explicit ShowCloseDialog(QWidget* parent = nullptr);

    virtual void FormShow() = 0;
    virtual void FormClose() = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    bool shown_ = false;
};

// A dialog whose "Setting" or test buttons run one request over the current
// screen's serial link or Ethernet; the engine's and lanpost's answers both
// end up in CommReport.
class ScreenControlDialog : public ShowCloseDialog {
public:
    ScreenControlDialog(NLanguage& language, NCommBox* box, CurrentFileGetter currentFile, QWidget* parent);

    ControllerLink& Link() { return link_; }
    platform::HWND Handle() const { return lan_.Handle(); }

    virtual void CommReport(const QString& text, TColor color) = 0;
    void LanReport(const QString& text, TColor color, NStream*) { CommReport(text, color); }

protected:
    // Sends one request to the current screen's controller (ControllerLink::
    // Run). The answer to an earlier request no longer shows while this one
    // waits for its own.
    void RunRequest(const NkqFile& file, const std::function<void(NCommBox& box)>& serial,
                    const EthernetRequest& request);
    // Empties the label the answers are shown in.
    virtual void ClearReport() = 0;

    // The editor's current screen, or null when none is open.
    NkqFile* CurrentFile() const { return currentFile_ ? currentFile_() : nullptr; }

    NLanguage& language_;
    NCommBox* box_;
    CurrentFileGetter currentFile_;
    ControllerLink link_;
    LanReplyWindow lan_;
};

} // namespace control
