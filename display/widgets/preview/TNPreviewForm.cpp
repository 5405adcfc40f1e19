#include "preview/TNPreviewForm.h"

#include "preview/PreviewBitmap.h"
#include "preview/PreviewFont.h"

#include "document/NLanguage.h"
#include "document/NStream.h"
#include "document/NkqFile.h"

#include <QCloseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace preview {
namespace {

constexpr int kMargin = 5;
// How often the window takes the display thread's newest picture.
constexpr int kRefreshMs = 15;

} // namespace

// The newest picture of the display thread, waiting for the GUI thread. The
// display thread only ever replaces it under the slot's lock and never waits
// for the window.
struct TNPreviewForm::FrameSlot {
    std::mutex mutex;
    QImage picture;
    bool fresh = false;

    void Put(const QImage& img)
    {
        QImage copy = img.copy();
        std::lock_guard lock(mutex);
        picture.swap(copy);
        fresh = true;
    }
    // The picture once, when a new one has come since the last call.
    QImage Take()
    {
        std::lock_guard lock(mutex);
        if (!fresh)
            return {};
        fresh = false;
        return std::move(picture);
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
      slot_(std::make_shared<FrameSlot>()), refresh_(new QTimer(this))
{
    refresh_->setInterval(kRefreshMs);
    connect(refresh_, &QTimer::timeout, this, &TNPreviewForm::TakeFrame);
    setObjectName(QStringLiteral("TNPreviewForm"));
    panel_->setObjectName(QStringLiteral("panel"));
    // The picture is the panel's, left to right whatever the interface language.
    panel_->setLayoutDirection(Qt::LeftToRight);
    panel_->setBackgroundRole(QPalette::Dark);
    panel_->setAutoFillBackground(true);
    dispBox_->setObjectName(QStringLiteral("DispBox"));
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
    slot_ = std::make_shared<FrameSlot>();
    auto slot = slot_;
    run_ = std::make_unique<NDispThread>(planes_, params_, [slot](const QImage& img) { slot->Put(img); },
                                         std::move(clock));
    refresh_->start();
}

void TNPreviewForm::StopPreview()
{
    if (!run_)
        return;
    refresh_->stop();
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
    QImage picture = slot_->Take();
    if (run_ && !picture.isNull())
        dispBox_->SetPicture(std::move(picture));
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
