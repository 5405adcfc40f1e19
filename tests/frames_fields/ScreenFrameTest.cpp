// The screen frame: summary, brightness schedule and power times.
#include "tests/support/FramesFixture.h"

#include "frames/screen/TNScreenParams.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimeEdit>

using namespace framestest;

class ScreenFrameTest : public FramesTest {
protected:
    // Runs the base SetUp first, then makes a 128 x 32 screen of model 11; a fatal failure here
    // keeps the test body from running.
    void SetUp() override
    {
        FramesTest::SetUp();
        screen = NewScreen(128, 32, 11);
        frame = set->ScreenFrame();
        ASSERT_EQ(frame->shown, screen);
        doc = screen->document.get();
    }

    NFile* screen = nullptr;
    // Borrowed from screen; the cases compare it with what the frame shows.
    NkqFile* doc = nullptr;
    TNScreenParams* frame = nullptr;
};

// A fresh screen has default brightness at 100% on page 0, all three custom steps off with their
// controls disabled at 00:00, and power switching off with on at 06:00 and off at 22:00.
TEST_F(ScreenFrameTest, NewScreenShowsItsDefaults)
{
    EXPECT_TRUE(frame->defLumiBtn->isChecked());
    EXPECT_EQ(frame->lumiControl->currentIndex(), 0);
    EXPECT_EQ(frame->defLumiLabel->text(), QStringLiteral("100%"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(frame->cLumiCheck[i]->isChecked());
        EXPECT_FALSE(frame->cLumiBar[i]->isEnabled());
        EXPECT_FALSE(frame->cLumiTime[i]->isEnabled());
        EXPECT_FALSE(frame->cLumiLabel[i]->isEnabled());
        EXPECT_EQ(frame->cLumiTime[i]->time(), QTime(0, 0));
        EXPECT_EQ(frame->cLumiLabel[i]->text(), QStringLiteral("100%"));
    }
    EXPECT_FALSE(frame->useTiming->isChecked());
    EXPECT_EQ(frame->powerOnTime->time(), QTime(6, 0));
    EXPECT_EQ(frame->powerOffTime->time(), QTime(22, 0));
    EXPECT_FALSE(frame->powerOnTime->isEnabled());
    EXPECT_FALSE(frame->powerOffLabel->isEnabled());
}

TEST_F(ScreenFrameTest, SummaryNamesModelSizeAndColours)
{
    doc->color = 1;
    screen->ShowFrame();
    const QString text = frame->BasicLabel->text();
    // The summary begins with a space and ends each entry with <br>; the colour line comes last,
    // with no <br> after it.
    EXPECT_TRUE(text.startsWith(QStringLiteral(" ") + language->GetParam(QStringLiteral("Module")) +
                                QStringLiteral(" : ") + doc->GetCardName() + QStringLiteral("<br>")));
    // Without this, the startsWith above would also pass in the unknown-model case below, where
    // the name is empty.
    EXPECT_FALSE(doc->GetCardName().isEmpty());
    EXPECT_TRUE(text.contains(language->GetParam(QStringLiteral("ScreenWidth")) + QStringLiteral(" : 128<br>")));
    EXPECT_TRUE(text.contains(language->GetParam(QStringLiteral("ScreenHeight")) + QStringLiteral(" : 32<br>")));
    EXPECT_TRUE(text.endsWith(language->GetParam(QStringLiteral("ScreenColor")) + QStringLiteral(" : ") +
                              language->GetListParam(QStringLiteral("color"), 1)));

    // An unknown type gives an empty card name, so the line reads " Module : <br>".
    doc->type = 99; // not in the model table
    screen->ShowFrame();
    EXPECT_TRUE(frame->BasicLabel->text().startsWith(
        QStringLiteral(" ") + language->GetParam(QStringLiteral("Module")) + QStringLiteral(" : <br>")));
}

// Cases run in order on one screen and are never reset, so "step 0 unused" undoes "step 0 used".
// The mode cases also check that the stacked page follows lumiMode.
TEST_F(ScreenFrameTest, EditsWriteTheirField)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<bool()> stored;
    };
    // Levels: 9 shows 20%, 24 shows 50% and 0 shows 2%, which fits (value + 1) x 2. Times are in
    // seconds: 06:30 is 23400, 23:59:59 is 86399 and 07:15:05 is 26105.
    const Case cases[] = {
        {"custom mode", [&] { frame->customLumiBtn->setChecked(true); },
         [&] { return doc->lumiMode == 2 && frame->lumiControl->currentIndex() == 2; }},
        {"automatic mode", [&] { frame->autoLumiBtn->setChecked(true); },
         [&] { return doc->lumiMode == 1 && frame->lumiControl->currentIndex() == 1; }},
        {"default mode", [&] { frame->defLumiBtn->setChecked(true); },
         [&] { return doc->lumiMode == 0 && frame->lumiControl->currentIndex() == 0; }},
        {"default level", [&] { frame->defLimiBar->setValue(9); },
         [&] { return doc->lumiDef == 9 && frame->defLumiLabel->text() == QStringLiteral("20%"); }},
        {"step 1 level", [&] { frame->cLumiBar[1]->setValue(24); },
         [&] { return doc->lumiValue1 == 24 && frame->cLumiLabel[1]->text() == QStringLiteral("50%"); }},
        {"step 2 level", [&] { frame->cLumiBar[2]->setValue(0); },
         [&] { return doc->lumiValue2 == 0 && frame->cLumiLabel[2]->text() == QStringLiteral("2%"); }},
        {"step 0 used", [&] { frame->cLumiCheck[0]->setChecked(true); },
         [&] { return doc->lumiUse0 && frame->cLumiBar[0]->isEnabled() && frame->cLumiTime[0]->isEnabled(); }},
        {"step 0 time", [&] { frame->cLumiTime[0]->setTime(QTime(6, 30)); },
         [&] { return doc->lumiTime0 == 23400; }},
        {"step 2 time", [&] { frame->cLumiTime[2]->setTime(QTime(23, 59, 59)); },
         [&] { return doc->lumiTime2 == 86399; }},
        {"step 0 unused", [&] { frame->cLumiCheck[0]->setChecked(false); },
         [&] { return !doc->lumiUse0 && !frame->cLumiBar[0]->isEnabled(); }},
        {"switching", [&] { frame->useTiming->setChecked(true); },
         [&] { return doc->useTiming && frame->powerOnTime->isEnabled() && frame->powerOffLabel->isEnabled(); }},
        {"power on", [&] { frame->powerOnTime->setTime(QTime(7, 15, 5)); },
         [&] { return doc->startTime == 26105; }},
        {"power off", [&] { frame->powerOffTime->setTime(QTime(0, 0, 1)); },
         [&] { return doc->stopTime == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        // EXPECT, not ASSERT, so a failing case still lets the later ones run.
        EXPECT_TRUE(c.stored());
    }
}

TEST_F(ScreenFrameTest, LoadingShowsStoredValuesWithoutWritingThem)
{
    NFile* other = NewScreen(64, 16, 11);
    NkqFile* d = other->document.get();
    // The values are set on the document directly, so only loading can put them into the frame.
    d->lumiMode = 2;
    d->lumiUse1 = true;
    d->lumiValue1 = 24;
    d->lumiTime1 = 23400;
    d->lumiValue2 = 3;
    d->lumiTime2 = 86400 + 60; // a day too many from a hand-edited file
    d->useTiming = true;
    d->startTime = 100;
    // Selecting the first screen and then this one makes the frame load this document afresh.
    control->SelectFile(0);
    control->SelectFile(1);

    EXPECT_TRUE(frame->customLumiBtn->isChecked());
    EXPECT_EQ(frame->lumiControl->currentIndex(), 2);
    EXPECT_TRUE(frame->cLumiBar[1]->isEnabled());
    EXPECT_EQ(frame->cLumiLabel[1]->text(), QStringLiteral("50%"));
    EXPECT_EQ(frame->cLumiTime[1]->time(), QTime(6, 30));
    // 86460 seconds shows as 00:01, the value taken modulo one day, while the document keeps
    // 86460.
    EXPECT_EQ(frame->cLumiTime[2]->time(), QTime(0, 1));
    // Step 2 has a level and a time, but lumiUse2 is never set, so its bar stays off.
    EXPECT_FALSE(frame->cLumiBar[2]->isEnabled());
    EXPECT_TRUE(frame->powerOffTime->isEnabled());
    // Nothing was written back, not even the out-of-range time.
    EXPECT_EQ(d->lumiMode, 2u);
    EXPECT_EQ(d->lumiTime2, 86400u + 60u);
    EXPECT_EQ(d->startTime, 100u);
    EXPECT_EQ(d->lumiValue2, 3u);
    // Nor into the screen shown before.
    EXPECT_EQ(doc->lumiMode, 0u);
    EXPECT_FALSE(doc->useTiming);
}

TEST_F(ScreenFrameTest, UnknownModeShowsTheDefaultPage)
{
    NFile* other = NewScreen(64, 16, 11);
    // Checked first, so the check below proves that loading cleared the custom choice.
    frame->customLumiBtn->setChecked(true);
    // 7 is none of the modes 0, 1 or 2 that the other tests use.
    other->document->lumiMode = 7;
    control->SelectFile(0);
    control->SelectFile(1);
    EXPECT_TRUE(frame->defLumiBtn->isChecked());
    EXPECT_EQ(frame->lumiControl->currentIndex(), 0);
    // The unknown mode is shown as the default page but stays 7 in the document.
    EXPECT_EQ(other->document->lumiMode, 7u);
}
