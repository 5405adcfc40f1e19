// Time fields of the screen and program frames built in a right-to-left
// interface: they read hours:minutes:seconds, and a step on the section shown
// at the left end stores the time the field then shows.
#include "tests/support/FramesFixture.h"

#include "tests/support/DateTimeFieldInput.h"

#include "frames/program/TNProgParams.h"
#include "frames/screen/TNScreenParams.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTimeEdit>

#include <functional>

using namespace framestest;

namespace {

// Same base fixture plus a right-to-left interface held for the whole test; the last two tests run
// one helper under both fixtures, so only the direction differs.
class RightToLeftFields : public FramesTest {
protected:
    testsupport::RightToLeftInterface rtl;  // before the frames are built
};

}  // namespace

TEST_F(RightToLeftFields, FrameTimeFieldsStoreTheTimeTheyShow)
{
    NFile* screen = NewScreen(128, 32, 11);
    NkqFile* sdoc = screen->document.get();
    TNScreenParams* sframe = set->ScreenFrame();
    // AddProgram must come before GetCurrentProgram, so that the program frame also has a document
    // to write.
    control->AddProgram();
    NkqProgram* pdoc = control->GetCurrentProgram()->document;
    TNProgParams* pframe = set->ProgramFrame();
    ASSERT_TRUE(sframe && pframe);
    // Guards the premise: if the frame did not mirror, the step would land in an ordinary layout
    // and the cases would say nothing about right-to-left.
    ASSERT_TRUE(sframe->isRightToLeft()) << "the frames themselves mirror";

    // One field per case: enable checks the option that unlocks the field, shown is its text after
    // one step, and stored reads the document value the field writes.
    struct Case {
        const char* name;
        QWidget* frame;
        QTimeEdit* field;
        std::function<void()> enable;
        QString shown;
        std::function<std::uint32_t()> stored;
    };
    // Worked: power on starts at 06:00:00, so one step on the hours at the left end gives
    // 07:00:00; the other two start at midnight and reach 01:00:00. Brightness step 0 needs custom
    // mode and its own check box.
    const Case cases[] = {
        {"power on", sframe, sframe->powerOnTime, [&] { sframe->useTiming->setChecked(true); },
         QStringLiteral("07:00:00"), [&] { return sdoc->startTime; }},
        {"brightness step 0", sframe, sframe->cLumiTime[0],
         [&] { sframe->customLumiBtn->setChecked(true); sframe->cLumiCheck[0]->setChecked(true); },
         QStringLiteral("01:00:00"), [&] { return sdoc->lumiTime0; }},
        {"program start", pframe, pframe->startTime, [&] { pframe->useSpecifedTime->setChecked(true); },
         QStringLiteral("01:00:00"), [&] { return pdoc->timeStart; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.frame->show();
        c.enable();
        // A disabled field would ignore the step; this ASSERT ends the whole test there.
        ASSERT_TRUE(c.field->isEnabled());
        testsupport::StepLeftSection(*c.field);
        EXPECT_EQ(c.field->text(), c.shown);
        // The expected seconds come from the shown text: 07:00:00 gives 25200 and 01:00:00 gives
        // 3600, so text and store must agree.
        EXPECT_EQ(c.stored(), std::uint32_t(QTime(0, 0).secsTo(QTime::fromString(c.shown, QStringLiteral("HH:mm:ss")))));
        c.frame->hide();
    }
}

namespace {

// One click into a section and digits typed: the section takes them.
void TypeIntoFrameTimeFields(NControl& control, NParamsFrameSet& set)
{
    NFile* screen = control.GetCurrentFile();
    NkqFile* sdoc = screen->document.get();
    TNScreenParams* sframe = set.ScreenFrame();
    control.AddProgram();
    NkqProgram* pdoc = control.GetCurrentProgram()->document;
    TNProgParams* pframe = set.ProgramFrame();
    // In this void helper an ASSERT returns from the helper only; the failure still marks the
    // calling test.
    ASSERT_TRUE(sframe && pframe);
    const struct {
        const char* name;
        QWidget* frame;
        QTimeEdit* field;
        std::function<void()> enable;
        std::function<std::uint32_t()> stored;
    } fields[] = {
        {"power on", sframe, sframe->powerOnTime, [&] { sframe->useTiming->setChecked(true); },
         [&] { return sdoc->startTime; }},
        {"program start", pframe, pframe->startTime, [&] { pframe->useSpecifedTime->setChecked(true); },
         [&] { return pdoc->timeStart; }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        f.frame->show();
        f.enable();
        ASSERT_TRUE(f.field->isEnabled());
        // Section indices 0, 1 and 2 take hours, minutes and seconds, as the expected text shows.
        testsupport::ClickSectionAndType(*f.field, 0, QStringLiteral("07"));
        testsupport::ClickSectionAndType(*f.field, 1, QStringLiteral("45"));
        testsupport::ClickSectionAndType(*f.field, 2, QStringLiteral("03"));
        EXPECT_EQ(f.field->text(), QStringLiteral("07:45:03"));
        // 7 x 3600 + 45 x 60 + 3 = 27903 seconds.
        EXPECT_EQ(f.stored(), 7u * 3600 + 45 * 60 + 3);
        f.frame->hide();
    }
}

}  // namespace

TEST_F(FramesTest, TimeFieldSectionUnderTheClickTakesTypedDigits)
{
    NewScreen(128, 32, 11);
    TypeIntoFrameTimeFields(*control, *set);
}

TEST_F(RightToLeftFields, TimeFieldSectionUnderTheClickTakesTypedDigits)
{
    NewScreen(128, 32, 11);
    TypeIntoFrameTimeFields(*control, *set);
}
