// The clock frame: dial attributes, colours, background offsets and the page
// editor on the background text.
#include "tests/support/FramesFixture.h"

#include "tests/support/DateTimeFieldInput.h"

#include "frames/clock/TNClockParams.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <optional>

using namespace framestest;

// Checks the clock region's parameter frame on the shared FramesTest fixture. SetUp makes a screen
// with one clock region and takes the clock frame, which must already show that region; each test
// then drives the frame's widgets directly or with QTest input. Results are read from the region's
// stored attributes through Attr, from the text the widgets show, and from the host's render
// counter, which a committing edit raises by one.
class ClockFrameTest : public FramesTest {
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        screen = NewScreen();
        region = NewRegion(screen, RegionClock);
        frame = static_cast<TNClockParams*>(set->RegionFrame(RegionClock));
        // A failed check here stops the test before its body runs, so no edit lands in a frame
        // bound to another region.
        ASSERT_EQ(frame->shown, region);
    }
    // Reads one attribute of the region's document under its stored name, as the cases and offset
    // tests spell it.
    std::int32_t Attr(const char* name) const { return region->document->GetAttribute(QString::fromLatin1(name)); }

    NFile* screen = nullptr;
    NRegion* region = nullptr;
    TNClockParams* frame = nullptr;
};

// A fresh region shows hour radius 1, second radius 0 and hands 2, 1 and 0; each colour list holds
// three entries with the first chosen.
TEST_F(ClockFrameTest, NewRegionShowsItsDefaults)
{
    EXPECT_EQ(frame->hourR->text(), QStringLiteral("1"));
    EXPECT_EQ(frame->secR->text(), QStringLiteral("0"));
    EXPECT_EQ(frame->hourHand->text(), QStringLiteral("2"));
    EXPECT_EQ(frame->minuteHand->text(), QStringLiteral("1"));
    EXPECT_EQ(frame->secondHand->text(), QStringLiteral("0"));
    for (QComboBox* list :
         {frame->hourColor, frame->secColor, frame->hourHandColor, frame->minuteHandColor, frame->secondHandColor}) {
        ASSERT_EQ(list->count(), 3) << list->objectName().toStdString();
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(list->itemText(2), QStringLiteral("Yellow"));
    }
    EXPECT_EQ(frame->bkOffset->text(), QStringLiteral("   X : 0   Y : 0"));
}

TEST_F(ClockFrameTest, EditsStoreTheirAttributeAndRedraw)
{
    // Each case pairs an edit with the attribute it must write and the value stored there;
    // clearing the second hand stores 0, and a colour list stores its index.
    struct Case {
        const char* attribute;
        std::function<void()> edit;
        std::int32_t stored;
    };
    const Case cases[] = {
        {"HourRadius", [&] { frame->hourR->setText(QStringLiteral("4")); }, 4},
        {"SecondRadius", [&] { frame->secR->setText(QStringLiteral("9")); }, 9},
        {"HourHand", [&] { frame->hourHand->setText(QStringLiteral("3")); }, 3},
        {"MinuteHand", [&] { frame->minuteHand->setText(QStringLiteral("5")); }, 5},
        {"SecondHand", [&] { frame->secondHand->setText(QStringLiteral("")); }, 0},
        {"hourColor", [&] { frame->hourColor->setCurrentIndex(2); }, 2},
        {"secondColor", [&] { frame->secColor->setCurrentIndex(1); }, 1},
        {"hourHandColor", [&] { frame->hourHandColor->setCurrentIndex(2); }, 2},
        {"minuteHandColor", [&] { frame->minuteHandColor->setCurrentIndex(1); }, 1},
        {"secondHandColor", [&] { frame->secondHandColor->setCurrentIndex(2); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // The counter is taken per case, so each edit alone must cause exactly one redraw.
        const int renders = host->renders;
        c.edit();
        EXPECT_EQ(Attr(c.attribute), c.stored);
        EXPECT_EQ(host->renders, renders + 1);
    }
}

TEST_F(ClockFrameTest, ArrowsMoveTheBackgroundOneLedAtATime)
{
    // Up lowers Y by one per click, giving -2; then right, down and two lefts give X 0+1-2 = -1
    // and Y -2+1 = -1.
    frame->AdvGlowButton2->click(); // up
    frame->AdvGlowButton2->click();
    EXPECT_EQ(Attr("bkOffsetY"), -2);
    EXPECT_EQ(frame->bkOffset->text(), QStringLiteral("   X : 0   Y : -2"));
    frame->AdvGlowButton5->click(); // right
    frame->AdvGlowButton3->click(); // down
    frame->AdvGlowButton4->click(); // left
    frame->AdvGlowButton4->click();
    EXPECT_EQ(Attr("bkOffsetX"), -1);
    EXPECT_EQ(Attr("bkOffsetY"), -1);
    EXPECT_EQ(frame->bkOffset->text(), QStringLiteral("   X : -1   Y : -1"));
}

// Mirrored or not, the pad's left button shows a left arrow and moves the
// background left, the right one shows a right arrow and moves it right.
TEST_F(ClockFrameTest, PadArrowsPointWhereTheyMoveInEitherDirection)
{
    frame->show();
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft);
        // Only the second pass emplaces the guard, and the test then asserts the frame lays out
        // right to left; the guard ends with the iteration.
        std::optional<testsupport::RightToLeftInterface> rtl;
        if (rightToLeft)
            rtl.emplace();
        QCoreApplication::processEvents();
        ASSERT_EQ(frame->isRightToLeft(), rightToLeft);
        QToolButton* side[] = {frame->AdvGlowButton4, frame->AdvGlowButton5};
        const auto x = [&](QToolButton* b) { return b->mapTo(frame, b->rect().center()).x(); };
        // Sorting the pair by x makes side[0] the button drawn leftmost, whichever way the layout
        // was mirrored.
        if (x(side[0]) > x(side[1]))
            std::swap(side[0], side[1]);
        EXPECT_EQ(side[0]->arrowType(), Qt::LeftArrow);
        EXPECT_EQ(side[1]->arrowType(), Qt::RightArrow);
        const std::int32_t before = Attr("bkOffsetX");
        QTest::mouseClick(side[0], Qt::LeftButton);
        EXPECT_EQ(Attr("bkOffsetX"), before - 1) << "the left button moves left";
        QTest::mouseClick(side[1], Qt::LeftButton);
        QTest::mouseClick(side[1], Qt::LeftButton);
        EXPECT_EQ(Attr("bkOffsetX"), before + 1) << "the right button moves right";
    }
}

TEST_F(ClockFrameTest, BackgroundEditorGetsTheContentAndTheRegionIsRedrawn)
{
    // VAlign must reach the page editor as given; with display effect 203 the editor opens
    // single-line, with 204 it does not.
    region->document->VAlign = 2;
    region->document->DispEffect = 203;
    const int renders = host->renders;
    frame->bkEditor->click();
    EXPECT_EQ(pageEdits, 1);
    EXPECT_EQ(lastValign, 2);
    EXPECT_TRUE(lastSingleLine);
    EXPECT_EQ(region->document->content.Bytes(), QByteArray("edited"));
    EXPECT_EQ(host->renders, renders + 1);

    region->document->DispEffect = 204;
    frame->bkEditor->click();
    EXPECT_FALSE(lastSingleLine);
}

TEST_F(ClockFrameTest, NumberEditsTakeOneDigit)
{
    frame->hourHand->clear();
    // Typing x78: the letter is refused, 7 fills the one-digit field, and 8 finds it full, leaving
    // 7.
    QTest::keyClicks(frame->hourHand, QStringLiteral("x78"));
    EXPECT_EQ(frame->hourHand->text(), QStringLiteral("7"));
    EXPECT_EQ(Attr("HourHand"), 7);
}
