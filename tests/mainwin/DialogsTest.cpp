// The password prompt and the system settings.
#include "editor/app/TNPasswordForm.h"
#include "editor/app/TSysSettingForm.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TypedDigits.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::LanguageDir;

} // namespace

// Only the two codes "582" and "40716", as typed whole, are access codes. A leading zero, a space
// before or after, one digit too many or too few, and the empty text each fail.
TEST(PasswordTest, OnlyTheTwoWholeCodesOpen)
{
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"582", true}, {"40716", true}, {"0582", false}, {" 582", false},
                 {"5820", false}, {"", false}, {"40716 ", false}, {"4071", false}};
    for (const Case& c : cases)
        EXPECT_EQ(TNPasswordForm::IsAccessCode(QString::fromLatin1(c.text)), c.ok) << c.text;
}

TEST(PasswordTest, PromptReportsErrorsClearsOnTypingAndTakesEnter)
{
    NLanguage language(NLanguage::English, LanguageDir());
    TNPasswordForm prompt(language, nullptr);
    prompt.show();
    EXPECT_EQ(prompt.windowTitle(), language.GetParam(QStringLiteral("PasswordAuthentication")));
    // Ten digits are typed, but only the first eight stay in the field. Return then leaves the
    // prompt open, because "12345678" is not a code, and the prompt shows the error text.
    QTest::keyClicks(prompt.pwEdit, QStringLiteral("1234567890"));
    EXPECT_EQ(prompt.pwEdit->text(), QStringLiteral("12345678")) << "at most 8 characters";
    QTest::keyClick(prompt.pwEdit, Qt::Key_Return);
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_EQ(prompt.Label1->text(), language.GetParam(QStringLiteral("PasswordError")));
    EXPECT_FALSE(prompt.Label1->text().isEmpty());
    // Clearing the field counts as typing, so it empties the error label.
    prompt.pwEdit->clear();
    EXPECT_TRUE(prompt.Label1->text().isEmpty()) << "typing clears the error";
    QTest::keyClicks(prompt.pwEdit, QStringLiteral("582"));
    // Enter accepts just as Return does, once a code is in the field.
    QTest::keyClick(prompt.pwEdit, Qt::Key_Enter);
    EXPECT_EQ(prompt.result(), int(QDialog::Accepted));
    EXPECT_FALSE(prompt.isVisible());

    // The code typed on a Persian or an Arabic keyboard.
    for (const char16_t* code : {u"\u06F5\u06F8\u06F2", u"\u0665\u0668\u0662"}) {
        TNPasswordForm typed(language, nullptr);
        typed.show();
        testsupport::TypeKeys(typed.pwEdit, QString::fromUtf16(code));
        QTest::keyClick(typed.pwEdit, Qt::Key_Return);
        EXPECT_EQ(typed.result(), int(QDialog::Accepted));
    }

    TNPasswordForm cancelled(language, nullptr);
    cancelled.show();
    // The cancel button rejects the prompt, which is a different result from closing after a wrong
    // code.
    cancelled.btnCtl->click();
    EXPECT_EQ(cancelled.result(), int(QDialog::Rejected));
    // With the password setting off, PasswordGranted answers true at once and shows no prompt.
    EXPECT_TRUE(PasswordGranted(false, language, nullptr)) << "no prompt while the setting is off";
}

// Each test gets its settings under a fresh temporary program folder, so nothing one form stores
// reaches another test. dir is declared before setting, so its path exists when setting is built.
class SysSettingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    NSetting setting{AppPaths::ForProgramDir(dir.path()), QLocale(QLocale::English)};
    NLanguage language{NLanguage::English, LanguageDir()};
};

TEST_F(SysSettingTest, LoadsAndStoresOnEveryWayOfClosing)
{
    // Each value makes a control show a choice other than its first. A white text filter selects
    // index 1, a black picture filter index 0, PreviewPos 1 checks prevEnd and TextOrder 1 checks
    // RightFirst.
    setting.TextScanRange = 40;
    setting.PicScanRange = 200;
    setting.TextFilterColor = 0xFFFFFF;
    setting.PicFilterColor = 0;
    setting.PreviewPos = 1;
    setting.TextOrder = 1;
    TSysSettingForm form(setting, language, nullptr);
    // Each round closes the form a different way: Button1, Escape, then close(). Every way must
    // store the slider, so the rounds store 41, 42 and 43. Resetting to 40 afterwards checks that
    // the next show reloads the form from the setting.
    for (int way = 0; way < 3; ++way) {
        form.show();
        EXPECT_EQ(form.tsRange->value(), 40);
        EXPECT_EQ(form.tsFilter->currentIndex(), 1);
        EXPECT_EQ(form.psFilter->currentIndex(), 0);
        EXPECT_TRUE(form.prevEnd->isChecked());
        EXPECT_TRUE(form.RightFirst->isChecked());
        form.tsRange->setValue(41 + way);
        if (way == 0)
            form.Button1->click();
        else if (way == 1)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(setting.TextScanRange, 41 + way) << "closing way " << way;
        setting.TextScanRange = 40;
    }
    form.show();
    // prevFirst stores PreviewPos 0, and filter index 1 stores white, 0xFFFFFF.
    form.prevFirst->setChecked(true);
    form.psFilter->setCurrentIndex(1);
    form.close();
    EXPECT_EQ(setting.PreviewPos, 0);
    EXPECT_EQ(setting.PicFilterColor, 0xFFFFFFu);
}

TEST_F(SysSettingTest, UnknownFilterColourIsKept)
{
    // A colour that is in neither list entry leaves the combo with no selection (-1). Closing must
    // then keep the stored colour instead of writing one from the empty selection.
    setting.TextFilterColor = 0x123456;
    TSysSettingForm form(setting, language, nullptr);
    form.show();
    EXPECT_EQ(form.tsFilter->currentIndex(), -1);
    form.close();
    EXPECT_EQ(setting.TextFilterColor, 0x123456u);
}

TEST_F(SysSettingTest, CaptionsFollowTheLanguageOnceAndListsAreRebuiltOnce)
{
    TSysSettingForm form(setting, language, nullptr);
    form.show();
    form.close();
    EXPECT_EQ(form.windowTitle(), language.GetParam(QStringLiteral("mSystemSetting")));
    EXPECT_EQ(form.tsFilter->count(), 2);
    // Overwriting an item's text shows whether a second show rebuilds the list. In the same
    // language it must not.
    form.tsFilter->setItemText(0, QStringLiteral("marker"));
    form.show();
    form.close();
    EXPECT_EQ(form.tsFilter->itemText(0), QStringLiteral("marker")) << "same language: nothing re-applied";

    // Both the language object and setting.language change. The next show re-applies every
    // caption, rebuilds the filter list with two items again and records appliedLanguage.
    ASSERT_TRUE(language.ReplaceLanguage(NLanguage::Spanish));
    setting.language = NLanguage::Spanish;
    form.show();
    form.close();
    EXPECT_EQ(form.appliedLanguage, int(NLanguage::Spanish));
    EXPECT_EQ(form.tsFilter->count(), 2);
    EXPECT_EQ(form.tsFilter->itemText(0), language.GetParam(QStringLiteral("Black")));
    EXPECT_EQ(form.windowTitle(), language.GetParam(QStringLiteral("mSystemSetting")));
    EXPECT_EQ(form.Button1->text(), language.GetParam(QStringLiteral("Close"))) << "the close button too";
}

TEST_F(SysSettingTest, PasswordSwitchNeedsTheCode)
{
    setting.UsePassword = true;
    TSysSettingForm form(setting, language, nullptr);
    bool answer = false;
    int asked = 0;
    // The stub counts each time the code is asked for and answers with answer as it stands at the
    // click.
    form.askPassword = [&] { return ++asked, answer; };
    form.show();
    EXPECT_EQ(form.pwSetting->text(), language.GetParam(QStringLiteral("Deny")));
    form.pwSetting->click();
    EXPECT_EQ(form.pwSetting->text(), language.GetParam(QStringLiteral("Deny"))) << "wrong code: unchanged";
    answer = true;
    form.pwSetting->click();
    EXPECT_EQ(form.pwSetting->text(), language.GetParam(QStringLiteral("Allow")));
    EXPECT_TRUE(setting.UsePassword) << "the setting changes when the dialog closes";
    form.close();
    EXPECT_FALSE(setting.UsePassword);
    form.show();
    // Switching the password back on also asks for the code, which brings the count to three.
    form.pwSetting->click();
    form.close();
    EXPECT_TRUE(setting.UsePassword) << "switching on asks the code too";
    EXPECT_EQ(asked, 3);
}
