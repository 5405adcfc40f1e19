/*
 * Edits a clock region's record: single or multi-line display, font size, spacing, the
 * replaceLocation flag, and for each of the date, week and time lines whether it shows, its style
 * and its colour. All of these are kept as named attributes. Each control carries an integer "tag"
 * property that picks its attribute: lists 0 to 6 index kListAttributes, check boxes 0 to 2 index
 * kShow, and 7 marks replaceLocation. Each user handler returns while loading or with no shown
 * region; otherwise it writes one attribute and calls AfterEdit, which refreshes the region and
 * the local preview. Loads and refills run under LoadingGuard so that the signals they set off
 * store nothing.
 */
#include "frames/time/TNTimeParams.h"

#include "display/dials/TimeRegion.h"
#include "editor/model/NRegion.h"

#include "document/NkqRegion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>

namespace {

const QString kSize = QStringLiteral("size");
// Indexed by line (0 date, 1 week, 2 time), matching the tags of the show check boxes.
const QString kShow[] = {QStringLiteral("showDate"), QStringLiteral("showWeek"), QStringLiteral("showTime")};
// Attributes of the lists by tag: 0..3 size and styles, 4..6 colours.
const QString kListAttributes[] = {QStringLiteral("size"),      QStringLiteral("dateStyle"),
                                   QStringLiteral("weekStyle"), QStringLiteral("timeStyle"),
                                   QStringLiteral("dateColor"), QStringLiteral("weekColor"),
                                   QStringLiteral("timeColor")};
// Lies outside 0..6, so unitSizeClick can tell the check box from the lists.
constexpr int kReplaceLocationTag = 7;

// Builds a list carrying its tag, which picks the attribute the list writes.
QComboBox* List(const char* name, int tag, QWidget* parent, const QStringList& items = {})
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setProperty("tag", tag);
    combo->addItems(items);
    return combo;
}

QCheckBox* Check(const char* name, int tag, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("tag", tag);
    return box;
}

}  // namespace

TNTimeParams::TNTimeParams(frames::FrameEnvironment& e, QWidget* parent) : NRegionFrame(e, parent)
{
    setObjectName(QStringLiteral("TNTimeParams"));
    AdvPanel2 = frames::CaptionedPanel("AdvPanel2", this);
    auto* grid = new QGridLayout(AdvPanel2);

    useSingleLine = new QRadioButton(AdvPanel2);
    useSingleLine->setObjectName(QStringLiteral("useSingleLine"));
    useSingleLine->setChecked(true);
    useMultiLine = new QRadioButton(AdvPanel2);
    useMultiLine->setObjectName(QStringLiteral("useMultiLine"));
    unitSize = List("unitSize", 0, AdvPanel2);
    unitSpaceLabel = new QLabel(AdvPanel2);
    unitSpace = new frames::NumberEdit(2, AdvPanel2);
    unitSpace->setObjectName(QStringLiteral("unitSpace"));
    replaceLocation = Check("replaceLocation", kReplaceLocationTag, AdvPanel2);
    showDate = Check("showDate", 0, AdvPanel2);
    showWeek = Check("showWeek", 1, AdvPanel2);
    showTime = Check("showTime", 2, AdvPanel2);
    // All three lines are shown until a record is loaded.
    for (QCheckBox* box : {showDate, showWeek, showTime})
        box->setChecked(true);
    // Style names as the controller knows them; not translated.
    dateStyle = List("dateStyle", 1, AdvPanel2,
                     {QStringLiteral("YYYY/MM/DD"), QStringLiteral("MM/DD/YYYY"), QStringLiteral("DD/MM/YYYY"),
                      QStringLiteral("Jan DD,YYYY"), QStringLiteral("DD Jan,YYYY"), QStringLiteral("YYYY年MM月DD日"),
                      QStringLiteral("MM月DD日")});
    weekStyle = List("weekStyle", 2, AdvPanel2,
                     {QStringLiteral("星期一"), QStringLiteral("Mon"), QStringLiteral("Monday"), QStringLiteral("Pazar"),
                      QStringLiteral("دوشنبه")});
    timeStyle = List("timeStyle", 3, AdvPanel2,
                     {QStringLiteral("HH:MM:SS"), QStringLiteral("HH:MM"), QStringLiteral("HH时MM分SS秒"),
                      QStringLiteral("HH时MM分"), QStringLiteral("HH時MM分SS秒"), QStringLiteral("HH時MM分")});
    dateColor = List("dateColor", 4, AdvPanel2);
    weekColor = List("weekColor", 5, AdvPanel2);
    timeColor = List("timeColor", 6, AdvPanel2);

    grid->addWidget(useSingleLine, 0, 0);
    grid->addWidget(useMultiLine, 0, 1);
    grid->addWidget(unitSize, 1, 0, 1, 2);
    grid->addWidget(unitSpaceLabel, 1, 2);
    grid->addWidget(unitSpace, 1, 3);
    grid->addWidget(replaceLocation, 2, 0, 1, 4);
    grid->addWidget(showDate, 3, 0);
    grid->addWidget(dateStyle, 3, 1, 1, 2);
    grid->addWidget(dateColor, 3, 3);
    grid->addWidget(showWeek, 4, 0);
    grid->addWidget(weekStyle, 4, 1, 1, 2);
    grid->addWidget(weekColor, 4, 3);
    grid->addWidget(showTime, 5, 0);
    grid->addWidget(timeStyle, 5, 1, 1, 2);
    grid->addWidget(timeColor, 5, 3);

    AdvPanel3 = frames::CaptionedPanel("AdvPanel3", this);
    // The filter lets a resize of this panel re-centre the preview.
    AdvPanel3->installEventFilter(this);
    previewPanel = new QWidget(AdvPanel3);
    previewPanel->setObjectName(QStringLiteral("previewPanel"));
    previewPanel->setAutoFillBackground(true);
    QPalette pal = previewPanel->palette();
    // A grey background frames the preview image.
    pal.setColor(QPalette::Window, QColor(102, 102, 102));
    previewPanel->setPalette(pal);
    previewImage = new QLabel(previewPanel);
    previewImage->setObjectName(QStringLiteral("previewImage"));

    auto* row = new QHBoxLayout(this);
    row->addWidget(AdvPanel1);
    row->addWidget(AdvPanel2);
    row->addWidget(AdvPanel3, 1);

    // Switching buttons emits toggled on both of them; only the one turning on acts, so a switch
    // stores once.
    connect(useSingleLine, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            useSingleLineClick(0);
    });
    connect(useMultiLine, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            useSingleLineClick(1);
    });
    for (QComboBox* list : {unitSize, dateStyle, weekStyle, timeStyle, dateColor, weekColor, timeColor})
        connect(list, &QComboBox::currentIndexChanged, this, [this, list] { unitSizeClick(list); });
    connect(replaceLocation, &QCheckBox::toggled, this, [this] { unitSizeClick(replaceLocation); });
    for (QCheckBox* box : {showDate, showWeek, showTime})
        connect(box, &QCheckBox::toggled, this,
                [this, box](bool on) { showDateClick(box->property("tag").toInt(), on); });
    connect(unitSpace, &QLineEdit::textChanged, this, [this] { unitSpaceChange(); });
}

void TNTimeParams::FillSizeList()
{
    if (!shown)
        return;
    LoadingGuard guard(*this); // refilling is no user choice
    const int n = shown->GetFontSizeCount();
    // A model without built-in sizes keeps the stored size.
    if (n >= 1 && doc->GetAttribute(kSize) > n - 1)
        doc->SetAttribute(kSize, n - 1);
    unitSize->clear();
    if (n >= 1)
        unitSize->addItem(GetParam("Small"));
    if (n >= 2)
        unitSize->addItem(GetParam("Middle"));
    if (n >= 3)
        unitSize->addItem(GetParam("Large"));
    frames::SelectIndex(*unitSize, doc->GetAttribute(kSize));
}

// Any nonzero display value selects multi-line. The toggled signal this sets off reaches
// useSingleLineClick, which ignores it while loading.
void TNTimeParams::SelectDisplayMode(int value)
{
    (value != 0 ? useMultiLine : useSingleLine)->setChecked(true);
}

void TNTimeParams::SetLineShown(int line, bool shownFlag)
{
    if (line < 0 || line > 2)
        return;
    QCheckBox* boxes[] = {showDate, showWeek, showTime};
    QComboBox* styles[] = {dateStyle, weekStyle, timeStyle};
    QComboBox* colours[] = {dateColor, weekColor, timeColor};
    // The box is set only when it differs; a user's toggle arrives here with the box already
    // matching.
    if (boxes[line]->isChecked() != shownFlag)
        boxes[line]->setChecked(shownFlag);
    // A hidden line's style and colour lists are disabled.
    styles[line]->setEnabled(shownFlag);
    colours[line]->setEnabled(shownFlag);
    // The attribute is written on every call, loads included, where it receives the value just
    // read.
    if (doc)
        doc->SetAttribute(kShow[line], shownFlag ? 1 : 0);
}

void TNTimeParams::SelectListsFromRegion()
{
    if (!doc)
        return;
    LoadingGuard guard(*this);
    // The array order matches tags 0 to 6 and kListAttributes.
    QComboBox* lists[] = {unitSize, dateStyle, weekStyle, timeStyle, dateColor, weekColor, timeColor};
    for (int tag = 0; tag < 7; ++tag)
        frames::SelectIndex(*lists[tag], doc->GetAttribute(kListAttributes[tag]));
}

void TNTimeParams::ReshowRegion()
{
    RefreshGeometry();
    FillSizeList();
}

void TNTimeParams::LoadRegion()
{
    // The size list is filled before SelectListsFromRegion, which selects the stored size,
    // possibly lowered, in it.
    RefreshGeometry();
    FillSizeList();
    SelectDisplayMode(doc->GetAttribute(QStringLiteral("display")));
    unitSpace->SetValue(doc->GetAttribute(QStringLiteral("space")));
    replaceLocation->setChecked(doc->GetAttribute(QStringLiteral("replaceLocation")) != 0);
    for (int line = 0; line < 3; ++line)
        SetLineShown(line, doc->GetAttribute(kShow[line]) != 0);
    SelectListsFromRegion();
    RefreshPreview();
}

void TNTimeParams::AfterEdit()
{
    // Needs a shown region; the handlers check for one before calling.
    shown->RefreshPreview();
    RefreshPreview();
}

void TNTimeParams::useSingleLineClick(int tag)
{
    if (loading || !shown)
        return;
    doc->SetAttribute(QStringLiteral("display"), tag);
    AfterEdit();
}

void TNTimeParams::unitSizeClick(QWidget* sender)
{
    if (loading || !shown)
        return;
    const int tag = sender->property("tag").toInt();
    if (tag == kReplaceLocationTag) {
        doc->SetAttribute(QStringLiteral("replaceLocation"), replaceLocation->isChecked() ? 1 : 0);
    } else if (auto* list = qobject_cast<QComboBox*>(sender); list && tag >= 0 && tag < 7) {
        // An emptied list (index -1) stores nothing and refreshes nothing.
        if (list->currentIndex() < 0)
            return;
        doc->SetAttribute(kListAttributes[tag], list->currentIndex());
    } else {
        return;
    }
    AfterEdit();
}

void TNTimeParams::showDateClick(int tag, bool checked)
{
    if (loading || !shown)
        return;
    SetLineShown(tag, checked);
    AfterEdit();
}

void TNTimeParams::unitSpaceChange()
{
    if (loading || !shown)
        return;
    // The number field's value is stored as "space" on every text change.
    doc->SetAttribute(QStringLiteral("space"), unitSpace->Value());
    AfterEdit();
}

void TNTimeParams::RefreshPreview()
{
    // Cleared first, so that without a record the preview is empty and the panel shrinks to its
    // 10-pixel frame.
    previewBitmap = QImage();
    if (doc) {
        // env.drawTime, when set, replaces the built-in drawing of the clock.
        if (env.drawTime) {
            previewBitmap = env.drawTime(*doc);
        } else {
            const NkqRegion* region = doc;
            // Draws from the record's attributes and the system clock.
            previewBitmap = dials::DrawTime([region](const QString& name) { return region->GetAttribute(name); },
                                            dials::SystemClock());
        }
        // What the region's LEDs show: a drawing taller or wider than the
        // region is cut as it is there.
        previewBitmap = dials::ShownInRegion(previewBitmap, int(doc->RegionW), int(doc->RegionH));
    }
    // The image sits 5 pixels inside a panel that is 10 pixels larger. Example: a 100 by 40 image
    // in a 300 by 200 AdvPanel3 gives a 110 by 50 panel placed at (95, 75).
    previewImage->setPixmap(QPixmap::fromImage(previewBitmap));
    previewImage->resize(previewBitmap.size());
    previewImage->move(5, 5);
    previewPanel->resize(previewBitmap.width() + 10, previewBitmap.height() + 10);
    previewPanel->move((AdvPanel3->width() - previewPanel->width()) / 2,
                       (AdvPanel3->height() - previewPanel->height()) / 2);
}

bool TNTimeParams::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvPanel3 && event->type() == QEvent::Resize)
        RefreshPreview(); // keeps the preview centred
    return NRegionFrame::eventFilter(watched, event);
}

void TNTimeParams::ApplyLanguage(int)
{
    if (CaptionsCurrent())
        return;
    // The guard keeps the refilled lists, whose selections change, from storing anything.
    LoadingGuard guard(*this);
    ApplyGeometryCaptions();
    AdvPanel2->setTitle(GetParam("TimeParameters"));
    useMultiLine->setText(GetParam("MultiLine"));
    useSingleLine->setText(GetParam("SingleLine"));
    FillSizeList();
    unitSpaceLabel->setText(GetParam("Space"));
    replaceLocation->setText(GetParam("DateAndWeekLocationReplaced"));
    showDate->setText(GetParam("ShowDate"));
    showWeek->setText(GetParam("ShowWeek"));
    showTime->setText(GetParam("ShowTime"));
    // The colour lists are refilled in the new language; SelectListsFromRegion then selects the
    // stored entries again.
    for (QComboBox* list : {dateColor, weekColor, timeColor})
        FillColourList(*list);
    SelectListsFromRegion();
    CaptionsApplied();
}
