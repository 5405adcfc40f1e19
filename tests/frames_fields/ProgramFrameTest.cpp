// The program frame: play mode and schedule, border kinds and patterns, and
// the refusal of a pattern wider than the screen allows.
#include "tests/support/FramesFixture.h"

#include "frames/program/TNProgParams.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>

using namespace framestest;

// Tests the program frame through the FramesTest fixture. Open makes a screen of the given size,
// adds a program and keeps the program, its record and the frame, which must be showing it; tests
// then edit widgets and read the record's fields. ShowOther loads a second program whose record
// was set up first, for checks on what loading shows. Other checks read the host's render counter,
// the messages the frame raised, and what the fixture recorded of the border editor call, whose
// returned picture a test sets in customPicture beforehand.
class ProgramFrameTest : public FramesTest {
protected:
    void Open(std::uint32_t width = 128, std::uint32_t height = 32)
    {
        screen = NewScreen(width, height, 11);
        control->AddProgram();
        program = control->GetCurrentProgram();
        frame = set->ProgramFrame();
        ASSERT_EQ(frame->shown, program);
        // doc is the record the frame writes into; most checks compare its fields after an edit.
        doc = program->document;
    }
    // A second program of the screen with `setup` applied, then shown.
    NkqProgram* ShowOther(const std::function<void(NkqProgram&)>& setup)
    {
        control->AddProgram();
        // The new program is current right after AddProgram, so d is its record, and setup writes
        // it before the frame loads it.
        NkqProgram* d = control->GetCurrentProgram()->document;
        setup(*d);
        // Selecting the first program and then the second makes the frame load d in full, with the
        // values setup gave it.
        control->SelectProgram(0, 0);
        control->SelectProgram(0, 1);
        return d;
    }

    NFile* screen = nullptr;
    NProgram* program = nullptr;
    NkqProgram* doc = nullptr;
    TNProgParams* frame = nullptr;
};

TEST_F(ProgramFrameTest, PatternListsShowTheLibrarysPatterns)
{
    Open();
    ASSERT_EQ(frame->purity_border->count(), 12);
    // Row 9 reads "10", matching the ten-LED pattern the refusal test picks at that row.
    EXPECT_EQ(frame->purity_border->item(9)->text(), QStringLiteral("10"));
    ASSERT_EQ(frame->motley_border->count(), 3);
    EXPECT_EQ(frame->purity_color->count(), 3);
    EXPECT_EQ(frame->magic_speed->count(), 19);
    // The speed list runs from "+ 9" at index 0 through "0" at index 9 to "- 9" at index 18.
    EXPECT_EQ(frame->magic_speed->itemText(0), QStringLiteral("+ 9"));
    EXPECT_EQ(frame->magic_speed->itemText(9), QStringLiteral("0"));
    EXPECT_EQ(frame->magic_speed->itemText(18), QStringLiteral("- 9"));
}

TEST_F(ProgramFrameTest, LoadingShowsEveryFieldWithoutWritingIt)
{
    Open();
    NkqProgram* d = ShowOther([](NkqProgram& p) {
        p.playMode = 1;
        p.fixedTime = 70;
        p.playWeek = 0x41;
        p.useSpecifiedTime = 1;
        p.timeStart = 23400;
        p.timeEnd = 86399;
        p.BorderMode = 2;
        p.BorderWidth = 2;
        p.classic_effect = 5;
        p.classic_direction = 1;
        p.classic_speed = 7;
        p.classic_color = 2;
        p.magic_mode = 1;
        p.magic_purity_id = 3;
        p.magic_purity_color = 3;
        p.magic_motley_id = 2;
        p.magic_effect = 2;
        p.magic_speed = 0;
    });
    // Traced from setup: BorderMode 2 selects the magic page and magic_mode 1 the motley list;
    // classic_speed 7 reads "8", magic_speed 0 is the first entry "+ 9", and purity colour 3 is
    // index 2.
    EXPECT_TRUE(frame->rbMagic->isChecked());
    EXPECT_EQ(frame->BorderPageControl->currentIndex(), 2);
    EXPECT_EQ(frame->borderEffects->currentData().toInt(), 5);
    EXPECT_EQ(frame->borderDirection->currentData().toInt(), 1);
    EXPECT_EQ(frame->magic_effect->currentData().toInt(), 2);
    EXPECT_EQ(frame->borderSpeed->currentText(), QStringLiteral("8"));
    EXPECT_EQ(frame->borderColor->currentIndex(), 2);
    EXPECT_TRUE(frame->rbMotley->isChecked());
    EXPECT_TRUE(frame->motley_border->isEnabled());
    EXPECT_FALSE(frame->purity_border->isEnabled());
    EXPECT_EQ(frame->purity_border->currentRow(), 3);
    EXPECT_EQ(frame->motley_border->currentRow(), 2);
    EXPECT_EQ(frame->purity_color->currentIndex(), 2);
    EXPECT_EQ(frame->magic_speed->currentText(), QStringLiteral("+ 9"));
    EXPECT_TRUE(frame->pmFixedTime->isChecked());
    EXPECT_TRUE(frame->fixedTime->isEnabled());
    EXPECT_EQ(frame->fixedTime->text(), QStringLiteral("70"));
    // playWeek 0x41 has bits 0 and 6 set, so the first and seventh boxes are checked and the
    // second is not.
    EXPECT_TRUE(frame->week[0]->isChecked());
    EXPECT_FALSE(frame->week[1]->isChecked());
    EXPECT_TRUE(frame->week[6]->isChecked());
    EXPECT_TRUE(frame->startTime->isEnabled());
    // Times are seconds since midnight: 23400 is 6:30 and 86399 is 23:59:59.
    EXPECT_EQ(frame->startTime->time(), QTime(6, 30));
    EXPECT_EQ(frame->endTime->time(), QTime(23, 59, 59));

    // The record still holds what setup wrote, so loading changed none of its fields.
    EXPECT_EQ(d->playWeek, 0x41u);
    EXPECT_EQ(d->BorderWidth, 2);
    EXPECT_EQ(d->magic_mode, 1);
    EXPECT_EQ(d->magic_speed, 0);
    // The program shown before kept its defaults.
    EXPECT_EQ(doc->BorderMode, 0u);
    EXPECT_EQ(doc->playWeek, 255u);
}

TEST_F(ProgramFrameTest, ScheduleEditsWriteTheirField)
{
    Open();
    // Each case pairs an edit with a predicate over the record and the widgets; the cases share
    // one program and run in order, so later ones start from what earlier ones left.
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<bool()> stored;
    };
    // Worked values: fixed time 0 is raised to 1 and 70000 cut to 65535, both shown back in the
    // field; boxes 0 and 6 give 1 + 64 = 65; 6:30 stores 23400 and 18:00:01 stores 64801; purity
    // colour index 2 stores 3.
    const Case cases[] = {
        {"fixed time mode", [&] { frame->pmFixedTime->setChecked(true); },
         [&] { return doc->playMode == 1 && frame->fixedTime->isEnabled(); }},
        {"fixed time", [&] { frame->fixedTime->setText(QStringLiteral("120")); }, [&] { return doc->fixedTime == 120; }},
        {"fixed time 0", [&] { frame->fixedTime->setText(QStringLiteral("0")); },
         [&] { return doc->fixedTime == 1 && frame->fixedTime->text() == QStringLiteral("1"); }},
        {"fixed time 70000", [&] { frame->fixedTime->setText(QStringLiteral("70000")); },
         [&] { return doc->fixedTime == 65535 && frame->fixedTime->text() == QStringLiteral("65535"); }},
        {"default mode", [&] { frame->pmDef->setChecked(true); },
         [&] { return doc->playMode == 0 && !frame->fixedTime->isEnabled(); }},
        {"no weekday", [&] { for (QCheckBox* b : frame->week) b->setChecked(false); },
         [&] { return doc->playWeek == 0; }},
        {"Sunday and Saturday", [&] { frame->week[0]->setChecked(true); frame->week[6]->setChecked(true); },
         [&] { return doc->playWeek == 65; }},
        {"specified time", [&] { frame->useSpecifedTime->setChecked(true); },
         [&] { return doc->useSpecifiedTime == 1 && frame->endTime->isEnabled() && frame->toLabel->isEnabled(); }},
        {"start", [&] { frame->startTime->setTime(QTime(6, 30)); }, [&] { return doc->timeStart == 23400; }},
        {"end", [&] { frame->endTime->setTime(QTime(18, 0, 1)); }, [&] { return doc->timeEnd == 64801; }},
        {"classic effect", [&] { frame->borderEffects->setCurrentIndex(frame->borderEffects->findData(9)); },
         [&] { return doc->classic_effect == 9; }},
        {"classic direction", [&] { frame->borderDirection->setCurrentIndex(frame->borderDirection->findData(1)); },
         [&] { return doc->classic_direction == 1; }},
        {"classic speed", [&] { frame->borderSpeed->setCurrentIndex(9); }, [&] { return doc->classic_speed == 9; }},
        {"classic colour", [&] { frame->borderColor->setCurrentIndex(1); }, [&] { return doc->classic_color == 1; }},
        {"pattern speed", [&] { frame->magic_speed->setCurrentIndex(18); }, [&] { return doc->magic_speed == 18; }},
        {"pattern effect", [&] { frame->magic_effect->setCurrentIndex(frame->magic_effect->findData(3)); },
         [&] { return doc->magic_effect == 3; }},
        {"purity colour", [&] { frame->purity_color->setCurrentIndex(2); },
         [&] { return doc->magic_purity_color == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        EXPECT_TRUE(c.stored());
    }
}

TEST_F(ProgramFrameTest, BorderKindAndPatternModeSetTheBorderWidth)
{
    Open();
    // Each border choice writes BorderMode and BorderWidth and turns the page, so the checks after
    // every click see them at once.
    frame->rbClassic->setChecked(true);
    EXPECT_EQ(doc->BorderMode, 1u);
    EXPECT_EQ(doc->BorderWidth, 1);
    EXPECT_EQ(frame->BorderPageControl->currentIndex(), 1);

    // The purity id is set before magic is chosen, so the width follows pattern 2.
    doc->magic_purity_id = 2;
    frame->rbMagic->setChecked(true);
    EXPECT_EQ(doc->BorderMode, 2u);
    EXPECT_EQ(doc->BorderWidth, 3); // purity pattern 2 of the stub
    EXPECT_EQ(doc->magic_length, 8);
    EXPECT_EQ(frame->BorderPageControl->currentIndex(), 2);

    frame->rbMotley->setChecked(true);
    EXPECT_EQ(doc->magic_mode, 1);
    EXPECT_EQ(doc->BorderWidth, 2);
    EXPECT_TRUE(frame->motley_border->isEnabled());
    EXPECT_FALSE(frame->purity_color->isEnabled());

    // The motley row is stored as the id unchanged.
    frame->motley_border->setCurrentRow(1);
    EXPECT_EQ(doc->magic_motley_id, 1);

    customPicture = QByteArray("\x05pattern", 8); // the stub reads 5 LEDs wide
    frame->AdvGlowButton1->click(); // the custom picture does not count yet
    EXPECT_EQ(doc->BorderWidth, 2);
    // Choosing the custom mode makes the picture count: its width 5 and length 16 replace the
    // motley values, and both pattern lists are disabled.
    frame->rbfCustom->setChecked(true);
    EXPECT_EQ(doc->magic_mode, 2);
    EXPECT_EQ(doc->BorderWidth, 5);
    EXPECT_EQ(doc->magic_length, 16);
    EXPECT_FALSE(frame->purity_border->isEnabled());
    EXPECT_FALSE(frame->motley_border->isEnabled());

    frame->rbNoBorder->setChecked(true);
    EXPECT_EQ(doc->BorderMode, 0u);
    EXPECT_EQ(doc->BorderWidth, 0);
    EXPECT_EQ(frame->BorderPageControl->currentIndex(), 0);
}

TEST_F(ProgramFrameTest, CustomPatternEditorTakesThePicturesSize)
{
    Open(64, 32); // largest border width 12
    frame->rbMagic->setChecked(true);
    frame->rbfCustom->setChecked(true);
    customPicture = QByteArray("\x04pattern", 8);
    // The click opens the border editor once, bounded by the screen's largest border width; the
    // picture it returns is stored byte for byte and its width 4 becomes the border width.
    frame->AdvGlowButton1->click();
    EXPECT_EQ(borderEdits, 1);
    EXPECT_EQ(lastMaxHeight, 12);
    EXPECT_EQ(doc->magicBorder.Bytes(), customPicture);
    EXPECT_EQ(doc->BorderWidth, 4);
    EXPECT_EQ(doc->magic_length, 16);
}

// A custom border picture far larger than a border is shown scaled into its
// place: the frame keeps a size that fits the screen.
TEST_F(ProgramFrameTest, ALargeCustomBorderPictureIsShownScaledToItsPlace)
{
    Open();
    // A 4096-pixel square picture is encoded as PNG in memory and given to a second program, so
    // the frame meets it while loading.
    QImage big(4096, 4096, QImage::Format_RGB32);
    big.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(big.save(&buffer, "PNG"));
    ShowOther([&](NkqProgram& d) { d.magicBorder.Assign(png); });
    // The label's pixmap must stay within 256 by 64 pixels however large the picture is.
    const QPixmap shown = frame->findChild<QLabel*>(QStringLiteral("custom_image"))->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), 256);
    EXPECT_LE(shown.height(), 64);
}

TEST_F(ProgramFrameTest, BorderChangesRedrawTheProgramsRegions)
{
    Open();
    // A region on the screen gives the border something to redraw; adding it shows the region's
    // frame, so the program is selected again to bring the program frame back.
    NewRegion(screen, RegionClock);
    control->SelectProgram(0, 0);
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"magic border", [&] { frame->rbMagic->setChecked(true); }},
        {"pattern", [&] { frame->purity_border->setCurrentRow(2); }},
        {"purity colour", [&] { frame->purity_color->setCurrentIndex(1); }},
        {"motley mode", [&] { frame->rbMotley->setChecked(true); }},
        {"no border", [&] { frame->rbNoBorder->setChecked(true); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // Each edit alone must raise the render count.
        const int renders = host->renders;
        edit();
        EXPECT_GT(host->renders, renders);
    }
}

TEST_F(ProgramFrameTest, TooWideAPatternIsRefusedAndTheOldOneKept)
{
    Open(32, 16); // largest border width 4
    NewRegion(screen, RegionClock);
    control->SelectProgram(0, 0);
    frame->rbMagic->setChecked(true);
    // Row 1 is a pattern two LEDs wide, within the limit.
    frame->purity_border->setCurrentRow(1);
    ASSERT_EQ(doc->magic_purity_id, 1);
    ASSERT_EQ(doc->BorderWidth, 2);

    const int renders = host->renders;
    frame->purity_border->setCurrentRow(9); // 10 LEDs wide
    // The refusal raises exactly one message, puts the list back on row 1 and leaves id, width and
    // render count as they were.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(), language->GetParam(QStringLiteral("BorderWidthOutOfRange")));
    EXPECT_EQ(frame->purity_border->currentRow(), 1);
    EXPECT_EQ(doc->magic_purity_id, 1);
    EXPECT_EQ(doc->BorderWidth, 2);
    EXPECT_EQ(host->renders, renders);

    // The frame goes on accepting edits.
    EXPECT_FALSE(frame->loading);
    // Row 3 is four LEDs wide, exactly the limit, so it is taken without a new message.
    frame->purity_border->setCurrentRow(3);
    EXPECT_EQ(doc->magic_purity_id, 3);
    EXPECT_EQ(doc->BorderWidth, 4);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(ProgramFrameTest, CaptionsFollowTheLanguage)
{
    Open();
    // The effect list holds one entry per BorderEffects item and is selected by the record's
    // value, not by position.
    EXPECT_EQ(frame->rbClassic->text(), language->GetParam(QStringLiteral("Classics")));
    EXPECT_EQ(frame->borderEffects->count(), int(language->GetList(QStringLiteral("BorderEffects")).size()));
    EXPECT_EQ(frame->borderEffects->currentData().toInt(), doc->classic_effect);

    // Switching to Russian and refreshing refills the lists, which must keep the same effect
    // selected.
    ASSERT_TRUE(language->ReplaceLanguage(NLanguage::Russian));
    host->settings.language = NLanguage::Russian;
    host->onFrameRefresh();
    EXPECT_EQ(frame->rbClassic->text(), language->GetParam(QStringLiteral("Classics")));
    EXPECT_EQ(frame->borderColor->itemText(0), language->GetParam(QStringLiteral("Red")));
    EXPECT_EQ(frame->borderEffects->currentData().toInt(), doc->classic_effect);
    // Refilling the lists wrote nothing.
    EXPECT_EQ(doc->classic_effect, 200);
    EXPECT_EQ(doc->classic_color, 0);
}

TEST_F(ProgramFrameTest, PatternEntriesShowPictureAndWidth)
{
    Open();
    frame->rbMagic->setChecked(true);
    // The frame is shown, sized and given its events so the list is laid out before its entry is
    // measured and grabbed.
    frame->show();
    frame->resize(935, 300);
    QCoreApplication::processEvents();
    QListWidget* list = frame->purity_border;
    const QRect entry = list->visualItemRect(list->item(0));
    ASSERT_FALSE(entry.isEmpty());
    const QImage shot = list->viewport()->grab().toImage();
    // The stub's picture is 8 x 2 red LEDs, 20 pixels in and centred.
    const int y = entry.top() + (entry.height() - 2) / 2;
    EXPECT_EQ(shot.pixelColor(entry.left() + 20, y), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(entry.left() + 27, y + 1), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(entry.left() + 28, y), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(entry.left() + 19, y), QColor(Qt::red));
    frame->hide();
}
