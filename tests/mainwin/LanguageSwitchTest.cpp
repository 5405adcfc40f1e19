// Switching the language at run time: every text in sight, the program's own
// and Qt's (dialog buttons, file dialogs, calendars), is in the new language
// at once, in windows open during the switch and in those opened after it.
#include "tests/mainwin/MainFixture.h"

#include "display/widgets/preview/TNPreviewForm.h"
#include "ui/DateTimeFields.h"
#include "ui/Mnemonics.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItem>

namespace {

QString Caption(const RecordingForm& form, const char* action)
{
    return ui::WithoutMnemonic(form.Action(QLatin1String(action))->text());
}

// The text of the file dialog's "Look in:" label (Qt's own dialog, not the
// desktop's).
QString LookInLabel()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return label ? label->text() : QString();
}

}  // namespace

TEST_F(MainFixture, SwitchingLanguageLeavesNoTextOfTheOldOne)
{
    CopyLanguages();
    auto form = Make();
    form->show();
    NFile* screen = form->Control().OpenFile(Project(QStringLiteral("p.kq3"), 11, 1));
    ASSERT_TRUE(screen);
    // Names the program gives, and one the user gave.
    form->Control().AddProgram();
    NProgram* program = form->Control().GetCurrentProgram();
    form->Control().AddRegion(RegionTemperature);
    NRegion* region = form->Control().GetCurrentRegion();
    ASSERT_TRUE(program && region);
    const QString programNumber = program->GetName().section(QLatin1Char(' '), -1);
    const QString regionNumber = region->document->name.section(QLatin1Char(' '), -1);
    ASSERT_TRUE(form->treeViewEdited(screen->GetProgram(0)->node, QStringLiteral("Morning 2")));
    // Owned by the main window, as its own preview window is.
    auto* preview = new preview::TNPreviewForm(form.get(), &form->Language());
    preview->show();
    auto* dateBefore = ui::NewDateTimeField<QDateEdit>(form.get());
    dateBefore->setCalendarPopup(true);

    const struct {
        NLanguage::NLangType language;
        const char* ok;          // a message box's OK button
        const char* cancel;      // and its Cancel button
        const char* lookIn;      // the file dialog's folder label
        QLocale::Language dates; // month and day names of the date fields
    } cases[] = {
        {NLanguage::Russian, "OK", "Отмена", "Перейти к:", QLocale::Russian},
        {NLanguage::Persian, "تأیید", "انصراف", "جستجو در:", QLocale::Persian},
        {NLanguage::English, "OK", "Cancel", "Look in:", QLocale::English},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.language));
        form->CommReport(QStringLiteral("report in the language before"), clReportRed);
        form->LanguageClick(c.language);
        QCoreApplication::processEvents();
        const NLanguage& texts = form->Language();
        EXPECT_EQ(Caption(*form, "pfRename"), texts.GetParam(QStringLiteral("Rename")));
        EXPECT_EQ(Caption(*form, "addProg"), texts.GetParam(QStringLiteral("program")));
        // Tree: names the program gave are in the new language, the user's stay.
        EXPECT_EQ(program->node->text(), texts.GetParam(QStringLiteral("program")) + QLatin1Char(' ') + programNumber);
        EXPECT_EQ(program->GetName(), program->node->text());
        EXPECT_EQ(region->node->text(), texts.GetParam(QStringLiteral("Temp")) + QLatin1Char(' ') + regionNumber);
        EXPECT_EQ(region->document->name, region->node->text());
        EXPECT_EQ(screen->GetProgram(0)->node->text(), QStringLiteral("Morning 2"));
        // The status line keeps no report of the old language.
        EXPECT_FALSE(form->ReportText().contains(QStringLiteral("before")));
        // A window open during the switch.
        EXPECT_EQ(preview->windowTitle(), texts.GetParam(QStringLiteral("Preview")));

        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8(c.ok));
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(LookInLabel(), QString::fromUtf8(c.lookIn));

        // Date fields made before and after the switch, and their calendars.
        auto* dateAfter = ui::NewDateTimeField<QDateEdit>(form.get());
        dateAfter->setCalendarPopup(true);
        for (QDateEdit* field : {dateBefore, dateAfter}) {
            EXPECT_EQ(field->locale().language(), c.dates);
            EXPECT_EQ(field->calendarWidget()->locale().language(), c.dates);
        }
        delete dateAfter;
    }
    form->close();
}

// Toolbar captions are broken onto two lines only while the window is too
// narrow for them on one: a window made wider afterwards (maximised at start,
// after the captions were measured) shows them on one line again.
TEST_F(MainFixture, ToolbarCaptionsFollowTheWindowsWidth)
{
    CopyLanguages();
    auto form = Make();
    form->resize(640, 600);
    form->show();
    form->LanguageClick(NLanguage::Russian);
    QAction* countDown = form->Action(QStringLiteral("addCount"));
    ASSERT_TRUE(countDown);
    ASSERT_TRUE(countDown->iconText().contains(QLatin1Char('\n'))) << "narrow: " << countDown->iconText().toStdString();

    form->resize(2400, 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(countDown->iconText().contains(QLatin1Char('\n'))) << countDown->iconText().toStdString();

    form->resize(640, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(countDown->iconText().contains(QLatin1Char('\n'))) << "narrow again";
}
