/*
 * Edits the screen's daily on/off schedule: a checkbox that turns it on, plus start and stop
 * times. FormShow loads the current file's useTiming, startTime and stopTime into the fields.
 * settingClick packs them through Schedule into bytes and hands them to RunRequest. FormClose
 * writes the same Schedule back into the file. While the form exists, the comm box's OnReport is
 * routed to CommReport, which colours and fills the feedback label, and the destructor unhooks it.
 */
#include "comm/widgets/control/TTimingForm.h"

#include "comm/NCommBox.h"
#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "comm/control/ReportLine.h"
#include "ui/DateTimeFields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TTimingForm::TTimingForm(NLanguage& language, NCommBox* box, control::CurrentFileGetter currentFile,
                         QWidget* parent)
    : ScreenControlDialog(language, box, std::move(currentFile), parent)
{
    setObjectName(QStringLiteral("TTimingForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    timingUse = new QCheckBox(group);
    timingUse->setObjectName(QStringLiteral("timingUse"));
    // clicked fires only on user clicks, not on setChecked, so FormShow calls timingUseClick
    // itself after loading the checkbox.
    connect(timingUse, &QCheckBox::clicked, this, [this] { timingUseClick(); });
    startingUpLabel = new QLabel(group);
    startingUpLabel->setObjectName(QStringLiteral("startingUpLabel"));
    startingUp = ui::NewDateTimeField<QTimeEdit>(group, QStringLiteral("HH:mm:ss"));
    startingUp->setObjectName(QStringLiteral("startingUp"));
    // 06:00 and 22:00 are only starting values; FormShow replaces them from the current file.
    startingUp->setTime(QTime(6, 0));
    shuttingDownLabel = new QLabel(group);
    shuttingDownLabel->setObjectName(QStringLiteral("shuttingDownLabel"));
    shuttingDown = ui::NewDateTimeField<QTimeEdit>(group, QStringLiteral("HH:mm:ss"));
    shuttingDown->setObjectName(QStringLiteral("shuttingDown"));
    shuttingDown->setTime(QTime(22, 0));
    setting = new QPushButton(group);
    setting->setObjectName(QStringLiteral("setting"));
    connect(setting, &QPushButton::clicked, this, [this] { settingClick(); });
    grid->addWidget(timingUse, 0, 0);
    grid->addWidget(startingUpLabel, 1, 0);
    grid->addWidget(startingUp, 1, 1);
    grid->addWidget(shuttingDownLabel, 2, 0);
    grid->addWidget(shuttingDown, 2, 1);
    grid->addWidget(setting, 3, 1);

    feedback = new QLabel(this);
    feedback->setObjectName(QStringLiteral("feedback"));
    feedback->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(feedback);
    resize(392, 166);

    setWindowTitle(language_.GetParam(QStringLiteral("TimeSwitch")));
    timingUse->setText(language_.GetParam(QStringLiteral("Use")));
    setting->setText(language_.GetParam(QStringLiteral("Setting")));
    startingUpLabel->setText(language_.GetParam(QStringLiteral("StartingUp")));
    shuttingDownLabel->setText(language_.GetParam(QStringLiteral("ShuttingDown")));

    // The checkbox starts unchecked, so this disables both time fields and their labels until
    // timing is switched on.
    timingUseClick();
    if (box_) {
        // This form shows no progress, so any progress handler left on the box is dropped, while
        // reports are sent to the feedback label.
        box_->OnProgress = nullptr;
        box_->OnReport = [this](const QString& t, TColor c) { CommReport(t, c); };
    }
}

TTimingForm::~TTimingForm()
{
    if (box_) {
        // Both handlers may capture this form, so they are cleared before it is gone.
        box_->OnReport = nullptr;
        box_->OnProgress = nullptr;
    }
}

control::OnOffSchedule TTimingForm::Schedule() const
{
    control::OnOffSchedule s;
    // Times are kept as seconds of the day; FormShow converts them back with control::TimeOfDay,
    // so a load and a store round-trip through the same units.
    s.start = control::SecondsOfDay(startingUp->time());
    s.stop = control::SecondsOfDay(shuttingDown->time());
    s.use = timingUse->isChecked();
    return s;
}

void TTimingForm::timingUseClick()
{
    const bool on = timingUse->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(startingUpLabel), static_cast<QWidget*>(startingUp),
                       static_cast<QWidget*>(shuttingDownLabel), static_cast<QWidget*>(shuttingDown)})
        w->setEnabled(on);
}

void TTimingForm::settingClick()
{
    // The payload is built from the fields before the file check; without a current file nothing
    // is sent.
    const auto bytes = Schedule().Bytes();
    NkqFile* file = CurrentFile();
    if (!file)
        return;
    // The same schedule bytes go both to the box call and to the Ethernet request handed to
    // RunRequest.
    RunRequest(
        *file, [&](NCommBox& box) { box.SetTimeSwitch(bytes); },
        control::EthernetRequest{3, 0, 0, bytes});
}

void TTimingForm::ClearReport()
{
    feedback->clear();
}

void TTimingForm::CommReport(const QString& text, TColor color)
{
    control::SetLabelColor(feedback, color);
    feedback->setText(control::ReportLine(text));
}

void TTimingForm::FormShow()
{
    NkqFile* file = CurrentFile();
    if (!file)
        return;
    timingUse->setChecked(file->useTiming);
    startingUp->setTime(control::TimeOfDay(file->startTime));
    shuttingDown->setTime(control::TimeOfDay(file->stopTime));
    timingUseClick();
}

void TTimingForm::FormClose()
{
    // Reports stop reaching this form once it closes, and the edited schedule is stored in the
    // file even if Setting was never pressed.
    shown_ = false;
    if (box_)
        box_->OnReport = nullptr;
    NkqFile* file = CurrentFile();
    if (!file)
        return;
    const auto s = Schedule();
    file->useTiming = s.use;
    file->startTime = s.start;
    file->stopTime = s.stop;
}
