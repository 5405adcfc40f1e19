// What reaches the main window from outside its widgets: lanpost's and the
// build thread's messages (its platform window procedure), and the events it
// watches on its children.
#include "editor/app/TMainForm.h"

#include "comm/TranslateLanReply.h"
#include "comm/send/PendingImages.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/widgets/TG_NWindow.h"

#include "display/pipeline/NCreateDataThread.h"

#include <QDockWidget>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

platform::LRESULT TMainForm::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (shutDown_)
        return 0;
    // A send whose window has closed ends here: its image file goes.
    sending::PendingImages::Shared().Notified(platform::Message{Handle(), msg, wParam, lParam});
    // The status line shows a request's final result only, not each
    // attempt lanpost makes before it.
    if (msg == WM_DATA_CREATED || msg == WM_DATA_FAILED) {
        KqsImageBuilt(msg, wParam);
        return 0;
    }
    if (msg == WM_PREVIEW_BUILT) {
        PreviewBuilt();
        return 0;
    }
    if (msg == WM_KQS_WRITTEN) {
        if (const std::optional<KqsWrite> result = kqsWriter_.Take())
            KqsWritten(kqsPath_, result->written, result->why);
        return 0;
    }
    if (msg == WM_KQP_ERROR && LanErrorIsRetried(wParam))
        return 0;
    TranslateLanReply(platform::Message{Handle(), msg, wParam, lParam},
                      [this](const QString& text, TColor color, NStream* data) { LanReport(text, color, data); },
                      [this](std::int32_t value, std::int32_t flag) { LanProgress(value, flag); });
    return 0;
}

bool TMainForm::event(QEvent* event)
{
    // Dock areas do not mirror with the layout: the tree moves to the side
    // where reading starts.
    if (event->type() == QEvent::LayoutDirectionChange)
        if (auto* tree = findChild<QDockWidget*>(QStringLiteral("dockPanel"))) {
            const int width = tree->width();
            addDockWidget(isRightToLeft() ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea, tree);
            resizeDocks({tree}, {width}, Qt::Horizontal);
        }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == commPanel_) {
            StatusDoubleClick(0);
            return true;
        }
        if (watched == progressBar_) {
            StatusDoubleClick(1);
            return true;
        }
    }
    // Closing a screen window closes its screen (saved, node removed; one
    // that cannot be saved and that the user keeps stays open); the model
    // destroys the window itself, after this event has been handled.
    if (event->type() == QEvent::Close) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
            event->ignore();
            if (control_)
                control_->CommitPendingEdits();
            QPointer<QWidget> window = sub->widget();
            QTimer::singleShot(0, this, [this, window] {
                for (int i = 0; window && control_ && i < control_->GetFileCount(); ++i)
                    if (control_->GetFile(i)->window == window) {
                        control_->CloseFile(i);
                        break;
                    }
            });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
