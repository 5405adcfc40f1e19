// The parameter frame of a count-down region: the target moment, counting
// down to it or up from it, which units to show and the language of their
// words, the controller font's size, colours and position of the count, the
// caption's offset, and the rich-text caption.
#pragma once

#include "frames/temperature/NCaptionFrame.h"

#include <cstdint>

class QCheckBox;
class QDate;
class QDateEdit;
class QRadioButton;
class QTime;
class QTimeEdit;

class TNCountDownParams : public NCaptionFrame {
public:
    explicit TNCountDownParams(frames::FrameEnvironment& env, QWidget* parent = nullptr);

    void ApplyLanguage(int unused) override;

    // "TargetTime" (seconds from 1970-01-01 00:00 local time, counted in
    // whole days of 86400 s) of a day and a time of day, and back. Moments
    // past what the attribute holds are clamped.
    static std::int32_t TargetSeconds(const QDate& date, const QTime& time);
    static QDate TargetDate(std::int32_t seconds);
    static QTime TargetTimeOfDay(std::int32_t seconds);

    QCheckBox* UnitDay = nullptr;  // 8
    QCheckBox* UnitHour = nullptr; // 4
    QCheckBox* UnitMin = nullptr;  // 2
    QCheckBox* UnitSec = nullptr;  // 1
    QComboBox* dispLang = nullptr;
    QDateEdit* TargetDate_ = nullptr; // the date picker `TargetDate`
    QTimeEdit* TargetTime = nullptr;
    QRadioButton* countDown = nullptr; // tag 0
    QRadioButton* countUp = nullptr;   // tag 1

protected:
    void LoadRegion() override;

private:
    void UnitClicked();
    void TargetChanged();
    QLabel* TargetLabel = nullptr;
};
