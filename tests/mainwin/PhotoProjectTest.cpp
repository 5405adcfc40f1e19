// Photos in a text region: what Tavrel saves opens again. A photo is stored
// as the JPEG it came as; a picture that would carry the project past what
// opens is refused when it is added, with the reason; a save that the
// reader would refuse is not written; and leaving the program does not wait
// for a preview that draws such pictures.
#include "tests/mainwin/MainFixture.h"
#include "tests/support/NoisePhoto.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TimeBudget.h"

#include "display/richtext/RichContent.h"
#include "display/richtext/StoredPicture.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "editor/widgets/NPanel.h"

#include "document/FileRead.h"
#include "document/PictureBudget.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <vector>

namespace {

using testsupport::Encoded;
using testsupport::NoiseImage;
using testsupport::ReadAll;

class PhotoProject : public MainFixture {
protected:
    // The main window with a screen of one program holding one text region,
    // whose frame is shown.
    std::unique_ptr<RecordingForm> WithTextRegion(const QString& name)
    {
        CopyLanguages();
        auto form = Make();
        screen = form->Control().OpenFile(Project(name, 11, 1));
        EXPECT_TRUE(screen);
        form->Control().SelectProgram(0, 0);
        form->Control().AddRegion(RegionText);
        return form;
    }

    // The text frame's rich panel, once the frame has its interface texts.
    static RichPanel* Panel(RecordingForm& form)
    {
        QWidget* frame = form.ParamsFrame();
        auto* panel = frame ? dynamic_cast<RichPanel*>(frame->findChild<QWidget*>(QStringLiteral("RichPanel"))) : nullptr;
        if (panel) {
            EXPECT_TRUE(QTest::qWaitFor([panel] { return bool(panel->rve->texts.lookup); }, 5000));
        }
        return panel;
    }

    // Clicks the tool strip's picture button with `path` chosen; answers the
    // texts of the message boxes it raised.
    static QStringList InsertPicture(RichPanel& panel, const QString& path)
    {
        QStringList shown;
        panel.tools->choosePicture = [path] { return path; };
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->close();
            }
        });
        closer.start(20);
        panel.tools->InsertPic->click();
        // The picture decodes on a worker; what it raises comes when it is in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.tools->PicturesPending(); }, 20000));
        return shown;
    }

    // The picture `name` of doc as it is drawn.
    static QImage Drawn(const QTextDocument& doc, const QString& name)
    {
        const QVariant held = doc.resource(QTextDocument::ImageResource, QUrl(name));
        return held.typeId() == QMetaType::QByteArray ? QImage::fromData(held.toByteArray()) : held.value<QImage>();
    }

    static int Pictures(const QTextDocument& doc)
    {
        int n = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    n += it.fragment().length();
        return n;
    }

    QString Photo(const QString& name, const char* format)
    {
        const QString path = dir.filePath(name);
        testsupport::WriteAll(path, Encoded(NoiseImage(5000, 3000), format));
        return path;
    }

    NFile* screen = nullptr;
};

// Photos inserted twice through the picture button, saved and opened again:
// stored as the JPEG they came as, not as full-size PNG made again from
// their pixels (two such photos took 128 MB, which did not open again).
TEST_F(PhotoProject, PhotosInATextRegionAreSavedAsTheyCameAndOpenAgain)
{
    struct Case {
        const char* name;
        QImage image;
    };
    const std::vector<Case> cases{
        {"photo", NoiseImage(400, 300).scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)},
        {"noise", NoiseImage(4000, 3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString photo = dir.filePath(QLatin1String(c.name) + QStringLiteral(".jpg"));
        testsupport::WriteAll(photo, Encoded(c.image, "JPEG", 75));
        const QByteArray jpeg = ReadAll(photo);
        auto form = WithTextRegion(QLatin1String(c.name) + QStringLiteral(".kq3"));
        RichPanel* panel = Panel(*form);
        ASSERT_TRUE(panel);
        for (int i = 0; i < 2; ++i) {
            // Larger than the region, it is said to be so; nothing else is said.
            const QStringList shown = InsertPicture(*panel, photo);
            EXPECT_LE(shown.size(), 1);
            for (const QString& text : shown)
                EXPECT_TRUE(text.contains(QStringLiteral("4000 x 3000 pixels is larger than the region")))
                    << text.toStdString();
        }
        ASSERT_EQ(Pictures(*panel->rve->document()), 2);

        messages.clear();
        form->Action(QStringLiteral("fSave"))->trigger();
    ASSERT_TRUE(SavesEnded(*form));
        ASSERT_TRUE(SavesEnded(*form));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        const QString path = screen->document->dir + screen->document->fileName;
        form.reset();

        // Each photo is held as base64 in the content, which the project
        // holds as base64 again: 16/9 of the JPEG, and little besides.
        EXPECT_LT(QFileInfo(path).size(), 2 * jpeg.size() * 16 / 9 + 64 * 1024) << "stored as the JPEG it came as";
        QString error;
        const auto reopened = NkqFile::Open(path, &error);
        ASSERT_TRUE(reopened) << error.toStdString();
        const NkqRegion* region = reopened->GetProgram(0)->regions.at(0).get();
        QTextDocument content;
        ASSERT_TRUE(richtext::Read(region->content.Bytes(), content));
        EXPECT_EQ(Pictures(content), 2);
        for (QTextBlock b = content.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.isImageFormat()) {
                    EXPECT_EQ(Drawn(content, f.toImageFormat().name()).size(), QSize(4000, 3000));
                }
            }
    }
}

// The same photo pasted five times (the clipboard hands over its bytes
// afresh each time, as a desktop's clipboard does): the region holds one
// copy of its bytes and one decoded image, shared by the five pictures, and
// so does the content opened again. The stored format has no way for one
// picture to name another's data, so the saved file holds the photo five
// times, and opens with five pictures.
TEST_F(PhotoProject, APhotoPastedFiveTimesIsHeldOnce)
{
    const QByteArray jpeg = Encoded(NoiseImage(1200, 900, 7), "JPEG", 80);
    auto form = WithTextRegion(QStringLiteral("five.kq3"));
    RichPanel* panel = Panel(*form);
    ASSERT_TRUE(panel);
    // Larger than the region, each paste says so in a box: closed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->close();
    });
    closer.start(20);
    for (int i = 0; i < 5; ++i) {
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("image/jpeg"), QByteArray(jpeg.constData(), jpeg.size()));
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(panel->rve, Qt::Key_V, Qt::ControlModifier);
    }
    QGuiApplication::clipboard()->clear();
    // Held once: every picture's bytes and image are the same memory.
    const auto heldOnce = [](const QTextDocument& doc, int pictures) {
        std::vector<QString> names;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    names.push_back(it.fragment().charFormat().toImageFormat().name());
        ASSERT_EQ(int(names.size()), pictures);
        const QByteArray firstBytes = richtext::StoredBytes(doc, names[0]);
        const QImage firstImage = Drawn(doc, names[0]);
        EXPECT_EQ(firstImage.size(), QSize(1200, 900));
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray bytes = richtext::StoredBytes(doc, name);
            EXPECT_EQ(bytes.constData(), firstBytes.constData()) << "one copy of the bytes";
            EXPECT_EQ(Drawn(doc, name).constBits(), firstImage.constBits()) << "one decoded image";
        }
    };
    heldOnce(*panel->rve->document(), 5);

    form->Action(QStringLiteral("fSave"))->trigger();
    const QString path = screen->document->dir + screen->document->fileName;
    form.reset();
    QString error;
    const auto reopened = NkqFile::Open(path, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    const QByteArray content = reopened->GetProgram(0)->regions.at(0)->content.Bytes();
    EXPECT_EQ(content.count("<img "), 5);
    QTextDocument doc;
    ASSERT_TRUE(richtext::Read(content, doc));
    heldOnce(doc, 5);
}

// A picture that would carry the project past what the reader opens (a
// 5000 x 3000 noise picture as PNG takes 45 MB, 80 MB once stored in the
// project) is refused as it is added, with the reason; the project saves
// and opens.
TEST_F(PhotoProject, APictureBeyondWhatTheProjectCanHoldIsRefusedWhenAdded)
{
    const QString photo = Photo(QStringLiteral("photo.png"), "PNG");
    auto form = WithTextRegion(QStringLiteral("big.kq3"));
    RichPanel* panel = Panel(*form);
    ASSERT_TRUE(panel);
    QTest::keyClicks(panel->rve, QStringLiteral("Hall"));
    const QStringList shown = InsertPicture(*panel, photo);
    ASSERT_EQ(shown.size(), 1) << "the user is told at once";
    EXPECT_TRUE(shown[0].contains(QStringLiteral("could not open it again"))) << shown[0].toStdString();
    EXPECT_EQ(Pictures(*panel->rve->document()), 0);
    EXPECT_EQ(panel->rve->toPlainText(), QStringLiteral("Hall"));

    messages.clear();
    form->Action(QStringLiteral("fSave"))->trigger();
    ASSERT_TRUE(SavesEnded(*form));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(NkqFile::Open(screen->document->dir + screen->document->fileName));
}

// A project the reader would refuse, made so by content not added through
// the editor, is not written: the save says why and the file stays as it was.
TEST_F(PhotoProject, ASaveTheReaderWouldRefuseKeepsTheFileAndSaysWhy)
{
    auto form = WithTextRegion(QStringLiteral("kept.kq3"));
    form->Action(QStringLiteral("fSave"))->trigger();
    ASSERT_TRUE(SavesEnded(*form));
    const QString path = screen->document->dir + screen->document->fileName;
    const QByteArray before = ReadAll(path);
    ASSERT_FALSE(before.isEmpty());

    // Stored as base64 in the project, 49 MB of content come to 65 MB.
    screen->document->GetProgram(0)->regions.at(0)->content.Assign(QByteArray(49 * 1024 * 1024, 'x'));
    messages.clear();
    form->Action(QStringLiteral("fSave"))->trigger();
    ASSERT_TRUE(SavesEnded(*form));
    ASSERT_EQ(messages.size(), 1) << "the refusal is not passed over in silence";
    EXPECT_TRUE(messages[0].contains(QStringLiteral("too large (more than 64 MB)"))) << messages[0].toStdString();
    EXPECT_EQ(ReadAll(path), before);
}

}  // namespace

namespace {

// Leaving the program while the preview of a region with photos is drawn
// off the window's thread: the program ends without waiting for the drawing
// (which decoded every photo again for every page, for minutes) and without
// waiting for the photos still to be decoded.
TEST_F(PhotoProject, LeavingDoesNotWaitForAPreviewOfPhotos)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    for (int i = 1; i <= 10; ++i) {
        // Smooth photos: small files (the project saves in a moment) that
        // take as long to decode as any of their size.
        const QImage photo = NoiseImage(30, 20, quint32(i)).scaled(6000, 4000, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation);
        const QString name = QStringLiteral("picture%1").arg(i);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), Encoded(photo, "JPEG", 50));
        QTextImageFormat f;
        f.setName(name);
        cursor.insertImage(f);
    }
    NkqFile project;
    project.type = 11;
    NkqRegion* region = project.AddProgram()->AddRegion(RegionText);
    region->content.Assign(richtext::Write(doc));
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("photos.kq3");
    ASSERT_TRUE(project.SaveToFile(path));

    CopyLanguages();
    auto form = Make();
    form->show();
    ASSERT_TRUE(form->Control().OpenFile(path));
    QTest::qWait(200);  // the preview is under way
    QElapsedTimer clock;
    clock.start();
    form.reset();
    // About half a second here, most of it saving the project; the old code
    // waited minutes for the preview worker.
    EXPECT_LT(clock.elapsed(), testsupport::Budget(6000)) << "ms from closing the window to its end";
}

}  // namespace

namespace {

// Resident memory of the process now, and the most it took since
// ResetPeakResident (bytes).
struct Resident {
    qint64 now = 0;
    qint64 peak = 0;
};

Resident ReadResident()
{
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words[0] == "VmRSS:")
            r.now = words[1].toLongLong() * 1024;
        else if (words.size() >= 2 && words[0] == "VmHWM:")
            r.peak = words[1].toLongLong() * 1024;
    }
    return r;
}

void ResetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A PNG of `side` x `side` pixels of one colour but for pixel `mark` of the
// first row: a few hundred KB for a picture of hundreds of MB decoded, and
// no two alike.
QByteArray HugePlainPng(int side, int mark)
{
    QImage image(side, side, QImage::Format_Indexed8);
    image.setColorTable({qRgb(20, 40, 200), qRgb(250, 250, 250)});
    image.fill(0);
    image.setPixel(mark, 0, 1);
    return Encoded(image, "PNG");
}

// A project of eight pictures of 11000 x 11000 pixels (376 KB each as PNG,
// 484 MB each decoded) in one text region, opened, the region clicked,
// previewed, saved and opened again. The decoded pictures stay within their
// one memory budget: the pictures beyond it are left out of what is drawn,
// the user is told on the panel, in the editor and at the preview, and the
// saved project still holds every picture. The old code decoded all eight
// wherever the content was read, several gigabytes.
TEST_F(PhotoProject, HugePicturesStayWithinTheirMemoryBudgetAndTheUserIsTold)
{
    constexpr int kPictures = 8;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    std::vector<QByteArray> pngs;
    for (int i = 0; i < kPictures; ++i) {
        pngs.push_back(HugePlainPng(11000, i));
        const QString name = QStringLiteral("huge%1").arg(i);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), pngs.back());
        QTextImageFormat f;
        f.setName(name);
        cursor.insertImage(f);
    }
    NkqFile project;
    project.type = 11;
    NkqRegion* region = project.AddProgram()->AddRegion(RegionText);
    region->content.Assign(richtext::Write(doc));
    QDir().mkpath(Paths().projDir);
    const QString path = Paths().projDir + QStringLiteral("huge.kq3");
    ASSERT_TRUE(project.SaveToFile(path));
    pngs.clear();

    CopyLanguages();
    const QString leftOut = QStringLiteral("pictures were left out: the pictures decoded at once");
    const Resident start = ReadResident();
    ResetPeakResident();
    {
        auto form = Make();
        NFile* screen = form->Control().OpenFile(path);
        ASSERT_TRUE(screen);
        form->Control().SelectProgram(0, 0);
        NRegion* shown = screen->programs.at(0)->regions.at(0).get();
        // The panel says why it shows nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->panel->Fault().isEmpty(); }, 120000));
        EXPECT_TRUE(shown->panel->Fault().contains(leftOut)) << shown->panel->Fault().toStdString();

        // Clicking the region opens its editor, which says so too.
        QStringList boxes;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->close();
            }
        });
        closer.start(20);
        form->Control().SelectRegion(0, 0, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 60000));
        EXPECT_TRUE(boxes.join(QLatin1Char('\n')).contains(leftOut)) << boxes.join(QLatin1Char('\n')).toStdString();

        // The preview refuses the program with the reason.
        form->balloons.clear();
        int previews = 0;
        form->windows.preview = [&](NFile&, NProgram&, NStream&) { ++previews; };
        form->preveiwBtnClick();
        // The program is compiled on a worker; its refusal comes when that ends.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->balloons.join(QLatin1Char('\n')).contains(leftOut); }, 60000))
            << form->balloons.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(previews, 0);

        // A letter typed, then saved: every picture is kept as stored.
        RichPanel* panel = Panel(*form);
        ASSERT_TRUE(panel);
        QTest::keyClicks(panel->rve, QStringLiteral("A"));
        messages.clear();
        form->Action(QStringLiteral("fSave"))->trigger();
        ASSERT_TRUE(SavesEnded(*form));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }
    const Resident end = ReadResident();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The budget and what the program needs besides it; each picture
    // decoded once took 484 MB more.
    constexpr qint64 kMB = 1024 * 1024;
    EXPECT_LT(end.peak - start.now, picturebudget::Bytes() + 512 * kMB)
        << "peak " << end.peak / kMB << " MB, " << start.now / kMB << " MB at the start";
#endif

    const auto reopened = NkqFile::Open(path);
    ASSERT_TRUE(reopened);
    const QByteArray stored = reopened->GetProgram(0)->regions.at(0)->content.Bytes();
    EXPECT_EQ(stored.count("<img "), kPictures);
    EXPECT_TRUE(stored.contains("A"));
}

}  // namespace
