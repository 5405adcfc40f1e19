/*
 * Builds the count-down controls into the parameter grid shared with its caption frame and keeps
 * them in step with the region's attributes. Each control writes one attribute through Store. The
 * unit boxes write a bit mask, the language list and radio buttons write an index, and the date
 * and time edits write one count of seconds made by TargetSeconds. LoadRegion reads the attributes
 * back and splits the seconds with TargetDate and TargetTimeOfDay.
 */
#include "frames/countdown/TNCountDownParams.h"

#include "editor/model/NRegion.h"

#include "document/NkqRegion.h"
#include "ui/DateTimeFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>

#include <algorithm>
#include <limits>

namespace {

const QDate kEpoch(1970, 1, 1);
constexpr std::int64_t kDay = 86400;

}  // namespace

// Whole days since the epoch, never below 0, times 86400, plus the seconds of the day (0 for an
// invalid time), capped at the int32 maximum. 1970-01-02 at 01:00:00 gives 86400 + 3600 = 90000.
std::int32_t TNCountDownParams::TargetSeconds(const QDate& date, const QTime& time)
{
    const std::int64_t days = std::max<std::int64_t>(kEpoch.daysTo(date), 0);
    const std::int64_t s = days * kDay + (time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0) % kDay;
    return std::int32_t(std::min<std::int64_t>(s, std::numeric_limits<std::int32_t>::max()));
}

// A negative count is read as 0; 90000 / 86400 = 1 day gives 1970-01-02.
QDate TNCountDownParams::TargetDate(std::int32_t seconds)
{
    return kEpoch.addDays(std::max<std::int32_t>(seconds, 0) / kDay);
}

// The remainder within the day: 90000 % 86400 = 3600 gives 01:00:00.
QTime TNCountDownParams::TargetTimeOfDay(std::int32_t seconds)
{
    return QTime(0, 0).addSecs(int(std::max<std::int32_t>(seconds, 0) % kDay));
}

TNCountDownParams::TNCountDownParams(frames::FrameEnvironment& e, QWidget* parent)
    : NCaptionFrame(e, RichTextTools::Member::CountDownFrame, parent)
{
    setObjectName(QStringLiteral("TNCountDownParams"));
    auto box = [this](const char* name) {
        auto* b = new QCheckBox(ParamPanel);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    UnitDay = box("UnitDay");
    UnitHour = box("UnitHour");
    UnitMin = box("UnitMin");
    UnitSec = box("UnitSec");
    dispLang = new QComboBox(ParamPanel);
    dispLang->setObjectName(QStringLiteral("dispLang"));
    dispLang->addItems({QStringLiteral("简体中文"), QStringLiteral("繁體中文"), QStringLiteral("English")});
    TargetLabel = new QLabel(ParamPanel);
    TargetLabel->setObjectName(QStringLiteral("TargetLabel"));
    TargetDate_ = ui::NewDateTimeField<QDateEdit>(ParamPanel, QStringLiteral("yyyy-MM-dd"));
    TargetDate_->setObjectName(QStringLiteral("TargetDate"));
    TargetDate_->setMinimumDate(kEpoch);
    // The attribute is a signed 32-bit count of seconds.
    TargetDate_->setMaximumDate(kEpoch.addDays(std::numeric_limits<std::int32_t>::max() / kDay - 1));
    TargetTime = ui::NewDateTimeField<QTimeEdit>(ParamPanel, QStringLiteral("HH:mm:ss"));
    TargetTime->setObjectName(QStringLiteral("TargetTime"));
    countDown = new QRadioButton(ParamPanel);
    countDown->setObjectName(QStringLiteral("countDown"));
    countUp = new QRadioButton(ParamPanel);
    countUp->setObjectName(QStringLiteral("countUp"));
    // Count-down is checked from the start, so one mode shows before any region is loaded.
    countDown->setChecked(true);

    auto* units = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{UnitDay, UnitHour, UnitMin, UnitSec, dispLang})
        units->addWidget(w);
    paramGrid->addLayout(units, 0, 0, 1, 4);
    paramGrid->addWidget(TargetLabel, 1, 0);
    paramGrid->addWidget(TargetDate_, 1, 1, 1, 2);
    paramGrid->addWidget(TargetTime, 1, 3);
    paramGrid->addWidget(countDown, 3, 3);
    paramGrid->addWidget(countUp, 4, 3);

    for (QCheckBox* b : {UnitDay, UnitHour, UnitMin, UnitSec})
        connect(b, &QCheckBox::clicked, this, [this] { UnitClicked(); });
    // activated fires only on a user choice, so the SelectIndex call in LoadRegion stores nothing.
    connect(dispLang, &QComboBox::activated, this, [this](int i) { Store("dispLang", i); });
    connect(TargetDate_, &QDateEdit::dateChanged, this, [this] { TargetChanged(); });
    connect(TargetTime, &QTimeEdit::timeChanged, this, [this] { TargetChanged(); });
    connect(countDown, &QRadioButton::clicked, this, [this] { Store("CountMode", 0); });
    connect(countUp, &QRadioButton::clicked, this, [this] { Store("CountMode", 1); });
}

void TNCountDownParams::UnitClicked()
{
    // Bits 8, 4, 2 and 1 stand for day, hour, minute and second: day and second checked give 9.
    Store("Unit", 8 * UnitDay->isChecked() + 4 * UnitHour->isChecked() + 2 * UnitMin->isChecked() +
                      UnitSec->isChecked());
}

void TNCountDownParams::TargetChanged()
{
    Store("TargetTime", TargetSeconds(TargetDate_->date(), TargetTime->time()));
}

void TNCountDownParams::LoadRegion()
{
    RefreshGeometry();
    const int unit = doc->GetAttribute(QStringLiteral("Unit"));
    UnitDay->setChecked(unit & 8);
    UnitHour->setChecked(unit & 4);
    UnitMin->setChecked(unit & 2);
    UnitSec->setChecked(unit & 1);
    frames::SelectIndex(*dispLang, doc->GetAttribute(QStringLiteral("dispLang")));
    std::int32_t target = doc->GetAttribute(QStringLiteral("TargetTime"));
    // A negative target is written back as 0, so the attribute and the shown 1970-01-01 00:00:00
    // agree.
    if (target < 0) {
        target = 0;
        doc->SetAttribute(QStringLiteral("TargetTime"), 0);
    }
    TargetDate_->setDate(TargetDate(target));
    TargetTime->setTime(TargetTimeOfDay(target));
    LoadShared();
    // Any nonzero mode shows counting up.
    if (doc->GetAttribute(QStringLiteral("CountMode")) != 0)
        countUp->setChecked(true);
    else
        countDown->setChecked(true);
    LoadCaption();
}

// The language list keeps the fixed entries set in the constructor; only captions are set here.
void TNCountDownParams::ApplyLanguage(int)
{
    if (CaptionsCurrent())
        return;
    ApplySharedLanguage();
    TargetLabel->setText(GetParam("TargetTime"));
    UnitDay->setText(GetParam("Day"));
    UnitHour->setText(GetParam("Hour"));
    UnitMin->setText(GetParam("Min"));
    UnitSec->setText(GetParam("Sec"));
    countDown->setText(GetParam("CountDown"));
    countUp->setText(GetParam("CountUp"));
    CaptionsApplied();
}
