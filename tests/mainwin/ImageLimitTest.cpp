// A screen whose display image would be larger than a controller takes is
// refused while it compiles, at the region that takes it past the limit,
// with the words the image writer uses; the user removes what made it too
// large and exports again.
#include "tests/mainwin/MainFixture.h"

#include "display/richtext/RichContent.h"
#include "document/ImageError.h"
#include "document/NLanguage.h"
#include "document/NStream.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TimeBudget.h"

#include <QElapsedTimer>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

// The memory the program holds in the system, in bytes.
qint64 ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

NkqRegion& FullRegion(NkqProgram& program, const NkqFile& doc)
{
    NkqRegion& r = *program.AddRegion(RegionText);
    r.SetRegionW(doc.width);
    r.SetRegionH(doc.height);
    return r;
}

// One paragraph a page: `pages` lines, each as tall as the region.
QByteArray OneLineAPage(int pages)
{
    QStringList lines;
    for (int i = 0; i < pages; ++i)
        lines << QStringLiteral("Page %1").arg(i + 1);
    return richtext::FromPlainText(lines.join(QLatin1Char('\n')), QStringLiteral("DejaVu Sans"), 56, 0xFF0000);
}

}  // namespace

// Twelve programs after a short first one, each a text of 5,600 pages of
// 1536 x 64 LEDs (69 MB of frames alone): the build drew every page of every
// program, held them all, and only then refused the image. It now stops at
// the first long text, counted before a page of it is drawn.
TEST_F(MainFixture, AnImageOverTheLimitIsRefusedAtTheRegionThatPassesItAndTheRestExports)
{
    CopyLanguages();
    NkqFile doc;
    doc.type = 11;
    doc.width = 1536;
    doc.height = 64;
    FullRegion(*doc.AddProgram(), doc).content.Assign(OneLineAPage(20));
    const QByteArray longText = OneLineAPage(5600);
    for (int p = 0; p < 12; ++p)
        FullRegion(*doc.AddProgram(), doc).content.Assign(longText);
    QDir().mkpath(Paths().projDir);
    const QString project = Paths().projDir + QStringLiteral("long.kq3");
    ASSERT_TRUE(doc.SaveToFile(project));

    auto form = Make();
    NFile* screen = form->Control().OpenFile(project);
    ASSERT_TRUE(screen);
    form->Control().SelectFile(0);

    saveAnswer = dir.filePath(QStringLiteral("long.kqs"));
    // The most the program held while it built, sampled as it ran.
    const qint64 before = ResidentBytes();
    qint64 most = before;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] { most = std::max(most, ResidentBytes()); });
    sample.start(5);
    QElapsedTimer clock;
    clock.start();
    form->Action(QStringLiteral("fExportKQS"))->trigger();
    ASSERT_TRUE(RunUntil([&] { return !form->KqsExportBusy() && !form->balloons.isEmpty(); }, 300000));
    const qint64 refusedAfter = clock.elapsed();
    sample.stop();
    // The frames of one long text alone are 69 MB; every program's were
    // drawn and held before (about 900 MB). A sanitizer's allocator keeps
    // what is freed for a while, so the figure means something only without.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(most - before, qint64(200) << 20) << "MB held while building: " << ((most - before) >> 20);
#endif

    const NLanguage english(NLanguage::English, testsupport::LanguageDir());
    EXPECT_EQ(form->balloons, QStringList{ImageErrorText(ImageError::ImageTooLarge, &english)});
    EXPECT_FALSE(QFile::exists(saveAnswer));
    // Ten times what the refusal takes on a busy machine (1-3 s); the
    // memory held above is what tells the old whole build apart.
    EXPECT_LT(refusedAfter, testsupport::Budget(30000)) << "ms from Export to the refusal";

    // The user takes the long texts out and exports again: the short first
    // program is written whole.
    while (screen->GetProgramCount() > 1)
        screen->RemoveProgram(screen->GetProgram(1));
    form->balloons.clear();
    form->Action(QStringLiteral("fExportKQS"))->trigger();
    ASSERT_TRUE(RunUntil([&] { return QFile::exists(saveAnswer) && !form->KqsExportBusy(); }, 60000));
    EXPECT_TRUE(form->balloons.isEmpty()) << form->balloons.join(QLatin1Char('\n')).toStdString();
    NStream compiled;
    QString error;
    ASSERT_TRUE(screen->CreateData(compiled, error)) << error.toStdString();
    QFile written(saveAnswer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == compiled.Bytes());
}

// A text of 70,000 short lines in a region one line high gives 70,000 pages:
// the build drew every one (the image of 6.7 MB was written); a text gives
// at most as many pages as an item may give frames, counted before any is
// drawn, and the user is told which region. Cut to half, it exports.
TEST_F(MainFixture, ATextOfMorePagesThanATextMayGiveIsRefusedNamingItsRegion)
{
    CopyLanguages();
    NkqFile doc;
    doc.type = 11;
    doc.width = 64;
    doc.height = 12;
    NkqRegion& region = FullRegion(*doc.AddProgram(), doc);
    region.name = QStringLiteral("Timetable");
    QStringList lines;
    for (int i = 0; i < 70000; ++i)
        lines << QStringLiteral("%1").arg(i);
    region.content.Assign(
        richtext::FromPlainText(lines.join(QLatin1Char('\n')), QStringLiteral("DejaVu Sans"), 10, 0xFF0000));
    QDir().mkpath(Paths().projDir);
    const QString project = Paths().projDir + QStringLiteral("pages.kq3");
    ASSERT_TRUE(doc.SaveToFile(project));

    auto form = Make();
    NFile* screen = form->Control().OpenFile(project);
    ASSERT_TRUE(screen);
    form->Control().SelectFile(0);

    saveAnswer = dir.filePath(QStringLiteral("pages.kqs"));
    form->Action(QStringLiteral("fExportKQS"))->trigger();
    ASSERT_TRUE(RunUntil([&] { return !form->KqsExportBusy() && (!form->balloons.isEmpty() || QFile::exists(saveAnswer)); },
                         300000));
    const NLanguage english(NLanguage::English, testsupport::LanguageDir());
    EXPECT_EQ(form->balloons,
              QStringList{english.GetParam(QStringLiteral("ItemTooManyFrames")).arg(QStringLiteral("Timetable"))});
    EXPECT_FALSE(QFile::exists(saveAnswer));

    // Half the lines: 35,000 pages, within the bound, and written.
    NkqRegion& stored = *screen->document->programs.front()->regions.front();
    stored.content.Assign(richtext::FromPlainText(lines.mid(0, 35000).join(QLatin1Char('\n')),
                                                  QStringLiteral("DejaVu Sans"), 10, 0xFF0000));
    form->balloons.clear();
    form->Action(QStringLiteral("fExportKQS"))->trigger();
    ASSERT_TRUE(RunUntil([&] { return QFile::exists(saveAnswer) && !form->KqsExportBusy(); }, 300000));
    EXPECT_TRUE(form->balloons.isEmpty()) << form->balloons.join(QLatin1Char('\n')).toStdString();
}
