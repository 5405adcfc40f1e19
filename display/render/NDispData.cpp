#include "display/render/NDispData.h"

#include "display/render/ItemFiles.h"
#include "platform/Cancel.h"

#include "display/render/JoinParagraphs.h"
#include "display/render/RichPages.h"
#include "display/richtext/RichContent.h"

#include "document/FileRead.h"
#include "document/PictureFile.h"

#include <QColor>
#include <QFileInfo>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace display {

RenderError RenderError::ImageTooLarge(int width, int height)
{
    RenderError error(QStringLiteral("Cannot make a %1 x %2 LED image").arg(width).arg(height).toStdString());
    error.imageTooLarge = true;
    error.width = width;
    error.height = height;
    return error;
}

RenderError RenderError::TooManyFrames(std::int64_t frames)
{
    RenderError error(QStringLiteral("The content gives %1 frames, more than %2.")
                          .arg(frames)
                          .arg(NDispData::kMaxItemFrames)
                          .toStdString());
    error.tooManyFrames = true;
    error.frames = frames;
    return error;
}

RenderError RenderError::OverRoom(std::int64_t frames, std::uint64_t bytes, std::uint64_t room)
{
    RenderError error(QStringLiteral("%1 frames would take %2 bytes, more than the %3 left for them.")
                          .arg(frames)
                          .arg(bytes)
                          .arg(room)
                          .toStdString());
    error.overRoom = true;
    error.frames = frames;
    return error;
}

NDispData::RoomScope::RoomScope(NDispData& disp, std::uint64_t bytes) : disp_(disp), before_(disp.room_)
{
    disp_.room_ = std::min(before_, bytes);
}

NDispData::RoomScope::~RoomScope()
{
    disp_.room_ = before_;
}

namespace {

// Floor modulo 8 for any sign.
std::int32_t Mod8(std::int64_t v) { return std::int32_t(((v % 8) + 8) % 8); }

std::int32_t ClampNonNegative(std::int32_t v) { return v < 0 ? 0 : v; }

QImage BlackImage(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    if (img.isNull())  // too large for memory (a hand-edited region size)
        throw RenderError::ImageTooLarge(width, height);
    img.fill(Qt::black);
    return img;
}

// Bit i of the index moved to bit 7 - i.
constexpr std::array<std::uint8_t, 256> MakeReverse()
{
    std::array<std::uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if (v & (1 << b))
                r |= 0x80 >> b;
        t[std::size_t(v)] = std::uint8_t(r);
    }
    return t;
}
constexpr std::array<std::uint8_t, 256> kReverse = MakeReverse();

// Converts one row of RGB32 pixels (8 * bytes of them) into red and, when
// green is not null, green bits. filter is 0x00RRGGBB; t in 0..256.
void ConvertRow(const std::uint32_t* px, std::size_t bytes, std::uint32_t filter, std::uint32_t t,
                std::uint8_t* red, std::uint8_t* green)
{
#if defined(__SSE2__)
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i filt = _mm_set1_epi32(std::int32_t(filter));
    const __m128i below = _mm_set1_epi32(std::int32_t(t) - 1);  // v >= t  <=>  v > t - 1
    for (std::size_t k = 0; k < bytes; ++k, px += 8) {
        const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px)), rgbMask);
        const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 4)), rgbMask);
        const __m128i fa = _mm_cmpeq_epi32(a, filt);
        const __m128i fb = _mm_cmpeq_epi32(b, filt);
        const __m128i ra = _mm_andnot_si128(fa, _mm_cmpgt_epi32(_mm_srli_epi32(a, 16), below));
        const __m128i rb = _mm_andnot_si128(fb, _mm_cmpgt_epi32(_mm_srli_epi32(b, 16), below));
        const int rbits = _mm_movemask_ps(_mm_castsi128_ps(ra)) | (_mm_movemask_ps(_mm_castsi128_ps(rb)) << 4);
        red[k] = kReverse[std::size_t(rbits)];
        if (green) {
            const __m128i ga = _mm_andnot_si128(fa, _mm_cmpgt_epi32(_mm_and_si128(_mm_srli_epi32(a, 8), byteMask), below));
            const __m128i gb = _mm_andnot_si128(fb, _mm_cmpgt_epi32(_mm_and_si128(_mm_srli_epi32(b, 8), byteMask), below));
            const int gbits = _mm_movemask_ps(_mm_castsi128_ps(ga)) | (_mm_movemask_ps(_mm_castsi128_ps(gb)) << 4);
            green[k] = kReverse[std::size_t(gbits)];
        }
    }
#else
    // A channel value v >= t exactly when v + (256 - t) carries into bit 8.
    const std::uint32_t bias = 256 - t;
    for (std::size_t k = 0; k < bytes; ++k, px += 8) {
        std::uint32_t rb = 0;
        std::uint32_t gb = 0;
        for (int i = 0; i < 8; ++i) {
            const std::uint32_t p = px[i] & 0xFFFFFF;
            const std::uint32_t keep = std::uint32_t(p != filter);
            rb |= ((((p >> 16) + bias) >> 8) & keep) << (7 - i);
            gb |= (((((p >> 8) & 0xFF) + bias) >> 8) & keep) << (7 - i);
        }
        red[k] = std::uint8_t(rb);
        if (green)
            green[k] = std::uint8_t(gb);
    }
#endif
}

}  // namespace

NDispData::NDispData(SettingsSource settings) : settings_(std::move(settings)) {}

NDispData::~NDispData() = default;

ConversionSettings NDispData::Settings() const
{
    return settings_ ? settings_() : ConversionSettings{};
}

void NDispData::SetRegion(const RenderRegion& region)
{
    auto lock = Lock();
    SetRegionRect(region.x, region.y, region.width, region.height);
    vAlign = region.vAlign;
    hMove = region.dispEffect == 202 || region.dispEffect == 203;
    vMove = region.dispEffect == 204 || region.dispEffect == 205;
    twoColor = region.twoColor ? 1 : 0;
}

void NDispData::SetRegionRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    auto lock = Lock();
    x = ClampNonNegative(x);
    y = ClampNonNegative(y);
    width = ClampNonNegative(width);
    height = ClampNonNegative(height);
    // Keep right/bottom representable.
    width = std::int32_t(std::min<std::int64_t>(width, std::int64_t(INT32_MAX) - x));
    height = std::int32_t(std::min<std::int64_t>(height, std::int64_t(INT32_MAX) - y));
    regionRect = {x, y, x + width, y + height};
}

std::int32_t NDispData::PaddedWidth(std::int32_t x, std::int32_t width)
{
    if (width <= 0)
        return 0;
    const std::int32_t lead = Mod8(x);
    const std::int32_t tail = Mod8(std::int64_t(x) + width);
    const std::int64_t fw = std::int64_t(width) + lead + (tail ? 8 - tail : 0);
    return std::int32_t(std::min<std::int64_t>(fw, INT32_MAX & ~7));
}

std::int32_t NDispData::PaddedWidth() const
{
    return PaddedWidth(regionRect.left, regionRect.Width());
}

qsizetype NDispData::FrameSize() const
{
    const qsizetype plane = qsizetype(PaddedWidth()) * regionRect.Height() / 8;
    return twoColor ? 2 * plane : plane;
}

ColorRef NDispData::ColorOfIndex(std::int32_t index)
{
    switch (index) {
    case 0: return 0x0000FF;
    case 1: return 0x00FF00;
    default: return 0x00FFFF;
    }
}

QColor NDispData::QColorOfIndex(std::int32_t index)
{
    const ColorRef c = ColorOfIndex(index);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

bool NDispData::BitmapToPlanes(const QImage& bitmap, std::span<std::uint8_t> buffer,
                               std::int32_t threshold, ColorRef filterColor) const
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (w < 8 || h < 8 || w % 8 != 0)
        return false;
    const std::size_t rowBytes = std::size_t(w) / 8;
    const std::size_t plane = rowBytes * std::size_t(h);
    const bool two = twoColor != 0;
    if (buffer.size() < (two ? 2 * plane : plane))
        return false;

    QImage converted;
    const QImage* src = &bitmap;
    if (bitmap.format() != QImage::Format_RGB32 && bitmap.format() != QImage::Format_ARGB32) {
        converted = bitmap.convertToFormat(QImage::Format_RGB32);
        src = &converted;
    }

    // Pixels are 0xAARRGGBB; the filter colour is 0x00BBGGRR.
    const std::uint32_t filter = ((filterColor & 0xFF) << 16) | (filterColor & 0xFF00) | ((filterColor >> 16) & 0xFF);
    // Byte values compare against the threshold; anything at or below 0
    // always passes, anything above 255 never does.
    const std::uint32_t t = std::uint32_t(std::clamp<std::int32_t>(threshold, 0, 256));

    std::uint8_t* red = buffer.data();
    std::uint8_t* green = red + plane;
    for (int r = 0; r < h; ++r) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(src->constScanLine(r));
        ConvertRow(line, rowBytes, filter, t, red + std::size_t(r) * rowBytes,
                   two ? green + std::size_t(r) * rowBytes : nullptr);
    }
    return true;
}

std::int32_t NDispData::VerticalOffset(std::int32_t align, std::int32_t box, std::int32_t endAt)
{
    switch (align) {
    case 0: return 0;
    case 1: return box - endAt;
    default: return (box - endAt) / 2;  // C++ division truncates toward zero
    }
}

void NDispData::CheckRoom(std::int64_t frames) const
{
    if (room_ == UINT64_MAX || frames <= 0)
        return;
    const std::uint64_t frameSize = std::uint64_t(std::max<qsizetype>(FrameSize(), 0));
    // Compared without multiplying: no count and frame size can wrap.
    if (frameSize != 0 && std::uint64_t(frames) > room_ / frameSize)
        throw RenderError::OverRoom(frames, std::uint64_t(frames) * frameSize, room_);
}

void NDispData::AppendFrame(const QImage& image, std::int32_t threshold, ColorRef filter)
{
    // A render given up on its worker stops at its next frame.
    platform::ThrowIfCancelled();
    std::vector<std::uint8_t> buffer(std::size_t(FrameSize()), 0);
    if (!BitmapToPlanes(image, buffer, threshold, filter))
        std::fill(buffer.begin(), buffer.end(), 0);  // a failed conversion gives a dark frame
    outStream.Write(buffer);
}

void NDispData::AppendStripFrames(int from, int to, bool horizontal,
                                  const std::function<void(QPainter&, int, const QRectF&)>& draw)
{
    // The strip is drawn a tile at a time (as many frames side by side as a
    // bounded image holds), never whole; each frame is then copied out of its
    // tile. Drawing a tile walks the whole laid-out text once, so the tiles
    // are as large as memory allows: a long moving line then costs in
    // proportion to its length, not to its length times the number of tiles.
    const ConversionSettings s = Settings();
    const int W = regionRect.Width();
    const int H = regionRect.Height();
    const int left = Mod8(regionRect.left);
    const std::int64_t frameArea = std::int64_t(W) * H;
    const int step = horizontal ? W : H;
    const int perTile = int(std::max<std::int64_t>(
        1, std::min<std::int64_t>(kTilePixels / frameArea, kTileExtent / step)));
    QImage frame = BlackImage(PaddedWidth(), H);
    for (int first = from; first < to; first += perTile) {
        platform::ThrowIfCancelled();
        const int n = std::min(perTile, to - first);
        QImage tile = BlackImage(horizontal ? n * W : W, horizontal ? H : n * H);
        {
            QPainter p(&tile);
            draw(p, first * (horizontal ? W : H), QRectF(0, 0, tile.width(), tile.height()));
        }
        for (int k = 0; k < n; ++k) {
            const int sx = horizontal ? k * W : 0;
            const int sy = horizontal ? 0 : k * H;
            for (int y = 0; y < H; ++y) {
                const auto* from = reinterpret_cast<const QRgb*>(tile.constScanLine(sy + y)) + sx;
                auto* to = reinterpret_cast<QRgb*>(frame.scanLine(y)) + left;
                std::copy(from, from + W, to);
            }
            AppendFrame(frame, s.textScanRange, s.textFilterColor);
        }
    }
}

int NDispData::RenderText(const NStream& content, const RenderRegion* region)
{
    return RenderText(content.Bytes(), region);
}

int NDispData::RenderText(const QByteArray& content, const RenderRegion* region)
{
    return RenderTextFrames(content, region, nullptr).total;
}

NDispData::FramesHeld NDispData::RenderTextWindow(const QByteArray& content, const RenderRegion& region,
                                                  FrameWindow window)
{
    return RenderTextFrames(content, &region, &window);
}

NDispData::FramesHeld NDispData::RenderTextFrames(const QByteArray& content, const RenderRegion* region,
                                                  const FrameWindow* window)
{
    auto lock = Lock();
    if (region)
        SetRegion(*region);
    workStream.Assign(content);
    outStream.Clear();

    const std::int32_t W = regionRect.Width();
    const std::int32_t H = regionRect.Height();
    if (W <= 0 || H <= 0)
        return {};
    const ConversionSettings s = Settings();
    const std::int32_t FW = PaddedWidth();
    const int left = Mod8(regionRect.left);

    // The frames drawn of `total`: all of them, or the window's.
    const auto pick = [window](int total) {
        FramesHeld held{0, total, total, 0};
        if (!window || total <= 0)
            return held;
        const int shown = std::clamp(window->shown < 0 ? total + window->shown : window->shown, 0, total - 1);
        const int around = std::max(window->around, 0);
        held.first = std::max(shown - around, 0);
        held.held = std::min(shown + around + 1, total) - held.first;
        held.shown = shown;
        return held;
    };

    if (hMove) {
        // Unwrapped, one line per paragraph. Paragraphs that fit the region's
        // height stay stacked; otherwise they are joined on one line, so no
        // text is cut off. The strip is the smallest multiple of the region
        // width holding what is drawn, at most kMaxStripFrames widths.
        auto pages = std::make_unique<RichPages>(workStream.Bytes(), 0);
        if (pages->Paginate(H).size() > 1)
            pages = std::make_unique<RichPages>(JoinParagraphs(pages->Document()), 0);
        const RichPages::Page first = pages->Paginate(H).front();
        const std::int64_t natural = std::max(1, pages->NaturalWidth());
        const int count = int(std::min<std::int64_t>((natural + W - 1) / W, kMaxStripFrames));
        const double top = VerticalOffset(vAlign, H, first.endAt);
        const FramesHeld held = pick(count);
        CheckRoom(held.held);
        AppendStripFrames(held.first, held.first + held.held, true, [&](QPainter& p, int offset, const QRectF& clip) {
            pages->Draw(p, -double(offset), top, first.top, first.endAt, clip);
        });
        return held;
    }

    RichPages pages(workStream.Bytes(), W);
    if (vMove) {
        // The strip is the smallest multiple of the region height holding
        // all content, at most kMaxStripFrames heights (counted before any
        // is drawn); each frame is one region height of it.
        const std::int64_t content = pages.ContentHeight();
        const std::int64_t count = std::clamp<std::int64_t>((content + H - 1) / H, 1, kMaxStripFrames);
        const std::int64_t stripH = count * H;
        // A strip cut short shows the start of the content.
        const double top = content > stripH ? 0.0
                                            : double(VerticalOffset(vAlign, std::int32_t(stripH), std::int32_t(content)));
        const FramesHeld held = pick(int(std::min<std::int64_t>(count, INT32_MAX)));
        CheckRoom(held.held);
        AppendStripFrames(held.first, held.first + held.held, false,
                          [&](QPainter& p, int offset, const QRectF& clip) {
                              pages.Draw(p, 0, top - double(offset), 0, double(content), clip);
                          });
        return held;
    }

    // Cutting into pages needs the layout only; a page is drawn when it is
    // one the caller keeps. A render of every page is refused by the count,
    // before any is drawn, when the text gives more pages than an item may
    // give frames, or more than its room holds; a view that draws a few
    // pages about the one it shows is not.
    const auto paged = pages.Paginate(H);
    if (!window && !FramesAllowed(std::int64_t(paged.size())))
        throw RenderError::TooManyFrames(std::int64_t(paged.size()));
    const FramesHeld held = pick(int(std::min<std::size_t>(paged.size(), INT32_MAX)));
    QImage page = BlackImage(FW, H);
    CheckRoom(held.held);
    for (int n = held.first; n < held.first + held.held; ++n) {
        const RichPages::Page& pg = paged[std::size_t(n)];
        page.fill(Qt::black);
        {
            QPainter p(&page);
            const QRectF clip(left, 0, W, H);
            pages.DrawPage(p, left, VerticalOffset(vAlign, H, pg.endAt), pg, clip);
        }
        AppendFrame(page, s.textScanRange, s.textFilterColor);
    }
    return held;
}

int NDispData::RenderPicture(const QString& path, const QImage* bitmap)
{
    auto lock = Lock();
    const ConversionSettings s = Settings();
    const std::int32_t W = regionRect.Width();
    const std::int32_t H = regionRect.Height();
    const std::int32_t FW = PaddedWidth();
    const QRect target(Mod8(regionRect.left), 0, W, H);

    outStream.Clear();
    QImage frame = W > 0 && H > 0 ? BlackImage(FW, H) : QImage();
    // Stretches one picture over the region's columns and appends its frame.
    auto appendPicture = [&](const QImage& picture) {
        if (frame.isNull())
            return;
        frame.fill(Qt::black);
        if (!picture.isNull()) {
            QPainter p(&frame);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(target, picture);
        }
        AppendFrame(frame, s.picScanRange, s.picFilterColor);
    };

    if (path.isEmpty()) {
        appendPicture(bitmap ? *bitmap : QImage());
        return 1;
    }

    // A photo larger than the usual decoding bound is decoded at the
    // region's size, which is all the LEDs show of it.
    PictureFile picture(path, QSize(W, H));
    // Frames are counted before any is drawn: an item that gives more than
    // an image holds is refused by its count (outStream stays empty), not
    // after minutes of drawing.
    const bool animation = QFileInfo(path).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0;
    const int counted = animation ? picture.FrameCount() : 1;
    if (!FramesAllowed(counted)) {
        lastError_ = QStringLiteral("\"%1\" gives more than %2 frames.").arg(path).arg(kMaxItemFrames);
        return counted;
    }
    QImage work = picture.First();
    if (work.isNull())
        throw RenderError(QStringLiteral("Cannot read picture \"%1\": %2").arg(path, picture.Reason()).toStdString());
    // Every image of an animation is decoded at the size of its whole
    // canvas and drawn at the region's: a small file can hold thousands
    // of images on a canvas of millions of pixels, or on one pixel drawn
    // over a large region, which would keep the program busy for minutes.
    // Each image counts the larger of the two; images beyond the bound
    // are left out, and a line says so.
    const qint64 canvasPixels = std::max<qint64>({1, qint64(work.width()) * work.height(), qint64(W) * H});
    if (!frame.isNull()) {
        // The frames the count and the bound allow, against the room.
        CheckRoom(std::min<qint64>(std::max(counted, 1), std::max<qint64>(1, kMaxAnimationPixels / canvasPixels)));
    }
    work.convertTo(QImage::Format_ARGB32_Premultiplied);
    appendPicture(work);
    int count = 1;
    if (animation) {
        // Each later image is drawn over the composition of the earlier ones.
        for (;;) {
            if ((count + 1) * canvasPixels > kMaxAnimationPixels) {
                if (picture.Next().isNull())
                    break;
                qWarning("Picture \"%s\": only its first %d images are shown: a %d x %d canvas allows no more",
                         qPrintable(path), count, work.width(), work.height());
                break;
            }
            const QImage next = picture.Next();
            if (next.isNull())
                break;
            {
                QPainter p(&work);
                p.drawImage(0, 0, next);
            }
            appendPicture(work);
            ++count;
        }
    }
    return count;
}

int NDispData::RenderItem(const RenderRegion& region, const RenderItemSpec& item)
{
    auto lock = Lock();
    lastError_.clear();
    outStream.Clear();  // never leave an earlier render's frames behind
    const QFileInfo info(item.path);
    // Something that is there but is no readable file is refused below,
    // with the reader's reason.
    if (fileread::Absent(item.path) || info.isDir()) {
        lastError_ = QStringLiteral("File not found: \"%1\"").arg(item.path);
        return -1;
    }
    RenderRegion r = region;
    r.vAlign = item.valign;
    r.dispEffect = item.dispEffect;
    SetRegion(r);

    const ItemKind kind = ItemKindOf(item.path);
    if (kind == ItemKind::Picture)
        return RenderPicture(item.path);
    if (kind == ItemKind::Page) {
        const fileread::Result read = fileread::Read(item.path, fileread::Kind::Page);
        if (!read.Ok())
            throw RenderError(QStringLiteral("Cannot read page file \"%1\": %2").arg(item.path, read.reason).toStdString());
        const QByteArray& bytes = read.bytes;
        if (!richtext::IsRichContent(bytes))
            throw RenderError(QStringLiteral("Page file \"%1\" is not a rich page").arg(item.path).toStdString());
        return RenderText(bytes, nullptr);
    }
    lastError_ = ItemKindRefusal(item.path);
    return 0;
}

}  // namespace display
