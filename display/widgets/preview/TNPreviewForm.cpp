#include "display/widgets/preview/TNPreviewForm.h"

#include "display/preview/PreviewBitmap.h"
#include "display/preview/PreviewFont.h"

#include "document/NLanguage.h"
#include "document/NStream.h"
#include "document/NkqFile.h"
#include "ui/KeptInside.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace preview {
namespace {

constexpr int kMargin = 5;
// How often the window takes the display thread's newest picture.
constexpr int kRefreshMs = int(kRefreshPeriod.count());
// Room kept for the window frame while the system has not told its size.
constexpr QSize kFrameAllowance(16, 40);

// The client size that shows `content` whole when it fits in `room`, or as
// much as fits with scroll bars (of `bar` pixels) for the rest.
QSize FitWindow(QSize content, QSize room, int bar)
{
    int w = content.width(), h = content.height();
    const bool across = w > room.width();
    if (across)
        h += bar;
    const bool down = h > room.height();
    if (down)
        w += bar;
    if (!across && w > room.width())   // the vertical bar made it too wide
        h += bar;
    return {std::min(w, room.width()), std::min(h, room.height())};
}

} // namespace

// The newest picture of the display thread, waiting for the GUI thread. The
// display thread only ever swaps pictures with it under the slot's lock and
// never waits for the window; the window hands back the picture it stops
// showing, so the display thread paints into it instead of a new one.
struct TNPreviewForm::FrameSlot : FrameSink {
    mutable std::mutex mutex;
    QImage picture;
    QRegion changed;
    QImage spare;
    bool fresh = false;

    bool Pending() const override
    {
        std::lock_guard lock(mutex);
        return fresh;
    }
    void Put(QImage& img, const QRegion& area) override
    {
        std::lock_guard lock(mutex);
        picture.swap(img);
        changed = area;
        fresh = true;
        img.swap(spare);
        spare = QImage();
    }
    // The picture once, when a new one has come since the last call, and
    // where it differs from the one before.
    QImage Take(QRegion& area)
    {
        std::lock_guard lock(mutex);
        if (!fresh)
            return {};
        fresh = false;
        area = std::move(changed);
        return std::move(picture);
    }
    void GiveBack(QImage img)
    {
        std::lock_guard lock(mutex);
        spare = std::move(img);
    }
};

class TNPreviewForm::PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    // Shows `img` and returns the picture shown before. Only `changed` is
    // repainted when the new picture has the old one's size.
    QImage SetPicture(QImage img, const QRegion& changed = {})
    {
        const bool sameSize = img.size() == picture_.size();
        picture_.swap(img);
        if (!sameSize)
            update();
        else if (!changed.isEmpty())
            update(changed);
        return img;
    }
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        if (picture_.isNull()) {
            p.fillRect(rect(), Qt::black);
            return;
        }
        // The whole picture drawn once per changed rectangle, clipped to it:
        // a painter clipped to a region of several rectangles blends span by
        // span, for what is a copy of a few lines. The picture is drawn whole,
        // not the rectangle's part of it, so that at a fractional display
        // scale the screen pixels along the rectangle's edges get what a full
        // repaint gives them; a part drawn on its own is scaled with rounding
        // of its own there. The clip reaches a pixel past the rectangle, as
        // its edges fall inside screen pixels; what it takes in beyond the
        // area being repainted is left alone by the painter.
        const int margin = devicePixelRatioF() == std::floor(devicePixelRatioF()) ? 0 : 1;
        for (const QRect& r : event->region()) {
            p.setClipRect(r.adjusted(-margin, -margin, margin, margin));
            p.drawImage(QPoint(0, 0), picture_);
        }
    }

private:
    QImage picture_;
};

TNPreviewForm::TNPreviewForm(QWidget* owner, const NLanguage* language)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      language_(language), scroll_(new QScrollArea(this)), panel_(new QWidget), dispBox_(new PictureBox(panel_)),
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
    // The panel scrolls when a large screen's picture is bigger than the
    // desktop; otherwise the window fits it exactly.
    scroll_->setObjectName(QStringLiteral("scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setWidget(panel_);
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
    run_ = std::make_unique<NDispThread>(planes_, params_, slot_, std::move(clock));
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
    // A large screen's pictures take megabytes: none is kept for the next run.
    slot_ = std::make_shared<FrameSlot>();
    dispBox_->SetPicture(QImage());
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
    QRegion changed;
    QImage picture = slot_->Take(changed);
    if (run_ && !picture.isNull())
        slot_->GiveBack(dispBox_->SetPicture(std::move(picture), changed));
}

QRect TNPreviewForm::Desktop() const
{
    const QScreen* s = parentWidget() ? parentWidget()->window()->screen() : screen();
    return s ? s->availableGeometry() : QRect();
}

QSize TNPreviewForm::FrameSize() const
{
    // The frame is known only once the window has been shown, and not even
    // then on every system: keep at least the usual room for it.
    return kFrameAllowance.expandedTo(frameGeometry().size() - geometry().size());
}

void TNPreviewForm::LayoutWindow(QSize bitmap)
{
    dispBox_->setGeometry(kMargin, kMargin, bitmap.width(), bitmap.height());
    panel_->setGeometry(0, 0, bitmap.width() + 2 * kMargin, bitmap.height() + 2 * kMargin);
    QSize size = panel_->size();
    if (const QRect desktop = Desktop(); !desktop.isEmpty())
        size = FitWindow(size, desktop.size() - FrameSize(), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setFixedSize(size);
    scroll_->setGeometry(0, 0, size.width(), size.height());
}

void TNPreviewForm::ApplyLanguage()
{
    setWindowTitle(language_ ? language_->GetParam(QStringLiteral("Preview")) : QStringLiteral("Preview"));
}

void TNPreviewForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ApplyLanguage();
    QDialog::changeEvent(event);
}

void TNPreviewForm::showEvent(QShowEvent* event)
{
    ApplyLanguage();
    QPoint topLeft = pos();
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        topLeft = owner.center() - rect().center();
    }
    // Keep the whole window, its title bar included, on the desktop.
    if (const QRect desktop = Desktop(); !desktop.isEmpty())
        topLeft = ui::KeptInside(QRect(topLeft, size() + FrameSize()), desktop);
    if (parentWidget() || topLeft != pos())
        move(topLeft);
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
