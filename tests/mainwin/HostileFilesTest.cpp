// Files put where the program reads one, as a hostile or unlucky user would:
// a FIFO, a folder, a link to /dev/zero, a link loop, a file beyond the size
// of its kind, random bytes, an empty file. Each door of the main window
// answers at once and says what it refused, naming the file.
#include "tests/mainwin/MainFixture.h"
#include "tests/support/TimeBudget.h"

#include "editor/app/AdvertFile.h"
#include "editor/widgets/NPanel.h"
#include "display/render/NDispData.h"

#include "document/FileRead.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestGif.h"

#include <QAction>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <filesystem>

namespace {

// Removes what MakeHostileFile made at `path`.
void RemoveHostile(const QString& path)
{
    std::error_code ec;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ec);
    std::filesystem::remove(QFile::encodeName(path + QStringLiteral(".other")).toStdString(), ec);
}

class HostileDoors : public MainFixture {
protected:
    // Runs `door` on each hostile kind made at `path` (beyond `kind`'s size
    // limit for the oversize one); `door` answers what the user was told.
    // Every answer must come at once, and must name the file unless the
    // kind is in `accepted`.
    void ThroughEveryKind(const QString& path, fileread::Kind kind, const std::function<QString()>& door,
                          const QStringList& accepted = {})
    {
        for (const std::string& hostile : testsupport::HostileKinds()) {
            SCOPED_TRACE(hostile);
            messages.clear();
            testsupport::MakeHostileFile(hostile, QFile::encodeName(path).toStdString(),
                                         std::uint64_t(fileread::Limit(kind)) + 1);
            testsupport::FifoWatchdog watchdog({QFile::encodeName(path).toStdString()}, std::chrono::seconds(3));
            QElapsedTimer clock;
            clock.start();
            const QString told = door();
            EXPECT_LT(clock.elapsed(), testsupport::Budget(2000)) << "the door waited on the file";
            EXPECT_FALSE(watchdog.Fired()) << "a read waited on the FIFO";
            if (!accepted.contains(QString::fromStdString(hostile))) {
                EXPECT_TRUE(told.contains(path)) << "told: " << told.toStdString();
            }
            RemoveHostile(path);
        }
    }
};

}  // namespace

TEST_F(HostileDoors, SettingsFileAtStart)
{
    CopyLanguages();
    const QString config = Paths().configFile;
    ThroughEveryKind(config, fileread::Kind::Settings, [&] {
        auto form = Make();
        form->windows.screenWizard = [](NFile&) { return false; };
        form->OpenStartupProjects({});
        form->close();
        form.reset();
        QFile::remove(config + QStringLiteral(".bad"));
        return messages.join(QLatin1Char('\n'));
    });
}

TEST_F(HostileDoors, AdvertFileAtStart)
{
    const QString advert = Paths().advertFile;
    // Random bytes and an empty file are text without advert lines.
    ThroughEveryKind(
        advert, fileread::Kind::Advert,
        [&] {
            auto form = Make();
            form->close();
            form.reset();
            QString error;
            EXPECT_FALSE(AdvertFile::Load(advert, &error) && !error.isEmpty());
            return error;
        },
        {QStringLiteral("random"), QStringLiteral("empty")});
}

TEST_F(HostileDoors, ProjectOnTheCommandLineAndInTheOpenWindow)
{
    CopyLanguages();
    QDir().mkpath(Paths().projDir);
    const QString project = Paths().projDir + QStringLiteral("hall.kq3");
    for (const bool fromOpenWindow : {false, true}) {
        SCOPED_TRACE(fromOpenWindow ? "Open window" : "command line");
        ThroughEveryKind(project, fileread::Kind::Project, [&] {
            auto form = Make();
            form->windows.screenWizard = [](NFile&) { return false; };
            if (fromOpenWindow) {
                form->prompts.openFile = [&](const QString&, const QString&) { return project; };
                form->Action(QStringLiteral("fOpen"))->trigger();
            } else {
                form->OpenStartupProjects({project});
            }
            EXPECT_EQ(form->Control().GetFileCount(), 0);
            EXPECT_EQ(messages.size(), 1) << messages.join(QLatin1Char(10)).toStdString();
            form->close();
            form.reset();
            return messages.join(QLatin1Char('\n'));
        });
    }
}

// The LED panel of a hypertext region shows the picture, and when the
// picture can no longer be read, says so instead of the old picture.
TEST_F(HostileDoors, LedPanelSaysWhenARegionCannotBeShown)
{
    CopyLanguages();
    auto form = Make();
    form->show();
    ASSERT_TRUE(form->Control().OpenFile(Project(QStringLiteral("p.kq3"), 11, 1)));
    form->Control().AddRegion(RegionHypertext);
    NRegion* region = form->Control().GetCurrentRegion();
    ASSERT_TRUE(region);
    const QString picture = dir.filePath(QStringLiteral("item.png"));
    {
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(picture, "PNG"));
    }
    region->document->AddItem(picture, 1);
    region->document->itemIndex = 0;
    region->RefreshPreview();
    ASSERT_EQ(region->panel->pageCount, 1);
    ASSERT_TRUE(region->panel->Fault().isEmpty());

    QFile::remove(picture);
    ThroughEveryKind(picture, fileread::Kind::Picture, [&] {
        region->RefreshPreview();
        // A file large enough to be drawn on the worker is refused from there.
        EXPECT_TRUE(testsupport::RunUntil([&] { return !region->panel->Fault().isEmpty(); }, 1500));
        EXPECT_EQ(region->panel->pageCount, 0) << "an old picture is still shown";
        EXPECT_TRUE(region->panel->Fault().startsWith(form->GetParam(QStringLiteral("RegionCannotBeShown"))));
        return region->panel->Fault();
    });
}

// A project from before pictures were checked by kind may hold an item the
// LEDs do not show (a TIFF, say). Selecting it says so in the panel instead
// of leaving the previous item's picture there.
// A moving picture's frames are drawn on a worker: selecting the item leaves
// the window answering and the panel dark (never the previous item's
// picture) until they are in. One with more frames than an item may give is
// said; a screen closed while its frames are drawn gets nothing.
TEST_F(HostileDoors, LedPanelDrawsAMovingPictureWhileTheWindowAnswers)
{
    CopyLanguages();
    auto form = Make();
    form->show();
    NFile* screen = form->Control().OpenFile(Project(QStringLiteral("p.kq3"), 11, 1));
    ASSERT_TRUE(screen);
    form->Control().AddRegion(RegionHypertext);
    NRegion* region = form->Control().GetCurrentRegion();
    ASSERT_TRUE(region);
    const QString still = dir.filePath(QStringLiteral("still.png"));
    {
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(still, "PNG"));
    }
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    constexpr int kFrames = 3000;
    region->document->AddItem(still, 1);
    region->document->AddItem(write(QStringLiteral("moving.gif"), testsupport::MovingDotGif(64, 16, kFrames)), 1);
    region->document->AddItem(
        write(QStringLiteral("endless.gif"), testsupport::DotsOnLargeCanvas(1, 1, display::NDispData::kMaxItemFrames + 1)),
        1);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    const auto show = [&](int item) {
        region->document->itemIndex = item;
        region->RefreshPreview();
    };

    show(0);
    ASSERT_EQ(region->panel->pageCount, 1);
    show(1);
    EXPECT_EQ(region->panel->pageCount, 0) << "the previous picture, or the frames drawn before the window went on";
    EXPECT_TRUE(region->panel->Fault().isEmpty());
    const int ticksAtSelect = ticks;
    int ticksWhileDrawn = 0;
    ASSERT_TRUE(testsupport::RunUntil([&] {
        ticksWhileDrawn = ticks - ticksAtSelect;
        return region->panel->pageCount > 0;
    }));
    EXPECT_GT(ticksWhileDrawn, 0) << "the window stood still while the frames were drawn";
    EXPECT_EQ(region->panel->pageCount, kFrames);
    EXPECT_TRUE(region->panel->Fault().isEmpty());

    show(2);
    ASSERT_TRUE(testsupport::RunUntil([&] { return !region->panel->Fault().isEmpty(); }));
    EXPECT_EQ(region->panel->pageCount, 0);
    EXPECT_TRUE(region->panel->Fault().startsWith(form->GetParam(QStringLiteral("RegionCannotBeShown"))))
        << region->panel->Fault().toStdString();

    // Another item chosen before the frames are in: only its picture shows.
    show(1);
    show(0);
    EXPECT_EQ(region->panel->pageCount, 1);
    // Longer than the frames take.
    testsupport::RunFor(1500);
    EXPECT_EQ(region->panel->pageCount, 1);

    // The screen closed while the frames are drawn.
    show(1);
    ASSERT_TRUE(form->Control().CloseFile(form->Control().IndexOfFile(screen)));
    testsupport::RunFor(500);
    EXPECT_EQ(form->Control().GetFileCount(), 0);
}

TEST_F(HostileDoors, LedPanelSaysWhenAnItemIsOfAKindTheLedsDoNotShow)
{
    CopyLanguages();
    auto form = Make();
    form->show();
    ASSERT_TRUE(form->Control().OpenFile(Project(QStringLiteral("p.kq3"), 11, 1)));
    form->Control().AddRegion(RegionHypertext);
    NRegion* region = form->Control().GetCurrentRegion();
    ASSERT_TRUE(region);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("item.png"));
    ASSERT_TRUE(red.save(png, "PNG"));
    region->document->AddItem(png, 1);
    for (const char* name : {"scan.tif", "photo.webp"}) {
        SCOPED_TRACE(name);
        const QString other = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(red.save(other, "PNG")); // a picture Qt reads whatever its name
        region->document->AddItem(other, 1);
        region->document->itemIndex = 0;
        region->RefreshPreview();
        ASSERT_EQ(region->panel->pageCount, 1);

        region->document->itemIndex = region->document->GetItemCount() - 1;
        region->RefreshPreview();
        EXPECT_EQ(region->panel->pageCount, 0) << "the previous item's picture is still shown";
        EXPECT_TRUE(region->panel->Fault().startsWith(form->GetParam(QStringLiteral("RegionCannotBeShown"))));
        EXPECT_TRUE(region->panel->Fault().contains(other)) << region->panel->Fault().toStdString();
    }
}
