// Frames are counted before any is drawn: against the room a render is
// given (what is left of the display image while it is compiled), and a
// text's pages against the most frames a text or item may give.
#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"
#include "tests/support/TestGif.h"
#include "tests/support/TimeBudget.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using display::NDispData;
using display::RenderError;
using display::RenderItemSpec;
using display::RenderRegion;

namespace {

QByteArray Lines(int count, int px = 12)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char('\n');
        text += QStringLiteral("line %1").arg(i);
    }
    return richtext::FromPlainText(text, QStringLiteral("DejaVu Sans"), px, 0xFF0000);
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

}  // namespace

// Each way a render makes frames (pages, strips up and across, a picture,
// the images of a GIF, a page file) gives all its frames when its room holds
// them exactly, and nothing at all, refused by the count, when the room is
// one byte short.
TEST(FrameBounds, FramesAreCountedAgainstTheirRoomBeforeAnyIsDrawn)
{
    QTemporaryDir dir;
    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(QColor(255, 0, 0));
    const QString png = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(photo.save(png));
    const QString gif = WriteFile(dir, QStringLiteral("dots.gif"), testsupport::MovingDotGif(8, 8, 5));
    const QString page = WriteFile(dir, QStringLiteral("page.hf"), Lines(9));

    const QByteArray text = Lines(9);
    const struct Case {
        const char* what;
        std::function<int(NDispData&)> render;
        int framesAtLeast;
    } cases[] = {
        {"pages", [&](NDispData& d) { const RenderRegion r{3, 0, 40, 16, 0, 0, true}; return d.RenderText(text, &r); }, 3},
        {"strip up", [&](NDispData& d) { const RenderRegion r{0, 0, 40, 16, 0, 204, false}; return d.RenderText(text, &r); }, 3},
        {"strip across", [&](NDispData& d) { const RenderRegion r{0, 0, 16, 16, 0, 202, false}; return d.RenderText(Lines(1), &r); }, 2},
        {"picture", [&](NDispData& d) { return d.RenderItem({0, 0, 32, 16, 0, 0, false}, RenderItemSpec{png, 0, 0}); }, 1},
        {"GIF", [&](NDispData& d) { return d.RenderItem({0, 0, 32, 16, 0, 0, false}, RenderItemSpec{gif, 0, 0}); }, 5},
        {"page file", [&](NDispData& d) { return d.RenderItem({0, 0, 40, 16, 0, 0, false}, RenderItemSpec{page, 0, 0}); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NDispData unbounded;
        const int frames = c.render(unbounded);
        ASSERT_GE(frames, c.framesAtLeast);
        const QByteArray all = unbounded.OutStream().Bytes();
        ASSERT_EQ(all.size(), frames * unbounded.FrameSize());

        NDispData d;
        {
            auto lock = d.Lock();
            const NDispData::RoomScope room(d, std::uint64_t(all.size()));
            EXPECT_EQ(c.render(d), frames);
            EXPECT_TRUE(d.OutStream().Bytes() == all) << "a room that holds the frames changes none of them";
        }
        {
            auto lock = d.Lock();
            const NDispData::RoomScope room(d, std::uint64_t(all.size()) - 1);
            std::optional<RenderError> refused;
            try {
                c.render(d);
            } catch (const RenderError& e) {
                refused = e;
            }
            ASSERT_TRUE(refused) << "one byte short of room, the render went on";
            EXPECT_TRUE(refused->overRoom);
            EXPECT_EQ(refused->frames, frames);
            EXPECT_EQ(d.OutStream().Size(), 0) << "frames were drawn before the count refused them";
        }
        // Out of the scope the same renderer is unbounded again.
        EXPECT_EQ(c.render(d), frames);
    }
}

// A text of more pages than a text or item may give frames (70,000 short
// lines in a region one line high) is refused by its page count before any
// page is drawn, as a text region's content and as a page file; a view
// that draws only the pages about the one it shows still shows it.
TEST(FrameBounds, PagesBeyondWhatATextMayGiveAreRefusedByTheirCount)
{
    constexpr int kLines = 70000;
    const QByteArray text = Lines(kLines, 10);
    QTemporaryDir dir;
    const QString page = WriteFile(dir, QStringLiteral("long.hf"), text);
    const RenderRegion region{0, 0, 64, 12, 0, 0, false};

    const struct Case {
        const char* what;
        std::function<int(NDispData&)> render;
    } cases[] = {
        {"text region", [&](NDispData& d) { return d.RenderText(text, &region); }},
        {"page file", [&](NDispData& d) { return d.RenderItem(region, RenderItemSpec{page, 0, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NDispData d;
        QElapsedTimer clock;
        clock.start();
        std::optional<RenderError> refused;
        try {
            c.render(d);
        } catch (const RenderError& e) {
            refused = e;
        }
        const qint64 ms = clock.elapsed();
        ASSERT_TRUE(refused) << "every page was drawn (" << ms << " ms)";
        EXPECT_TRUE(refused->tooManyFrames);
        EXPECT_GT(refused->frames, NDispData::kMaxItemFrames);
        EXPECT_EQ(d.OutStream().Size(), 0);
        EXPECT_LT(ms, testsupport::Budget(20000));
    }

    NDispData d;
    const NDispData::FramesHeld held = d.RenderTextWindow(text, region, {100, 16});
    EXPECT_GT(held.total, NDispData::kMaxItemFrames);
    EXPECT_EQ(held.held, 33);
    EXPECT_EQ(d.OutStream().Size(), 33 * d.FrameSize());
}
