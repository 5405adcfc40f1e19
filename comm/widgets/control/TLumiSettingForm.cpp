/*
 * Edits the current screen's brightness schedule and sends it to the controller. When shown, it
 * loads the screen's lumi fields into three parts: the mode radio buttons, the default level
 * slider and the three timed level rows. Setting packs the widgets into a BrightnessSchedule and
 * runs it over the serial link or Ethernet. On close, the same schedule is written back into the
 * screen. While the dialog lives, the engine's reports go to the Feedback label; the box's
 * callbacks are released on close and on destruction.
 */
#include "comm/widgets/control/TLumiSettingForm.h"

#include "comm/NCommBox.h"
#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "comm/control/ReportLine.h"
#include "ui/DateTimeFields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A slider ranging from 0 to kMaxLevel; the value is set after the range, so Qt clamps it into
// that range.
QSlider* LevelBar(QWidget* parent, const char* name, int value)
{
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, control::kMaxLevel);
    bar->setValue(value);
    return bar;
}

// The format shows seconds as well, so a schedule time keeps its seconds when it is loaded and
// saved.
QTimeEdit* TimePicker(QWidget* parent, const QString& name, const QTime& t)
{
    auto* edit = ui::NewDateTimeField<QTimeEdit>(parent, QStringLiteral("HH:mm:ss"));
    edit->setObjectName(name);
    edit->setTime(t);
    return edit;
}

} // namespace

TLumiSettingForm::TLumiSettingForm(NLanguage& language, NCommBox* box, control::CurrentFileGetter currentFile,
                                   QWidget* parent)
    : ScreenControlDialog(language, box, std::move(currentFile), parent)
{
    setObjectName(QStringLiteral("TLumiSettingForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    defLumiBtn = new QRadioButton(group);
    defLumiBtn->setObjectName(QStringLiteral("defLumiBtn"));
    autoLumiBtn = new QRadioButton(group);
    autoLumiBtn->setObjectName(QStringLiteral("autoLumiBtn"));
    customLumiBtn = new QRadioButton(group);
    customLumiBtn->setObjectName(QStringLiteral("customLumiBtn"));
    auto* modes = new QButtonGroup(this);
    // The button group makes the modes exclusive; all three share one handler, which enables only
    // the widgets of the checked mode.
    for (QRadioButton* b : {defLumiBtn, autoLumiBtn, customLumiBtn}) {
        modes->addButton(b);
        connect(b, &QRadioButton::clicked, this, [this] { defLumiBtnClick(); });
    }
    defLumiBtn->setChecked(true);

    // The default level starts at full brightness, and its label follows the slider as it moves.
    defLumiBar = LevelBar(group, "defLumiBar", control::kMaxLevel);
    defLumiLabel = new QLabel(control::LevelText(control::kMaxLevel), group);
    defLumiLabel->setObjectName(QStringLiteral("defLumiLabel"));
    connect(defLumiBar, &QSlider::valueChanged, this, [this](int v) { defLumiLabel->setText(control::LevelText(v)); });

    grid->addWidget(defLumiBtn, 0, 0);
    grid->addWidget(defLumiBar, 0, 1, 1, 2);
    grid->addWidget(defLumiLabel, 0, 3);
    grid->addWidget(autoLumiBtn, 1, 0);
    grid->addWidget(customLumiBtn, 2, 0);
    // Grid rows 3 to 5 each hold one timed entry: check box, time, slider and level label. Each
    // lambda captures its own label pointer, not the loop index.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i);
        cLumiCheck[i] = new QCheckBox(group);
        cLumiCheck[i]->setObjectName(QStringLiteral("cLumiCheck") + n);
        cLumiTime[i] = TimePicker(group, QStringLiteral("cLumiTime") + n, QTime(0, 0));
        // The object name is set afterwards because LevelBar takes a const char*, while these
        // names are built at run time.
        cLumiBar[i] = LevelBar(group, "", 0);
        cLumiBar[i]->setObjectName(QStringLiteral("cLumiBar") + n);
        cLumiLabel[i] = new QLabel(control::LevelText(0), group);
        cLumiLabel[i]->setObjectName(QStringLiteral("cLumiLabel") + n);
        QLabel* label = cLumiLabel[i];
        connect(cLumiBar[i], &QSlider::valueChanged, this, [label](int v) { label->setText(control::LevelText(v)); });
        grid->addWidget(cLumiCheck[i], 3 + i, 0);
        grid->addWidget(cLumiTime[i], 3 + i, 1);
        grid->addWidget(cLumiBar[i], 3 + i, 2);
        grid->addWidget(cLumiLabel[i], 3 + i, 3);
    }
    setting = new QPushButton(group);
    setting->setObjectName(QStringLiteral("setting"));
    connect(setting, &QPushButton::clicked, this, [this] { settingClick(); });
    grid->addWidget(setting, 6, 3);

    Feedback = new QLabel(this);
    Feedback->setObjectName(QStringLiteral("Feedback"));
    Feedback->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(Feedback);
    resize(394, 268);

    setWindowTitle(language_.GetParam(QStringLiteral("LuminanceSetting")));
    setting->setText(language_.GetParam(QStringLiteral("Setting")));
    defLumiBtn->setText(language_.GetParam(QStringLiteral("Default")));
    autoLumiBtn->setText(language_.GetParam(QStringLiteral("Automatic")));
    customLumiBtn->setText(language_.GetParam(QStringLiteral("Custom")));
    for (QCheckBox* c : cLumiCheck)
        c->setText(language_.GetParam(QStringLiteral("Use")));
    Feedback->clear();

    // The default mode is checked, so only the default slider and label start enabled.
    defLumiBtnClick();
    // The engine's reports are claimed from construction on; progress is not shown in this dialog.
    if (box_) {
        box_->OnReport = [this](const QString& t, TColor c) { CommReport(t, c); };
        box_->OnProgress = nullptr;
    }
}

TLumiSettingForm::~TLumiSettingForm()
{
    // Destroyed while shown (its owner went first): only give the engine's
    // reports back; the screen may be gone as well.
    if (box_) {
        box_->OnReport = nullptr;
        box_->OnProgress = nullptr;
    }
}

control::BrightnessSchedule TLumiSettingForm::Schedule() const
{
    control::BrightnessSchedule s;
    // If no mode is checked, the schedule falls back to the default mode.
    s.mode = defLumiBtn->isChecked()      ? control::LumiDefault
             : autoLumiBtn->isChecked()   ? control::LumiAutomatic
             : customLumiBtn->isChecked() ? control::LumiCustom
                                          : control::LumiDefault;
    s.defLevel = std::uint8_t(defLumiBar->value());
    for (std::size_t i = 0; i < 3; ++i) {
        s.use[i] = cLumiCheck[i]->isChecked();
        s.level[i] = std::uint8_t(cLumiBar[i]->value());
        s.time[i] = control::SecondsOfDay(cLumiTime[i]->time());
    }
    return s;
}

void TLumiSettingForm::defLumiBtnClick()
{
    const bool def = defLumiBtn->isChecked();
    defLumiBar->setEnabled(def);
    defLumiLabel->setEnabled(def);
    const bool custom = customLumiBtn->isChecked();
    for (int i = 0; i < 3; ++i) {
        cLumiCheck[i]->setEnabled(custom);
        cLumiTime[i]->setEnabled(custom);
        cLumiBar[i]->setEnabled(custom);
        cLumiLabel[i]->setEnabled(custom);
    }
}

void TLumiSettingForm::settingClick()
{
    // Nothing is sent when no screen is open. The same packed bytes go to SetLuminance over the
    // serial link and into the Ethernet request.
    const auto bytes = Schedule().Bytes();
    NkqFile* file = CurrentFile();
    if (!file)
        return;
    RunRequest(
        *file, [&](NCommBox& box) { box.SetLuminance(bytes); },
        control::EthernetRequest{2, 0, 0, bytes});
}

void TLumiSettingForm::ClearReport()
{
    Feedback->clear();
}

void TLumiSettingForm::CommReport(const QString& text, TColor color)
{
    // Each report replaces the previous one; the label takes the report's colour, and the text is
    // formatted by LumiReportLine.
    control::SetLabelColor(Feedback, color);
    Feedback->setText(control::LumiReportLine(text));
}

void TLumiSettingForm::FormShow()
{
    NkqFile* file = CurrentFile();
    if (!file)
        return;
    // A stored mode outside the three known ones leaves the radio buttons as they were.
    switch (file->lumiMode) {
    case control::LumiDefault: defLumiBtn->setChecked(true); break;
    case control::LumiAutomatic: autoLumiBtn->setChecked(true); break;
    case control::LumiCustom: customLumiBtn->setChecked(true); break;
    default: break;
    }
    // This is called by hand because setChecked emits toggled, not the clicked signal the enable
    // handler is connected to.
    defLumiBtnClick();
    // The min is taken in unsigned before the cast. A huge stored level such as 4000000000 would
    // otherwise become a negative int; anything above kMaxLevel shows as full.
    defLumiBar->setValue(int(std::min<std::uint32_t>(file->lumiDef, control::kMaxLevel)));
    const std::array<bool, 3> use{file->lumiUse0, file->lumiUse1, file->lumiUse2};
    const std::array<std::uint32_t, 3> value{file->lumiValue0, file->lumiValue1, file->lumiValue2};
    const std::array<std::uint32_t, 3> time{file->lumiTime0, file->lumiTime1, file->lumiTime2};
    for (std::size_t i = 0; i < 3; ++i) {
        cLumiCheck[i]->setChecked(use[i]);
        cLumiBar[i]->setValue(int(std::min<std::uint32_t>(value[i], control::kMaxLevel)));
        cLumiTime[i]->setTime(control::TimeOfDay(time[i]));
    }
}

void TLumiSettingForm::FormClose()
{
    // The callbacks are released before saving, so a report that arrives after closing no longer
    // reaches the hidden label.
    shown_ = false;
    if (box_) {
        box_->OnReport = nullptr;
        box_->OnProgress = nullptr;
    }
    NkqFile* file = CurrentFile();
    if (!file)
        return;
    // The widgets are saved even when Setting was never pressed, so the screen keeps whatever the
    // dialog last showed.
    const auto s = Schedule();
    file->lumiMode = s.mode;
    file->lumiUse0 = s.use[0];
    file->lumiUse1 = s.use[1];
    file->lumiUse2 = s.use[2];
    file->lumiTime0 = s.time[0];
    file->lumiTime1 = s.time[1];
    file->lumiTime2 = s.time[2];
    file->lumiDef = s.defLevel;
    file->lumiValue0 = s.level[0];
    file->lumiValue1 = s.level[1];
    file->lumiValue2 = s.level[2];
}
