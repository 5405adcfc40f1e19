/*
 * Builds the system-settings dialog: the scan range and filter colour for text and for pictures,
 * the preview page, a hidden text-order choice and the password toggle. Each show first applies
 * the language texts and then loads the values from NSetting. Every close goes through done, which
 * writes the controls back into the same NSetting. That order matters: ApplyLanguage refills the
 * colour boxes, which drops their selection, so LoadValues must run after it. The password
 * toggle's state lives in pwTag_ until the dialog closes.
 */
#include "editor/app/TSysSettingForm.h"

#include "editor/app/TNPasswordForm.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"

#include "ui/ButtonKeys.h"
#include "ui/MarkedSlider.h"
#include "ui/TabOrder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// These are the two colours the filter boxes offer, carried as item data and looked up with
// findData.
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The window opens with the focus on the first of these: it shows it clearly.
QSlider* RangeSlider(QWidget* parent, const char* name)
{
    auto* s = new ui::MarkedSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    // The range comes from NSetting's scan-range bounds. QSlider clamps a stored value outside
    // them, and that clamped value is what StoreValues writes back.
    s->setRange(NSetting::kMinScanRange, NSetting::kMaxScanRange);
    return s;
}

// A slider with its value shown beside it.
QWidget* WithValue(QSlider* slider)
{
    auto* box = new QWidget;
    auto* value = new QLabel(box);
    // The fixed minimum width keeps the row from reflowing as the number gains or loses digits.
    value->setMinimumWidth(28);
    QObject::connect(slider, &QSlider::valueChanged, value, [value](int v) { value->setNum(v); });
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Reparenting moves the slider out of the group it was created in and into this box; the
    // caller then places the box in the group's grid.
    slider->setParent(box);
    row->addWidget(slider, 1);
    row->addWidget(value);
    // This shows the starting value, because valueChanged fires only on later changes.
    value->setNum(slider->value());
    return box;
}

void SelectColour(QComboBox* box, std::uint32_t colour)
{
    // findData gives -1 for a stored colour that matches neither item, which leaves the box with
    // no selection; SelectedColour then keeps the stored value.
    box->setCurrentIndex(box->findData(QVariant::fromValue(colour)));
}

// The selected item's colour; the stored one when nothing is selected (a
// hand-edited colour that is neither black nor white stays as it was).
std::uint32_t SelectedColour(const QComboBox* box, std::uint32_t stored)
{
    // For example, a stored 0x00FF00 with nothing selected is returned unchanged, whereas
    // selecting White returns 0xFFFFFF.
    return box->currentIndex() < 0 ? stored : box->currentData().value<std::uint32_t>();
}

} // namespace

TSysSettingForm::TSysSettingForm(NSetting& setting, NLanguage& language, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      setting_(setting), language_(language)
{
    setObjectName(QStringLiteral("SysSettingForm"));
    // The default check shows the access-code prompt modally over this dialog, whatever the
    // current setting is. pwSettingClick flips the toggle only when the check returns true.
    askPassword = [this] {
        TNPasswordForm prompt(language_, this);
        return prompt.exec() == QDialog::Accepted;
    };

    textGroup_ = new QGroupBox(this);
    tsRange = RangeSlider(textGroup_, "tsRange");
    tsFilter = new QComboBox(textGroup_);
    tsFilter->setObjectName(QStringLiteral("tsFilter"));
    tsRangeLabel_ = new QLabel(textGroup_);
    tsFilterLabel_ = new QLabel(textGroup_);
    auto* tg = new QGridLayout(textGroup_);
    tg->addWidget(tsRangeLabel_, 0, 0);
    tg->addWidget(WithValue(tsRange), 0, 1);
    tg->addWidget(tsFilterLabel_, 1, 0);
    tg->addWidget(tsFilter, 1, 1);

    picGroup_ = new QGroupBox(this);
    psRange = RangeSlider(picGroup_, "psRange");
    psFilter = new QComboBox(picGroup_);
    psFilter->setObjectName(QStringLiteral("psFilter"));
    psRangeLabel_ = new QLabel(picGroup_);
    psFilterLabel_ = new QLabel(picGroup_);
    auto* pg = new QGridLayout(picGroup_);
    pg->addWidget(psRangeLabel_, 0, 0);
    pg->addWidget(WithValue(psRange), 0, 1);
    pg->addWidget(psFilterLabel_, 1, 0);
    pg->addWidget(psFilter, 1, 1);

    previewGroup_ = new QGroupBox(this);
    prevFirst = new QRadioButton(previewGroup_);
    prevFirst->setObjectName(QStringLiteral("prevFirst"));
    prevEnd = new QRadioButton(previewGroup_);
    prevEnd->setObjectName(QStringLiteral("prevEnd"));
    // This default is replaced on every show by LoadValues from the stored PreviewPos.
    prevEnd->setChecked(true);
    auto* vg = new QHBoxLayout(previewGroup_);
    vg->addWidget(prevFirst);
    vg->addWidget(prevEnd);

    // The text order is kept but not offered.
    orderGroup_ = new QGroupBox(this);
    LeftFirst = new QRadioButton(QStringLiteral("Left->Right"), orderGroup_);
    LeftFirst->setObjectName(QStringLiteral("LeftFirst"));
    LeftFirst->setChecked(true);
    RightFirst = new QRadioButton(QStringLiteral("Right->Left( Arabic ..)"), orderGroup_);
    RightFirst->setObjectName(QStringLiteral("RightFirst"));
    auto* og = new QHBoxLayout(orderGroup_);
    og->addWidget(LeftFirst);
    og->addWidget(RightFirst);
    // The group is hidden, but LoadValues and StoreValues still carry TextOrder through the radio
    // buttons, so the stored value survives each close.
    orderGroup_->setVisible(false);

    passwordGroup_ = new QGroupBox(this);
    Label6_ = new QLabel(passwordGroup_);
    Label6_->setObjectName(QStringLiteral("Label6"));
    // One line: a wrapped label in a row gets squeezed into a narrow column
    // whose lines do not fit the height the row gives it.
    pwSetting = new QPushButton(passwordGroup_);
    pwSetting->setObjectName(QStringLiteral("pwSetting"));
    pwSetting->setAutoDefault(false);
    auto* wg = new QHBoxLayout(passwordGroup_);
    wg->addWidget(Label6_, 1);
    wg->addWidget(pwSetting);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textGroup_);
    layout->addWidget(picGroup_);
    layout->addWidget(previewGroup_);
    layout->addWidget(orderGroup_);
    layout->addWidget(passwordGroup_);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(pwSetting, &QPushButton::clicked, this, &TSysSettingForm::pwSettingClick);
    // The toggle gets its state before the first show, so pwTag_ is never left unset.
    SetPasswordToggle(setting_.UsePassword);
    ui::FollowLayoutTabOrder(this);
    // Its buttons are no default buttons; Enter presses the focused one.
    ui::EnterPressesFocusedButton(*this);
}

void TSysSettingForm::ApplyLanguage()
{
    // The texts are rebuilt only when the language setting differs from the one last applied, so
    // repeated shows in the same language skip the work.
    if (appliedLanguage == setting_.language)
        return;
    const auto t = [this](const char* key) { return language_.GetParam(QLatin1String(key)); };
    setWindowTitle(t("mSystemSetting"));
    textGroup_->setTitle(t("TextProcessing"));
    picGroup_->setTitle(t("PictrueProcessing"));
    previewGroup_->setTitle(t("PreviewSetting"));
    passwordGroup_->setTitle(t("PasswordSetting"));
    tsRangeLabel_->setText(t("ScanRange"));
    psRangeLabel_->setText(t("ScanRange"));
    tsFilterLabel_->setText(t("FilterColor"));
    psFilterLabel_->setText(t("FilterColor"));
    prevFirst->setText(t("FirstPage"));
    prevEnd->setText(t("LastPage"));
    Label6_->setText(t("AllowPasswordAuthentication"));
    Button1->setText(t("Close"));
    for (QComboBox* box : {tsFilter, psFilter}) {
        // Clearing and refilling both boxes drops their selection. showEvent calls LoadValues
        // right after this to select the stored colours again.
        box->clear();
        box->addItem(t("Black"), QVariant::fromValue(kBlack));
        box->addItem(t("White"), QVariant::fromValue(kWhite));
    }
    // The toggle's caption is a language text too.
    SetPasswordToggle(PasswordToggle());
    appliedLanguage = setting_.language;
}

void TSysSettingForm::LoadValues()
{
    tsRange->setValue(setting_.TextScanRange);
    SelectColour(tsFilter, setting_.TextFilterColor);
    psRange->setValue(setting_.PicScanRange);
    SelectColour(psFilter, setting_.PicFilterColor);
    (setting_.PreviewPos == 0 ? prevFirst : prevEnd)->setChecked(true);
    (setting_.TextOrder == 0 ? LeftFirst : RightFirst)->setChecked(true);
    SetPasswordToggle(setting_.UsePassword);
}

void TSysSettingForm::StoreValues()
{
    setting_.TextScanRange = tsRange->value();
    setting_.PicScanRange = psRange->value();
    setting_.TextFilterColor = SelectedColour(tsFilter, setting_.TextFilterColor);
    setting_.PicFilterColor = SelectedColour(psFilter, setting_.PicFilterColor);
    setting_.PreviewPos = prevFirst->isChecked() ? 0 : 1;
    setting_.TextOrder = LeftFirst->isChecked() ? 0 : 1;
    // UsePassword changes only here, when the dialog closes, not at the moment the toggle is
    // clicked.
    setting_.UsePassword = PasswordToggle();
}

void TSysSettingForm::SetPasswordToggle(bool on)
{
    // pwTag_ is 1 for on and 0 for off. The caption names the opposite action: Deny while on,
    // Allow while off.
    pwTag_ = on ? 1 : 0;
    pwSetting->setIcon(style()->standardIcon(on ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
    pwSetting->setText(language_.GetParam(on ? QStringLiteral("Deny") : QStringLiteral("Allow")));
}

void TSysSettingForm::pwSettingClick()
{
    // With no check set, or the code refused, the toggle stays as it was.
    if (askPassword && askPassword())
        SetPasswordToggle(pwTag_ == 0);
}

void TSysSettingForm::showEvent(QShowEvent* event)
{
    // ApplyLanguage must come before LoadValues because it refills the colour boxes.
    ApplyLanguage();
    LoadValues();
    QDialog::showEvent(event);
}

void TSysSettingForm::done(int result)
{
    // Every way of closing (button, Esc, the window's close) ends here.
    StoreValues();
    QDialog::done(result);
}
