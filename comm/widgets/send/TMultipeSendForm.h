// The multi-screen send window: sends the images of several open screens to
// their controllers' fixed addresses at once, one job row per screen.
//
// Wiring (main window): created once at start-up and shown modally from the
// multi-send command:
//   TMultipeSendForm form(settings, language, buildThread,
//                         [&] { /* one MultiSendScreen per open screen, editor order:
//                                  {sending::SendTarget::Of(doc), compiler of a copy of doc} */ });
//   form.exec();
// The list and its copies of the screens live while the window is shown.
#pragma once

#include "comm/send/MultiSendSession.h"

#include "platform/qt/QtWindow.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class NCreateDataThread;
class NLanguage;
class NSetting;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TMultipeSendFrame;

class TMultipeSendForm : public QDialog {
public:
    using ScreenSource = std::function<std::vector<sending::MultiSendScreen>()>;

    TMultipeSendForm(NSetting& settings, NLanguage& language, NCreateDataThread& buildThread,
                     ScreenSource openScreens, QWidget* parent = nullptr, sending::LanPostFn postPacket = {});
    ~TMultipeSendForm() override;

    platform::HWND Handle() const { return window_ ? window_->Handle() : 0; }
    sending::MultiSendSession& Session() { return *session_; }

    void ApplyLanguage();
    void FormShow();
    void CheckAllBtnClick();
    void InverseBtnClick();
    void SendBtnClick();
    void ClearBtnClick();

    platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);

    QPushButton* CheckAllBtn = nullptr;
    QPushButton* InverseBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* ClearBtn = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* FileCheckList = nullptr;
    QScrollArea* ScrollBox = nullptr;

    // The row widgets, newest first, as shown.
    std::vector<TMultipeSendFrame*> Frames() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowItems();
    void ItemChanged(QListWidgetItem* item);
    void SyncRows();

    NSetting& settings_;
    NLanguage& language_;
    ScreenSource openScreens_;
    std::unique_ptr<sending::MultiSendSession> session_;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::map<std::int32_t, TMultipeSendFrame*> frames_;
    bool filling_ = false;
    std::unique_ptr<platform::QtWindow> window_;   // last: unregistered first
};
