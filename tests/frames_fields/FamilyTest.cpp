// The contract every frame shares: which frame shows which object, the
// same-region shortcut, the loading flag, the geometry edits, the caption
// cache and unbinding before an object goes away.
#include "tests/support/FramesFixture.h"

#include "frames/clock/TNClockParams.h"
#include "frames/program/TNProgParams.h"
#include "frames/screen/TNScreenParams.h"
#include "frames/time/TNTimeParams.h"
#include "tests/support/TypedDigits.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <set>

using namespace framestest;

namespace {

void LeaveEdit(QLineEdit* edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}

}  // namespace

TEST_F(FramesTest, EachObjectIsShownInTheFrameOfItsKind)
{
    NFile* f = NewScreen();
    EXPECT_EQ(host->frame, set->ScreenFrame());
    EXPECT_EQ(set->ScreenFrame()->shown, f);

    control->AddProgram();
    EXPECT_EQ(host->frame, set->ProgramFrame());
    EXPECT_EQ(set->ProgramFrame()->shown, control->GetCurrentProgram());

    NRegion* time = NewRegion(f, RegionTime);
    EXPECT_EQ(host->frame, set->RegionFrame(RegionTime));
    EXPECT_EQ(set->RegionFrame(RegionTime)->shown, time);
    NRegion* clock = NewRegion(f, RegionClock);
    EXPECT_EQ(host->frame, set->RegionFrame(RegionClock));
    EXPECT_EQ(set->RegionFrame(RegionClock)->shown, clock);
    // The time frame stays bound to its region while another frame is shown.
    EXPECT_EQ(set->RegionFrame(RegionTime)->shown, time);
    EXPECT_EQ(set->RegionFrame('9'), nullptr);
}

TEST_F(FramesTest, EveryRegionKindHasItsOwnFrame)
{
    NFile* f = NewScreen(128, 32, 11);
    std::set<NRegionFrame*> seen;
    for (std::uint32_t kind = RegionText; kind <= RegionTemperature; ++kind) {
        SCOPED_TRACE(char(kind));
        NRegion* r = NewRegion(f, kind, true);
        NRegionFrame* frame = set->RegionFrame(kind);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(host->frame, frame);
        EXPECT_EQ(frame->shown, r);
        EXPECT_EQ(frame->EditW->text(), QString::number(r->GetWidth()));
        EXPECT_TRUE(seen.insert(frame).second);
    }
}

TEST_F(FramesTest, ReselectingTheShownRegionOnlyRefreshesGeometry)
{
    NFile* f = NewScreen(128, 32);
    NRegion* a = NewRegion(f, RegionClock);
    NRegion* b = NewRegion(f, RegionClock, true);
    auto* frame = static_cast<TNClockParams*>(set->RegionFrame(RegionClock));
    ASSERT_EQ(frame->shown, b);

    // Values changed behind the frame's back: a full load shows them, the
    // shortcut only takes the rectangle.
    a->document->SetAttribute(QStringLiteral("HourHand"), 7);
    control->SelectRegion(0, 0, 0);
    EXPECT_EQ(frame->shown, a);
    EXPECT_EQ(frame->hourHand->text(), QStringLiteral("7"));

    a->document->SetAttribute(QStringLiteral("HourHand"), 5);
    a->document->RegionX = 9; // as after a drag of the panel
    set->ShowRegion(*a);
    EXPECT_EQ(frame->EditX->text(), QStringLiteral("9"));
    EXPECT_EQ(frame->hourHand->text(), QStringLiteral("7"));

    control->SelectRegion(0, 1, 0);
    control->SelectRegion(0, 0, 0);
    EXPECT_EQ(frame->hourHand->text(), QStringLiteral("5"));
}

TEST_F(FramesTest, LoadingWritesNothingIntoTheRegion)
{
    NFile* f = NewScreen();
    NRegion* a = NewRegion(f, RegionClock);
    NRegion* b = NewRegion(f, RegionClock, true);
    a->document->SetAttribute(QStringLiteral("HourRadius"), 3);
    a->document->SetAttribute(QStringLiteral("minuteHandColor"), 2);
    a->document->SetAttribute(QStringLiteral("bkOffsetX"), -4);
    const auto beforeA = a->document->attributes;
    const auto beforeB = b->document->attributes;
    const int renders = host->renders;

    // Loading a into the frame fires every control's change signal; none of
    // them may write into a, nor into b, which the frame showed before, nor
    // redraw.
    set->ShowRegion(*a);
    EXPECT_EQ(a->document->attributes, beforeA);
    EXPECT_EQ(b->document->attributes, beforeB);
    EXPECT_EQ(host->renders, renders);
}

TEST_F(FramesTest, GeometryEditsClampThroughTheRegionAndRedraw)
{
    NFile* f = NewScreen(128, 32);
    NRegion* r = NewRegion(f, RegionClock);
    auto* frame = set->RegionFrame(RegionClock);
    r->SetWidth(32);
    ASSERT_EQ(frame->EditW->text(), QStringLiteral("32"));

    struct Case {
        const char* name;
        frames::NumberEdit* NRegionFrame::*edit;
        const char* typed;
        bool enter; // Enter, else leaving the edit
        std::uint32_t NkqRegion::*field;
        std::uint32_t stored;
    };
    const Case cases[] = {
        {"x inside", &NRegionFrame::EditX, "40", true, &NkqRegion::RegionX, 40},
        {"x past the right edge", &NRegionFrame::EditX, "9999", false, &NkqRegion::RegionX, 96},
        {"y past the bottom", &NRegionFrame::EditY, "50", true, &NkqRegion::RegionY, 0},
        {"height", &NRegionFrame::EditH, "16", false, &NkqRegion::RegionH, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frames::NumberEdit* edit = frame->*c.edit;
        const int renders = host->renders;
        edit->setText(QString::fromLatin1(c.typed));
        if (c.enter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            LeaveEdit(edit);
        EXPECT_EQ(r->document->*c.field, c.stored);
        EXPECT_EQ(edit->text(), QString::number(c.stored));
        EXPECT_GT(host->renders, renders);
    }
}

TEST_F(FramesTest, GeometryEditsTakeFourDigitsOnly)
{
    NFile* f = NewScreen();
    NewRegion(f, RegionClock);
    frames::NumberEdit* edit = set->RegionFrame(RegionClock)->EditX;
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("12a-345"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
}

// A Persian or Arabic keyboard types its own digits; the number edits take
// them as the digits they are and keep refusing everything else.
TEST(NumberEditTest, TakesPersianAndArabicIndicDigits)
{
    frames::NumberEdit edit(4);
    testsupport::ExpectTypedDigitsShown(&edit);
    for (const testsupport::TypedDigits& c : testsupport::kTypedDigits) {
        SCOPED_TRACE(c.name);
        edit.clear();
        testsupport::TypeKeys(&edit, QString::fromUtf16(c.typed));
        EXPECT_EQ(edit.Value(), QString::fromLatin1(c.shown).toInt());
    }
    // A text the program sets is not typed, also when its digits are rewritten.
    edit.setModified(false);
    edit.setText(QString::fromUtf16(u"\u06F1\u06F2"));
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    EXPECT_FALSE(edit.isModified());
    // The field's length still bounds what the digits become.
    edit.clear();
    testsupport::TypeKeys(&edit, QString::fromUtf16(u"\u06F1\u06F2\u06F3\u06F4\u06F5"));
    EXPECT_EQ(edit.text(), QStringLiteral("1234"));
}

TEST_F(FramesTest, RegionFramesApplyCaptionsOnlyForAnotherLanguage)
{
    NFile* f = NewScreen();
    NewRegion(f, RegionTime);
    auto* frame = static_cast<TNTimeParams*>(set->RegionFrame(RegionTime));
    EXPECT_EQ(frame->AdvPanel1->title(), language->GetParam(QStringLiteral("RegionRect")));
    EXPECT_EQ(frame->languageIndex, NLanguage::English);

    // Same language: a caption changed by hand stays.
    frame->AdvPanel1->setTitle(QStringLiteral("x"));
    host->onFrameRefresh();
    EXPECT_EQ(frame->AdvPanel1->title(), QStringLiteral("x"));
    ASSERT_NE(language->GetParam(QStringLiteral("RegionRect")),
              NLanguage(NLanguage::Spanish, LanguageDir()).GetParam(QStringLiteral("RegionRect")));

    // Another language re-captions the shown frame at once ...
    ASSERT_TRUE(language->ReplaceLanguage(NLanguage::Spanish));
    host->settings.language = NLanguage::Spanish;
    host->onFrameRefresh();
    EXPECT_EQ(frame->AdvPanel1->title(), language->GetParam(QStringLiteral("RegionRect")));
    EXPECT_EQ(frame->languageIndex, NLanguage::Spanish);
    EXPECT_EQ(frame->dateColor->itemText(1), language->GetParam(QStringLiteral("Green")));

    // ... and a frame shown next when it is put into the panel.
    NewRegion(f, RegionClock, true);
    auto* clock = static_cast<TNClockParams*>(set->RegionFrame(RegionClock));
    EXPECT_EQ(clock->AdvPanel2->title(), language->GetParam(QStringLiteral("ClockParameters")));
}

TEST_F(FramesTest, ScreenFrameAppliesCaptionsEveryTimeItIsPutIntoThePanel)
{
    NFile* a = NewScreen();
    auto* frame = set->ScreenFrame();
    const QString caption = language->GetParam(QStringLiteral("TimeSwitch"));
    EXPECT_EQ(frame->AdvPanel3->title(), caption);

    frame->AdvPanel3->setTitle(QStringLiteral("x"));
    control->AddProgram(); // the program frame takes the panel
    control->SelectFile(0);
    EXPECT_EQ(frame->AdvPanel3->title(), caption);

    // Another screen while the screen frame is already in the panel.
    NewScreen();
    frame->AdvPanel3->setTitle(QStringLiteral("x"));
    control->SelectFile(0);
    EXPECT_EQ(frame->shown, a);
    EXPECT_EQ(frame->AdvPanel3->title(), QStringLiteral("x"));
}

TEST_F(FramesTest, DeletedObjectsAreUnboundFromTheirFrames)
{
    NFile* f = NewScreen();
    NewRegion(f, RegionClock);
    auto* frame = static_cast<TNClockParams*>(set->RegionFrame(RegionClock));
    control->DeleteRegion();
    EXPECT_EQ(frame->shown, nullptr);
    EXPECT_EQ(frame->doc, nullptr);
    // Handlers of an unbound frame touch nothing.
    frame->hourHand->setText(QStringLiteral("4"));
    frame->AdvGlowButton2->click();
    frame->EditX->setText(QStringLiteral("3"));
    QTest::keyClick(frame->EditX, Qt::Key_Return);

    // A new region is loaded in full, even when it lands where the old one was.
    NRegion* r = NewRegion(f, RegionClock);
    EXPECT_EQ(frame->shown, r);
    EXPECT_EQ(frame->hourHand->text(), QStringLiteral("2"));

    auto* prog = set->ProgramFrame();
    auto* time = set->RegionFrame(RegionTime);
    NewRegion(f, RegionTime);
    control->SelectProgram(0, 0);
    ASSERT_NE(prog->shown, nullptr);
    control->DeleteProgram();
    EXPECT_EQ(prog->shown, nullptr);
    EXPECT_EQ(time->shown, nullptr);
    EXPECT_EQ(frame->shown, nullptr);

    control->CloseFile(0);
    EXPECT_EQ(set->ScreenFrame()->shown, nullptr);
    EXPECT_EQ(set->ScreenFrame()->doc, nullptr);
}

TEST_F(FramesTest, RegionSettersWriteOnlyIntoTheFrameOfThatRegion)
{
    NFile* f = NewScreen(128, 32);
    NRegion* a = NewRegion(f, RegionClock);
    NRegion* b = NewRegion(f, RegionClock, true);
    auto* frame = set->RegionFrame(RegionClock);
    ASSERT_EQ(frame->shown, b);
    b->SetWidth(32);
    b->SetX(10);
    EXPECT_EQ(frame->EditX->text(), QStringLiteral("10"));
    a->SetWidth(32);
    a->SetX(20);
    EXPECT_EQ(frame->EditX->text(), QStringLiteral("10"));
}
