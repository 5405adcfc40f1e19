// Operations > Export to USB disk into a folder chosen in the export window:
// the real window and the real directory chooser, answered as a user would.
#include "tests/mainwin/MainFixture.h"

#include "comm/widgets/send/TExportFileForm.h"

#include "display/richtext/RichContent.h"
#include "editor/widgets/NPanel.h"
#include "editor/widgets/TG_NWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// A file that cannot be opened reads as "<missing>", so a comparison fails with a visible value
// instead of matching an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(MainFixture, DiskExportIntoAChosenFolderWritesTheExportedImageAndTheClock)
{
    CopyLanguages();
    const NCARDTYPE* disk = ModelWithFlags(CardCommDisk, CardCommDisk);
    ASSERT_TRUE(disk);
    auto form = Make();
    form->CreateWindows();
    ASSERT_TRUE(form->Control().OpenFile(Project(QStringLiteral("disk.kq3"), disk->id, 1)));
    form->Control().SelectFile(0);

    // File > Export .kqs gives the image the disk must hold.
    saveAnswer = dir.filePath(QStringLiteral("exported.kqs"));
    // The .kqs export gives the bytes the disk's default.kqs must equal. It finishes in the
    // background, so the test waits until KqsExportBusy clears.
    form->fExportKQSClick();
    ASSERT_TRUE(RunUntil([&] { return !form->KqsExportBusy(); }));
    const QByteArray exported = ReadAll(saveAnswer);
    ASSERT_TRUE(exported.startsWith("HS"));

    QTemporaryDir target;
    int stage = 0;
    QStringList shown;
    QElapsedTimer elapsed;
    elapsed.start();
    // exportFileClick runs a modal loop and does not return until the window closes. This timer
    // plays the user meanwhile, looking every 20 ms at whatever modal widget is active.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (elapsed.elapsed() > 20000) {  // never hang: give up on whatever is open
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->done(QDialog::Rejected);
            return;
        }
        // The folder chooser is pointed at the temporary target and accepted, which makes the
        // target the export window's drive.
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            chooser->setDirectory(target.path());
            QMetaObject::invokeMethod(chooser, "accept");
            return;
        }
        // Each message box is recorded and dismissed. The test expects exactly one: the export
        // success note.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown << box->windowTitle() + QStringLiteral(": ") + box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        auto* window = dynamic_cast<TExportFileForm*>(modal);
        if (!window)
            return;
        // Stage 0 turns on the time file with a fixed time, then clicks the chooser button. The
        // click goes through singleShot(0) so that the chooser's own modal loop starts after this
        // handler returns. Stage 1 waits until driveList shows the target before pressing export.
        if (stage == 0) {
            ++stage;
            auto* choose = window->findChild<QPushButton*>(QStringLiteral("chooseFolder"));
            if (!choose) {
                ADD_FAILURE() << "no directory chooser in the export window";
                window->reject();
                return;
            }
            window->ExportTimeFile->setChecked(true);
            window->AdjustTime->setDateTime(QDateTime(QDate(2012, 5, 12), QTime(8, 0)));
            QTimer::singleShot(0, choose, &QPushButton::click);
        } else if (stage == 1 && window->driveList->currentText().contains(target.path())) {
            ++stage;
            QTimer::singleShot(0, window->exportFile, &QPushButton::click);
        }
    });
    user.start(20);
    form->exportFileClick();  // returns when the export window has closed
    user.stop();

    EXPECT_EQ(stage, 2) << messages.join(QStringLiteral(" / ")).toStdString() << form->balloons.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(shown, QStringList{form->GetParam(QStringLiteral("Export")) + QStringLiteral(": ") +
                                 form->GetParam(QStringLiteral("ExportSuccess"))});
    EXPECT_EQ(ReadAll(target.filePath(QStringLiteral("default.kqs"))), exported);
    // time.kqs is six bytes starting with "KQ", followed by bytes that come from the time set in
    // the window.
    EXPECT_EQ(ReadAll(target.filePath(QStringLiteral("time.kqs"))), QByteArray("KQ\x4F\xAE\x18\x80", 6));
    // Exactly the image and the clock file are written, and nothing else.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), (QStringList{"default.kqs", "time.kqs"}));
}

// The export window opened and closed leaves the screen window's page counter
// on the current region, although the export compiles every program and the
// window, shown again, redraws.
TEST_F(MainFixture, TheExportWindowLeavesTheCounterOnTheCurrentRegion)
{
    CopyLanguages();
    const NCARDTYPE* disk = ModelWithFlags(CardCommDisk, CardCommDisk);
    ASSERT_TRUE(disk);
    NkqFile doc;
    doc.type = disk->id;
    doc.width = 64;
    doc.height = 16;
    NkqRegion* text = doc.AddProgram()->AddRegion(RegionText);
    text->SetRegionW(64);
    text->SetRegionH(16);
    QString words;
    // Forty lines of 12-point text in a 16-pixel-high region give the text panel more than one
    // page. The hypertext region with one picture has a single page, "1/1".
    for (int i = 0; i < 40; ++i)
        words += QStringLiteral("line %1\n").arg(i);
    text->content.Assign(richtext::FromPlainText(words, QStringLiteral("DejaVu Sans"), 12, 0xFF0000));
    NkqRegion* pages = doc.AddProgram()->AddRegion(RegionHypertext);
    pages->SetRegionW(64);
    pages->SetRegionH(16);
    QDir().mkpath(Paths().projDir);
    const QString picture = Paths().projDir + QStringLiteral("red.png");
    {
        QImage red(64, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(picture, "PNG"));
    }
    pages->AddItem(picture, 1);
    const QString path = Paths().projDir + QStringLiteral("two.kq3");
    ASSERT_TRUE(doc.SaveToFile(path));

    auto form = Make();
    form->CreateWindows();
    form->show();
    NFile* file = form->Control().OpenFile(path);
    ASSERT_TRUE(file);
    NPanel* textPanel = file->GetProgram(0)->GetRegion(0)->panel.get();
    form->Control().SelectRegion(0, 0, 0);
    // Pages are counted after the region is selected, not during the call, so the test waits for
    // them.
    ASSERT_TRUE(RunUntil([&] { return textPanel->pageCount > 1; }));
    form->Control().SelectRegion(0, 1, 0);
    const auto counter = [&] { return file->window->PagePanel->text(); };
    ASSERT_TRUE(RunUntil([&] { return counter().contains(QStringLiteral("1/1")); })) << counter().toStdString();

    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        // The export window is rejected as soon as it becomes the active modal widget. Compiling
        // every program while it was open must still leave the counter on region 1.
        if (auto* window = dynamic_cast<TExportFileForm*>(QApplication::activeModalWidget()))
            window->reject();
    });
    user.start(20);
    form->exportFileClick();  // returns when the export window has closed
    user.stop();
    // The screen window is activated again and given time to redraw before the counter is read.
    file->window->activateWindow();
    QTest::qWait(200);
    EXPECT_TRUE(counter().contains(QStringLiteral("1/1"))) << counter().toStdString();
}
