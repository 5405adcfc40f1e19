/*
 * Builds the parameter frame of a screen and keeps its widgets and the open screen document in
 * step. The constructor lays out three panels (summary, brightness, power times) and wires each
 * widget to a handler. SetScreen loads every value from the document's fields under a
 * LoadingGuard, and the handlers write a changed value back only when loading is false and doc is
 * set. The brightness mode buttons pick a page of a stacked widget whose page index equals the
 * stored mode. Unbind drops the document when its screen object goes away.
 */
#include "frames/screen/TNScreenParams.h"

#include "frames/family/FrameWidgets.h"
#include "frames/family/TimeOfDay.h"
#include "editor/model/NFile.h"

#include "document/NkqFile.h"
#include "ui/DateTimeFields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Creates a widget of type W as a child of parent, with its object name set.
template <typename W>
W* Named(const QString& name, QWidget* parent)
{
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}

QSlider* LevelBar(const QString& name, QWidget* parent)
{
    auto* bar = Named<QSlider>(name, parent);
    bar->setOrientation(Qt::Horizontal);
    // Levels 0..49, which LevelText shows as 2%..100%.
    bar->setRange(0, 49);
    return bar;
}

QTimeEdit* TimePicker(const QString& name, QWidget* parent)
{
    auto* picker = ui::NewDateTimeField<QTimeEdit>(parent, QStringLiteral("HH:mm:ss"));
    picker->setObjectName(name);
    return picker;
}

// These three helpers map a step to one of the document's three matching fields; step must be 0, 1
// or 2, as every caller's loop keeps it.
std::uint32_t& LumiTime(NkqFile& doc, int step)
{
    std::uint32_t* fields[] = {&doc.lumiTime0, &doc.lumiTime1, &doc.lumiTime2};
    return *fields[step];
}
std::uint32_t& LumiValue(NkqFile& doc, int step)
{
    std::uint32_t* fields[] = {&doc.lumiValue0, &doc.lumiValue1, &doc.lumiValue2};
    return *fields[step];
}
bool& LumiUse(NkqFile& doc, int step)
{
    bool* fields[] = {&doc.lumiUse0, &doc.lumiUse1, &doc.lumiUse2};
    return *fields[step];
}

}  // namespace

TNScreenParams::TNScreenParams(frames::FrameEnvironment& e, QWidget* parent) : NParamsFrame(e, parent)
{
    setObjectName(QStringLiteral("TNScreenParams"));

    AdvPanel1 = frames::CaptionedPanel("AdvPanel1", this);
    BasicLabel = Named<QLabel>(QStringLiteral("BasicLabel"), AdvPanel1);
    BasicLabel->setTextFormat(Qt::RichText);
    (new QVBoxLayout(AdvPanel1))->addWidget(BasicLabel);

    AdvPanel2 = frames::CaptionedPanel("AdvPanel2", this);
    auto* lumi = new QVBoxLayout(AdvPanel2);
    auto* modes = new QHBoxLayout;
    // The three buttons share AdvPanel2 as their parent, so Qt makes them exclusive.
    defLumiBtn = Named<QRadioButton>(QStringLiteral("defLumiBtn"), AdvPanel2);
    autoLumiBtn = Named<QRadioButton>(QStringLiteral("autoLumiBtn"), AdvPanel2);
    customLumiBtn = Named<QRadioButton>(QStringLiteral("customLumiBtn"), AdvPanel2);
    defLumiBtn->setChecked(true);
    modes->addWidget(defLumiBtn);
    modes->addWidget(autoLumiBtn);
    modes->addWidget(customLumiBtn);
    lumi->addLayout(modes);
    lumiControl = Named<QStackedWidget>(QStringLiteral("lumiControl"), AdvPanel2);
    lumi->addWidget(lumiControl);

    // Pages are added in the order default, automatic, steps, so a page index equals the mode
    // value that defLumiBtnClick stores.
    auto* defPage = new QWidget(lumiControl);
    auto* defRow = new QHBoxLayout(defPage);
    defLimiBar = LevelBar(QStringLiteral("defLimiBar"), defPage);
    defLumiLabel = Named<QLabel>(QStringLiteral("defLumiLabel"), defPage);
    defRow->addWidget(defLimiBar, 1);
    defRow->addWidget(defLumiLabel);
    lumiControl->addWidget(defPage);

    auto* autoPage = new QWidget(lumiControl);
    autoLumiLabel = Named<QLabel>(QStringLiteral("autoLumiLabel"), autoPage);
    autoLumiLabel->setWordWrap(true);
    autoLumiLabel->setStyleSheet(QStringLiteral("color: rgb(255, 128, 0);"));
    (new QVBoxLayout(autoPage))->addWidget(autoLumiLabel);
    lumiControl->addWidget(autoPage);

    auto* stepsPage = new QWidget(lumiControl);
    auto* steps = new QGridLayout(stepsPage);
    // One grid row per step; each lambda captures i so the handler knows which step's widgets to
    // read.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i);
        cLumiCheck[i] = Named<QCheckBox>(QStringLiteral("cLumiCheck") + n, stepsPage);
        cLumiTime[i] = TimePicker(QStringLiteral("cLumiTime") + n, stepsPage);
        cLumiBar[i] = LevelBar(QStringLiteral("cLumiBar") + n, stepsPage);
        cLumiLabel[i] = Named<QLabel>(QStringLiteral("cLumiLabel") + n, stepsPage);
        steps->addWidget(cLumiCheck[i], i, 0);
        steps->addWidget(cLumiTime[i], i, 1);
        steps->addWidget(cLumiBar[i], i, 2);
        steps->addWidget(cLumiLabel[i], i, 3);
        connect(cLumiCheck[i], &QCheckBox::toggled, this, [this, i] { cLumiCheckClick(i); });
        connect(cLumiTime[i], &QTimeEdit::timeChanged, this, [this, i] { cLumiTimeChange(i); });
        connect(cLumiBar[i], &QSlider::valueChanged, this, [this, i] { cLumiBarChange(i); });
    }
    lumiControl->addWidget(stepsPage);

    AdvPanel3 = frames::CaptionedPanel("AdvPanel3", this);
    auto* timing = new QGridLayout(AdvPanel3);
    useTiming = Named<QCheckBox>(QStringLiteral("useTiming"), AdvPanel3);
    powerOnLabel = Named<QLabel>(QStringLiteral("powerOnLabel"), AdvPanel3);
    powerOnTime = TimePicker(QStringLiteral("powerOnTime"), AdvPanel3);
    powerOffLabel = Named<QLabel>(QStringLiteral("powerOffLabel"), AdvPanel3);
    powerOffTime = TimePicker(QStringLiteral("powerOffTime"), AdvPanel3);
    timing->addWidget(useTiming, 0, 0, 1, 2);
    timing->addWidget(powerOnLabel, 1, 0);
    timing->addWidget(powerOnTime, 1, 1);
    timing->addWidget(powerOffLabel, 2, 0);
    timing->addWidget(powerOffTime, 2, 1);

    auto* row = new QHBoxLayout(this);
    row->addWidget(AdvPanel1);
    row->addWidget(AdvPanel2, 1);
    row->addWidget(AdvPanel3);

    // The tag is both the stacked page and the stored lumiMode for that button.
    const std::pair<QRadioButton*, int> buttons[] = {{defLumiBtn, 0}, {autoLumiBtn, 1}, {customLumiBtn, 2}};
    for (auto [button, tag] : buttons)
        connect(button, &QRadioButton::toggled, this, [this, tag = tag](bool on) {
            if (on)
                defLumiBtnClick(tag);
        });
    connect(defLimiBar, &QSlider::valueChanged, this, [this] { defLimiBarChange(); });
    connect(useTiming, &QCheckBox::toggled, this, [this] { useTimingClick(); });
    connect(powerOnTime, &QTimeEdit::timeChanged, this, [this] { powerOnTimeChange(); });
    connect(powerOffTime, &QTimeEdit::timeChanged, this, [this] { powerOffTimeChange(); });

    // The labels follow their bars from the start.
    defLimiBarChange();
    // doc is still null here, so these calls only set the labels and enabled states.
    for (int i = 0; i < 3; ++i) {
        cLumiBarChange(i);
        cLumiCheckClick(i);
    }
    useTimingClick();
}

// Level 0 gives 2%, level 24 gives 50% and level 49 gives 100%.
QString TNScreenParams::LevelText(int level) { return QString::number((level + 1) * 2) + QLatin1Char('%'); }

void TNScreenParams::SetScreen(NFile* screen)
{
    // Held for the whole load; every handler checks loading before it writes to doc.
    LoadingGuard guard(*this);
    shown = screen;
    doc = screen ? screen->document.get() : nullptr;
    // With no document the widgets keep the last screen's values, and the handlers skip writing
    // because doc is null.
    if (!doc)
        return;
    ShowSummary();
    SelectLumiMode(int(doc->lumiMode));
    defLimiBar->setValue(int(doc->lumiDef));
    defLimiBarChange(); // the label, also when the bar does not move
    for (int i = 0; i < 3; ++i) {
        cLumiCheck[i]->setChecked(LumiUse(*doc, i));
        cLumiBar[i]->setValue(int(LumiValue(*doc, i)));
        // Called directly for the same reason as for the default bar: setValue with an unchanged
        // value emits no valueChanged.
        cLumiBarChange(i);
        cLumiTime[i]->setTime(frames::TimeOfDay(LumiTime(*doc, i)));
        // Sets the row's enabled state, which toggled does not emit when the check state stays the
        // same.
        cLumiCheckClick(i);
    }
    useTiming->setChecked(doc->useTiming);
    // As for the steps, this sets the power-time widgets' enabled state even when the check box
    // keeps its state.
    useTimingClick();
    powerOnTime->setTime(frames::TimeOfDay(doc->startTime));
    powerOffTime->setTime(frames::TimeOfDay(doc->stopTime));
}

void TNScreenParams::Unbind(const void* object)
{
    // object is compared by address with the shown screen only; after clearing, the handlers write
    // nowhere until SetScreen is called again.
    if (object == shown) {
        shown = nullptr;
        doc = nullptr;
    }
}

void TNScreenParams::ShowSummary()
{
    if (!doc)
        return;
    // Rich text: each line is a caption from GetParam and a value, joined by <br>; the colour text
    // comes from GetListParam with the "color" list.
    BasicLabel->setText(QStringLiteral(" ") + GetParam("Module") + QStringLiteral(" : ") + doc->GetCardName() +
                        QStringLiteral("<br>") + GetParam("ScreenWidth") + QStringLiteral(" : ") +
                        QString::number(doc->width) + QStringLiteral("<br>") + GetParam("ScreenHeight") +
                        QStringLiteral(" : ") + QString::number(doc->height) + QStringLiteral("<br>") +
                        GetParam("ScreenColor") + QStringLiteral(" : ") + GetListParam("color", doc->color));
}

void TNScreenParams::SelectLumiMode(int mode)
{
    // A mode outside 0..2 (a hand-edited file) shows the default level, like
    // its radio button.
    const int page = mode == 1 || mode == 2 ? mode : 0;
    (page == 1 ? autoLumiBtn : page == 2 ? customLumiBtn : defLumiBtn)->setChecked(true);
    // defLumiBtnClick, reached through toggled, does nothing while loading, so the page is set
    // here as well.
    lumiControl->setCurrentIndex(page);
}

void TNScreenParams::defLumiBtnClick(int tag)
{
    if (loading)
        return;
    // tag is 0, 1 or 2, from the constructor's button table.
    lumiControl->setCurrentIndex(tag);
    if (doc)
        doc->lumiMode = std::uint32_t(tag);
}

void TNScreenParams::defLimiBarChange()
{
    // The label updates even while loading, so a loaded value is shown; only the write to doc
    // waits until loading is false.
    defLumiLabel->setText(LevelText(defLimiBar->value()));
    if (!loading && doc)
        doc->lumiDef = std::uint32_t(defLimiBar->value());
}

void TNScreenParams::cLumiBarChange(int step)
{
    cLumiLabel[step]->setText(LevelText(cLumiBar[step]->value()));
    if (!loading && doc)
        LumiValue(*doc, step) = std::uint32_t(cLumiBar[step]->value());
}

void TNScreenParams::cLumiCheckClick(int step)
{
    // The check box enables or disables its whole row: bar, time and label.
    const bool on = cLumiCheck[step]->isChecked();
    cLumiBar[step]->setEnabled(on);
    cLumiTime[step]->setEnabled(on);
    cLumiLabel[step]->setEnabled(on);
    if (!loading && doc)
        LumiUse(*doc, step) = on;
}

void TNScreenParams::cLumiTimeChange(int step)
{
    if (loading || !doc)
        return;
    // Stored as frames::SecondsOfDay gives the picker's time; SetScreen reads it back through
    // frames::TimeOfDay.
    LumiTime(*doc, step) = frames::SecondsOfDay(cLumiTime[step]->time());
}

void TNScreenParams::useTimingClick()
{
    const bool on = useTiming->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{powerOnLabel, powerOffLabel, powerOnTime, powerOffTime})
        w->setEnabled(on);
    if (!loading && doc)
        doc->useTiming = on;
}

void TNScreenParams::powerOnTimeChange()
{
    if (loading || !doc)
        return;
    // startTime and stopTime are written independently; the two times are not compared.
    doc->startTime = frames::SecondsOfDay(powerOnTime->time());
}

void TNScreenParams::powerOffTimeChange()
{
    if (loading || !doc)
        return;
    doc->stopTime = frames::SecondsOfDay(powerOffTime->time());
}

// ShowSummary goes first, because its captions also come from GetParam in the current language.
void TNScreenParams::ApplyLanguage(int)
{
    // No language cache: the captions are applied every time.
    ShowSummary();
    AdvPanel1->setTitle(GetParam("ScreenParameters"));
    AdvPanel2->setTitle(GetParam("LuminanceSetting"));
    defLumiBtn->setText(GetParam("Default"));
    autoLumiBtn->setText(GetParam("Automatic"));
    customLumiBtn->setText(GetParam("Custom"));
    autoLumiLabel->setText(GetParam("AutomaticInfo"));
    // All three step check boxes and useTiming share the "Use" caption.
    for (QCheckBox* box : cLumiCheck)
        box->setText(GetParam("Use"));
    AdvPanel3->setTitle(GetParam("TimeSwitch"));
    useTiming->setText(GetParam("Use"));
    powerOnLabel->setText(GetParam("StartingUp"));
    powerOffLabel->setText(GetParam("ShuttingDown"));
    CaptionsApplied();
}
