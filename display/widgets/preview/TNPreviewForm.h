// The preview window: plays one compiled program the way the controller
// shows it, zoomed into LED dots. The main window's preview command compiles
// the current program into a stand-alone program block (offsets from 0) and
// calls Preview(), which runs the play while the window is shown modally and
// returns once every thread of the run has ended. The window takes the
// display thread's newest picture on a short timer; the display thread never
// waits for the window.
#pragma once

#include "display/preview/PreviewThreads.h"
#include "display/preview/PreviewTypes.h"

#include <QDialog>
#include <QImage>

#include <memory>

class NkqFile;
class NLanguage;
class NStream;
class QScrollArea;
class QTimer;

namespace preview {

class TNPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TNPreviewForm(QWidget* owner = nullptr, const NLanguage* language = nullptr);
    ~TNPreviewForm() override;

    // The run's parameters for a screen and its compiled program block.
    static PreviewParams ParamsFor(const NkqFile& screen, const NStream& programBlock);

    // Starts a run (a running one is stopped first) and shows the window
    // modally; returns when the window has closed and the run has ended.
    int Preview(const NkqFile& screen, const NStream& programBlock);

    // Lays the window out for the parameters and starts the run's threads.
    void StartPreview(std::shared_ptr<const PreviewParams> params, PreviewClock clock = SystemClock());
    // Stops the run and waits until all its threads have ended. The display
    // thread never waits for this window, so the wait cannot deadlock.
    void StopPreview();
    bool Running() const { return run_ != nullptr; }

    // The picture currently shown (for checks and screenshots).
    QImage Picture() const;
    QWidget* DispBox() const;

protected:
    void showEvent(QShowEvent* event) override;
    // A language switched while the window is open shows at once.
    void changeEvent(QEvent* event) override;
    void ApplyLanguage();
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    struct FrameSlot;
    // Sizes the window to the picture, or to the desktop with scroll bars
    // when the picture is larger.
    void LayoutWindow(QSize bitmap);
    QRect Desktop() const;
    QSize FrameSize() const;
    void TakeFrame();

    const NLanguage* language_;
    QScrollArea* scroll_;
    QWidget* panel_;
    class PictureBox;
    PictureBox* dispBox_;
    std::shared_ptr<FrameSlot> slot_;
    QTimer* refresh_;
    std::shared_ptr<const PreviewParams> params_;
    std::shared_ptr<ScreenPlanes> planes_;
    std::unique_ptr<NDispThread> run_;
};

} // namespace preview
