// Operations > Export to USB disk into a folder chosen in the export window:
// the real window and the real directory chooser, answered as a user would.
#include "MainFixture.h"

#include "send/TExportFileForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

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
    form->fExportKQSClick();
    const QByteArray exported = ReadAll(saveAnswer);
    ASSERT_TRUE(exported.startsWith("HS"));

    QTemporaryDir target;
    int stage = 0;
    QStringList shown;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (elapsed.elapsed() > 20000) {  // never hang: give up on whatever is open
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->done(QDialog::Rejected);
            return;
        }
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            chooser->setDirectory(target.path());
            QMetaObject::invokeMethod(chooser, "accept");
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown << box->windowTitle() + QStringLiteral(": ") + box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        auto* window = dynamic_cast<TExportFileForm*>(modal);
        if (!window)
            return;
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
    EXPECT_EQ(ReadAll(target.filePath(QStringLiteral("time.kqs"))), QByteArray("KQ\x4F\xAE\x18\x80", 6));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), (QStringList{"default.kqs", "time.kqs"}));
}
