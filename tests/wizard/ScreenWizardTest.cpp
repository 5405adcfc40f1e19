// The screen-parameter wizard: loading a document into the controls, the
// model limits, the size clamps, presets, defaults and Finish.
#include "tests/firmware/TestSupport.h"

#include "document/NCardType.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "comm/widgets/wizard/TScreenSettingForm.h"
#include "comm/wizard/ScreenWizard.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// SetUp fails the test at once when the language lists are empty, so a missing language directory
// is not mistaken for empty wizard lists. Shown() builds a wizard on the fixture's document and
// loads it.
class Wizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        language = fwtest::English();
        ASSERT_FALSE(language->GetList(QStringLiteral("ScanMode")).empty()) << "language files not found";
    }
    // A wizard on `screen`, shown (lists filled, document loaded).
    std::unique_ptr<ScreenWizard> Shown()
    {
        auto w = std::make_unique<ScreenWizard>(screen, *language);
        w->FormShow();
        return w;
    }
    std::unique_ptr<NLanguage> language;
    NkqFile screen;
};

} // namespace

TEST_F(Wizard, ModelListsSplitTheTableAfterItsNinthRow)
{
    auto w = Shown();
    // The second-generation list holds ids 0 to 8 and the third-generation list ids 10 to 17, in
    // order. Id 9 is in neither list, which a later test uses for a model the table lacks.
    ASSERT_EQ(w->sModule2.Count(), 9);
    ASSERT_EQ(w->sModule.Count(), 8);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(w->sModule2.entries[i].id, i);
    EXPECT_EQ(w->sModule.entries[0].id, 10);
    EXPECT_EQ(w->sModule.entries[7].id, 17);
    EXPECT_EQ(w->sModule.entries[1].text, FindCardType(11)->name);
}

TEST_F(Wizard, LoadsTheModelIntoTheMatchingList)
{
    struct Case {
        std::uint32_t type;
        bool gen3;
        int selected; // in the list of that generation
    };
    // `selected` is a position: model 11 is second in its list because that list starts at id 10,
    // and model 17 is eighth. Only the list of the document's generation is enabled.
    for (const Case& c : {Case{11, true, 1}, Case{3, false, 3}, Case{0, false, 0}, Case{17, true, 7}}) {
        SCOPED_TRACE(c.type);
        screen.type = c.type;
        auto w = Shown();
        EXPECT_EQ(w->gen3, c.gen3);
        const WizardList& on = c.gen3 ? w->sModule : w->sModule2;
        const WizardList& off = c.gen3 ? w->sModule2 : w->sModule;
        EXPECT_EQ(on.current, c.selected);
        EXPECT_TRUE(on.enabled);
        EXPECT_FALSE(off.enabled);
        EXPECT_EQ(w->maxPixels, FindCardType(c.type)->maxPixels);
    }
}

TEST_F(Wizard, LoadsFieldsByIdAndDelaysByPosition)
{
    // Each value differs from what a new document holds, so each control is seen to take the
    // stored value. A ghosting of 51 also unticks the default box.
    screen.width = 2000; // shown as stored, clamped only when left
    screen.height = 7;
    screen.color = 1;
    screen.dataPola = true;
    screen.OEPola = false;
    screen.scanMode = 10;
    screen.frequency = 2;
    screen.clkdelay = 3;
    screen.strdelay = 5;
    screen.btnSetting = 1;
    screen.ghosting = 51;
    auto w = Shown();
    EXPECT_EQ(w->sWidth, 2000);
    EXPECT_EQ(w->sHeight, 7);
    EXPECT_EQ(w->sColor.CurrentId(), 1);
    EXPECT_EQ(w->sDataPola.CurrentId(), 1);
    EXPECT_EQ(w->sOE.CurrentId(), 0);
    EXPECT_EQ(w->sScan.CurrentId(), 10);
    EXPECT_EQ(w->sFrequency.CurrentId(), 2);
    EXPECT_EQ(w->sClkDelay.current, 3);
    EXPECT_EQ(w->sStrDelay.current, 5);
    EXPECT_TRUE(w->rbChangeProgram);
    EXPECT_EQ(w->sOEDelay, 51);
    EXPECT_FALSE(w->sAdvancedUseDefault);
    EXPECT_TRUE(w->advancedEnabled);
}

TEST_F(Wizard, DefaultAdvancedSettingsTickTheDefaultBox)
{
    auto w = Shown(); // a new document holds the default advanced settings
    EXPECT_TRUE(w->sAdvancedUseDefault);
    EXPECT_FALSE(w->advancedEnabled);

    screen.ghosting = 51;
    // Assigning a new wizard destroys the old one; the new one reads the changed ghosting.
    w = Shown();
    EXPECT_FALSE(w->sAdvancedUseDefault);
    EXPECT_TRUE(w->advancedEnabled);

    // Ticking resets page 2 to the defaults; the button setting stays.
    w->sOptimize = 8;
    w->sFrequency.SelectId(3);
    w->rbChangeProgram = true;
    // Ticking the box sets blanking 50, optimisation 3 and frequency id 0, and disables page 2;
    // unticking only enables it again, without restoring the earlier values.
    w->UseDefaultClick(true);
    EXPECT_EQ(w->sOEDelay, 50);
    EXPECT_EQ(w->sOptimize, 3);
    EXPECT_EQ(w->sFrequency.CurrentId(), 0);
    EXPECT_TRUE(w->rbChangeProgram);
    EXPECT_FALSE(w->advancedEnabled);
    w->UseDefaultClick(false);
    EXPECT_TRUE(w->advancedEnabled);
}

TEST_F(Wizard, SizesStayWithinTheModelsLimits)
{
    // Model 11: 49152 pixels, at most 1536 wide and 64 high.
    struct Case {
        std::int32_t width, height, colorId;
        std::int32_t wantWidth, wantHeight; // after leaving height, then width
    };
    const Case cases[] = {
        {128, 30, 0, 128, 24},
        {128, 100, 0, 128, 64},
        {128, 8, 0, 128, 16},
        {5000, 64, 1, 384, 64},
        {5000, 32, 0, 1536, 32},
        {20, 32, 0, 16, 32},
        {133, 32, 0, 128, 32},
    };
    auto w = Shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " colour " << c.colorId);
        w->sColor.SelectId(c.colorId);
        w->sWidth = c.width;
        w->sHeight = c.height;
        // The height is left first, so the width limit is computed from the height already
        // clamped.
        w->HeightExit();
        w->WidthExit();
        EXPECT_EQ(w->sHeight, c.wantHeight);
        EXPECT_EQ(w->sWidth, c.wantWidth);
    }

    // Two colours halve the widest width for the height.
    w->sColor.SelectId(0);
    w->sHeight = 64;
    w->sWidth = 768;
    // 768 is the widest width for one colour at height 64; two colours halve it to 384.
    w->ColorChange(1);
    EXPECT_EQ(w->sWidth, 384);
}

TEST_F(Wizard, ChoosingAModelTakesItsLimitsAndDescribesIt)
{
    auto w = Shown();
    w->sWidth = 1536;
    w->sHeight = 64;
    w->Gen3Click(false);
    EXPECT_TRUE(w->sModule2.enabled);
    EXPECT_FALSE(w->sModule.enabled);
    EXPECT_EQ(w->maxPixels, 49152u) << "switching lists alone changes no limits";

    // Model 6's limits apply at once: the height of 64 drops to 32, and the width falls to 16384 /
    // 32 = 512.
    w->Module2Click(6); // 16384 pixels, 512 x 32
    EXPECT_EQ(w->maxPixels, 16384u);
    EXPECT_EQ(w->maxWidth, 512u);
    EXPECT_EQ(w->maxHeight, 32u);
    EXPECT_EQ(w->sHeight, 32);
    EXPECT_EQ(w->sWidth, 512);

    w->ShowModuleInfo(14);
    const QStringList lines = w->moduleInfo.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], language->GetParam(QStringLiteral("MaximumOfRange")) + QStringLiteral(" : ") +
                            language->GetListParam(QStringLiteral("color"), 0) + QStringLiteral(" -> 128*1024\u00A0px    ") +
                            language->GetListParam(QStringLiteral("color"), 1) + QStringLiteral(" -> 128*512\u00A0px"));
    EXPECT_EQ(lines[1], language->GetParam(QStringLiteral("MaximumOfRegions")) + QStringLiteral(" : 5"));
    EXPECT_EQ(lines[3], language->GetParam(QStringLiteral("CommunicationMode")) + QStringLiteral(" : ") +
                            language->GetParam(QStringLiteral("UDisk")) + QStringLiteral("  ") +
                            language->GetParam(QStringLiteral("Ethernet")) + QStringLiteral("  "));
}

TEST_F(Wizard, PresetsPickListPositions)
{
    struct Case {
        int preset;
        int dataPola, color, oe, scan;
        bool use138;
    };
    // The expected values are list positions, read from `current`, not ids.
    const Case cases[] = {
        {1, 0, 0, 1, 6, true},
        {2, 1, 1, 0, 10, true},
        {3, 0, 1, 0, 0, true}, // colour and OE stay as the preset before left them
        {4, 1, 1, 0, 11, false},
    };
    auto w = Shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        w->Preset(c.preset);
        EXPECT_EQ(w->sDataPola.current, c.dataPola);
        EXPECT_EQ(w->sColor.current, c.color);
        EXPECT_EQ(w->sOE.current, c.oe);
        EXPECT_EQ(w->sScan.current, c.scan);
        EXPECT_EQ(w->sUse138, c.use138);
    }
}

TEST_F(Wizard, FinishWritesTheDocument)
{
    auto w = Shown();
    w->Module2Click(3); // model 3: 65536 pixels, 1536 x 128
    w->Gen3Click(false);
    w->sHeight = 64;
    w->sWidth = 1000;
    w->sColor.entries.push_back({QStringLiteral("three"), 2}); // any id but 0 means two colours
    w->sColor.SelectId(2);
    w->sDataPola.SelectId(1);
    w->sOE.SelectId(0);
    w->sScan.SelectId(7);
    w->sUse138 = false;
    w->UseDefaultClick(false);
    w->sDataMirror.SelectId(1);
    w->sFrequency.SelectId(3);
    w->sOEDelay = 77;
    w->sOptimize = 6;
    // The delay lists are chosen by position, and those positions are what the document stores.
    w->sClkDelay.SelectPosition(2);
    w->sStrDelay.SelectPosition(4);
    w->rbChangeProgram = true;
    // SaveToDocument is the step that writes the controls into the document; nothing above has
    // changed `screen` yet.
    w->SaveToDocument();

    EXPECT_EQ(screen.type, 3u);
    EXPECT_EQ(screen.color, 1);
    EXPECT_EQ(screen.height, 64u);
    EXPECT_EQ(screen.width, 336u); // 65536 / (64 * 3) = 341, cleared to 336
    EXPECT_TRUE(screen.dataPola);
    EXPECT_FALSE(screen.OEPola);
    EXPECT_TRUE(screen.dataMirror);
    EXPECT_EQ(screen.scanMode, 7u);
    EXPECT_FALSE(screen.use138);
    EXPECT_EQ(screen.frequency, 3u);
    EXPECT_EQ(screen.ghosting, 77u);
    EXPECT_EQ(screen.optimize, 6u);
    EXPECT_EQ(screen.clkdelay, 2u);
    EXPECT_EQ(screen.strdelay, 4u);
    EXPECT_EQ(screen.btnSetting, 1u);
}

TEST_F(Wizard, AModelTheTableLacksAllowsNoSizeAndIsKept)
{
    screen.type = 9;
    auto w = Shown();
    EXPECT_TRUE(w->gen3);
    // With no table row there is no selected model and no size limit. A zero height must also give
    // 0 rather than divide, and the save keeps model 9 with a zero size.
    EXPECT_FALSE(w->sModule.HasSelection());
    EXPECT_EQ(w->GetMaxWidth(), 0);
    w->sHeight = 0;
    EXPECT_EQ(w->GetMaxWidth(), 0) << "no division by a height of 0";
    w->SaveToDocument();
    EXPECT_EQ(screen.type, 9u);
    EXPECT_EQ(screen.height, 0u);
    EXPECT_EQ(screen.width, 0u);
}

// Tab walks the first page through the controls a user can act on; the
// model's description, which only shows text, is not a stop where the focus
// would vanish without a mark.
TEST_F(Wizard, TabSkipsTheModelDescription)
{
    QTemporaryDir dir;
    NSetting settings(AppPaths::ForProgramDir(dir.path() + QLatin1Char('/')));
    TScreenSettingForm form(screen, settings, *language, {});
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget* start = QApplication::focusWidget();
    ASSERT_TRUE(start);
    QList<QWidget*> stops;
    // Tab is pressed up to 40 times. The walk stops when the focus is lost, comes back to the
    // first control, or reaches a control already seen.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start || stops.contains(now))
            break;
        stops << now;
    }
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_FALSE(stops.contains(form.moduleInfo));
}

// In the Persian interface the model's description reads right to left, but a
// size such as "64*768" keeps its numbers in written order: the height stays
// to the left of the pixels per row.
TEST_F(Wizard, PersianModelDescriptionKeepsSizesInWrittenOrder)
{
    QTemporaryDir dir;
    NSetting settings(AppPaths::ForProgramDir(dir.path() + QLatin1Char('/')));
    NLanguage persian(NLanguage::Persian, fwtest::LanguageDir());
    QApplication::setLayoutDirection(Qt::RightToLeft);
    TScreenSettingForm form(screen, settings, persian, {});
    form.open();
    // Asking for the document's size lays the text out, so the block has lines and x positions to
    // measure.
    form.moduleInfo->document()->size(); // lays the text out
    const QTextBlock block = form.moduleInfo->document()->firstBlock();
    const QString range = FindCardType(screen.type)->oneColorRange;
    const qsizetype star = range.indexOf(QLatin1Char('*'));
    // The search is for the height followed by "*", taken from the model's one-colour range, in
    // the first line of the description.
    const qsizetype at = block.text().indexOf(range.left(star) + QLatin1Char('*'));
    ASSERT_GE(at, 0) << block.text().toStdString();
    const QTextLayout* layout = block.layout();
    ASSERT_TRUE(layout && layout->lineCount() > 0);
    const QTextLine line = layout->lineForTextPosition(int(at));
    // A character's left edge is the lower of the x positions at its two cursor sides, because
    // right-to-left text can put either side on the left.
    const auto left = [&](qsizetype i) { return std::min(line.cursorToX(int(i)), line.cursorToX(int(i + 1))); };
    EXPECT_LT(left(at), left(at + star + 1)) << "height left of the width: " << block.text().toStdString();
    form.reject();
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// A size in the model's description keeps its unit: where the line wraps, "px"
// stays with its number instead of standing on a line of its own.
TEST_F(Wizard, ModelDescriptionKeepsPixelsWithTheirNumber)
{
    QTemporaryDir dir;
    NSetting settings(AppPaths::ForProgramDir(dir.path() + QLatin1Char('/')));
    for (const NLanguage::NLangType type : {NLanguage::English, NLanguage::Russian, NLanguage::Persian}) {
        NLanguage texts(type, fwtest::LanguageDir());
        QApplication::setLayoutDirection(type == NLanguage::Persian ? Qt::RightToLeft : Qt::LeftToRight);
        for (const NCARDTYPE& card : CardTable()) {
            SCOPED_TRACE(std::to_string(int(type)) + " " + card.name.toStdString());
            screen.type = card.id;
            TScreenSettingForm form(screen, settings, texts, {});
            form.open();
            form.moduleInfo->document()->size(); // lays the text out
            for (QTextBlock block = form.moduleInfo->document()->firstBlock(); block.isValid(); block = block.next()) {
                const QTextLayout* layout = block.layout();
                for (int i = 0; layout && i < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    QString text = block.text().mid(line.textStart(), line.textLength());
                    // The left-to-right and right-to-left marks (U+200E and U+200F) take no width,
                    // so they are removed before checking whether a line starts with "px".
                    text.remove(QChar(0x200E)).remove(QChar(0x200F));
                    EXPECT_NE(text.trimmed(), QStringLiteral("px")) << block.text().toStdString();
                    EXPECT_FALSE(text.trimmed().startsWith(QStringLiteral("px"))) << block.text().toStdString();
                }
            }
            form.reject();
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(Wizard, WindowFinishAcceptsAndCloseLeavesTheDocument)
{
    QTemporaryDir dir;
    NSetting settings(AppPaths::ForProgramDir(dir.path() + QLatin1Char('/')));
    {
        TScreenSettingForm form(screen, settings, *language, {});
        form.open();
        // A new document shows model 11 in the third-generation list with the second list
        // disabled; the frequency is disabled because the default box is ticked.
        EXPECT_EQ(form.RadioButton3->text(), QStringLiteral("P3.75(Φ5)"));
        EXPECT_EQ(form.sReadBack->text(), language->GetParam(QStringLiteral("Readback")));
        EXPECT_EQ(form.sModule->currentText(), FindCardType(11)->name);
        EXPECT_FALSE(form.sModule2->isEnabled());
        EXPECT_FALSE(form.sFrequency->isEnabled());
        form.sHeight->setText(QStringLiteral("64"));
        // setText alone does not emit textEdited, so the signal is emitted by hand, as typing
        // would emit it.
        emit form.sHeight->textEdited(form.sHeight->text());
        form.sColor->setCurrentIndex(1);
        form.reject();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(screen.height, 32u);
    EXPECT_EQ(screen.color, 0);

    TScreenSettingForm form(screen, settings, *language, {});
    form.open();
    form.sWidth->setText(QStringLiteral("1000"));
    emit form.sWidth->textEdited(form.sWidth->text());
    // The preset sets two colours, so at height 32 model 11 allows 49152 / (32 * 2) = 768 columns,
    // and the typed 1000 is saved as 768.
    form.RadioButton2->click(); // P16: two colours, static scan
    form.sAdvancedFinsh->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(screen.color, 1);
    EXPECT_EQ(screen.scanMode, 10u);
    EXPECT_EQ(screen.width, 768u);
}

// A model change can leave programs with more regions than the new model
// takes (regions are refused only when added). Finish warns first, naming
// them; nothing is deleted for the user.
TEST_F(Wizard, FinishWarnsWhenProgramsHoldMoreRegionsThanTheNewModelTakes)
{
    QTemporaryDir dir;
    NSetting settings(AppPaths::ForProgramDir(dir.path() + QLatin1Char('/')));
    struct Case {
        const char* label;
        std::uint32_t model;   // chosen in the wizard
        bool confirm;          // the answer to the warning, when there is one
        bool warned;
        std::uint32_t typeAfter;
    };
    const Case cases[] = {
        {"within the new limit", 12, false, false, 12},
        {"over the limit, cancelled", 11, false, true, 8},
        {"over the limit, confirmed", 11, true, true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NkqFile doc;
        doc.type = 8;   // 5 regions per program
        NkqProgram* crowded = doc.AddProgram();
        crowded->name = QStringLiteral("Menu");
        // Four regions fit model 8's five. The warning below gives "Menu" 4 against model 11's 3,
        // while "Light", with one region, is not named.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(crowded->AddRegion(RegionText));
        NkqProgram* light = doc.AddProgram();
        light->name = QStringLiteral("Light");
        ASSERT_TRUE(light->AddRegion(RegionText));

        TScreenSettingForm form(doc, settings, *language, {});
        form.open();
        // On its round button: the button's middle may lie past its caption.
        QTest::mouseClick(form.BTNGen3, Qt::LeftButton, {}, QPoint(6, form.BTNGen3->height() / 2));
        ASSERT_TRUE(form.Logic().gen3);
        // The third-generation list starts at id 10 and runs in order, so id minus 10 is the list
        // index.
        form.sModule->setCurrentIndex(int(c.model) - 10);
        ASSERT_EQ(form.Logic().sModule.CurrentId(), std::int32_t(c.model));

        QString warning;
        // A zero-delay timer runs inside the message box's own event loop, once the box is
        // showing, and answers it. When Finish shows no box, the timer finds no modal widget and
        // does nothing.
        QTimer::singleShot(0, &form, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            warning = box->text();
            if (c.confirm)
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QTest::mouseClick(form.sModuleFinsh, Qt::LeftButton);

        EXPECT_EQ(!warning.isEmpty(), c.warned) << warning.toStdString();
        if (c.warned) {
            EXPECT_TRUE(warning.contains(QStringLiteral("Menu : ") +
                                         language->GetParam(QStringLiteral("ProgramRegionsOverLimit")).arg(4).arg(3)))
                << warning.toStdString();
            EXPECT_FALSE(warning.contains(QStringLiteral("Light"))) << warning.toStdString();
        }
        // A cancelled warning leaves the wizard open and the model at 8. A confirmed one closes it
        // and saves model 11, and every region stays either way.
        EXPECT_EQ(form.isVisible(), c.warned && !c.confirm) << "a cancelled warning keeps the wizard open";
        EXPECT_EQ(doc.type, c.typeAfter);
        EXPECT_EQ(crowded->GetRegionCount(), 4u) << "no region is deleted for the user";
    }
}
