// Opening a project never opens a file named by a picture in its content:
// a text region's picture whose stored bytes are no picture is left out of
// the editor and of the LED panel, whether its name is a FIFO (which would
// keep the window black) or someone's readable picture (which would light
// the LEDs and go to the controller).
#include "tests/mainwin/MainFixture.h"

#include "tests/support/HostileFiles.h"
#include "tests/support/TimeBudget.h"

#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPictures.h"
#include "editor/widgets/NPanel.h"

#include <QImage>

#include <algorithm>

namespace {

QByteArray PictureContent(const QString& name)
{
    return "<tavrel-rich version=\"1\"><p><img name=\"" + name.toUtf8() + "\">" +
           QByteArray("not a picture").toBase64() + "</img></p></tavrel-rich>";
}

}  // namespace

TEST_F(MainFixture, AProjectWhosePictureNamesAFileOpensWithoutIt)
{
    CopyLanguages();
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    testsupport::MakeHostileFile("fifo", QFile::encodeName(fifo).toStdString(), 0);
    const QString lit = dir.filePath(QStringLiteral("lit.png"));
    {
        QImage white(64, 64, QImage::Format_RGB32);
        white.fill(Qt::white);
        ASSERT_TRUE(white.save(lit, "PNG"));
    }

    for (const QString& named : {fifo, lit}) {
        SCOPED_TRACE(named.toStdString());
        NkqFile doc;
        doc.type = 11;
        doc.width = 64;
        doc.height = 16;
        NkqRegion* r = doc.AddProgram()->AddRegion(RegionText);
        r->SetRegionW(64);
        r->SetRegionH(16);
        r->DispEffect = 0;
        r->content.Assign(PictureContent(named));
        QDir().mkpath(Paths().projDir);
        const QString path = Paths().projDir + QStringLiteral("named.kq3");
        ASSERT_TRUE(doc.SaveToFile(path));

        auto form = Make();
        form->show();
        testsupport::FifoWatchdog watchdog({QFile::encodeName(fifo).toStdString()}, std::chrono::seconds(5));
        QElapsedTimer clock;
        clock.start();
        NFile* file = form->Control().OpenFile(path);
        ASSERT_TRUE(file);
        form->Control().SelectRegion(0, 0, 0);
        NPanel* panel = file->GetProgram(0)->GetRegion(0)->panel.get();
        ASSERT_TRUE(RunUntil([&] { return panel->pageCount > 0; }, 20000));
        QCoreApplication::processEvents();
        EXPECT_LT(clock.elapsed(), testsupport::Budget(3000));
        EXPECT_FALSE(watchdog.Fired()) << "opening waited on the FIFO";

        const QByteArray& pages = panel->pages;
        EXPECT_TRUE(std::all_of(pages.begin(), pages.end(), [](char b) { return b == 0; }))
            << "the LEDs show the file of the picture's name";
        const auto editors = form->findChildren<RichEdit*>();
        ASSERT_FALSE(editors.isEmpty());
        for (const RichEdit* edit : editors)
            EXPECT_TRUE(richtools::PicturesOf(*edit->document()).empty());

        form->close();
        form.reset();
    }
}
