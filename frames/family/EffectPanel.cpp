/*
 * Lays out the effect panel as a three-row grid for display, clear and dwell. Each row has a
 * caption label, an effect list where one applies, a three-character number edit and a unit
 * suffix. ApplyLanguage takes its texts and effect lists from the frame, SelectEffects and
 * SetTimes push stored values in, and TakeTime reads a time back clamped.
 */
#include "frames/family/EffectPanel.h"

#include "frames/family/NParamsFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace frames {

namespace {
QLabel* NamedLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
}  // namespace

EffectPanel::EffectPanel(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("EffectPanel"));
    auto* grid = new QGridLayout(this);
    DispEffects = new QComboBox(this);
    DispEffects->setObjectName(QStringLiteral("DispEffects"));
    ClearEffects = new QComboBox(this);
    ClearEffects->setObjectName(QStringLiteral("ClearEffects"));
    DispSpeed = new NumberEdit(3, this);
    DispSpeed->setObjectName(QStringLiteral("DispSpeed"));
    DispSpeed->setProperty("tag", 4);
    ClearSpeed = new NumberEdit(3, this);
    ClearSpeed->setObjectName(QStringLiteral("ClearSpeed"));
    ClearSpeed->setProperty("tag", 5);
    DwellTime = new NumberEdit(3, this);
    DwellTime->setObjectName(QStringLiteral("DwellTime"));
    DwellTime->setProperty("tag", 6);
    DisplayLabel = NamedLabel("DisplayLabel", this);
    ClearLabel = NamedLabel("ClearLabel", this);
    DwellLabel = NamedLabel("DwellLabel", this);
    DispSpeedSuffix = NamedLabel("DispSpeedSuffix", this);
    ClearSpeedSuffix = NamedLabel("ClearSpeedSuffix", this);
    DwellTimeSuffix = NamedLabel("DwellTimeSuffix", this);

    grid->addWidget(DisplayLabel, 0, 0);
    grid->addWidget(DispEffects, 0, 1);
    grid->addWidget(DispSpeed, 0, 2);
    grid->addWidget(DispSpeedSuffix, 0, 3);
    grid->addWidget(ClearLabel, 1, 0);
    grid->addWidget(ClearEffects, 1, 1);
    grid->addWidget(ClearSpeed, 1, 2);
    grid->addWidget(ClearSpeedSuffix, 1, 3);
    grid->addWidget(DwellLabel, 2, 0);
    // The dwell row has no effect list, so its column 1 stays empty.
    grid->addWidget(DwellTime, 2, 2);
    grid->addWidget(DwellTimeSuffix, 2, 3);
}

void EffectPanel::ApplyLanguage(const NParamsFrame& frame, int dispEffect, int clearEffect)
{
    setTitle(frame.GetParam("EffectSetting"));
    DisplayLabel->setText(frame.GetParam("Display"));
    ClearLabel->setText(frame.GetParam("Clear"));
    DwellLabel->setText(frame.GetParam("Dwell"));
    DispSpeedSuffix->setText(frame.GetParam("ms"));
    ClearSpeedSuffix->setText(frame.GetParam("ms"));
    DwellTimeSuffix->setText(frame.GetParam("sec"));
    frame.AssignList(*DispEffects, "DisplayEffects", dispEffect);
    frame.AssignList(*ClearEffects, "ClearEffects", clearEffect);
}

void EffectPanel::SelectEffects(int dispEffect, int clearEffect)
{
    // A code the list lacks makes findData give -1, which clears the selection.
    SelectById(*DispEffects, dispEffect);
    SelectById(*ClearEffects, clearEffect);
}

void EffectPanel::SetTimes(int dispSpeed, int clearSpeed, int dwellTime)
{
    DispSpeed->SetValue(dispSpeed);
    ClearSpeed->SetValue(clearSpeed);
    DwellTime->SetValue(dwellTime);
}

int EffectPanel::TakeTime(int tag, NParamsFrame& frame) const
{
    // Tag 4 picks DispSpeed, 5 picks ClearSpeed, and any other tag picks DwellTime.
    NumberEdit* edit = tag == 4 ? DispSpeed : tag == 5 ? ClearSpeed : DwellTime;
    const int v = edit->Value();
    // A dwell of 300 comes back as 255 and a speed of 0 as 1; values already in range return
    // unchanged.
    const int kept = edit == DwellTime ? std::min(v, 255) : std::max(v, 1);
    if (kept != v) {
        // The guard ends with this block, so the flag drops right after the write.
        LoadingGuard guard(frame);
        edit->SetValue(kept);
    }
    return kept;
}

}  // namespace frames
