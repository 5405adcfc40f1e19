/*
 * Builds the controller clock dialog and passes the user's choice to a network::ClockSetting,
 * which does the sending. Reports come from the logic's OnError, from the comm box's OnReport
 * while the dialog is open, and from the LAN window; all of them end in CommReport, which colors
 * and fills Label1. The constructor hooks the box's callbacks and FormClose clears them; the
 * closed_ flag makes the clearing happen once however the dialog ends, by closing, by done() or by
 * destruction.
 */
#include "comm/widgets/network/TTimeSettingForm.h"

#include "comm/widgets/NoDefaultButton.h"

#include "comm/NCommBox.h"
#include "document/NLanguage.h"
#include "comm/network/DeviceList.h"
#include "ui/DateTimeFields.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

// `box` may be null; then only the logic and the LAN window report.
TTimeSettingForm::TTimeSettingForm(NLanguage& language, NCommBox* box, std::function<NkqFile*()> currentFile,
                                   QWidget* parent)
    : QDialog(parent),
      language_(language),
      box_(box),
      logic_(std::move(currentFile), box),
      lan_(this, [this](const QString& t, TColor c, NStream* s) { LanReport(t, c, s); })
{
    commui::NoDefaultButton(*this);
    setObjectName(QStringLiteral("TTimeSettingForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    logic_.SetWindow(lan_.Handle());
    // Errors from the logic are shown in the report line in red.
    logic_.OnError = [this](const QString& text) { CommReport(text, clReportRed); };

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    sysTime = new QRadioButton(group);
    sysTime->setObjectName(QStringLiteral("sysTime"));
    // The computer's time is the preselected choice, so the custom fields start disabled.
    sysTime->setChecked(true);
    customTime = new QRadioButton(group);
    customTime->setObjectName(QStringLiteral("customTime"));
    customDateValue = ui::NewDateTimeField<QDateEdit>(group);
    customDateValue->setObjectName(QStringLiteral("customDateValue"));
    customDateValue->setCalendarPopup(true);
    // Dates outside these have no controller clock value.
    customDateValue->setDateRange(network::ClockSetting::FirstDate(), network::ClockSetting::LastDate());
    customTimeValue = ui::NewDateTimeField<QTimeEdit>(group, QStringLiteral("HH:mm:ss"));
    customTimeValue->setObjectName(QStringLiteral("customTimeValue"));
    setting = new QPushButton(group);
    setting->setObjectName(QStringLiteral("setting"));
    grid->addWidget(sysTime, 0, 0);
    grid->addWidget(customTime, 1, 0);
    grid->addWidget(customDateValue, 1, 1);
    grid->addWidget(customTimeValue, 1, 2);
    grid->addWidget(setting, 2, 2);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(Label1);

    connect(sysTime, &QRadioButton::clicked, this, [this] { sysTimeClick(); });
    // Both radio buttons call the same handler, which reads customTime's state, so either click
    // sets the fields' enabled state.
    connect(customTime, &QRadioButton::clicked, this, [this] { sysTimeClick(); });
    connect(setting, &QPushButton::clicked, this, [this] { settingClick(); });

    Label1->setText(QString());
    setWindowTitle(language_.GetParam(QStringLiteral("mTimeSetting")));
    sysTime->setText(language_.GetParam(QStringLiteral("SystemTime")));
    customTime->setText(language_.GetParam(QStringLiteral("Custom")));
    setting->setText(language_.GetParam(QStringLiteral("Setting")));
    // The dialog has no progress display, so the box's progress callback is cleared while its
    // report callback is pointed here.
    if (box_) {
        box_->OnReport = [this](const QString& t, TColor c) { CommReport(t, c); };
        box_->OnProgress = nullptr;
    }
    // The custom fields start at the current local date and time.
    const QDateTime now = QDateTime::currentDateTime();
    customDateValue->setDate(now.date());
    customTimeValue->setTime(now.time());
    // Some styles size a date edit with a calendar button too narrow for its text.
    customDateValue->setMinimumWidth(
        customDateValue->fontMetrics().horizontalAdvance(customDateValue->text() + QStringLiteral("00")) + 40);
    // Sets the custom fields' enabled state to match the preselected choice.
    sysTimeClick();
    // Fixed after the date edit has been widened, so the size includes its minimum width.
    setFixedSize(sizeHint());
}

TTimeSettingForm::~TTimeSettingForm()
{
    FormClose();
}

void TTimeSettingForm::sysTimeClick()
{
    const bool custom = customTime->isChecked();
    customDateValue->setEnabled(custom);
    customTimeValue->setEnabled(custom);
}

void TTimeSettingForm::settingClick()
{
    // Only whole seconds are sent: a picked 12:30:45.678 becomes 12:30:45.
    const QTime picked = customTimeValue->time();
    // The picked value is passed even when the computer's time is chosen; the first argument tells
    // the logic which to use.
    logic_.Send(sysTime->isChecked(), network::ClockSetting::Picked(customDateValue->date(),
                                                                    QTime(picked.hour(), picked.minute(), picked.second())));
}

void TTimeSettingForm::FormClose()
{
    // closeEvent, done() and the destructor may all run for one dialog; only the first call clears
    // the box's callbacks.
    if (closed_)
        return;
    closed_ = true;
    if (box_) {
        box_->OnReport = nullptr;
        box_->OnProgress = nullptr;
    }
}

void TTimeSettingForm::CommReport(const QString& text, TColor color)
{
    network::SetLabelColor(Label1, color);
    Label1->setText(network::ReportLine(text));
}

void TTimeSettingForm::LanReport(const QString& text, TColor color, NStream*)
{
    // The stream is not used; LAN reports look the same as comm box reports.
    CommReport(text, color);
}

void TTimeSettingForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TTimeSettingForm::done(int result)
{
    // Callbacks are cleared before the base class finishes the dialog.
    FormClose();
    QDialog::done(result);
}
