/*
 * Adds the temperature-only controls to the shared caption frame: a Celsius/Fahrenheit choice in
 * grid row 0 and a correction from -20 to 20 in row 6. Both are stored through Store, as
 * "TempUnit" (0 or 1) and as "TempAdjust". LoadRegion fills them from the record around LoadShared
 * and LoadCaption, and ApplyLanguage captions them after the shared controls.
 */
#include "frames/temperature/TNTempParams.h"

#include "frames/richtext/RichPanel.h"

#include "editor/model/NRegion.h"

#include "document/NkqRegion.h"
#include "ui/DigitFields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

TNTempParams::TNTempParams(frames::FrameEnvironment& e, QWidget* parent)
    : NCaptionFrame(e, RichTextTools::Member::TempFrame, parent)
{
    setObjectName(QStringLiteral("TNTempParams"));
    TempUnitLabel = new QLabel(ParamPanel);
    TempUnitLabel->setObjectName(QStringLiteral("TempUnitLabel"));
    UnitC = new QRadioButton(QStringLiteral("℃"), ParamPanel);
    UnitC->setObjectName(QStringLiteral("UnitC"));
    UintF = new QRadioButton(QStringLiteral("℉"), ParamPanel);
    UintF->setObjectName(QStringLiteral("UintF"));
    // Celsius stays checked until a record is loaded.
    UnitC->setChecked(true);
    TempAdjustLabel = new QLabel(ParamPanel);
    TempAdjustLabel->setObjectName(QStringLiteral("TempAdjustLabel"));
    TempAdjust = new ui::DigitSpinBox(ParamPanel);
    TempAdjust->setObjectName(QStringLiteral("TempAdjust"));
    TempAdjust->setRange(-20, 20);
    paramGrid->addWidget(TempUnitLabel, 0, 0);
    paramGrid->addWidget(UnitC, 0, 1);
    paramGrid->addWidget(UintF, 0, 2);
    paramGrid->addWidget(TempAdjustLabel, 6, 0);
    paramGrid->addWidget(TempAdjust, 6, 1);

    // clicked comes only from the user, so checking a button during a load stores nothing.
    connect(UnitC, &QRadioButton::clicked, this, [this] { Store("TempUnit", 0); });
    connect(UintF, &QRadioButton::clicked, this, [this] { Store("TempUnit", 1); });
    connect(TempAdjust, &QSpinBox::valueChanged, this, [this](int v) { Store("TempAdjust", v); });
}

void TNTempParams::LoadRegion()
{
    RefreshGeometry();
    // Any nonzero unit is shown as Fahrenheit.
    if (doc->GetAttribute(QStringLiteral("TempUnit")) != 0)
        UintF->setChecked(true);
    else
        UnitC->setChecked(true);
    LoadShared();
    TempAdjust->setValue(doc->GetAttribute(QStringLiteral("TempAdjust")));
    LoadCaption();
}

void TNTempParams::ApplyLanguage(int)
{
    // Nothing is done when the captions already match the language.
    if (CaptionsCurrent())
        return;
    ApplySharedLanguage();
    TempUnitLabel->setText(GetParam("TempUnit"));
    TempAdjustLabel->setText(GetParam("TempAdjust"));
    CaptionsApplied();
}
