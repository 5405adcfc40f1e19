// The status bar at the window's first size in languages of both directions:
// its panels side by side inside the bar without covering each other, the
// port's name whole, and a long report cut at its own edge.
#include "tests/mainwin/MainFixture.h"

#include "comm/NCommBox.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

TEST_F(MainFixture, StatusBarPanelsShareTheDefaultWidthInEveryLanguage)
{
    CopyLanguages();
    // The model has the serial bit without Ethernet, since for an Ethernet model the panel shows
    // Ethernet instead of the port name checked below.
    const NCARDTYPE* serial = ModelWithFlags(CardCommSerial, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(serial);
    auto form = Make();
    form->show();
    form->Control().OpenFile(Project(QStringLiteral("port.kq3"), serial->id));
    form->Control().SelectFile(0);
    form->CommBox().SetPort(QStringLiteral("/dev/ttyS0"));
    QStatusBar* bar = form->statusBar();
    auto* comm = bar->findChild<QWidget*>(QStringLiteral("commPanel"));
    auto* commText = bar->findChild<QLabel*>(QStringLiteral("commText"));
    auto* progress = bar->findChild<QProgressBar*>(QStringLiteral("progressPanel"));
    auto* report = bar->findChild<QLabel*>(QStringLiteral("reportPanel"));
    auto* advert = bar->findChild<QLabel*>(QStringLiteral("advertPanel"));
    ASSERT_TRUE(comm && commText && progress && report && advert);
    // A long advert competes for width with the other panels.
    advert->setText(QStringLiteral("Visit us at the fair, hall 4, stand 12 - new panels on show all week"));

    for (const int language : {2, 4, 6, 3}) {  // English, Russian, Persian, Japanese
        SCOPED_TRACE(language);
        // Each language re-lays out the bar with its own texts; Persian puts it right to left.
        form->LanguageClick(language);
        form->UpdateCommStatus();
        // A long red report must be cut inside its own panel, not pushed over its neighbours.
        form->CommReport(form->GetParam(QStringLiteral("ReadBackHeadUnusable")), clReportRed);
        // Pending layout events must run before the geometries are read.
        QApplication::processEvents();
        const QWidget* panels[] = {comm, progress, report, advert};
        for (const QWidget* p : panels) {
            EXPECT_TRUE(bar->rect().contains(p->geometry())) << p->objectName().toStdString() << " leaves the bar";
            for (const QWidget* other : panels) {
                if (other != p) {
                    EXPECT_FALSE(p->geometry().intersects(other->geometry()))
                        << p->objectName().toStdString() << " covers " << other->objectName().toStdString();
                }
            }
        }
        // The progress box keeps at least 100 pixels however long the texts are.
        EXPECT_GE(progress->width(), 100) << "the progress box keeps its size";
        EXPECT_TRUE(commText->text().contains(QStringLiteral("/dev/ttyS0"))) << commText->text().toStdString();
        // The whole port text, measured with the label's own font, must fit inside the label, so
        // the port name is not cut off.
        EXPECT_LE(commText->fontMetrics().horizontalAdvance(commText->text()), commText->contentsRect().width())
            << commText->text().toStdString();
    }
    form->close();
}
