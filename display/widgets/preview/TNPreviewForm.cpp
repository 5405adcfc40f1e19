#include "preview/TNPreviewForm.h"

#include "preview/PreviewBitmap.h"
#include "preview/PreviewFont.h"

#include "document/NLanguage.h"
#include "document/NStream.h"
#include "document/NkqFile.h"

#include <QCloseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace preview {
namespace {

// Posted to the window when the display thread has a new picture.
constexpr platform::UINT WM_PREVIEW_FRAME = platform::WM_USER + 0x180;
constexpr int kMargin = 5;

} // namespace

// The newest picture of the display thread, waiting for the GUI thread. Only
// one notice is ever in the window's queue, however fast pictures come.
struct TNPreviewForm::FrameSlot {
    std::mutex mutex;
    QImage picture;
    std::atomic<bool> noticePending{false};
    std::atomic<platform::HWND> window{0};

    void Put(const QImage& img)
    {
        {
            std::lock_guard lock(mutex);
            picture = img.copy();
        }
        if (!noticePending.exchange(true))
            platform::PostMessage(window.load(), WM_PREVIEW_FRAME, 0, 0);
    }
    QImage Take()
    {
        noticePending = false;
        std::lock_guard lock(mutex);
        return picture;
    }
};

class TNPreviewForm::PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void SetPicture(QImage img)
    {
        picture_ = std::move(img);
        update();
    }
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (picture_.isNull())
            p.fillRect(rect(), Qt::black);
        else
            p.drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
};

TNPreviewForm::TNPreviewForm(QWidget* owner, const NLanguage* language)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      language_(language), panel_(new QWidget(this)), dispBox_(new PictureBox(panel_)),
      slot_(std::make_shared<FrameSlot>()),
      window_(this, [this](platform::UINT msg, platform::WPARAM, platform::LPARAM) -> platform::LRESULT {
          if (msg == WM_PREVIEW_FRAME)
              TakeFrame();
          return 0;
      })
{
    setObjectName(QStringLiteral("TNPreviewForm"));
    panel_->setObjectName(QStringLiteral("panel"));
    panel_->setBackgroundRole(QPalette::Dark);
    panel_->setAutoFillBackground(true);
    dispBox_->setObjectName(QStringLiteral("DispBox"));
    slot_->window = window_.Handle();
    LayoutWindow(QSize(361, 161));
}

TNPreviewForm::~TNPreviewForm()
{
    StopPreview();
}

PreviewParams TNPreviewForm::ParamsFor(const NkqFile& screen, const NStream& programBlock)
{
    PreviewParams p;
    p.twoColor = screen.color ? 1 : 0;
    p.zoom = std::clamp(int(screen.preview), 1, 3);
    p.width = screen.width;
    p.height = screen.height;
    p.program = programBlock.Bytes();
    return p;
}

int TNPreviewForm::Preview(const NkqFile& screen, const NStream& programBlock)
{
    StartPreview(std::make_shared<const PreviewParams>(ParamsFor(screen, programBlock)));
    const int result = exec();
    StopPreview();
    return result;
}

void TNPreviewForm::StartPreview(std::shared_ptr<const PreviewParams> params, PreviewClock clock)
{
    StopPreview();
    GlyphOf(0, 0);   // build the preview font here, not on a player thread
    params_ = std::move(params);
    const QSize bitmap = BitmapSize(int(params_->width), int(params_->height), params_->zoom);
    LayoutWindow(bitmap);
    dispBox_->SetPicture(QImage());
    planes_ = std::make_shared<ScreenPlanes>(int(params_->width), int(params_->height));
    auto slot = slot_;
    run_ = std::make_unique<NDispThread>(planes_, params_, [slot](const QImage& img) { slot->Put(img); },
                                         std::move(clock));
}

void TNPreviewForm::StopPreview()
{
    if (!run_)
        return;
    run_->PostStop();
    run_->Join();
    run_.reset();
    planes_.reset();
    params_.reset();
}

QWidget* TNPreviewForm::DispBox() const
{
    return dispBox_;
}

QImage TNPreviewForm::Picture() const
{
    return dispBox_->Picture();
}

void TNPreviewForm::TakeFrame()
{
    if (run_)
        dispBox_->SetPicture(slot_->Take());
}

void TNPreviewForm::LayoutWindow(QSize bitmap)
{
    dispBox_->setGeometry(kMargin, kMargin, bitmap.width(), bitmap.height());
    panel_->setGeometry(0, 0, bitmap.width() + 2 * kMargin, bitmap.height() + 2 * kMargin);
    setFixedSize(panel_->size());
}

void TNPreviewForm::showEvent(QShowEvent* event)
{
    setWindowTitle(language_ ? language_->GetParam(QStringLiteral("Preview")) : QStringLiteral("Preview"));
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TNPreviewForm::closeEvent(QCloseEvent* event)
{
    StopPreview();
    QDialog::closeEvent(event);
}

void TNPreviewForm::done(int result)
{
    StopPreview();
    QDialog::done(result);
}

} // namespace preview
