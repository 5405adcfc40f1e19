// The time frame: what each control stores, the size list that follows the
// controller model, and the frame's own preview.
#include "tests/support/FramesFixture.h"

#include "frames/time/TNTimeParams.h"

#include "display/dials/TimeRegion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace framestest;

class TimeFrameTest : public FramesTest {
protected:
    // Makes a 128 x 32 screen of the given model with one time region; the frame's size list
    // depends on that model, 11 by default.
    void Open(std::uint32_t model = 11)
    {
        screen = NewScreen(128, 32, model);
        region = NewRegion(screen, RegionTime);
        // static_cast takes the frame for RegionTime to be a TNTimeParams; the ASSERT below checks
        // that it shows the new region.
        frame = static_cast<TNTimeParams*>(set->RegionFrame(RegionTime));
        ASSERT_EQ(frame->shown, region);
    }
    // Reads an attribute of the region's document by name, as the frame stored it.
    std::int32_t Attr(const char* name) const { return region->document->GetAttribute(QString::fromLatin1(name)); }

    NFile* screen = nullptr;
    NRegion* region = nullptr;
    TNTimeParams* frame = nullptr;
};

TEST_F(TimeFrameTest, NewRegionShowsItsDefaults)
{
    Open();
    EXPECT_TRUE(frame->useSingleLine->isChecked());
    // Model 11 offers three sizes; StoredSizeFollowsTheModelsSizes uses a model with two.
    ASSERT_EQ(frame->unitSize->count(), 3);
    EXPECT_EQ(frame->unitSize->currentText(), language->GetParam(QStringLiteral("Small")));
    EXPECT_EQ(frame->unitSpace->text(), QStringLiteral("0"));
    for (QCheckBox* box : {frame->showDate, frame->showWeek, frame->showTime})
        EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(frame->dateStyle->currentText(), QStringLiteral("YYYY/MM/DD"));
    EXPECT_EQ(frame->weekStyle->currentText(), QStringLiteral("星期一"));
    EXPECT_EQ(frame->timeStyle->currentText(), QStringLiteral("HH:MM:SS"));
    for (QComboBox* list : {frame->dateStyle, frame->weekStyle, frame->timeStyle, frame->dateColor,
                            frame->weekColor, frame->timeColor}) {
        EXPECT_TRUE(list->isEnabled());
    }
    for (QComboBox* list : {frame->dateColor, frame->weekColor, frame->timeColor})
        EXPECT_EQ(list->currentText(), QStringLiteral("Red"));
}

// Every edit must store its attribute and redraw exactly once in the region and once in the
// preview.
TEST_F(TimeFrameTest, EditsStoreTheirAttributeAndRedrawRegionAndPreview)
{
    Open();
    struct Case {
        const char* attribute;
        std::function<void()> edit;
        std::int32_t stored;
    };
    // In each case the list index or check state equals the stored value. The display and
    // replaceLocation pairs run in order, the second undoing the first.
    const Case cases[] = {
        {"display", [&] { frame->useMultiLine->setChecked(true); }, 1},
        {"display", [&] { frame->useSingleLine->setChecked(true); }, 0},
        {"size", [&] { frame->unitSize->setCurrentIndex(2); }, 2},
        {"dateStyle", [&] { frame->dateStyle->setCurrentIndex(6); }, 6},
        {"weekStyle", [&] { frame->weekStyle->setCurrentIndex(4); }, 4},
        {"timeStyle", [&] { frame->timeStyle->setCurrentIndex(5); }, 5},
        {"dateColor", [&] { frame->dateColor->setCurrentIndex(1); }, 1},
        {"weekColor", [&] { frame->weekColor->setCurrentIndex(2); }, 2},
        {"timeColor", [&] { frame->timeColor->setCurrentIndex(1); }, 1},
        {"replaceLocation", [&] { frame->replaceLocation->setChecked(true); }, 1},
        {"replaceLocation", [&] { frame->replaceLocation->setChecked(false); }, 0},
        {"showTime", [&] { frame->showTime->setChecked(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // Counters from the fixture, read before each edit; exactly one more of each means an edit
        // neither skips nor repeats a redraw.
        const int renders = host->renders;
        const int drawings = timeDrawings;
        c.edit();
        EXPECT_EQ(Attr(c.attribute), c.stored);
        EXPECT_EQ(host->renders, renders + 1);
        EXPECT_EQ(timeDrawings, drawings + 1);
    }
}

// Turning the week line off disables only its own style and colour; turning it on again enables
// them again.
TEST_F(TimeFrameTest, HidingALineDisablesItsStyleAndColour)
{
    Open();
    frame->showWeek->setChecked(false);
    EXPECT_EQ(Attr("showWeek"), 0);
    EXPECT_FALSE(frame->weekStyle->isEnabled());
    EXPECT_FALSE(frame->weekColor->isEnabled());
    EXPECT_TRUE(frame->dateStyle->isEnabled());
    frame->showWeek->setChecked(true);
    EXPECT_EQ(Attr("showWeek"), 1);
    EXPECT_TRUE(frame->weekColor->isEnabled());
}

TEST_F(TimeFrameTest, SpacingIsStoredAtEveryKeystroke)
{
    Open();
    // Clearing the default 0 lets the keys build 1, then 12.
    frame->unitSpace->clear();
    QTest::keyClick(frame->unitSpace, Qt::Key_1);
    EXPECT_EQ(Attr("space"), 1);
    QTest::keyClick(frame->unitSpace, Qt::Key_2);
    EXPECT_EQ(Attr("space"), 12);
    QTest::keyClick(frame->unitSpace, Qt::Key_3); // two characters at most
    // The refused third key leaves 12 stored.
    EXPECT_EQ(Attr("space"), 12);
}

TEST_F(TimeFrameTest, StoredSizeFollowsTheModelsSizes)
{
    // Model 0 lists two sizes, so index 2 is out of range for it.
    Open(0); // a model with two built-in sizes
    ASSERT_EQ(frame->unitSize->count(), 2);
    // A size the model does not offer is lowered when the region is shown.
    NRegion* other = NewRegion(screen, RegionTime, true);
    other->document->SetAttribute(QStringLiteral("size"), 2);
    control->SelectRegion(0, 0, 0);
    control->SelectRegion(0, 1, 0);
    // The stored 2 is shown as Middle, index 1, and written back as 1.
    EXPECT_EQ(frame->unitSize->currentText(), language->GetParam(QStringLiteral("Middle")));
    EXPECT_EQ(other->document->GetAttribute(QStringLiteral("size")), 1);

    // Each region shows its own size.
    control->SelectRegion(0, 0, 0);
    // The first region kept its own size, index 0.
    EXPECT_EQ(frame->unitSize->currentIndex(), 0);

    // The screen's model changes: showing the same region again lists the
    // new sizes and lowers the stored one.
    region->document->SetAttribute(QStringLiteral("size"), 1);
    screen->document->type = 11;
    control->SelectRegion(0, 0, 0);
    // Model 11 lists three sizes again.
    EXPECT_EQ(frame->unitSize->count(), 3);
    screen->document->type = 99; // not in the table: no sizes
    control->SelectRegion(0, 0, 0);
    EXPECT_EQ(frame->unitSize->count(), 0);
    // With no sizes listed, the stored size is left at 1 rather than lowered.
    EXPECT_EQ(Attr("size"), 1);
}

TEST_F(TimeFrameTest, LoadedShowFlagsAreStoredBackAsZeroOrOne)
{
    Open();
    NRegion* other = NewRegion(screen, RegionTime, true);
    // A flag loaded as any nonzero value is shown checked and stored back as 1, so showDate 5
    // becomes 1.
    other->document->SetAttribute(QStringLiteral("showDate"), 5);
    other->document->SetAttribute(QStringLiteral("showWeek"), 0);
    // Display 3 is shown as several lines.
    other->document->SetAttribute(QStringLiteral("display"), 3);
    control->SelectRegion(0, 0, 0);
    control->SelectRegion(0, 1, 0);
    EXPECT_TRUE(frame->showDate->isChecked());
    EXPECT_FALSE(frame->showWeek->isChecked());
    EXPECT_FALSE(frame->weekStyle->isEnabled());
    EXPECT_TRUE(frame->useMultiLine->isChecked());
    EXPECT_EQ(other->document->GetAttribute(QStringLiteral("showDate")), 1);
    EXPECT_EQ(other->document->GetAttribute(QStringLiteral("display")), 3); // shown, not rewritten
}

TEST_F(TimeFrameTest, PreviewIsFramedAndCentred)
{
    Open();
    // With drawings of 30 x 12 the panel is 40 x 22, a 5-pixel margin on each side with the image
    // at (5, 5).
    timeDrawingSize = QSize(30, 12);
    frame->show();
    frame->resize(900, 201); // resizing the preview panel draws and centres again
    // Delivers the resize, so that the preview is drawn and centred before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->previewBitmap.size(), QSize(30, 12));
    EXPECT_EQ(frame->previewPanel->size(), QSize(40, 22));
    EXPECT_EQ(frame->previewImage->pos(), QPoint(5, 5));
    const QSize panel = frame->AdvPanel3->size();
    // Centred in AdvPanel3: for a panel of 300 x 200 the position would be (130, 89).
    EXPECT_EQ(frame->previewPanel->pos(), QPoint((panel.width() - 40) / 2, (panel.height() - 22) / 2));
    frame->hide();
}

TEST_F(TimeFrameTest, PreviewComesFromTheTimeRendererByDefault)
{
    // With drawTime cleared, the frame draws with the time renderer, so the picture's width
    // depends on which lines are shown.
    set->Environment().drawTime = nullptr;
    Open();
    EXPECT_FALSE(frame->previewBitmap.isNull());
    const int wide = frame->previewBitmap.width();
    // Hiding the date and the day leaves only the time of day: narrower.
    frame->showDate->setChecked(false);
    frame->showWeek->setChecked(false);
    EXPECT_FALSE(frame->previewBitmap.isNull());
    EXPECT_LT(frame->previewBitmap.width(), wide);
    // The preview widget takes the bitmap's size.
    EXPECT_EQ(frame->previewImage->size(), frame->previewBitmap.size());
}

// Two lines of the middle size, 4 rows apart, are taller than 32 rows: a
// region of 32 rows shows the middle 32 on its LEDs, and the frame's own
// preview shows the same rows, not the whole drawing.
TEST_F(TimeFrameTest, PreviewShowsWhatTheRegionsLedsShow)
{
    set->Environment().drawTime = nullptr;
    Open();
    frame->useMultiLine->setChecked(true);
    frame->unitSize->setCurrentIndex(1);
    frame->showTime->setChecked(false); // no seconds ticking between the drawings
    // Set on the document, not through the frame, so the RefreshPreview call below is what draws
    // it.
    region->document->SetAttribute(QStringLiteral("space"), 4);
    ASSERT_EQ(region->document->RegionH, 32u);
    const NkqRegion* doc = region->document;
    // The expected drawing is made the same way, from the region's attributes and the system
    // clock.
    const QImage whole = dials::DrawTime([doc](const QString& name) { return doc->GetAttribute(name); },
                                         dials::SystemClock());
    ASSERT_GT(whole.height(), 32);
    // The picture the region's LEDs are made from.
    const QImage leds = dials::CentreInRegion(whole, 128, 32);

    frame->RefreshPreview();
    ASSERT_EQ(frame->previewBitmap.size(), QSize(whole.width(), 32));
    // Cropping leds at x = (128 - width) / 2 gives back the drawing's own columns; a drawing 100
    // wide starts at column 14. Only the rows are cut, not the width.
    EXPECT_EQ(frame->previewBitmap, leds.copy((128 - whole.width()) / 2, 0, whole.width(), 32));
    EXPECT_EQ(frame->previewImage->size(), QSize(whole.width(), 32));
}
