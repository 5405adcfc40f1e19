// File > Export .kqs and Operations > Export to USB disk with a screen that
// takes seconds to build and write: the main window's event loop keeps
// turning meanwhile, the files are written by another thread than the
// window's, and they hold the bytes the screen compiles to.
#include "tests/mainwin/MainFixture.h"

#include "comm/widgets/send/TExportFileForm.h"

#include "document/NStream.h"
#include "display/richtext/RichContent.h"
#include "tests/support/ThreadWrites.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString Words(int chars)
{
    QString text;
    for (int i = 0; text.size() < chars; ++i)
        text += QStringLiteral("Word%1 ").arg(i);
    text.truncate(chars);
    return text;
}

NkqRegion& Region(NkqProgram& p, std::uint32_t type, int x, int y, int w, int h)
{
    NkqRegion& r = *p.AddRegion(type);
    r.SetRegionX(std::uint32_t(x));
    r.SetRegionY(std::uint32_t(y));
    r.SetRegionW(std::uint32_t(w));
    r.SetRegionH(std::uint32_t(h));
    return r;
}

// Watches the event loop: the ticks of a 10 ms timer, and the longest time
// between two of them (from the start to the first, and from the last to
// Stop, included).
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

class LoopWatch {
public:
    LoopWatch()
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(10);
    }
    void Stop()
    {
        Tick();
        --ticks_;
        timer_.stop();
        total_ = clock_.elapsed();
    }
    int ticks() const { return ticks_; }
    qint64 longestGap() const { return longest_; }
    qint64 total() const { return total_; }

private:
    void Tick()
    {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++ticks_;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 total_ = 0;
    int ticks_ = 0;
};

class ExportInBackground : public MainFixture {
protected:
    const NCARDTYPE* disk = ModelWithFlags(CardCommDisk, CardCommDisk);

    // 20 programs of three long texts moving left: seconds to build and an
    // image of many megabytes.
    QString HeavyProject()
    {
        NkqFile doc;
        doc.type = disk->id;
        doc.width = 256;
        doc.height = 48;
        for (int p = 0; p < 20; ++p) {
            NkqProgram* program = doc.AddProgram();
            for (int r = 0; r < 3; ++r) {
                NkqRegion& text = Region(*program, RegionText, 0, r * 16, 256, 16);
                text.DispEffect = 202;
                text.content.Assign(
                    richtext::FromPlainText(Words(20000), QStringLiteral("DejaVu Sans"), 12, 0xFF0000));
            }
        }
        QDir().mkpath(Paths().projDir);
        const QString path = Paths().projDir + QStringLiteral("heavy.kq3");
        EXPECT_TRUE(doc.SaveToFile(path));
        return path;
    }

    // The window's event loop turned while the export ran, and no single
    // stall took the better part of it.
    static void ExpectAnswering(const LoopWatch& watch, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_GT(watch.ticks(), 5) << "the window stood still for the whole export (" << watch.total() << " ms)";
        EXPECT_LT(watch.longestGap() * 2, watch.total())
            << "a stall of " << watch.longestGap() << " ms in an export of " << watch.total() << " ms";
    }

    // The window's thread wrote (by the system's count for the thread) less
    // than half of the image's bytes during the export: the file was written
    // by another thread. Building the image takes seconds, so a write of a
    // few milliseconds on the window's thread would not show as a stall.
    static void ExpectWrittenElsewhere(std::optional<qint64> before, std::optional<qint64> after,
                                       qint64 imageBytes, const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(before && after) << "the system does not count the bytes each thread writes";
        EXPECT_LT((*after - *before) * 2, imageBytes)
            << "the window's thread wrote " << (*after - *before) << " bytes of an image of " << imageBytes;
    }

    // A main window with its export windows and the heavy project open.
    std::unique_ptr<RecordingForm> OpenHeavy()
    {
        EXPECT_TRUE(disk);
        CopyLanguages();
        auto form = Make();
        form->CreateWindows();
        EXPECT_TRUE(form->Control().OpenFile(HeavyProject()));
        form->Control().SelectFile(0);
        return form;
    }

    // Runs `exportTo` (which writes `file`) three times; the program's size
    // after the first export is within half an image of its size before, and
    // after the third within half an image of that after the first.
    static void ExpectMemoryGivenBack(const QString& file, const std::function<void()>& exportTo)
    {
        // What opening the project freed is not the export's to give back.
        RunUntil([] { return false; }, 300);
        malloc_trim(0);
        const qint64 before = ResidentBytes();
        std::vector<qint64> after;
        for (int i = 0; i < 3; ++i) {
            QFile::remove(file);
            exportTo();
            ASSERT_TRUE(QFile::exists(file));
            after.push_back(ResidentBytes());
        }
        const qint64 image = QFileInfo(file).size();
        ASSERT_GT(image, 4 << 20);
        constexpr qint64 mb = 1 << 20;
        EXPECT_LT(after[0] - before, image / 2)
            << "an export of an image of " << image / mb << " MB left the program " << (after[0] - before) / mb
            << " MB larger than before it (" << before / mb << " MB)";
        EXPECT_LT(after[2] - after[0], image / 2)
            << "three exports left the program " << (after[2] - after[0]) / mb << " MB larger than one did";
    }

    // Answers the export window as a user would while `run` goes: the folder
    // `folder`, then the export button once it can be pressed; the notes that
    // follow are closed. Returns 2 when the export button was pressed.
    static int AsUserExportingTo(const QString& folder, const std::function<void()>& run)
    {
        int stage = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (elapsed.elapsed() > 120000) {  // never hang: give up on whatever is open
                if (auto* d = qobject_cast<QDialog*>(modal))
                    d->done(QDialog::Rejected);
                return;
            }
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                chooser->setDirectory(folder);
                QMetaObject::invokeMethod(chooser, "accept");
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->done(QMessageBox::Ok);
                return;
            }
            auto* window = dynamic_cast<TExportFileForm*>(modal);
            if (!window)
                return;
            if (stage == 0) {
                ++stage;
                QTimer::singleShot(0, window->chooseFolder, &QPushButton::click);
            } else if (stage == 1 && window->driveList->currentText().contains(folder) &&
                       window->exportFile->isEnabled()) {
                ++stage;
                QTimer::singleShot(0, window->exportFile, &QPushButton::click);
            }
        });
        user.start(20);
        run();
        user.stop();
        return stage;
    }
};

TEST_F(ExportInBackground, ExportKqsBuildsAndWritesWhileTheWindowAnswers)
{
    ASSERT_TRUE(disk);
    CopyLanguages();
    auto form = Make();
    NFile* file = form->Control().OpenFile(HeavyProject());
    ASSERT_TRUE(file);
    form->Control().SelectFile(0);

    saveAnswer = dir.filePath(QStringLiteral("heavy.kqs"));
    const std::optional<qint64> wroteBefore = testsupport::BytesThisThreadWrote();
    LoopWatch watch;
    form->Action(QStringLiteral("fExportKQS"))->trigger();
    ASSERT_TRUE(RunUntil([&] { return QFile::exists(saveAnswer) && !form->KqsExportBusy(); }, 120000));
    watch.Stop();
    const std::optional<qint64> wroteAfter = testsupport::BytesThisThreadWrote();
    ExpectAnswering(watch, "Export .kqs");

    NStream compiled;
    QString error;
    ASSERT_TRUE(file->CreateData(compiled, error)) << error.toStdString();
    EXPECT_TRUE(ReadAll(saveAnswer) == compiled.Bytes()) << "the file holds what the screen compiles to";
    ExpectWrittenElsewhere(wroteBefore, wroteAfter, compiled.Bytes().size(), "Export .kqs");
}

// A sanitizer's allocator keeps freed memory in quarantine and answers the
// C library's trim with nothing, so what the program gives back is measured
// in the plain build only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SkipUnderASanitizer() GTEST_SKIP() << "memory given back is measured without a sanitizer's allocator"
#else
#define SkipUnderASanitizer() (void)0
#endif

// The build and the write of an export take several times the image's size;
// once the export has ended the program is back near its size before it, and
// stays there over repeated exports. Each way of exporting is its own test:
// the allocator keeps less after the first large piece of work of a process.
TEST_F(ExportInBackground, ExportKqsGivesItsMemoryBackWhenItEnds)
{
    SkipUnderASanitizer();
    auto form = OpenHeavy();
    saveAnswer = dir.filePath(QStringLiteral("heavy.kqs"));
    ExpectMemoryGivenBack(saveAnswer, [&] {
        form->Action(QStringLiteral("fExportKQS"))->trigger();
        ASSERT_TRUE(RunUntil([&] { return QFile::exists(saveAnswer) && !form->KqsExportBusy(); }, 120000));
    });
}

TEST_F(ExportInBackground, DiskExportGivesItsMemoryBackWhenItEnds)
{
    SkipUnderASanitizer();
    auto form = OpenHeavy();
    QTemporaryDir target;
    ExpectMemoryGivenBack(target.filePath(QStringLiteral("default.kqs")), [&] {
        ASSERT_EQ(AsUserExportingTo(target.path(), [&] { form->exportFileClick(); }), 2);
    });
}

TEST_F(ExportInBackground, DiskExportBuildsAndWritesWhileTheWindowAnswers)
{
    ASSERT_TRUE(disk);
    CopyLanguages();
    auto form = Make();
    form->CreateWindows();
    NFile* file = form->Control().OpenFile(HeavyProject());
    ASSERT_TRUE(file);
    form->Control().SelectFile(0);

    QTemporaryDir target;
    std::optional<qint64> wroteBefore, wroteAfter;
    const int stage = AsUserExportingTo(target.path(), [&] {
        wroteBefore = testsupport::BytesThisThreadWrote();
        LoopWatch w;
        form->exportFileClick();  // returns when the export window has closed
        w.Stop();
        wroteAfter = testsupport::BytesThisThreadWrote();
        ExpectAnswering(w, "export to a folder");
    });
    ASSERT_EQ(stage, 2) << form->balloons.join(QStringLiteral(" / ")).toStdString();

    NStream compiled;
    QString error;
    ASSERT_TRUE(file->CreateData(compiled, error)) << error.toStdString();
    EXPECT_TRUE(ReadAll(target.filePath(QStringLiteral("default.kqs"))) == compiled.Bytes());
    ExpectWrittenElsewhere(wroteBefore, wroteAfter, compiled.Bytes().size(), "export to a folder");
}

// Closing the export window while its image is still being built, and
// closing the main window during an Export .kqs, end at once and leave no
// file behind.
TEST_F(ExportInBackground, ClosingWhileTheImageIsBuiltWritesNothing)
{
    ASSERT_TRUE(disk);
    CopyLanguages();
    auto form = Make();
    form->CreateWindows();
    ASSERT_TRUE(form->Control().OpenFile(HeavyProject()));
    form->Control().SelectFile(0);

    bool sawBuilding = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* window = dynamic_cast<TExportFileForm*>(QApplication::activeModalWidget())) {
            sawBuilding = window->Busy() && !window->exportFile->isEnabled();
            window->reject();
        }
    });
    user.start(20);
    QElapsedTimer closing;
    closing.start();
    form->exportFileClick();
    user.stop();
    EXPECT_TRUE(sawBuilding);
    EXPECT_LT(closing.elapsed(), 10000) << "the window waited for the build";

    saveAnswer = dir.filePath(QStringLiteral("never.kqs"));
    form->fExportKQSClick();
    EXPECT_TRUE(form->KqsExportBusy());
    closing.restart();
    form.reset();
    EXPECT_LT(closing.elapsed(), 10000) << "the main window waited for the build";
    EXPECT_FALSE(QFile::exists(saveAnswer));
}

// Every region kind, exported both ways, is what the screen compiles to.
TEST_F(ExportInBackground, EveryRegionKindIsExportedAsCompiled)
{
    ASSERT_TRUE(disk);
    CopyLanguages();
    QDir().mkpath(Paths().projDir);
    const QString picture = Paths().projDir + QStringLiteral("red.png");
    {
        QImage red(32, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(picture, "PNG"));
    }
    NkqFile doc;
    doc.type = disk->id;
    doc.width = 128;
    doc.height = 64;
    NkqProgram* first = doc.AddProgram();
    Region(*first, RegionText, 0, 0, 64, 16)
        .content.Assign(richtext::FromPlainText(QStringLiteral("Hello"), QStringLiteral("DejaVu Sans"), 12, 0xFF0000));
    Region(*first, RegionHypertext, 64, 0, 64, 16).AddItem(picture, 1);
    Region(*first, RegionTime, 0, 16, 128, 16);
    NkqProgram* second = doc.AddProgram();
    Region(*second, RegionClock, 0, 0, 64, 64);
    Region(*second, RegionCountDown, 64, 0, 64, 32);
    Region(*second, RegionTemperature, 64, 32, 64, 32);
    const QString path = Paths().projDir + QStringLiteral("kinds.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));

    auto form = Make();
    NFile* file = form->Control().OpenFile(path);
    ASSERT_TRUE(file);
    form->Control().SelectFile(0);
    saveAnswer = dir.filePath(QStringLiteral("kinds.kqs"));
    form->fExportKQSClick();
    ASSERT_TRUE(RunUntil([&] { return !form->KqsExportBusy(); }));

    NStream compiled;
    QString error;
    ASSERT_TRUE(file->CreateData(compiled, error)) << error.toStdString();
    ASSERT_GT(compiled.Bytes().size(), 0);
    EXPECT_TRUE(ReadAll(saveAnswer) == compiled.Bytes());
}

}  // namespace
