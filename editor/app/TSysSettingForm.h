// The system settings: how text and pictures become LED dots (scan range and
// filter colour of each), the page a region panel shows first, the text
// order and the password switch. Values are loaded from NSetting when the
// dialog is shown and stored back whenever it closes, however it closes.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class NLanguage;
class NSetting;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

class TSysSettingForm : public QDialog {
    Q_OBJECT
public:
    TSysSettingForm(NSetting& setting, NLanguage& language, QWidget* owner);

    // The access-code prompt asked before the password switch; replaceable
    // for tests.
    std::function<bool()> askPassword;

    std::int32_t appliedLanguage = -1;

    QSlider* tsRange = nullptr;
    QComboBox* tsFilter = nullptr;
    QSlider* psRange = nullptr;
    QComboBox* psFilter = nullptr;
    QRadioButton* prevFirst = nullptr;
    QRadioButton* prevEnd = nullptr;
    QRadioButton* LeftFirst = nullptr;
    QRadioButton* RightFirst = nullptr;
    QPushButton* pwSetting = nullptr;
    QPushButton* Button1 = nullptr;

    void ApplyLanguage();
    void LoadValues();
    void StoreValues();
    void SetPasswordToggle(bool on);
    bool PasswordToggle() const { return pwTag_ == 1; }
    void pwSettingClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    NSetting& setting_;
    NLanguage& language_;
    int pwTag_ = 0;
    QGroupBox* textGroup_ = nullptr;
    QGroupBox* picGroup_ = nullptr;
    QGroupBox* previewGroup_ = nullptr;
    QGroupBox* passwordGroup_ = nullptr;
    QGroupBox* orderGroup_ = nullptr;
    QLabel* tsRangeLabel_ = nullptr;
    QLabel* psRangeLabel_ = nullptr;
    QLabel* tsFilterLabel_ = nullptr;
    QLabel* psFilterLabel_ = nullptr;
    QLabel* Label6_ = nullptr;
};
