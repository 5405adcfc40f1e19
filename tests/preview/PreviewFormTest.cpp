#include "tests/preview/ProgramBlock.h"

#include "display/widgets/preview/TNPreviewForm.h"

#include "document/NStream.h"
#include "document/NkqFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace preview;
using namespace previewtest;

namespace {

// A two-colour 64 x 32 screen: a classic running border, a text region with
// a horizontal move and a clock region.
QByteArray DemoProgram()
{
    ProgramSpec layout;
    layout.head[0] = 1;
    layout.head[19] = 13;
    layout.head[22] = 0;
    layout.head[23] = 2;
    RegionSpec text;
    text.x = 2; text.y = 2; text.w = 28; text.h = 28;
    text.dispEffect = 202;
    text.dispSpeed = 15;
    const int frameBytes = 4 * 28;   // padded width 32
    QByteArray frame(2 * frameBytes, '\0');
    for (int y = 4; y < 24; ++y)
        for (int b = 0; b < 4; ++b)
            frame[y * 4 + b] = char((y / 4) % 2 ? 0x3C : 0xC3);           // red stripes
    for (int y = 10; y < 18; ++y)
        frame[frameBytes + y * 4 + 1] = char(0xFF);                      // a green bar
    text.data = frame;
    RegionSpec clock;
    clock.kind = '3';
    clock.x = 32; clock.y = 2; clock.w = 30; clock.h = 28;
    QByteArray head(20, '\0');
    head[1] = 12;   // radius
    head[2] = 1; head[3] = 0;
    head[4] = 1; head[5] = 1;
    head[6] = 0; head[7] = 2;
    clock.data = head + QByteArray(2 * 4 * 28, '\0');
    layout.regions = {text, clock};
    return BuildProgram(layout);
}

// Time (date over time), a count-down and a temperature on a 128 x 48 screen.
QByteArray LiveProgram()
{
    ProgramSpec layout;
    RegionSpec time;
    time.kind = '2';
    time.w = 72; time.h = 32;
    time.data = QByteArray(20, '\0');
    time.data[0] = 1;      // stacked
    time.data[2] = 2;      // space
    time.data[3] = 0;      // date 2026/03/04
    time.data[4] = char(255);
    time.data[5] = 0;      // 10:08:30
    time.data[6] = 1;
    time.data[8] = 2;
    RegionSpec count;
    count.kind = '4';
    count.x = 72; count.w = 56; count.h = 24;
    count.data = QByteArray(20, '\0');
    count.data[0] = 12;    // days and hours
    count.data[2] = 0;
    count.data[3] = 1;
    count.data[8] = char(0xFF); count.data[9] = char(0xFF);
    count.data[10] = char(0xFF); count.data[11] = char(0xFF);
    count.data[12] = 2;    // English units
    count.data += QByteArray(2 * 7 * 24, '\0');
    RegionSpec temp;
    temp.kind = '5';
    temp.x = 72; temp.y = 24; temp.w = 56; temp.h = 24;
    temp.data = QByteArray(20, '\0');
    temp.data[1] = 1;
    temp.data[2] = 2;
    temp.data[3] = 1;
    temp.data[4] = char(0xFF); temp.data[5] = char(0xFF);
    temp.data[6] = char(0xFF); temp.data[7] = char(0xFF);
    temp.data += QByteArray(2 * 7 * 24, '\0');
    layout.regions = {time, count, temp};
    return BuildProgram(layout);
}

bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

} // namespace

TEST(PreviewForm, ParamsComeFromTheScreen)
{
    NkqFile screen;
    screen.width = 96;
    screen.height = 48;
    screen.color = 1;
    screen.preview = 7;
    NStream block(QByteArray(80, '\0'));
    const PreviewParams p = TNPreviewForm::ParamsFor(screen, block);
    EXPECT_EQ(p.width, 96u);
    EXPECT_EQ(p.height, 48u);
    EXPECT_EQ(p.twoColor, 1);
    EXPECT_EQ(p.zoom, 3);
    EXPECT_EQ(p.program.size(), 80);
}

TEST(PreviewForm, ShowsThePlayAndStopsWhenClosed)
{
    TNPreviewForm form;
    auto params = std::make_shared<PreviewParams>();
    params->width = 64;
    params->height = 32;
    params->zoom = 3;
    params->twoColor = 1;
    params->program = DemoProgram();
    const QDateTime fixed(QDate(2026, 3, 4), QTime(10, 8, 30));
    form.StartPreview(params, [fixed] { return fixed; });
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Preview"));
    EXPECT_EQ(form.DispBox()->size(), QSize(193, 97));
    EXPECT_EQ(form.size(), QSize(203, 107));
    // The border's corner LED and the clock's centre light up in the picture.
    ASSERT_TRUE(WaitFor([&] {
        const QImage img = form.Picture();
        return img.size() == QSize(193, 97) && img.pixel(1, 1) != qRgb(51, 51, 51) &&
               img.pixel(1 + 3 * (32 + 14), 1 + 3 * 15) != qRgb(51, 51, 51);
    }));
    QTest::qWait(300);
    const QString shot = QDir::temp().filePath(QStringLiteral("tavrel-preview.png"));
    form.grab().scaled(form.size() * 3).save(shot);
    QElapsedTimer t;
    t.start();
    form.close();
    EXPECT_FALSE(form.Running());
    EXPECT_LT(t.elapsed(), 5000);
}

TEST(PreviewForm, ModalPreviewReturnsAfterClose)
{
    TNPreviewForm form;
    NkqFile screen;
    screen.width = 64;
    screen.height = 32;
    screen.preview = 2;
    NStream block(DemoProgram());
    QTimer::singleShot(200, &form, [&] {
        EXPECT_TRUE(form.Running());
        form.reject();
    });
    form.Preview(screen, block);
    EXPECT_FALSE(form.Running());
    // The window is reused for the next run, which shows its own pictures.
    QElapsedTimer shown;
    shown.start();
    QTimer poll;
    QSize seen;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        seen = form.Picture().size();
        if (!seen.isEmpty() || shown.elapsed() > 10000)
            form.close();
    });
    poll.start(20);
    form.Preview(screen, block);
    EXPECT_EQ(seen, QSize(129, 65));
    EXPECT_FALSE(form.Running());
    // The closed window keeps no picture of the run.
    EXPECT_TRUE(form.Picture().isNull());
}

TEST(PreviewForm, LiveRegionsDrawTheirText)
{
    TNPreviewForm form;
    auto params = std::make_shared<PreviewParams>();
    params->width = 128;
    params->height = 48;
    params->zoom = 3;
    params->twoColor = 1;
    // The count-down's target is a day and a bit ahead of the clock.
    QByteArray program = LiveProgram();
    const QDateTime fixed(QDate(2026, 3, 4), QTime(10, 8, 30));
    const qint64 target = QDateTime(fixed.date(), fixed.time(), Qt::UTC).toSecsSinceEpoch() + 86400 + 3 * 3600;
    const int countData = 80 + 40 + 20 + 40;   // after the time block and the count head
    Put32(program, countData + 4, std::uint32_t(target));
    params->program = program;
    form.StartPreview(params, [fixed] { return fixed; });
    form.show();
    ASSERT_TRUE(WaitFor([&] {
        const QImage img = form.Picture();
        if (img.isNull())
            return false;
        int lit = 0;
        for (int y = 1; y < img.height(); y += 3)
            for (int x = 1; x < img.width(); x += 3)
                lit += img.pixel(x, y) != qRgb(51, 51, 51);
        return lit > 200;
    }));
    QTest::qWait(100);
    form.grab().scaled(form.size() * 2).save(QDir::temp().filePath(QStringLiteral("tavrel-preview-live.png")));
    form.close();
    EXPECT_FALSE(form.Running());
}

// The window of a screen too large for the desktop stays on the desktop,
// close button included, and scrolls its full-size picture; one that fits is
// laid out exactly round its picture.
TEST(PreviewForm, LargeScreenWindowStaysOnTheDesktop)
{
    struct Case {
        int width, height, zoom;
        QSize picture;
        bool scrolls;
    };
    for (const Case& c : {Case{800, 512, 3, QSize(2401, 1537), true}, Case{1024, 64, 2, QSize(2049, 129), true},
                          Case{64, 32, 3, QSize(193, 97), false}}) {
        TNPreviewForm form;
        auto params = std::make_shared<PreviewParams>();
        params->width = std::uint32_t(c.width);
        params->height = std::uint32_t(c.height);
        params->zoom = c.zoom;
        params->program = QByteArray(80, '\0');
        form.StartPreview(params);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QRect desktop = form.screen()->availableGeometry();
        EXPECT_TRUE(desktop.contains(form.frameGeometry())) << c.width << "x" << c.height << ": window "
                                                            << form.frameGeometry().width() << "x"
                                                            << form.frameGeometry().height();
        EXPECT_EQ(form.DispBox()->size(), c.picture);
        ASSERT_TRUE(WaitFor([&] { return form.Picture().size() == c.picture; }));
        if (!c.scrolls)
            EXPECT_EQ(form.size(), c.picture + QSize(10, 10));
        else
            EXPECT_LT(form.width() * form.height(), (c.picture.width() + 10) * (c.picture.height() + 10));
        form.close();
    }
}

namespace {

// What the window shows on the screen: its backing store as the platform
// holds it, in device pixels, with only the parts repainted that the window
// asked to repaint.
QImage OnScreen(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

// Repainting only what changed leaves the screen as a full repaint would
// draw it, at every zoom and whatever the display scale (the scaled runs of
// this program set QT_SCALE_FACTOR to fractions such as 1.25 and 1.75).
TEST(PreviewForm, ChangedPartsRepaintLikeTheWholePicture)
{
    for (const int zoom : {1, 2, 3}) {
        TNPreviewForm form;
        auto params = std::make_shared<PreviewParams>();
        params->width = 64;
        params->height = 32;
        params->zoom = zoom;
        params->twoColor = 1;
        params->program = DemoProgram();
        form.StartPreview(params);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_TRUE(WaitFor([&] { return !form.Picture().isNull(); }));
        int worst = 0, failures = 0;
        // The window takes the player's pictures on its own timer. It is held
        // while a sample is compared: a picture taken between the two grabs
        // would be drawn whole by the full repaint before its own changed
        // parts reach the screen, which says nothing about those parts.
        QList<QTimer*> timers = form.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
        timers.removeIf([](const QTimer* t) { return !t->isActive(); });
        ASSERT_FALSE(timers.isEmpty());
        for (int burst = 0; burst < 12; ++burst) {
            QTest::qWait(60);   // a burst of steps, each repainting what it changed
            for (QTimer* t : timers)
                t->stop();
            QTest::qWait(20);   // the last picture taken reaches the screen
            const QImage shown = OnScreen(form);
            form.DispBox()->repaint();
            const int differing = DifferingPixels(shown, OnScreen(form));
            worst = std::max(worst, differing);
            failures += differing != 0;
            for (QTimer* t : timers)
                t->start();
        }
        EXPECT_EQ(failures, 0) << "zoom " << zoom << " at scale " << form.devicePixelRatioF() << ": up to " << worst
                               << " pixels differ from a full repaint";
        form.close();
    }
}
