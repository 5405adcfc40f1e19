/*
 * Builds the controls shared by the temperature and count-down parameter frames and keeps them in
 * step with the region record `doc`. The constructor lays out the panels and grid rows 2 to 5, and
 * it connects each control to Store, which writes one named attribute and redraws the shown
 * region. Store and every handler return while `loading` is set or when there is no record, so
 * filling the controls never writes back. LoadShared and LoadCaption fill the controls from the
 * record, and ApplySharedLanguage captions them again. ContentChanged saves edits of the rich-text
 * caption into the record's content, but only after the panel accepts them.
 */
#include "frames/temperature/NCaptionFrame.h"

#include "frames/richtext/PictureDialog.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"

#include "editor/model/NRegion.h"

#include "document/FileRead.h"
#include "document/NkqRegion.h"
#include "document/NSetting.h"
#include "ui/DigitFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextDocument>

namespace {

// Creates a digit spin box with an object name for lookup, limited to low..high.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high)
{
    auto* s = new ui::DigitSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(low, high);
    return s;
}

QLabel* Label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Spin boxes without bounds of their own still need a range.
constexpr int kSpinLimit = 9999;

}  // namespace

NCaptionFrame::NCaptionFrame(frames::FrameEnvironment& e, RichTextTools::Member member, QWidget* parent)
    : NRegionFrame(e, parent)
{
    // Left to right come the frame's first panel, the parameter panel and the rich-text panel;
    // only the rich-text panel takes the spare width (stretch 1).
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(AdvPanel1);
    ParamPanel = frames::CaptionedPanel("ParamPanel", this);
    row->addWidget(ParamPanel);
    richPanel = new RichPanel(member, this);
    row->addWidget(richPanel, 1);
    // Pictures placed in the caption are measured against the project's remaining room and the
    // project file limit.
    richPanel->SetPictureRoom([this] { return ProjectRoom(); }, fileread::Limit(fileread::Kind::Project));

    paramGrid = new QGridLayout(ParamPanel);
    UnitFont = new QComboBox(ParamPanel);
    UnitFont->setObjectName(QStringLiteral("UnitFont"));
    CountColor = new QComboBox(ParamPanel);
    CountColor->setObjectName(QStringLiteral("CountColor"));
    UnitColor = new QComboBox(ParamPanel);
    UnitColor->setObjectName(QStringLiteral("UnitColor"));
    // Both positions accept negative values here, but their handler below turns any negative value
    // a user enters into 0.
    PosH = Spin(ParamPanel, "PosH", -kSpinLimit, kSpinLimit);
    PosV = Spin(ParamPanel, "PosV", -kSpinLimit, kSpinLimit);
    PosHMiddle = new QCheckBox(ParamPanel);
    PosHMiddle->setObjectName(QStringLiteral("PosHMiddle"));
    PosVMiddle = new QCheckBox(ParamPanel);
    PosVMiddle->setObjectName(QStringLiteral("PosVMiddle"));
    bgX = Spin(ParamPanel, "bgX", -kSpinLimit, kSpinLimit);
    bgY = Spin(ParamPanel, "bgY", -kSpinLimit, kSpinLimit);
    FontLabel = Label(ParamPanel, "FontLabel");
    HorizontalLabel = Label(ParamPanel, "HorizontalLabel");
    VerticalLabel = Label(ParamPanel, "VerticalLabel");
    BackgroundLabel = Label(ParamPanel, "BackgroundLabel");
    bgXLabel = Label(ParamPanel, "bgXLabel");
    bgXLabel->setText(QStringLiteral("X"));
    bgYLabel = Label(ParamPanel, "bgYLabel");
    bgYLabel->setText(QStringLiteral("Y"));

    // Rows 0 and the last ones belong to the frames; the shared rows are 2..5.
    paramGrid->addWidget(FontLabel, 2, 0);
    paramGrid->addWidget(UnitFont, 2, 1);
    paramGrid->addWidget(CountColor, 2, 2);
    paramGrid->addWidget(UnitColor, 2, 3);
    paramGrid->addWidget(HorizontalLabel, 3, 0);
    paramGrid->addWidget(PosH, 3, 1);
    paramGrid->addWidget(PosHMiddle, 3, 2);
    paramGrid->addWidget(VerticalLabel, 4, 0);
    paramGrid->addWidget(PosV, 4, 1);
    paramGrid->addWidget(PosVMiddle, 4, 2);
    // Each offset with its letter in one cell, under the columns above: a
    // column of its own for each letter and field made the panel wider than
    // the main window leaves it at its starting width.
    paramGrid->addWidget(BackgroundLabel, 5, 0);
    // Puts a letter label and its spin box in one horizontal layout, with the field taking the
    // spare width.
    const auto labelled = [](QLabel* label, QSpinBox* field) {
        auto* pair = new QHBoxLayout;
        pair->addWidget(label);
        pair->addWidget(field, 1);
        return pair;
    };
    paramGrid->addLayout(labelled(bgXLabel, bgX), 5, 1);
    paramGrid->addLayout(labelled(bgYLabel, bgY), 5, 2);

    // activated fires only on a user's choice, not when code selects an index, so loading a record
    // or rebuilding a list stores nothing.
    connect(UnitFont, &QComboBox::activated, this, [this](int i) { Store("FontSize", i); });
    connect(CountColor, &QComboBox::activated, this, [this](int i) { Store("CountColor", i); });
    connect(UnitColor, &QComboBox::activated, this, [this](int i) { Store("UnitColor", i); });
    // Connects a position spin box so that a user's value is stored under its attribute name; the
    // captured name pointer must outlive the connection, which the string literals passed below
    // do.
    auto position = [this](QSpinBox* spin, const char* name) {
        connect(spin, &QSpinBox::valueChanged, this, [this, spin, name](int v) {
            if (loading)
                return;
            // Example: typing -5 sets the box to 0; that re-entry stores 0, and this call stores
            // nothing.
            if (v < 0) {
                spin->setValue(0); // runs this handler again with 0
                return;
            }
            Store(name, v);
        });
    };
    position(PosH, "PosH");
    position(PosV, "PosV");
    // Connects a centring check box: while it is checked, its position field is disabled and the
    // attribute holds 1, otherwise 0.
    auto centre = [this](QCheckBox* box, QSpinBox* spin, const char* name) {
        connect(box, &QCheckBox::clicked, this, [this, box, spin, name] {
            if (loading)
                return;
            spin->setEnabled(!box->isChecked());
            Store(name, box->isChecked() ? 1 : 0);
        });
    };
    centre(PosHMiddle, PosH, "PosHMiddle");
    centre(PosVMiddle, PosV, "PosVMiddle");
    // Offsets may be negative and are stored as they are; Store itself ignores changes made while
    // loading.
    connect(bgX, &QSpinBox::valueChanged, this, [this](int v) { Store("bgX", v); });
    connect(bgY, &QSpinBox::valueChanged, this, [this](int v) { Store("bgY", v); });

    RichTextTools& tools = *richPanel->tools;
    // The vertical alignment is a field of the record, not a named attribute, so it is set here
    // rather than through Store.
    tools.onValign = [this](int v) {
        if (loading || !doc)
            return;
        doc->VAlign = std::uint32_t(v);
        RedrawShown();
    };
    // The picture chooser starts in the project folder and is captioned with the language's
    // "Pictrue" text.
    tools.choosePicture = [this] { return richtools::ChoosePicture(this, env.settings.projDir, GetParam("Pictrue")); };
    tools.onImportError = [this](const QString& text) { ShowMessage(text); };
    // Every change to the caption document, typed or loaded, reaches ContentChanged, which skips
    // those made while loading.
    connect(richPanel->rve->document(), &QTextDocument::contentsChanged, this, [this] { ContentChanged(); });
}

// Writes one named attribute of the record, taking the name as Latin-1, and then redraws.
void NCaptionFrame::Store(const char* name, int value)
{
    if (loading || !doc)
        return;
    doc->SetAttribute(QLatin1String(name), value);
    RedrawShown();
}

void NCaptionFrame::RedrawShown()
{
    // With no region shown, Store still writes the record, but nothing is redrawn.
    if (shown)
        shown->RefreshPreview();
}

void NCaptionFrame::ReshowRegion()
{
    // Geometry comes first, then the size list, whose length depends on the shown region's
    // controller model.
    RefreshGeometry();
    RebuildFontSizes();
}

void NCaptionFrame::RebuildFontSizes()
{
    // With no shown region the size count is 0, and with no record the stored size is 0.
    const int n = shown ? shown->GetFontSizeCount() : 0;
    int size = doc ? doc->GetAttribute(QStringLiteral("FontSize")) : 0;
    // A model without built-in sizes keeps size 0 and shows an empty list.
    const int largest = std::max(n - 1, 0);
    // Example: with a count of 2 and a stored size of 2, largest is 1, so the record is lowered to
    // 1 and that entry is selected.
    if (doc && size > largest) {
        size = largest;
        doc->SetAttribute(QStringLiteral("FontSize"), size);
    }
    // Keeps the list's signals quiet while it is emptied and refilled.
    QSignalBlocker block(UnitFont);
    UnitFont->clear();
    // The list has at most three entries: Small from one size, Middle from two, Large from three.
    if (n >= 1)
        UnitFont->addItem(GetParam("Small"));
    if (n > 1)
        UnitFont->addItem(GetParam("Middle"));
    if (n > 2)
        UnitFont->addItem(GetParam("Large"));
    frames::SelectIndex(*UnitFont, size);
}

void NCaptionFrame::LoadShared()
{
    // Needs a record, because every line below reads doc without a check.
    RebuildFontSizes();
    frames::SelectIndex(*CountColor, doc->GetAttribute(QStringLiteral("CountColor")));
    frames::SelectIndex(*UnitColor, doc->GetAttribute(QStringLiteral("UnitColor")));
    // setValue emits valueChanged, but the position handlers and Store return while loading, so
    // nothing is written back.
    PosH->setValue(doc->GetAttribute(QStringLiteral("PosH")));
    PosV->setValue(doc->GetAttribute(QStringLiteral("PosV")));
    PosHMiddle->setChecked(doc->GetAttribute(QStringLiteral("PosHMiddle")) != 0);
    PosVMiddle->setChecked(doc->GetAttribute(QStringLiteral("PosVMiddle")) != 0);
    // setChecked does not emit clicked, so the fields' enabled state is set here to match the
    // check boxes.
    PosH->setEnabled(!PosHMiddle->isChecked());
    PosV->setEnabled(!PosVMiddle->isChecked());
    bgX->setValue(doc->GetAttribute(QStringLiteral("bgX")));
    bgY->setValue(doc->GetAttribute(QStringLiteral("bgY")));
}

void NCaptionFrame::LoadCaption()
{
    // Shows the record's vertical alignment in the tools first, then loads the content with the
    // frame's texts.
    RichTextTools& tools = *richPanel->tools;
    tools.ShowValign(int(doc->VAlign));
    richPanel->LoadContent(doc->content, FrameTexts());
    tools.textStyleShowing = false;
    tools.paraStyleShowing = false;
}

void NCaptionFrame::ApplySharedLanguage()
{
    ApplyGeometryCaptions();
    ParamPanel->setTitle(GetParam("ParametersSetting"));
    FontLabel->setText(GetParam("Font"));
    HorizontalLabel->setText(GetParam("Horizontal"));
    VerticalLabel->setText(GetParam("Veritical"));
    BackgroundLabel->setText(GetParam("Background"));
    PosHMiddle->setText(GetParam("AlignCenter"));
    PosVMiddle->setText(GetParam("AlignCenter"));
    UnitColor->setToolTip(GetParam("UnitColor"));
    CountColor->setToolTip(GetParam("CountColor"));
    RebuildFontSizes();  // its entries are words of the language
    // After each colour list is refilled, its selection is restored from the record; with no
    // record, index 0 is selected.
    FillColourList(*CountColor);
    frames::SelectIndex(*CountColor, doc ? doc->GetAttribute(QStringLiteral("CountColor")) : 0);
    FillColourList(*UnitColor);
    frames::SelectIndex(*UnitColor, doc ? doc->GetAttribute(QStringLiteral("UnitColor")) : 0);
    richPanel->tools->ApplyTexts(FrameTexts());
}

void NCaptionFrame::ContentChanged()
{
    if (loading || !doc)
        return;
    // The panel decides whether the edit may stand. When it asks, the question goes to `confirm`
    // if that is set, otherwise to an OK/Cancel box where only OK agrees.
    const bool accepted = richPanel->AcceptChange([this] {
        const QString question = GetParam("ReplaceOlderContent");
        return confirm ? confirm(this, question)
                       : QMessageBox::question(this, QString(), question, QMessageBox::Ok | QMessageBox::Cancel) ==
                             QMessageBox::Ok;
    });
    // A refused edit leaves the record's content as it was.
    if (!accepted)
        return;
    // The content is saved only after acceptance, and then the shown region is redrawn.
    richPanel->SaveContent(doc->content);
    RedrawShown();
}
