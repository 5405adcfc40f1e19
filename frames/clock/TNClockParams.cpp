/*
 * Builds the clock region's parameter panel and keeps it in step with the region's attributes. The
 * panel has five rows, each a one-character number edit beside a colour list, and a background
 * group with the offset text, four arrow buttons and an editor button. Each control carries a
 * "tag" property, and its handler maps the tag to an attribute name, writes the value into doc and
 * redraws the shown region. Every handler returns while the loading flag is up or no region is
 * shown, so controls set with the flag raised write nothing back.
 */
#include "frames/clock/TNClockParams.h"

#include "editor/model/NRegion.h"

#include "document/NSetting.h"
#include "document/NkqRegion.h"

#include "frames/pageeditor/TNhfEditorForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Attribute of each number edit (tags 4..8) and of each colour list (0..4).
const QString kNumberAttributes[] = {QStringLiteral("HourRadius"), QStringLiteral("SecondRadius"),
                                     QStringLiteral("HourHand"), QStringLiteral("MinuteHand"),
                                     QStringLiteral("SecondHand")};
const QString kColourAttributes[] = {QStringLiteral("hourColor"), QStringLiteral("secondColor"),
                                     QStringLiteral("hourHandColor"), QStringLiteral("minuteHandColor"),
                                     QStringLiteral("secondHandColor")};

// Makes a tool button drawn as an arrow, named so it can be looked up by object name; the parent
// widget owns it.
QToolButton* Arrow(const char* name, Qt::ArrowType arrow, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    return b;
}

}  // namespace

TNClockParams::TNClockParams(frames::FrameEnvironment& e, QWidget* parent) : NRegionFrame(e, parent)
{
    setObjectName(QStringLiteral("TNClockParams"));
    AdvPanel2 = frames::CaptionedPanel("AdvPanel2", this);
    auto* grid = new QGridLayout(AdvPanel2);

    // These four arrays run parallel to the attribute tables: row i pairs numberNames[i] and
    // colourNames[i] with kNumberAttributes[i] and kColourAttributes[i], so reordering one without
    // the others makes a control write the wrong attribute.
    const char* numberNames[] = {"hourR", "secR", "hourHand", "minuteHand", "secondHand"};
    const char* colourNames[] = {"hourColor", "secColor", "hourHandColor", "minuteHandColor", "secondHandColor"};
    frames::NumberEdit** numbers[] = {&hourR, &secR, &hourHand, &minuteHand, &secondHand};
    QComboBox** colours[] = {&hourColor, &secColor, &hourHandColor, &minuteHandColor, &secondHandColor};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(AdvPanel2);
        auto* edit = new frames::NumberEdit(1, AdvPanel2);
        edit->setObjectName(QString::fromLatin1(numberNames[i]));
        // The tag is the row plus 4: the hourHand edit in row 2 gets tag 6, and NumberChanged
        // stores it under kNumberAttributes[6 - 4], HourHand.
        edit->setProperty("tag", 4 + i);
        label->setBuddy(edit);
        auto* colour = new QComboBox(AdvPanel2);
        colour->setObjectName(QString::fromLatin1(colourNames[i]));
        colour->setProperty("tag", i);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(colour, i, 2);
        numberLabels[std::size_t(i)] = label;
        *numbers[i] = edit;
        *colours[i] = colour;
        // The lambda captures the edit so the handler knows which row changed; textChanged also
        // fires on SetValue, which is why NumberChanged checks the loading flag.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { NumberChanged(edit); });
        // currentIndexChanged also fires when a list is refilled or selected from code, not only
        // on a user choice; hourColorClick filters those cases out.
        connect(colour, &QComboBox::currentIndexChanged, this, [this, colour] { hourColorClick(colour); });
    }

    AdvGroupBox1 = new QGroupBox(AdvPanel2);
    AdvGroupBox1->setObjectName(QStringLiteral("AdvGroupBox1"));
    auto* bk = new QGridLayout(AdvGroupBox1);
    bkOffset = new QLabel(AdvGroupBox1);
    bkOffset->setObjectName(QStringLiteral("bkOffset"));
    bkOffset->setAutoFillBackground(true);
    bkOffset->setStyleSheet(QStringLiteral("background-color: white;"));
    // The arrows move the background on the panel, whose left and right do
    // not mirror with the interface: the pad keeps left to right, so each
    // arrow sits and points where it moves.
    auto* pad = new QWidget(AdvGroupBox1);
    pad->setObjectName(QStringLiteral("arrowPad"));
    pad->setLayoutDirection(Qt::LeftToRight);
    auto* arrows = new QGridLayout(pad);
    arrows->setContentsMargins(0, 0, 0, 0);
    AdvGlowButton2 = Arrow("AdvGlowButton2", Qt::UpArrow, pad);
    AdvGlowButton3 = Arrow("AdvGlowButton3", Qt::DownArrow, pad);
    AdvGlowButton4 = Arrow("AdvGlowButton4", Qt::LeftArrow, pad);
    AdvGlowButton5 = Arrow("AdvGlowButton5", Qt::RightArrow, pad);
    arrows->addWidget(AdvGlowButton2, 0, 1);
    arrows->addWidget(AdvGlowButton4, 1, 0);
    arrows->addWidget(AdvGlowButton5, 1, 2);
    arrows->addWidget(AdvGlowButton3, 2, 1);
    bkEditor = new QPushButton(AdvGroupBox1);
    bkEditor->setObjectName(QStringLiteral("bkEditor"));
    bk->addWidget(bkOffset, 0, 0);
    bk->addWidget(pad, 1, 0, Qt::AlignHCenter);
    bk->addWidget(bkEditor, 2, 0);
    grid->addWidget(AdvGroupBox1, 0, 3, 5, 1);
    // Tags 0 to 3 are the cases of AdvGlowButton2Click: up, down, left, right.
    const std::pair<QToolButton*, int> moves[] = {
        {AdvGlowButton2, 0}, {AdvGlowButton3, 1}, {AdvGlowButton4, 2}, {AdvGlowButton5, 3}};
    for (auto [button, tag] : moves)
        connect(button, &QToolButton::clicked, this, [this, tag = tag] { AdvGlowButton2Click(tag); });
    connect(bkEditor, &QPushButton::clicked, this, [this] { bkEditorClick(); });

    auto* row = new QHBoxLayout(this);
    row->addWidget(AdvPanel1);
    row->addWidget(AdvPanel2, 1);
}

// Selects in each colour list the index stored in its attribute; an index outside the list leaves
// nothing selected. Without a document the lists keep their selection.
void TNClockParams::SelectColours()
{
    if (!doc)
        return;
    for (int i = 0; i < 5; ++i)
        frames::SelectIndex(*Colours()[std::size_t(i)], doc->GetAttribute(kColourAttributes[i]));
}

void TNClockParams::LoadRegion()
{
    RefreshGeometry();
    for (int i = 0; i < 5; ++i)
        Numbers()[std::size_t(i)]->SetValue(doc->GetAttribute(kNumberAttributes[i]));
    SelectColours();
    ShowBackgroundOffset();
}

// With bkOffsetX 3 and bkOffsetY -2 the label reads "   X : 3   Y : -2"; without a document it is
// emptied.
void TNClockParams::ShowBackgroundOffset()
{
    if (!doc) {
        bkOffset->clear();
        return;
    }
    bkOffset->setText(QStringLiteral("   X : ") + QString::number(doc->GetAttribute(QStringLiteral("bkOffsetX"))) +
                      QStringLiteral("   Y : ") + QString::number(doc->GetAttribute(QStringLiteral("bkOffsetY"))));
}

// Writes the sender's value under the attribute of its tag; an empty edit gives 0, since
// QString::toInt returns 0 for text it cannot read. A tag outside 4..8 writes nothing, keeping the
// index into kNumberAttributes in range.
void TNClockParams::NumberChanged(frames::NumberEdit* sender)
{
    if (loading || !shown)
        return;
    const int tag = sender->property("tag").toInt();
    if (tag < 4 || tag > 8)
        return;
    doc->SetAttribute(kNumberAttributes[tag - 4], sender->Value());
    shown->RefreshPreview();
}

void TNClockParams::hourColorClick(QComboBox* sender)
{
    // A list that is being refilled has nothing chosen.
    if (loading || !shown || sender->currentIndex() < 0)
        return;
    const int tag = sender->property("tag").toInt();
    if (tag < 0 || tag > 4)
        return;
    // The position in the list is stored, not its item data; SelectColours selects by position in
    // turn.
    doc->SetAttribute(kColourAttributes[tag], sender->currentIndex());
    shown->RefreshPreview();
}

// Up lowers bkOffsetY and down raises it; left and right do the same to bkOffsetX. With Y at 5,
// tag 0 stores 4. An unknown tag returns before the label or preview is redrawn.
void TNClockParams::AdvGlowButton2Click(int tag)
{
    if (loading || !shown)
        return;
    const QString x = QStringLiteral("bkOffsetX");
    const QString y = QStringLiteral("bkOffsetY");
    switch (tag) {
    case 0: doc->SetAttribute(y, doc->GetAttribute(y) - 1); break;
    case 1: doc->SetAttribute(y, doc->GetAttribute(y) + 1); break;
    case 2: doc->SetAttribute(x, doc->GetAttribute(x) - 1); break;
    case 3: doc->SetAttribute(x, doc->GetAttribute(x) + 1); break;
    default: return;
    }
    ShowBackgroundOffset();
    shown->RefreshPreview();
}

// Opens the page editor on the shown region's content with its vertical alignment, in single-line
// mode for display effects 202 and 203.
void TNClockParams::bkEditorClick()
{
    if (!shown)
        return;
    NRegion* region = shown;
    const bool singleLine = doc->DispEffect == 202 || doc->DispEffect == 203;
    // The environment's editStreamPage is used when set; otherwise a page editor form is built on
    // a record pointing at the content and run modally.
    if (env.editStreamPage) {
        env.editStreamPage(this, doc->content, int(doc->VAlign), singleLine);
    } else {
        NStreamEdit record{&doc->content, std::int32_t(doc->VAlign), std::uint8_t(singleLine)};
        TNhfEditorForm form(nullptr, record, PageEnv());
        form.exec();
    }
    // The editor is modal, but the region must still be the one shown.
    if (shown == region)
        shown->RefreshPreview();
}

void TNClockParams::ApplyLanguage(int)
{
    if (CaptionsCurrent())
        return;
    LoadingGuard guard(*this); // refilling the lists is no user choice
    ApplyGeometryCaptions();
    AdvPanel2->setTitle(GetParam("ClockParameters"));
    AdvGroupBox1->setTitle(GetParam("Background"));
    bkEditor->setText(GetParam("Editor"));
    numberLabels[0]->setText(GetParam("HourRadius"));
    numberLabels[1]->setText(GetParam("SecondRadius"));
    numberLabels[2]->setText(GetParam("HourHand"));
    numberLabels[3]->setText(GetParam("MinuteHand"));
    numberLabels[4]->setText(GetParam("SecondHand"));
    // Each list is filled anew and SelectColours then picks the stored indices again; the loading
    // flag raised by the guard keeps these changes from reaching hourColorClick.
    for (QComboBox* list : Colours())
        FillColourList(*list);
    SelectColours();
    CaptionsApplied();
}
