/*
 * Tests for the screen compiler. Each test builds an NkqFile in memory with programs and regions,
 * points CompileServices at a fake renderer and border pattern source, then calls CompileScreen,
 * CompileProgram or CompileRegion. It checks the bytes each region, program and image receives,
 * and on refusals the exact error text and that earlier data is left as it was. The fixture owns
 * the file, the fakes and the services that point at them. Tests copy or edit services to add a
 * stop token, a language, a callback or the real DispDataRenderer, which checks stops, frame
 * counts and size limits against actual drawing.
 */
#include "display/pipeline/ScreenCompiler.h"

#include "display/pipeline/BorderData.h"
#include "display/pipeline/DataHeads.h"
#include "display/pipeline/DispDataRenderer.h"
#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"

#include "tests/support/NoisePhoto.h"
#include "tests/support/TimeBudget.h"

#include "document/DisplayImage.h"
#include "document/ImageError.h"
#include "document/NLanguage.h"
#include "document/NStream.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TestGif.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using pipeline::CompileServices;

// Gives `count` frames of `frameSize` bytes, all set to `fill`. For example, Frames('T', 2) is
// eight 'T' bytes. Expected region data is built by joining these recognisable blocks with heads.
QByteArray Frames(char fill, int count, int frameSize = 4) { return QByteArray(count * frameSize, fill); }

// `count` short lines of `px` pixels, one paragraph each.
QByteArray Lines(int count, int px)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // Joins the lines with '\n' and converts them to rich text in red at `px` pixels. Tests pass
    // large counts, such as 5600 or 70000, to make text long enough to exceed image or page limits
    // when drawn by the real renderer.
    return richtext::FromPlainText(lines.join(QLatin1Char('\n')), QStringLiteral("DejaVu Sans"), px, 0xFF0000);
}

QByteArray HeadOf(const pipeline::HeadBytes& head)
{
    // Copies the head's bytes into a QByteArray so an expected head can be concatenated with
    // Frames and compared with a region's data.
    return QByteArray(reinterpret_cast<const char*>(head.data()), int(head.size()));
}

// Renders each region kind as recognisable filler and records every call.
class FakeRenderer : public pipeline::IRegionRenderer {
public:
    // Frames to return for each item path. A path with no entry gets default-constructed
    // ItemFrames.
    std::map<QString, pipeline::ItemFrames> items;   // by item path
    // One entry per render call, as "<kind> <region or item>", in call order. Tests compare it to
    // prove which regions were drawn, and that refused builds drew none.
    std::vector<QString> calls;
    // When an item's path equals this, Item throws a std::runtime_error whose message is "cannot
    // read " plus the path.
    QString throwFor;                                // item path whose file cannot be read

    // Ignores the room it is given and returns two 4-byte frames of 'T', so a text region's data
    // is exactly 8 bytes.
    QByteArray Text(const NkqRegion& region, std::uint64_t) override
    {
        calls.push_back(QStringLiteral("text ") + region.name);
        return Frames('T', 2);
    }
    pipeline::ItemFrames Item(const NkqRegion& region, int index, std::uint64_t) override
    {
        // The item's text is its file path, which is used both as the call record and as the key
        // into `items`.
        const QString path = region.GetItem(index)->text;
        calls.push_back(QStringLiteral("item ") + path);
        if (path == throwFor)
            throw std::runtime_error(("cannot read " + path).toStdString());
        auto it = items.find(path);
        // Returns the configured frames, or empty ItemFrames for any path the test did not set up.
        return it == items.end() ? pipeline::ItemFrames{} : it->second;
    }
    QByteArray ClockDial(const NkqRegion& region) override
    {
        calls.push_back(QStringLiteral("clock ") + region.name);
        return Frames('C', 1);
    }
    QByteArray CountDownBackground(const NkqRegion& region) override
    {
        calls.push_back(QStringLiteral("countdown ") + region.name);
        return Frames('D', 1);
    }
    QByteArray TemperatureBackground(const NkqRegion& region) override
    {
        calls.push_back(QStringLiteral("temperature ") + region.name);
        return Frames('P', 1);
    }
};

// Border pattern source for the tests. MagicData writes two fixed bytes and reports 2.
// MagicDataFromBmp always fails with a fixed message. The border test shows magic_mode 0 producing
// the two bytes and magic_mode 2 failing with that message.
class NoPatterns : public pipeline::IBorderPatternSource {
public:
    int MagicData(int, int, NStream& out, QString&) override
    {
        out.Write(QByteArray("\x81\x42", 2));
        return 2;
    }
    bool MagicDataFromBmp(NStream&, NStream&, QString& error) override
    {
        error = QStringLiteral("library missing: rimbrel");
        return false;
    }
};

// Appends a region owned by the program through unique_ptr and sets its name and rectangle. The
// returned reference stays valid as more regions are added, because only the pointers move when
// the vector grows. Negative sizes become large unsigned values; -1 becomes 0xFFFFFFFF, which the
// wrap cases rely on.
NkqRegion& AddRegion(NkqProgram& program, std::uint32_t type, const char* name, int x, int y, int w, int h)
{
    program.regions.push_back(std::make_unique<NkqRegion>(&program, type));
    NkqRegion& r = *program.regions.back();
    r.name = QString::fromLatin1(name);
    r.RegionX = std::uint32_t(x);
    r.RegionY = std::uint32_t(y);
    r.RegionW = std::uint32_t(w);
    r.RegionH = std::uint32_t(h);
    return r;
}

class ScreenCompilerTest : public ::testing::Test {
protected:
    // Points the services at the fixture's fake renderer and pattern source. Tests that need a
    // different renderer change a copy of the services, or the fixture's own.
    ScreenCompilerTest()
    {
        services.renderer = &renderer;
        services.patterns = &patterns;
    }
    // Adds a program through the fixture's file and names it. Error messages are prefixed with
    // this name.
    NkqProgram& AddProgram(const char* name)
    {
        NkqProgram* p = file.AddProgram();
        p->name = QString::fromLatin1(name);
        return *p;
    }

    NkqFile file;
    FakeRenderer renderer;
    NoPatterns patterns;
    CompileServices services;
};

TEST_F(ScreenCompilerTest, EveryKindCompilesToItsHeadAndFrames)
{
    NkqProgram& p = AddProgram("P1");
    NkqRegion& text = AddRegion(p, RegionText, "text", 0, 0, 32, 16);
    NkqRegion& time = AddRegion(p, RegionTime, "time", 32, 0, 32, 16);
    time.SetAttribute(QStringLiteral("showTime"), 1);
    time.SetAttribute(QStringLiteral("timeStyle"), 2);
    NkqRegion& clock = AddRegion(p, RegionClock, "clock", 64, 0, 32, 16);
    clock.SetAttribute(QStringLiteral("HourRadius"), 1);
    NkqRegion& countDown = AddRegion(p, RegionCountDown, "countdown", 96, 0, 16, 16);
    countDown.SetAttribute(QStringLiteral("PosHMiddle"), 1);
    NkqRegion& temperature = AddRegion(p, RegionTemperature, "temperature", 112, 0, 16, 16);
    temperature.SetAttribute(QStringLiteral("TempAdjust"), -3);
    // '9' is not one of the region kinds, so the region is compiled to nothing. Its stale "old"
    // bytes must be cleared to size 0, not kept.
    NkqRegion& unknown = AddRegion(p, '9', "unknown", 0, 16, 16, 16);
    unknown.data.Write(QByteArray("old"));

    std::vector<std::pair<QString, QByteArray>> panels;
    // Records each region whose pages are reported through the pagesCompiled callback, so the test
    // can check that only text regions report pages.
    services.pagesCompiled = [&](NkqRegion& r, const QByteArray& pages) { panels.emplace_back(r.name, pages); };
    pipeline::CompileProgram(p, services);

    // Builds an AttributeReader over a region's own attributes, so expected heads are made by the
    // same head functions from the same attribute values.
    auto attrs = [](const NkqRegion& r) {
        return pipeline::AttributeReader([&r](const QString& n) { return r.GetAttribute(n); });
    };
    // A text region has no head: its data is exactly the renderer's two frames.
    EXPECT_EQ(text.data.Bytes(), Frames('T', 2));
    EXPECT_EQ(time.data.Bytes(), HeadOf(pipeline::TimeHead(attrs(time))));
    // The first six bytes are also pinned literally, so a change inside TimeHead is caught and not
    // just compared against itself.
    EXPECT_EQ(time.data.Bytes().left(6), QByteArray("\0\0\0\xFF\xFF\x02", 6));
    EXPECT_EQ(clock.data.Bytes(), HeadOf(pipeline::ClockHead(attrs(clock), 32, 16)) + Frames('C', 1));
    EXPECT_EQ(clock.data.Bytes().left(2), QByteArray("\0\x06", 2));   // e = 14, R = 6
    EXPECT_EQ(countDown.data.Bytes(), HeadOf(pipeline::CountDownHead(attrs(countDown))) + Frames('D', 1));
    EXPECT_EQ(temperature.data.Bytes(), HeadOf(pipeline::TemperatureHead(attrs(temperature))) + Frames('P', 1));
    // Pins one byte of the temperature head, compiled with TempAdjust set to -3, against a
    // literal.
    EXPECT_EQ(std::uint8_t(temperature.data.Bytes()[8]), 0x83);
    EXPECT_EQ(unknown.data.Size(), 0);

    // Only the text region's pages go to its panel.
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].first, QStringLiteral("text"));
    EXPECT_EQ(panels[0].second, Frames('T', 2));
    // The controller draws the time itself: no render for it.
    EXPECT_EQ(renderer.calls, (std::vector<QString>{"text text", "clock clock", "countdown countdown",
                                                    "temperature temperature"}));
}

TEST_F(ScreenCompilerTest, HypertextItemsAreHeadsFollowedByTheirFrames)
{
    NkqProgram& p = AddProgram("P1");
    NkqRegion& r = AddRegion(p, RegionHypertext, "pages", 0, 0, 32, 16);
    r.AddItem(QStringLiteral("/items/anim.gif"), 1);
    r.AddItem(QStringLiteral("/items/notes.txt"), 0);   // not a kind that renders
    r.AddItem(QStringLiteral("/items/page.hf"), 0);
    r.AddItem(QStringLiteral("/items/STILL.GIF"), 1);
    r.AddItem(QStringLiteral("/items/MOVE.GIF"), 1);
    // Effect, dwell and clear-speed values are set on items so the test can see them carried into
    // the item heads.
    r.GetItem(0)->dispEffect = 7;
    r.GetItem(0)->dwellTime = 9;
    r.GetItem(2)->clearSpeed = 0x1234;
    renderer.items[QStringLiteral("/items/anim.gif")] = {3, Frames('g', 3)};
    renderer.items[QStringLiteral("/items/page.hf")] = {1, Frames('h', 1)};
    renderer.items[QStringLiteral("/items/STILL.GIF")] = {1, Frames('s', 1)};
    renderer.items[QStringLiteral("/items/MOVE.GIF")] = {2, Frames('m', 2)};

    pipeline::CompileRegion(r, services);

    // Builds the expected head for item i from its own fields, a frame count and the animation
    // flag. The flag expected is true only for the GIF items that give more than one frame
    // (anim.gif with 3, MOVE.GIF with 2), whatever the extension's case. STILL.GIF with one frame
    // expects false.
    auto head = [&](int i, int frames, bool gif) {
        const NKQITEM& it = *r.GetItem(i);
        return HeadOf(pipeline::ItemHead(
            {it.dispEffect, it.clearEffect, it.dispSpeed, it.clearSpeed, it.dwellTime, frames, gif}));
    };
    // notes.txt (item 1) contributes neither a head nor frames. Each remaining item's head comes
    // directly before its frames, in item order.
    const QByteArray expected = head(0, 3, true) + Frames('g', 3) + head(2, 1, false) + Frames('h', 1)
                                + head(3, 1, false) + Frames('s', 1) + head(4, 2, true) + Frames('m', 2);
    EXPECT_EQ(r.data.Bytes(), expected);
    // Pins three bytes of the first item's head at offset 7 against a literal, independently of
    // ItemHead.
    EXPECT_EQ(QByteArray(r.data.Bytes().constData() + 7, 3), QByteArray("\0\x03\x01", 3));
}

TEST_F(ScreenCompilerTest, MissingOrUnreadableItemFailsTheBuildNamingTheFile)
{
    // `second` holds the frames the renderer returns when the file is not unreadable. A frame
    // count of -1 marks the file missing, with or without the renderer's own message. `expected`
    // must appear inside the error.
    struct Case {
        const char* label;
        QString path;
        pipeline::ItemFrames second;
        bool unreadable;
        QString expected;
    };
    const QString gone = QStringLiteral("/items/gone.png");
    const QString accented = QStringLiteral("/items/stra\u00DFe.png");
    const std::vector<Case> cases{
        {"missing with the renderer's text", gone, {-1, {}, QStringLiteral("file missing: /items/gone.png")}, false,
         QStringLiteral("file missing: /items/gone.png")},
        {"missing without a text", gone, {-1, {}, {}}, false, gone},
        {"unreadable", gone, {}, true, QStringLiteral("cannot read /items/gone.png")},
        {"unreadable, name beyond ASCII", accented, {}, true, QStringLiteral("cannot read ") + accented},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh document and renderer per case, so nothing compiled in one case carries over.
        // The first item always renders, so the failure comes from the second item.
        NkqFile doc;
        NkqProgram* p = doc.AddProgram();
        NkqRegion& r = AddRegion(*p, RegionHypertext, "pages", 0, 0, 32, 16);
        r.AddItem(QStringLiteral("/items/first.png"), 1);
        r.AddItem(c.path, 1);
        FakeRenderer fake;
        fake.items[QStringLiteral("/items/first.png")] = {1, Frames('f', 1)};
        if (c.unreadable)
            fake.throwFor = c.path;
        else
            fake.items[c.path] = c.second;
        // Copies the fixture's services and swaps in this case's renderer, leaving the fixture
        // untouched for later cases.
        CompileServices s = services;
        s.renderer = &fake;

        NStream out;
        // Pre-written bytes show that a failed build appends nothing to the output stream.
        out.Write(QByteArray("keep"));
        QString error;
        EXPECT_FALSE(pipeline::CompileScreen(doc, out, error, s));
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
        EXPECT_EQ(out.Bytes(), QByteArray("keep"));
        EXPECT_EQ(r.data.Size(), 0);   // no half-compiled region is left behind

        // The editor's region compile reports the same.
        QString regionError;
        // Stale data written before the single-region compile must be cleared when that compile
        // fails too.
        r.data.Write(QByteArray("old"));
        EXPECT_FALSE(pipeline::CompileRegion(r, s, regionError));
        // The region compile's message must be the same text the screen build produced.
        EXPECT_EQ(regionError, error);
        EXPECT_EQ(r.data.Size(), 0);
    }
}

TEST_F(ScreenCompilerTest, OverlappingRegionsStopTheBuildBeforeAnythingIsCompiled)
{
    NkqProgram& first = AddProgram("Morning");
    AddRegion(first, RegionText, "a", 0, 0, 64, 16);
    AddRegion(first, RegionText, "b", 64, 0, 64, 16);
    NkqProgram& second = AddProgram("Evening");
    // Two regions that cross: neither has a corner inside the other.
    AddRegion(second, RegionText, "wide", 0, 8, 128, 8);
    AddRegion(second, RegionText, "tall", 60, 0, 8, 32);
    // Data from an earlier build on Morning's first region must survive the refusal. That shows
    // the overlap check runs before any region is compiled or cleared.
    first.regions[0]->data.Write(QByteArray("previous build"));

    NStream out;
    QString error;
    EXPECT_FALSE(pipeline::CompileScreen(file, out, error, services));
    // Morning's regions only touch at x = 64, which is not an overlap, so only Evening is named.
    EXPECT_EQ(error, QStringLiteral("Evening : contains overlapping regions"));
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(first.regions[0]->data.Bytes(), QByteArray("previous build"));
    EXPECT_EQ(out.Size(), 0);

    // The editor's own overlap test takes precedence when given.
    services.hasOverlap = [](const NkqProgram& p) { return p.name == QStringLiteral("Morning"); };
    EXPECT_EQ(pipeline::OverlapMessage(file, services), QStringLiteral("Morning : contains overlapping regions"));
}

// A region past the screen's right or bottom edge (a hand-made file, or one
// made for a larger screen) is refused by name; nothing is compiled.
TEST_F(ScreenCompilerTest, RegionOutsideTheScreenStopsTheBuild)
{
    struct Case {
        const char* label;
        // rect is x, y, width, height. In the cases, 8 + 120 = 128 columns is accepted and 9 + 120
        // = 129 is refused, so this screen is 128 wide. 16 + 17 = 33 rows is refused against 32. A
        // width of -1 becomes 0xFFFFFFFF, and 16 plus that would wrap to 15 in 32 bits, yet it
        // must still be refused.
        int rect[4];
        bool refused;
    };
    const Case cases[] = {
        {"reaches the right and bottom edges", {8, 0, 120, 32}, false},
        {"one column past the right edge", {9, 0, 120, 32}, true},
        {"one row past the bottom", {8, 16, 64, 17}, true},
        {"wholly beyond the right edge", {200, 0, 16, 16}, true},
        {"size that would wrap in 32 bits", {16, 0, -1, 16}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NkqFile screen;
        NkqProgram& p = *screen.AddProgram();
        p.name = QStringLiteral("Morning");
        // "fine" lies inside the screen and carries earlier build data, which must be untouched
        // when "banner" is refused.
        AddRegion(p, RegionText, "fine", 0, 0, 8, 8).data.Write(QByteArray("previous build"));
        AddRegion(p, RegionText, "banner", c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        // The fixture's renderer is shared by all cases, so its call log is cleared before each
        // one.
        renderer.calls.clear();
        NStream out;
        QString error;
        EXPECT_EQ(pipeline::CompileScreen(screen, out, error, services), !c.refused) << error.toStdString();
        if (!c.refused)
            continue;
        EXPECT_EQ(error, QStringLiteral("Morning : \"banner\" lies outside the screen"));
        EXPECT_EQ(out.Size(), 0);
        EXPECT_TRUE(renderer.calls.empty());
        EXPECT_EQ(p.regions[0]->data.Bytes(), QByteArray("previous build"));
        // The preview compiles one program: refused the same way.
        QString programError;
        // CompileProgram alone must refuse the same region with the same message as the
        // whole-screen build.
        EXPECT_FALSE(pipeline::CompileProgram(p, services, programError));
        EXPECT_EQ(programError, error);
    }
}

TEST(RegionsOverlap, TrueRectangleIntersection)
{
    struct Case {
        const char* label;
        int a[4];
        int b[4];
        bool overlap;
    };
    // Rectangles are x, y, width, height, compared with edges excluded. 0..64 and 64..128 side by
    // side only touch, and so do 0..16 and 16..32 stacked. A 0-by-0 region covers no pixel. With
    // -1 sizes (0xFFFFFFFF) the first region covers the second, which must still count as
    // overlapping.
    const Case cases[] = {
        {"cross", {0, 8, 128, 8}, {60, 0, 8, 32}, true},
        {"contained", {0, 0, 64, 32}, {8, 8, 8, 8}, true},
        {"corner inside", {0, 0, 16, 16}, {15, 15, 16, 16}, true},
        {"side by side", {0, 0, 64, 16}, {64, 0, 64, 16}, false},
        {"one above the other", {0, 0, 64, 16}, {0, 16, 64, 16}, false},
        {"apart", {0, 0, 8, 8}, {100, 20, 8, 8}, false},
        {"empty region", {10, 10, 0, 0}, {0, 0, 64, 32}, false},
        {"huge sizes do not wrap", {0, 0, -1, -1}, {100, 20, 8, 8}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NkqFile doc;
        NkqProgram& p = *doc.AddProgram();
        AddRegion(p, RegionText, "a", c.a[0], c.a[1], c.a[2], c.a[3]);
        AddRegion(p, RegionText, "b", c.b[0], c.b[1], c.b[2], c.b[3]);
        EXPECT_EQ(pipeline::RegionsOverlap(p), c.overlap);
    }
}

TEST_F(ScreenCompilerTest, ProgramBorderDataComesFromThePatternLibrary)
{
    NkqProgram& purity = AddProgram("purity");
    // Border mode 2 with magic_mode 0 takes its pattern from MagicData. The four expected bytes
    // are two zero bytes followed by NoPatterns' two bytes.
    purity.BorderMode = 2;
    purity.magic_mode = 0;
    purity.magic_purity_color = 2;
    purity.BorderWidth = 1;
    purity.magic_length = 16;
    NkqProgram& plain = AddProgram("plain");
    // A program without a pattern border gets its old border data cleared to size 0.
    plain.borderData.Write(QByteArray("stale"));
    NkqProgram& custom = AddProgram("custom");
    custom.BorderMode = 2;
    custom.magic_mode = 2;

    pipeline::CompileProgram(purity, services);
    EXPECT_EQ(purity.borderData.Bytes(), QByteArray("\0\0\x81\x42", 4));   // red dark, green the pattern
    pipeline::CompileProgram(plain, services);
    EXPECT_EQ(plain.borderData.Size(), 0);

    QString error;
    EXPECT_FALSE(pipeline::CompileProgram(custom, services, error));
    // The pattern source's error comes back prefixed with the program name and " : ".
    EXPECT_EQ(error, QStringLiteral("custom : library missing: rimbrel"));
}

TEST_F(ScreenCompilerTest, SuccessfulBuildAppendsTheWholeImage)
{
    NkqProgram& p = AddProgram("P1");
    AddRegion(p, RegionText, "text", 0, 0, 32, 16);
    AddRegion(p, RegionTime, "time", 32, 0, 32, 16);
    NStream out;
    QString error;
    ASSERT_TRUE(pipeline::CompileScreen(file, out, error, services)) << error.toStdString();
    // head, program head, two region heads with 8 bytes of frames and a time head, "HS"
    EXPECT_EQ(out.Size(), 200 + 80 + 40 + 8 + 40 + 20 + 2);
    EXPECT_EQ(out.Bytes().left(2), QByteArray("HS"));
    EXPECT_EQ(out.Bytes().right(2), QByteArray("HS"));
}

TEST_F(ScreenCompilerTest, StopRequestEndsTheBuild)
{
    NkqProgram& p = AddProgram("P1");
    AddRegion(p, RegionText, "text", 0, 0, 32, 16);
    std::stop_source stop;
    // The stop is requested before the build starts, so no region may be rendered, and the build
    // must report a non-empty error.
    stop.request_stop();
    services.stop = stop.get_token();
    NStream out;
    QString error;
    EXPECT_FALSE(pipeline::CompileScreen(file, out, error, services));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(renderer.calls.empty());
}

// A stop asked for while one region of many photos is drawn ends the build
// at its next picture or frame, not once every photo was decoded and every
// page drawn.
TEST_F(ScreenCompilerTest, StopEndsTheBuildWithinARegionOfPhotos)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // Ten noise images scaled to 6000 by 4000 and stored as JPEG resources of one text region. The
    // real renderer must decode and draw each one, so the stop at 300 ms falls inside that region.
    for (int i = 1; i <= 10; ++i) {
        const QImage photo = testsupport::NoiseImage(30, 20, quint32(i))
                                 .scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString name = QStringLiteral("picture%1").arg(i);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), testsupport::Encoded(photo, "JPEG", 50));
        QTextImageFormat f;
        f.setName(name);
        cursor.insertImage(f);
    }
    NkqRegion& photos = AddRegion(AddProgram("P1"), RegionText, "photos", 0, 0, 32, 16);
    photos.content.Assign(richtext::Write(doc));
    display::NDispData disp;
    pipeline::DispDataRenderer realRenderer(disp);
    services.renderer = &realRenderer;
    std::stop_source stop;
    services.stop = stop.get_token();

    using Clock = std::chrono::steady_clock;
    Clock::time_point stoppedAt;
    // Requests the stop after 300 ms and records when, so the measured time runs from the stop to
    // the build's return, not from the start.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stoppedAt = Clock::now();
        stop.request_stop();
    });
    NStream out;
    QString error;
    EXPECT_FALSE(pipeline::CompileScreen(file, out, error, services));
    const Clock::time_point ended = Clock::now();
    // stoppedAt is written by the thread, so it is read only after join.
    stopper.join();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - stoppedAt).count();
    EXPECT_EQ(error, QStringLiteral("The build was stopped."));
    // The build must return the stop message within testsupport::Budget(1000) milliseconds of the
    // request.
    EXPECT_LT(took, testsupport::Budget(1000)) << "ms from the stop to the end of the build";
}

// Fills each text region and each item with the bytes `fill` gives for the
// room it is told is left, and records the rooms.
class RoomFiller : public FakeRenderer {
public:
    // By default each call fills exactly the room it is offered. Tests replace `fill` to take part
    // of the room, or more than it.
    std::function<std::uint64_t(std::uint64_t room)> fill = [](std::uint64_t room) { return room; };
    std::vector<std::uint64_t> rooms;

    QByteArray Text(const NkqRegion& region, std::uint64_t room) override
    {
        calls.push_back(QStringLiteral("text ") + region.name);
        rooms.push_back(room);
        // The text is `fill(room)` bytes of 't'. The room offered is logged in `rooms` in call
        // order, alongside `calls`.
        return QByteArray(qsizetype(fill(room)), 't');
    }
    pipeline::ItemFrames Item(const NkqRegion& region, int index, std::uint64_t room) override
    {
        calls.push_back(QStringLiteral("item ") + region.GetItem(index)->text);
        rooms.push_back(room);
        return {1, QByteArray(qsizetype(fill(room)), 'i')};
    }
};

// The image is counted while it is compiled, heads included: frames that
// fill exactly the room each region is given make an image of exactly the
// largest size, and a region that takes one byte more stops the build
// there, with the message the image writer gives, before any later region
// is asked for its frames.
TEST_F(ScreenCompilerTest, TheImageIsCountedAsItIsCompiled)
{
    constexpr std::uint64_t kLimit = image::kMaxSize;
    const struct Case {
        const char* what;
        bool compiles;
    } cases[] = {
        {"the regions fill the image", true},
        {"the first region takes one byte more than its room", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NkqFile doc;
        NkqProgram& one = *doc.AddProgram();
        NkqRegion& first = AddRegion(one, RegionText, "first", 0, 0, 32, 16);
        AddRegion(one, RegionTime, "time", 32, 0, 32, 16);
        NkqRegion& pages = AddRegion(*doc.AddProgram(), RegionHypertext, "pages", 0, 0, 32, 16);
        pages.AddItem(QStringLiteral("/items/a.png"), 1);
        AddRegion(*doc.AddProgram(), RegionText, "last", 0, 0, 32, 16);

        // Half the room, half of what is then left, and the rest; or one
        // byte more than the room at once.
        RoomFiller filler;
        // Counts fill calls across the three regions that are offered room: first, the item, and
        // last. The time region is never rendered.
        int call = 0;
        filler.fill = [&](std::uint64_t room) {
            ++call;
            if (!c.compiles)
                return room + 1;
            // Calls 1 and 2 take half their room, and call 3 takes all that is left, so the image
            // ends exactly at kLimit. In the failing case the first call takes room + 1.
            return call < 3 ? room / 2 : room;
        };
        CompileServices s = services;
        s.renderer = &filler;
        NStream out;
        QString error;
        const bool compiled = pipeline::CompileScreen(doc, out, error, s);
        if (c.compiles) {
            ASSERT_TRUE(compiled) << error.toStdString();
            EXPECT_EQ(std::uint64_t(out.Size()), kLimit);
            // Image head and trailer, program head and region head before
            // the first region; the time region's two heads, a program and a
            // region head before the item, and its own 20-byte head.
            const std::uint64_t firstRoom = kLimit - 202 - 80 - 40;
            const std::uint64_t itemRoom = firstRoom - firstRoom / 2 - 40 - 20 - 80 - 40 - 20;
            const std::uint64_t lastRoom = itemRoom - itemRoom / 2 - 80 - 40;
            EXPECT_EQ(filler.rooms, (std::vector<std::uint64_t>{firstRoom, itemRoom, lastRoom}));
        } else {
            EXPECT_FALSE(compiled);
            // The error is the image writer's ImageTooLarge text with no language given. Only
            // "text first" may be rendered, so no later region is asked for frames.
            EXPECT_EQ(error, ImageErrorText(ImageError::ImageTooLarge, nullptr));
            EXPECT_EQ(out.Size(), 0);
            EXPECT_EQ(first.data.Size(), 0) << "the refused region keeps no frames";
            EXPECT_EQ(filler.calls, std::vector<QString>{QStringLiteral("text first")});
        }
    }
}

TEST_F(ScreenCompilerTest, ImageLayoutRefusalIsReported)
{
    // Ten programs, each with one time region at the top-left corner.
    for (int i = 0; i < 10; ++i) {
        NkqProgram& p = AddProgram("P");
        AddRegion(p, RegionTime, "t", 0, 0, 16, 16);
    }
    NkqProgram& crowded = *file.GetProgram(0);
    for (int i = 1; i < 9; ++i)
        AddRegion(crowded, RegionTime, "t", 16 * i, 0, 16, 16);   // nine regions: more than the head holds
    NStream out;
    QString error;
    EXPECT_FALSE(pipeline::CompileScreen(file, out, error, services));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(out.Size(), 0);
}

// A screen of more programs than the image's head holds (a project made
// elsewhere opens with them) is refused by the count before any program is
// compiled; every program was compiled first.
TEST_F(ScreenCompilerTest, MoreProgramsThanTheImageHoldsAreRefusedBeforeAnyIsCompiled)
{
    // Exactly kMaxPrograms must compile, and one more must be refused with TooManyPrograms.
    // Programs are pushed straight into doc.programs.
    for (const std::size_t programs : {image::kMaxPrograms, image::kMaxPrograms + 1}) {
        SCOPED_TRACE(programs);
        NkqFile doc;
        // 256 by 32 gives each program's single 16-by-16 region room on the screen.
        doc.width = 256;
        doc.height = 32;
        for (std::size_t p = 0; p < programs; ++p) {
            doc.programs.push_back(std::make_unique<NkqProgram>(&doc));
            AddRegion(*doc.programs.back(), RegionText, "t", 0, 0, 16, 16);
        }
        renderer.calls.clear();
        NStream out;
        QString error;
        const bool compiled = pipeline::CompileScreen(doc, out, error, services);
        if (programs == image::kMaxPrograms) {
            EXPECT_TRUE(compiled) << error.toStdString();
            continue;
        }
        EXPECT_FALSE(compiled);
        EXPECT_EQ(error, ImageErrorText(ImageError::TooManyPrograms, nullptr));
        EXPECT_EQ(out.Size(), 0);
        // On refusal, no region may have been rendered: the program count is checked before
        // compiling.
        EXPECT_TRUE(renderer.calls.empty()) << renderer.calls.size() << " regions compiled before the refusal";
    }
}

} // namespace

namespace {

// A screen whose model was changed after its regions were added: the image
// must not promise the controller more regions than it takes.
TEST_F(ScreenCompilerTest, ProgramsOverTheModelsRegionLimitAreRefused)
{
    struct Case {
        const char* label;
        std::uint32_t model;
        // Region counts per program. Regions sit 16 columns apart, so even five (x up to 64)
        // neither overlap nor leave the screen.
        std::vector<int> regions;   // per program
        QString expected;           // empty: the build succeeds
    };
    const std::vector<Case> cases{
        {"within the limit", 11, {3, 1}, {}},
        {"second program over the limit", 11, {2, 4}, QStringLiteral("P2 : has 4 regions; the controller model takes at most 3")},
        {"the first of several is named", 10, {4, 5}, QStringLiteral("P1 : has 4 regions; the controller model takes at most 3")},
        {"a larger model takes them", 8, {4, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NkqFile doc;
        // Model 8 takes five regions per program, so every case can add its regions before the
        // model is switched to c.model.
        doc.type = 8;   // 5 regions per program while they are added
        for (std::size_t p = 0; p < c.regions.size(); ++p) {
            NkqProgram* program = doc.AddProgram();
            program->name = QStringLiteral("P%1").arg(p + 1);
            for (int r = 0; r < c.regions[p]; ++r)
                AddRegion(*program, RegionTime, "t", 16 * r, 0, 16, 16);
        }
        doc.type = c.model;
        renderer.calls.clear();

        NStream out;
        QString error;
        // The build succeeds exactly when no message is expected, and then the error must stay
        // empty. In "the first of several" only P1 is named, though P2 has even more regions, so
        // checking stops at the first program over the limit.
        EXPECT_EQ(pipeline::CompileScreen(doc, out, error, services), c.expected.isEmpty()) << error.toStdString();
        EXPECT_EQ(error, c.expected);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(out.Size(), 0);
            EXPECT_TRUE(renderer.calls.empty()) << "refused before anything is compiled";
        }
    }
}

// Every failure a build reports reaches the user in the screen's language.
TEST_F(ScreenCompilerTest, BuildFailuresSpeakTheUsersLanguage)
{
    // Spanish texts loaded from the test language folder. text(key) looks up a translated message
    // so expectations match what the build must produce.
    const NLanguage spanish(NLanguage::Spanish, testsupport::LanguageDir());
    const auto text = [&](const char* key) { return spanish.GetParam(QString::fromLatin1(key)); };
    display::NDispData disp;
    pipeline::DispDataRenderer realRenderer(disp);

    struct Case {
        const char* label;
        std::function<void(NkqFile&, CompileServices&)> setUp;
        QString expected;
    };
    const QString gone = QStringLiteral("/items/gone.png");
    const QString endless = QStringLiteral("/items/endless.gif");
    QTemporaryDir dir;
    // The GIF is written to a temporary file so the real renderer decodes it from disk and counts
    // its frames itself.
    const QString dots = dir.filePath(QStringLiteral("dots.gif"));
    {
        QFile gif(dots);
        ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
        gif.write(testsupport::MovingDotGif(1, 1, 70000));
    }
    const std::vector<Case> cases{
        {"stopped",
         [](NkqFile& doc, CompileServices& s) {
             AddRegion(*doc.AddProgram(), RegionText, "text", 0, 0, 32, 16);
             // Static, so the same source serves the whole test. The stop is already requested
             // when the build starts.
             static std::stop_source stop;
             stop.request_stop();
             s.stop = stop.get_token();
         },
         text("BuildStopped")},
        {"missing item file",
         [&](NkqFile& doc, CompileServices&) {
             AddRegion(*doc.AddProgram(), RegionHypertext, "pages", 0, 0, 32, 16).AddItem(gone, 1);
             // The renderer's own English message must be replaced by the translated
             // ItemFileMissing text with the path.
             renderer.items[gone] = {-1, {}, QStringLiteral("File not found: \"/items/gone.png\"")};
         },
         text("ItemFileMissing").arg(gone)},
        {"too many frames",
         [&](NkqFile& doc, CompileServices&) {
             AddRegion(*doc.AddProgram(), RegionHypertext, "pages", 0, 0, 32, 16).AddItem(endless, 1);
             // Here the fake renderer itself reports the frame count that must be refused.
             renderer.items[endless] = {70000, Frames('e', 70000)};
         },
         text("ItemTooManyFrames").arg(endless)},
        {"a GIF of more frames than an item may give, counted by the renderer",
         [&](NkqFile& doc, CompileServices& s) {
             AddRegion(*doc.AddProgram(), RegionHypertext, "pages", 0, 0, 32, 16).AddItem(dots, 1);
             s.renderer = &realRenderer;
         },
         text("ItemTooManyFrames").arg(dots)},
        {"border data of the wrong size",
         [](NkqFile& doc, CompileServices&) {
             NkqProgram* p = doc.AddProgram();
             p->name = QStringLiteral("Frame");
             p->BorderMode = pipeline::kPatternBorder;
             p->magic_mode = 0;
             p->magic_purity_color = 3;
             p->BorderWidth = 3;
             p->magic_length = 16;   // needs 2 x 3 x 2 bytes; the library gives 2 per plane
         },
         QStringLiteral("Frame : ") + text("BorderDataSizeWrong").arg(4).arg(3).arg(16).arg(12)},
        {"screen larger than its model shows",
         [&](NkqFile& doc, CompileServices& s) {
             // A screen of 1073741824 by 1048576 pixels, with one region covering it and real text
             // to draw. The build must refuse it with the screen-size message and these
             // dimensions.
             doc.width = 1u << 30;
             doc.height = 1u << 20;
             NkqRegion& r = AddRegion(*doc.AddProgram(), RegionText, "huge", 0, 0, 1 << 30, 1 << 20);
             r.content.Assign(richtext::FromPlainText(QStringLiteral("x"), QStringLiteral("Arial"), 12, 0xFF0000));
             s.renderer = &realRenderer;
         },
         text("ScreenSizeOutOfRange") + QStringLiteral(" : 1073741824 x 1048576 (LC-11: 1536 x 64)")},
        {"image larger than a controller takes",
         [&](NkqFile& doc, CompileServices& s) {
             doc.width = 1536;
             doc.height = 64;
             // 5600 lines at 56 px in a full 1536 by 64 region make frames past the image's
             // largest size. The message is ImageTooLarge in Spanish.
             AddRegion(*doc.AddProgram(), RegionText, "long", 0, 0, 1536, 64).content.Assign(Lines(5600, 56));
             s.renderer = &realRenderer;
         },
         ImageErrorText(ImageError::ImageTooLarge, &spanish)},
        {"more pages than a text may give",
         [&](NkqFile& doc, CompileServices& s) {
             // 70000 lines at 10 px in a 12-row region give more pages than a text may give. The
             // translated message names the region.
             AddRegion(*doc.AddProgram(), RegionText, "long", 0, 0, 64, 12).content.Assign(Lines(70000, 10));
             s.renderer = &realRenderer;
         },
         text("ItemTooManyFrames").arg(QStringLiteral("long"))},
        {"region outside the screen",
         [](NkqFile& doc, CompileServices&) {
             NkqProgram* p = doc.AddProgram();
             p->name = QStringLiteral("Frame");
             // 64 + 128 = 192 columns, past the default 128-column screen, so the region is named
             // as lying outside it.
             AddRegion(*p, RegionText, "wide", 64, 0, 128, 16);
         },
         QStringLiteral("Frame : ") + text("RegionOutsideScreen").arg(QStringLiteral("wide"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NkqFile doc;
        CompileServices s = services;
        // Set before setUp, so a case may still replace the renderer or stop token on the same
        // copy of the services.
        s.language = &spanish;
        c.setUp(doc, s);
        NStream out;
        QString error;
        EXPECT_FALSE(pipeline::CompileScreen(doc, out, error, s));
        EXPECT_EQ(error, c.expected);
    }
    // A program compiled on its own (the preview) still names a region too
    // large to draw.
    NkqFile doc;
    doc.width = 1u << 30;
    doc.height = 1u << 20;
    NkqProgram& program = *doc.AddProgram();
    NkqRegion& huge = AddRegion(program, RegionText, "huge", 0, 0, 1 << 30, 1 << 20);
    huge.content.Assign(richtext::FromPlainText(QStringLiteral("x"), QStringLiteral("Arial"), 12, 0xFF0000));
    CompileServices s = services;
    s.language = &spanish;
    s.renderer = &realRenderer;
    QString error;
    EXPECT_FALSE(pipeline::CompileProgram(program, s, error));
    // The preview path reports RegionTooLargeToDraw with the region's width and height, not the
    // screen-size message the full build gives.
    EXPECT_EQ(error, text("RegionTooLargeToDraw").arg(1 << 30).arg(1 << 20));
}

} // namespace
