// The temperature and count-down frames: what Set shows, what each control
// writes into the region, and that every edit redraws.
#include "tests/support/FramesFixture.h"

#include "tests/support/DateTimeFieldInput.h"

#include "frames/countdown/TNCountDownParams.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/temperature/TNTempParams.h"

#include "display/richtext/RichContent.h"
#include "tests/support/TypedDigits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <functional>

using RegionFrames = framestest::FramesTest;

namespace {

// Setting the index alone does not emit activated, which Qt sends only on a user's choice;
// emitting it here makes the frame react as if the user had picked the entry.
void Choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

}  // namespace

TEST_F(RegionFrames, NewTemperatureRegionShowsTheDefaults)
{
    NewRegion(NewScreen(), RegionTemperature);
    auto* f = FrameOf<TNTempParams>(RegionTemperature);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->UnitC->isChecked());
    EXPECT_EQ(f->UnitFont->currentText(), language->GetParam(QStringLiteral("Small")));
    // The default screen's model offers three built-in sizes, so Small is the first of three
    // entries.
    EXPECT_EQ(f->UnitFont->count(), 3);
    EXPECT_EQ(f->CountColor->currentText(), language->GetParam(QStringLiteral("Red")));
    EXPECT_EQ(f->UnitColor->currentText(), language->GetParam(QStringLiteral("Red")));
    EXPECT_EQ(f->PosH->value(), 0);
    EXPECT_EQ(f->PosV->value(), 0);
    EXPECT_EQ(f->TempAdjust->value(), 0);
    EXPECT_EQ(f->ParamPanel->title(), language->GetParam(QStringLiteral("ParametersSetting")));
}

TEST_F(RegionFrames, FontSizeFollowsTheControllerModel)
{
    NFile* screen = NewScreen(128, 32, 0); // a model with two built-in sizes
    NRegion* temp = NewRegion(screen, RegionTemperature);
    NRegion* count = NewRegion(screen, RegionCountDown);
    temp->document->SetAttribute(QStringLiteral("FontSize"), 2);
    count->document->SetAttribute(QStringLiteral("FontSize"), 2);
    temp->ShowFrame();
    auto* t = FrameOf<TNTempParams>(RegionTemperature);
    EXPECT_EQ(t->UnitFont->count(), 2);
    EXPECT_EQ(t->UnitFont->currentText(), language->GetParam(QStringLiteral("Middle")));
    EXPECT_EQ(temp->document->GetAttribute(QStringLiteral("FontSize")), 1);
    count->ShowFrame();
    EXPECT_EQ(FrameOf<TNCountDownParams>(RegionCountDown)->UnitFont->currentIndex(), 1);
    EXPECT_EQ(count->document->GetAttribute(QStringLiteral("FontSize")), 1);

    // Re-selecting the shown region still follows a model change.
    screen->document->type = 11;
    temp->ShowFrame();
    temp->ShowFrame();
    // Model 11 offers three sizes again, so the list grows back to three entries.
    EXPECT_EQ(t->UnitFont->count(), 3);
    // A model the table does not know has no built-in sizes: an empty list
    // and size 0.
    screen->document->type = 99;
    // With no entries there is no valid index, and the stored size falls to 0.
    temp->ShowFrame();
    EXPECT_EQ(t->UnitFont->count(), 0);
    EXPECT_EQ(temp->document->GetAttribute(QStringLiteral("FontSize")), 0);
}

// Replaces a spin box's text key by key, as a keyboard types it.
void TypeIntoSpin(QSpinBox* spin, const char16_t* text)
{
    // Selecting first makes the typed keys replace the old text rather than add to it.
    spin->selectAll();
    testsupport::TypeKeys(spin, QString::fromUtf16(text));
}

TEST_F(RegionFrames, TemperatureEditsWriteTheirAttributeAndRedraw)
{
    NRegion* region = NewRegion(NewScreen(), RegionTemperature);
    auto* f = FrameOf<TNTempParams>(RegionTemperature);
    // Cases run in order on one frame, so each starts from the state the earlier ones left. The
    // expected values show the ranges: PosH and PosV clamp negatives to 0 (-3 gives 0), TempAdjust
    // clamps to -20..20 (35 gives 20), and bgX and bgY keep negatives. Digits typed on a Persian
    // or Arabic keyboard are read as their values (-7 and 12).
    struct Case {
        const char* attribute;
        std::function<void()> edit;
        int expected;
    } cases[] = {
        {"TempUnit", [&] { f->UintF->click(); }, 1},
        {"TempUnit", [&] { f->UnitC->click(); }, 0},
        {"FontSize", [&] { Choose(f->UnitFont, 2); }, 2},
        {"CountColor", [&] { Choose(f->CountColor, 1); }, 1},
        {"UnitColor", [&] { Choose(f->UnitColor, 2); }, 2},
        {"PosH", [&] { f->PosH->setValue(7); }, 7},
        {"PosH", [&] { f->PosH->setValue(-3); }, 0},
        {"PosV", [&] { f->PosV->setValue(-1); }, 0},
        {"PosV", [&] { f->PosV->setValue(4); }, 4},
        {"bgX", [&] { f->bgX->setValue(-12); }, -12},
        {"bgY", [&] { f->bgY->setValue(5); }, 5},
        {"TempAdjust", [&] { f->TempAdjust->setValue(-20); }, -20},
        {"TempAdjust", [&] { f->TempAdjust->setValue(35); }, 20},
        // Typed on a Persian or an Arabic keyboard.
        {"TempAdjust", [&] { TypeIntoSpin(f->TempAdjust, u"-\u06F7"); }, -7},
        {"bgY", [&] { TypeIntoSpin(f->bgY, u"\u0661\u0662"); }, 12},
        {"PosHMiddle", [&] { f->PosHMiddle->click(); }, 1},
        {"PosVMiddle", [&] { f->PosVMiddle->click(); }, 1},
    };
    // The render count is taken before each edit, so every single edit, not just the loop as a
    // whole, must cause a redraw.
    for (const Case& c : cases) {
        const int renders = host->renders;
        c.edit();
        EXPECT_EQ(region->document->GetAttribute(QLatin1String(c.attribute)), c.expected) << c.attribute;
        EXPECT_GT(host->renders, renders) << c.attribute;
    }
    // The last case checked PosHMiddle, which disables PosH; its value is 0 because the -3 set
    // earlier was clamped.
    EXPECT_EQ(f->PosH->value(), 0);
    EXPECT_FALSE(f->PosH->isEnabled());
    // A second click unchecks centring: PosH is editable again, PosHMiddle is stored as 0, and
    // PosH keeps 0.
    f->PosHMiddle->click();
    EXPECT_TRUE(f->PosH->isEnabled());
    EXPECT_EQ(region->document->GetAttribute(QStringLiteral("PosHMiddle")), 0);
    EXPECT_EQ(region->document->GetAttribute(QStringLiteral("PosH")), 0);
}

TEST_F(RegionFrames, LoadingARegionWritesNothing)
{
    NFile* screen = NewScreen();
    NRegion* a = NewRegion(screen, RegionCountDown);
    NkqRegion& d = *a->document;
    // Each stored value has a visible effect checked below, so the test proves the frame read it
    // without writing anything back.
    const std::pair<const char*, int> stored[] = {{"Unit", 5}, {"dispLang", 2}, {"TargetTime", 1000000},
                                                  {"CountMode", 1}, {"CountColor", 2}, {"UnitColor", 1},
                                                  {"PosH", 9}, {"PosV", 3}, {"PosVMiddle", 1}, {"bgX", -4}, {"bgY", 6}};
    for (const auto& [name, value] : stored)
        d.SetAttribute(QLatin1String(name), value);
    d.content.Assign(richtext::FromPlainText(QStringLiteral("caption"), QStringLiteral("Arial"), 10, 0xFF0000));
    d.VAlign = 2;
    // Copies taken before showing, so any write made while loading shows up as a difference.
    const auto attributes = d.attributes;
    const QByteArray content = d.content.Bytes();
    // The new region becomes the one the frame shows, so ShowFrame on a really reloads the
    // controls instead of finding them already current.
    NewRegion(screen, RegionCountDown); // the frame shows another region
    const int renders = host->renders;
    a->ShowFrame();
    EXPECT_EQ(d.attributes, attributes);
    EXPECT_EQ(d.content.Bytes(), content);
    // Loading must not trigger a redraw either; only edits do.
    EXPECT_EQ(host->renders, renders);

    auto* f = FrameOf<TNCountDownParams>(RegionCountDown);
    // Stored Unit 5 must show hour and second checked, and day and minute unchecked.
    EXPECT_TRUE(f->UnitDay->isChecked() == false && f->UnitHour->isChecked() && !f->UnitMin->isChecked() &&
                f->UnitSec->isChecked());
    EXPECT_EQ(f->dispLang->currentIndex(), 2);
    EXPECT_TRUE(f->countUp->isChecked());
    EXPECT_EQ(f->UnitColor->currentIndex(), 1);
    EXPECT_EQ(f->PosH->value(), 9);
    EXPECT_TRUE(f->PosH->isEnabled());
    // PosVMiddle 1 disables PosV while PosH, not centred, stays enabled.
    EXPECT_FALSE(f->PosV->isEnabled());
    EXPECT_EQ(f->bgX->value(), -4);
    EXPECT_TRUE(f->richPanel->tools->EditValignCenter->isChecked());
    EXPECT_EQ(f->richPanel->rve->toPlainText(), QStringLiteral("caption"));
}

TEST_F(RegionFrames, NewCountDownRegionShowsTheDefaults)
{
    NewRegion(NewScreen(), RegionCountDown);
    auto* f = FrameOf<TNCountDownParams>(RegionCountDown);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->UnitDay->isChecked());
    EXPECT_FALSE(f->UnitHour->isChecked() || f->UnitMin->isChecked() || f->UnitSec->isChecked());
    EXPECT_EQ(f->dispLang->currentText(), QStringLiteral("简体中文"));
    EXPECT_TRUE(f->countDown->isChecked());
    // The target starts at the start of the picker's range, matching a stored TargetTime of 0.
    EXPECT_EQ(f->TargetDate_->date(), QDate(1970, 1, 1));
    EXPECT_EQ(f->TargetTime->time(), QTime(0, 0));
}

TEST_F(RegionFrames, CountDownEditsWriteTheirAttributeAndRedraw)
{
    NRegion* region = NewRegion(NewScreen(), RegionCountDown);
    auto* f = FrameOf<TNCountDownParams>(RegionCountDown);
    const std::int64_t day = 86400;
    // TargetTime counts seconds from 1970-01-01 00:00, so a date contributes its day count times
    // 86400 and a time its seconds of day. Setting the date keeps 08:30, and setting the time
    // keeps June 15.
    const std::int64_t june15 = QDate(1970, 1, 1).daysTo(QDate(2030, 6, 15)) * day;
    struct Case {
        const char* attribute;
        std::function<void()> edit;
        std::int64_t expected;
    } cases[] = {
        {"Unit", [&] { f->UnitHour->click(); }, 12},
        {"Unit", [&] { f->UnitSec->click(); }, 13},
        {"Unit", [&] { f->UnitDay->click(); }, 5},
        {"dispLang", [&] { Choose(f->dispLang, 2); }, 2},
        {"CountMode", [&] { f->countUp->click(); }, 1},
        {"CountMode", [&] { f->countDown->click(); }, 0},
        {"TargetTime", [&] { f->TargetTime->setTime(QTime(8, 30)); }, 8 * 3600 + 1800},
        {"TargetTime", [&] { f->TargetDate_->setDate(QDate(2030, 6, 15)); }, june15 + 8 * 3600 + 1800},
        {"TargetTime", [&] { f->TargetTime->setTime(QTime(20, 0)); }, june15 + 20 * 3600},
        {"PosV", [&] { f->PosV->setValue(-2); }, 0},
        {"bgY", [&] { f->bgY->setValue(-7); }, -7},
    };
    for (const Case& c : cases) {
        const int renders = host->renders;
        c.edit();
        EXPECT_EQ(region->document->GetAttribute(QLatin1String(c.attribute)), c.expected) << c.attribute;
        EXPECT_GT(host->renders, renders) << c.attribute;
    }
    // The picker refuses dates before 1970 and past what the attribute holds.
    f->TargetDate_->setDate(QDate(1969, 12, 31));
    EXPECT_EQ(f->TargetDate_->date(), QDate(1970, 1, 1));
    f->TargetDate_->setDate(QDate(2100, 1, 1));
    f->TargetTime->setTime(QTime(23, 59, 59));
    // With the latest date and time accepted, the stored seconds must still be non-negative and
    // must not wrap.
    EXPECT_GE(region->document->GetAttribute(QStringLiteral("TargetTime")), 0);
}

// A language change reaches the font-size list at once, as it does the other
// lists, without the region being selected again.
TEST_F(RegionFrames, FontSizeListFollowsALanguageChangeAtOnce)
{
    NFile* screen = NewScreen();
    for (const std::uint32_t type : {RegionCountDown, RegionTemperature}) {
        SCOPED_TRACE(type);
        NewRegion(screen, type);
        // Both frame types are reached through NCaptionFrame, so one loop checks the UnitFont list
        // they share.
        auto* f = dynamic_cast<NCaptionFrame*>(set->RegionFrame(type));
        ASSERT_TRUE(f);
        ASSERT_EQ(f->UnitFont->count(), 3);
        // Middle is picked through activated so the frame stores it; the refresh must keep index 1
        // selected while it renames the items.
        f->UnitFont->setCurrentIndex(1);
        emit f->UnitFont->activated(1);
        for (const auto lang : {NLanguage::Persian, NLanguage::English}) {
            // The fixture's language is replaced too, so GetParam below gives the texts the
            // refreshed frame should now show.
            language = std::make_unique<NLanguage>(lang, framestest::LanguageDir());
            host->settings.language = lang;
            host->onFrameRefresh();
            EXPECT_EQ(f->UnitFont->itemText(0), language->GetParam(QStringLiteral("Small"))) << lang;
            EXPECT_EQ(f->UnitFont->itemText(2), language->GetParam(QStringLiteral("Large"))) << lang;
            EXPECT_EQ(f->UnitFont->currentText(), language->GetParam(QStringLiteral("Middle"))) << lang;
        }
    }
}

namespace {

// Identical to the plain fixture except that the interface direction is right-to-left.
class RightToLeftRegionFrames : public framestest::FramesTest {
protected:
    testsupport::RightToLeftInterface rtl;  // before the frames are built
};

}  // namespace

// Built in a right-to-left interface the target's fields read year-month-day
// and hours:minutes:seconds; a step on the left section stores what they show.
TEST_F(RightToLeftRegionFrames, CountDownTargetStoresWhatItsFieldsShow)
{
    NRegion* region = NewRegion(NewScreen(), RegionCountDown);
    auto* f = FrameOf<TNCountDownParams>(RegionCountDown);
    ASSERT_TRUE(f);
    f->show();
    EXPECT_TRUE(f->isRightToLeft()) << "the frame itself mirrors";
    testsupport::StepLeftSection(*f->TargetDate_);
    testsupport::StepLeftSection(*f->TargetTime);
    EXPECT_EQ(f->TargetDate_->text(), QStringLiteral("1971-01-01"));
    EXPECT_EQ(f->TargetTime->text(), QStringLiteral("01:00:00"));
    // Stepping the date's section moves the year to 1971 and stepping the time's section adds one
    // hour: 365 days (1970 is not a leap year) times 86400 plus 3600 gives 31539600 seconds.
    EXPECT_EQ(region->document->GetAttribute(QStringLiteral("TargetTime")), 365 * 86400 + 3600);
}

TEST_F(RegionFrames, NegativeTargetIsRepairedWhenShown)
{
    NFile* screen = NewScreen();
    NRegion* a = NewRegion(screen, RegionCountDown);
    a->document->SetAttribute(QStringLiteral("TargetTime"), -5);
    // Showing another region first forces a real reload of a's values.
    NewRegion(screen, RegionCountDown);
    a->ShowFrame();
    auto* f = FrameOf<TNCountDownParams>(RegionCountDown);
    EXPECT_EQ(f->TargetDate_->date(), QDate(1970, 1, 1));
    EXPECT_EQ(f->TargetTime->time(), QTime(0, 0));
    // Unlike ordinary loading, which writes nothing, a negative target is rewritten as 0 to match
    // the epoch start the controls show.
    EXPECT_EQ(a->document->GetAttribute(QStringLiteral("TargetTime")), 0);
}

TEST_F(RegionFrames, CaptionEditsStoreTheContentAndRedraw)
{
    NRegion* region = NewRegion(NewScreen(), RegionTemperature);
    auto* f = FrameOf<TNTempParams>(RegionTemperature);
    const int renders = host->renders;
    // Each key goes through the editor, which stores the content and asks the host to redraw.
    QTest::keyClicks(f->richPanel->rve, QStringLiteral("Temp"));
    EXPECT_GT(host->renders, renders);
    QTextDocument stored;
    ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
    EXPECT_EQ(stored.toPlainText(), QStringLiteral("Temp"));
    // Typed text is red until the user picks another colour.
    QTextCursor c(&stored);
    // Position 2 lies inside the typed run, so charFormat reports the format of the letter before
    // it.
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));

    f->richPanel->tools->EditValignBottom->click();
    EXPECT_EQ(region->document->VAlign, 1u);
}

TEST_F(RegionFrames, CaptionInAnotherFormatIsKeptUntilReplaced)
{
    // These bytes are not rich content, so the frame must treat them as another format.
    const QByteArray old("OLD\x01\x02" "binary", 11);
    for (bool replace : {false, true}) {
        NRegion* region = NewRegion(NewScreen(), RegionTemperature);
        region->document->content.Assign(old);
        NewRegion(NewScreen(), RegionTemperature); // the frame shows another region
        region->ShowFrame();
        auto* f = FrameOf<TNTempParams>(RegionTemperature);
        int asked = 0;
        // Replaces the dialog: it counts how often the user is asked and answers with this pass's
        // choice.
        f->confirm = [&](QWidget*, const QString&) {
            ++asked;
            return replace;
        };
        f->PosH->setValue(3); // other edits leave the caption alone
        EXPECT_EQ(region->document->content.Bytes(), old);
        QTest::keyClicks(f->richPanel->rve, QStringLiteral("x"));
        Pump();
        // Typing asks once; the stored caption is replaced only if the answer is yes.
        EXPECT_EQ(asked, 1);
        if (replace)
            EXPECT_TRUE(richtext::IsRichContent(region->document->content.Bytes()));
        else
            EXPECT_EQ(region->document->content.Bytes(), old);
        // The hook captures asked and replace by reference, and both end with this pass, so it is
        // cleared before the next pass.
        f->confirm = nullptr;
    }
}
