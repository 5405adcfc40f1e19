/*
 * A three-page wizard dialog (controller model, basic settings, advanced settings) whose state
 * lives in a ScreenWizard; the widgets only mirror it. Refresh copies every wizard field into the
 * widgets while refreshing_ is set, with signal blockers on some widgets. Connect's handlers write
 * the user's edits back into the wizard and are skipped while refreshing_ is set, so a redraw is
 * never fed back into the logic. The wizard's onChanged is wired to Refresh, and messages
 * addressed to the dialog's QtWindow handle go to its HandleMessage. Showing applies captions
 * before FormShow, and Finish saves to the document and accepts.
 */
#include "comm/widgets/wizard/TScreenSettingForm.h"

#include "comm/widgets/NoDefaultButton.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/PictureFile.h"

#include "ui/DigitFields.h"
#include "ui/DirectionMarks.h"
#include "ui/TabOrder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Gives each label an ASCII object name so that it can be found by name; the parent owns the
// label.
QLabel* NamedLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Same as NamedLabel for any widget type: the parent takes ownership and the name is read as
// Latin-1.
template <typename W>
W* Named(const char* name, QWidget* parent)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Sets a combo box from a list without firing its change signal.
void Mirror(QComboBox* combo, const WizardList& list)
{
    // The blocker keeps both the rebuild and setCurrentIndex from emitting currentIndexChanged, so
    // mirroring never calls back into the wizard.
    const QSignalBlocker block(combo);
    // The combo is compared with the list entry by entry, both text and id. For example, 3 entries
    // identical to the combo's 3 items skip clear and addItem, so the items are not cleared and
    // added again.
    bool same = combo->count() == list.Count();
    for (int i = 0; same && i < list.Count(); ++i)
        same = combo->itemText(i) == list.entries[i].text && combo->itemData(i).toInt() == list.entries[i].id;
    if (!same) {
        combo->clear();
        for (const WizardListEntry& e : list.entries)
            combo->addItem(e.text, e.id);
    }
    // A list with no selection sets index -1, which leaves the combo showing nothing.
    combo->setCurrentIndex(list.HasSelection() ? list.current : -1);
}

// Writes only when the digits differ, so a field that already shows the value keeps its cursor and
// text. With value 120, "120" is left alone and "0120" becomes "120".
void SetNumber(QLineEdit* edit, std::int32_t value)
{
    const QString text = QString::number(value);
    if (edit->text() != text) {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

// At most 4 characters, right-aligned, and the validator accepts 0 to ScreenWizard::kMaxSizeDigits
// only.
QLineEdit* SizeEdit(const char* name, QWidget* parent)
{
    auto* e = Named<QLineEdit>(name, parent);
    e->setAlignment(Qt::AlignRight);
    e->setMaxLength(4);
    e->setValidator(new ui::IntValidator(0, ScreenWizard::kMaxSizeDigits, e));
    return e;
}

// A list the logic refills at every showing, in the interface language: it
// takes the width of its widest entry each time, not of what it held when the
// window was first laid out, and the page's grid does not squeeze it below
// that to make room for long captions beside it.
QComboBox* ListBox(const char* name, QWidget* parent)
{
    auto* combo = Named<QComboBox>(name, parent);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QSizePolicy policy = combo->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Minimum);
    combo->setSizePolicy(policy);
    return combo;
}

// The tag property holds the page index that the button opens; Connect reads it once, when it
// wires the button to ShowPage.
QPushButton* PageButton(const char* name, int tag, QWidget* parent)
{
    auto* b = Named<QPushButton>(name, parent);
    b->setProperty("tag", tag);
    return b;
}

} // namespace

TScreenSettingForm::TScreenSettingForm(NkqFile& screen, const NSetting& settings, const NLanguage& language,
                                       ScreenWizardLinks links, QWidget* parent)
    : QDialog(parent), language_(language)
{
    commui::NoDefaultButton(*this);
    setObjectName(QStringLiteral("ScreenSettingForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Messages posted to this window are passed to the wizard's HandleMessage with the handle, and
    // the procedure always returns 0.
    window_ = std::make_unique<platform::QtWindow>(this, [this](platform::UINT msg, platform::WPARAM w,
                                                                platform::LPARAM l) -> platform::LRESULT {
        logic_->HandleMessage({Handle(), msg, w, l});
        return 0;
    });
    // The wizard is created after the window, and SetWindow then gives it the handle it needs to
    // address its messages back here.
    logic_ = std::make_unique<ScreenWizard>(screen, language, std::move(links));
    logic_->SetWindow(window_->Handle());
    logic_->SetLeftToRightRun(&ui::LeftToRightRun);
    // An empty exeDir leaves the image folder empty; otherwise "Images/" is appended as is, so
    // "C:/app/" gives "C:/app/Images/".
    logic_->SetImageDir(settings.exeDir.isEmpty() ? QString() : settings.exeDir + QStringLiteral("Images/"));
    Build();
    // The window opens with the keyboard on its pages, not on Read back: an
    // Enter pressed out of habit must not ask the controller for anything.
    PageControl1->setFocus();
    // Connect needs the widgets that Build created; onChanged is hooked after Connect, and one
    // Refresh then fills the widgets from the wizard's initial state.
    Connect();
    logic_->onChanged = [this] { Refresh(); };
    Refresh();
}

TScreenSettingForm::~TScreenSettingForm()
{
    // A window destroyed while shown loses its focus only in QWidget's
    // destructor: a size field would then report editingFinished to the
    // handlers of this half-destroyed window and its freed logic.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // The window handle goes first so that no message reaches HandleMessage during teardown.
    // onChanged is cleared before FormClose, so FormClose cannot set off a Refresh of this dialog
    // while it is being destroyed.
    window_.reset();
    logic_->onChanged = nullptr;
    logic_->FormClose();
}

bool TScreenSettingForm::Run()
{
    // True only when the dialog was accepted, which happens only in Finish after the document has
    // been saved.
    return exec() == QDialog::Accepted;
}

void TScreenSettingForm::Build()
{
    auto* top = new QFrame(this);
    top->setFrameShape(QFrame::StyledPanel);
    Feedback = NamedLabel("Feedback", top);
    Feedback->setAlignment(Qt::AlignCenter);
    // A long answer (a refusal says why) wraps instead of widening the window.
    Feedback->setWordWrap(true);
    sReadBack = Named<QPushButton>("sReadBack", top);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(Feedback, 1);
    topLayout->addWidget(sReadBack);

    PageControl1 = Named<QTabWidget>("PageControl1", this);

    // Page 0: the controller model.
    TabSheet3 = Named<QWidget>("TabSheet3", PageControl1);
    auto* modelBox = Named<QGroupBox>("sModuleGroup", TabSheet3);
    sModuleLabel = NamedLabel("sModuleLabel", modelBox);
    BTNGen3 = Named<QRadioButton>("BTNGen3", modelBox);
    BTNGen2 = Named<QRadioButton>("BTNGen2", modelBox);
    sModule = ListBox("sModule", modelBox);
    sModule2 = ListBox("sModule2", modelBox);
    auto* modelGrid = new QGridLayout(modelBox);
    modelGrid->addWidget(sModuleLabel, 0, 0, 1, 2);
    modelGrid->addWidget(BTNGen3, 1, 0);
    modelGrid->addWidget(sModule, 1, 1);
    modelGrid->addWidget(BTNGen2, 2, 0);
    modelGrid->addWidget(sModule2, 2, 1);
    moduleInfo = Named<QTextEdit>("moduleInfo", TabSheet3);
    moduleInfo->setReadOnly(true);
    // It only shows text: Tab would stop in it with no cursor or mark to show
    // where the focus went. A click still lets its text be selected and copied.
    moduleInfo->setFocusPolicy(Qt::ClickFocus);
    CardImage = NamedLabel("CardImage", TabSheet3);
    CardImage->setMinimumSize(120, 80);
    // Tag 1 opens the basic page; sBasicPrev and sBasicNext below carry 0 and 2, and sAdvancedPrev
    // carries 1.
    sModuleNext = PageButton("sModuleNext", 1, TabSheet3);
    sModuleFinsh = Named<QPushButton>("sModuleFinsh", TabSheet3);
    auto* p0 = new QVBoxLayout(TabSheet3);
    p0->addWidget(modelBox);
    auto* infoRow = new QHBoxLayout;
    infoRow->addWidget(moduleInfo, 1);
    infoRow->addWidget(CardImage);
    p0->addLayout(infoRow, 1);
    auto* b0 = new QHBoxLayout;
    b0->addStretch(1);
    b0->addWidget(sModuleNext);
    b0->addWidget(sModuleFinsh);
    p0->addLayout(b0);

    // Page 1: basic settings.
    TabSheet1 = Named<QWidget>("TabSheet1", PageControl1);
    sDataPola = ListBox("sDataPola", TabSheet1);
    sColor = ListBox("sColor", TabSheet1);
    sOE = ListBox("sOE", TabSheet1);
    sScan = ListBox("sScan", TabSheet1);
    sDataPolaLabel = NamedLabel("sDataPolaLabel", TabSheet1);
    sColorLabel = NamedLabel("sColorLabel", TabSheet1);
    sOELabel = NamedLabel("sOELabel", TabSheet1);
    sScanLabel = NamedLabel("sScanLabel", TabSheet1);
    sUse138 = Named<QCheckBox>("sUse138", TabSheet1);
    sWidth = SizeEdit("sWidth", TabSheet1);
    sHeight = SizeEdit("sHeight", TabSheet1);
    sWidthLabel = NamedLabel("sWidthLabel", TabSheet1);
    sHeightLabel = NamedLabel("sHeightLabel", TabSheet1);
    RadioButton1 = Named<QRadioButton>("RadioButton1", TabSheet1);
    RadioButton2 = Named<QRadioButton>("RadioButton2", TabSheet1);
    RadioButton3 = Named<QRadioButton>("RadioButton3", TabSheet1);
    RadioButton4 = Named<QRadioButton>("RadioButton4", TabSheet1);
    // Preset captions are shown as stored.
    RadioButton1->setText(QStringLiteral("P10"));
    RadioButton2->setText(QStringLiteral("P16"));
    RadioButton3->setText(QStringLiteral("P3.75(Φ5)"));
    RadioButton4->setText(QStringLiteral("P10(08)"));
    QFont bold = RadioButton1->font();
    bold.setBold(true);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        r->setFont(bold);
    sBasicPrev = PageButton("sBasicPrev", 0, TabSheet1);
    sBasicNext = PageButton("sBasicNext", 2, TabSheet1);
    sBasicFinsh = Named<QPushButton>("sBasicFinsh", TabSheet1);
    auto* g1 = new QGridLayout;
    g1->addWidget(sWidthLabel, 0, 0);
    g1->addWidget(sWidth, 0, 1);
    g1->addWidget(sHeightLabel, 0, 2);
    g1->addWidget(sHeight, 0, 3);
    g1->addWidget(sColorLabel, 1, 0);
    g1->addWidget(sColor, 1, 1);
    g1->addWidget(sDataPolaLabel, 1, 2);
    g1->addWidget(sDataPola, 1, 3);
    g1->addWidget(sOELabel, 2, 0);
    g1->addWidget(sOE, 2, 1);
    g1->addWidget(sScanLabel, 2, 2);
    g1->addWidget(sScan, 2, 3);
    g1->addWidget(sUse138, 3, 0, 1, 2);
    auto* presets = new QHBoxLayout;
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        presets->addWidget(r);
    auto* b1 = new QHBoxLayout;
    b1->addStretch(1);
    b1->addWidget(sBasicPrev);
    b1->addWidget(sBasicNext);
    b1->addWidget(sBasicFinsh);
    auto* p1 = new QVBoxLayout(TabSheet1);
    p1->addLayout(g1);
    p1->addLayout(presets);
    p1->addStretch(1);
    p1->addLayout(b1);

    // Page 2: advanced settings.
    TabSheet2 = Named<QWidget>("TabSheet2", PageControl1);
    sAdvancedUseDefault = Named<QCheckBox>("sAdvancedUseDefault", TabSheet2);
    // Green while usable; disabled, it greys out like every other caption.
    sAdvancedUseDefault->setStyleSheet(QStringLiteral("QCheckBox:enabled { color: green; }"));
    sDataMirror = ListBox("sDataMirror", TabSheet2);
    sFrequency = ListBox("sFrequency", TabSheet2);
    sDataMirrorLabel = NamedLabel("sDataMirrorLabel", TabSheet2);
    sFrequencyLabel = NamedLabel("sFrequencyLabel", TabSheet2);
    sOEDelayLabel = NamedLabel("sOEDelayLabel", TabSheet2);
    // The spin box accepts only kMinOEDelay to kMaxOEDelay, and the slider below accepts only 0 to
    // kMaxOptimize.
    sOEDelay = Named<ui::DigitSpinBox>("sOEDelay", TabSheet2);
    sOEDelay->setRange(ScreenWizard::kMinOEDelay, ScreenWizard::kMaxOEDelay);
    sOptimize = Named<QSlider>("sOptimize", TabSheet2);
    sOptimize->setOrientation(Qt::Horizontal);
    sOptimize->setRange(0, ScreenWizard::kMaxOptimize);
    sOptimize->setTickPosition(QSlider::TicksBelow);
    sOptimizeLabel = NamedLabel("sOptimizeLabel", TabSheet2);
    sOptimizeLabel->setStyleSheet(QStringLiteral("QLabel:enabled { color: green; }"));
    sSpeedLabel = NamedLabel("sSpeedLabel", TabSheet2);
    sLuminanceLabel = NamedLabel("sLuminanceLabel", TabSheet2);
    sEquilibriumLabel = NamedLabel("sEquilibriumLabel", TabSheet2);
    sBtnLabel = NamedLabel("sBtnLabel", TabSheet2);
    rbBtnTest = Named<QRadioButton>("rbBtnTest", TabSheet2);
    rbChangeProgram = Named<QRadioButton>("rbChangeProgram", TabSheet2);
    sClkDelay = ListBox("sClkDelay", TabSheet2);
    sStrDelay = ListBox("sStrDelay", TabSheet2);
    // Both lists stay hidden, but Refresh still fills and enables them and Connect still passes
    // their selections to the wizard.
    sClkDelay->hide();
    sStrDelay->hide();
    sAdvancedPrev = PageButton("sAdvancedPrev", 1, TabSheet2);
    sAdvancedFinsh = Named<QPushButton>("sAdvancedFinsh", TabSheet2);
    auto* g2 = new QGridLayout;
    g2->addWidget(sAdvancedUseDefault, 0, 0, 1, 4);
    g2->addWidget(sDataMirrorLabel, 1, 0);
    g2->addWidget(sDataMirror, 1, 1);
    g2->addWidget(sFrequencyLabel, 1, 2);
    g2->addWidget(sFrequency, 1, 3);
    g2->addWidget(sOEDelayLabel, 2, 0);
    g2->addWidget(sOEDelay, 2, 1);
    g2->addWidget(sOptimizeLabel, 3, 0);
    g2->addWidget(sOptimize, 3, 1, 1, 3);
    auto* scale = new QHBoxLayout;
    scale->addWidget(sSpeedLabel);
    scale->addStretch(1);
    scale->addWidget(sEquilibriumLabel);
    scale->addStretch(1);
    scale->addWidget(sLuminanceLabel);
    g2->addLayout(scale, 4, 1, 1, 3);
    g2->addWidget(sBtnLabel, 5, 0);
    g2->addWidget(rbBtnTest, 5, 1);
    g2->addWidget(rbChangeProgram, 5, 2);
    auto* b2 = new QHBoxLayout;
    b2->addStretch(1);
    b2->addWidget(sAdvancedPrev);
    b2->addWidget(sAdvancedFinsh);
    auto* p2 = new QVBoxLayout(TabSheet2);
    p2->addLayout(g2);
    p2->addStretch(1);
    p2->addLayout(b2);

    // Tab order fixes the page indices: the model sheet is 0, basic is 1 and advanced is 2. These
    // match the page button tags, the ApplyCaptions indices and the wizard's page field.
    PageControl1->addTab(TabSheet3, QString());
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(TabSheet2, QString());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(PageControl1, 1);
    resize(560, 420);
    // Runs after every widget has been placed, so the Tab order follows the finished layouts.
    ui::FollowLayoutTabOrder(this);
}

void TScreenSettingForm::Connect()
{
    ScreenWizard& w = *logic_;
    // Wraps a handler so that it does nothing while Refresh is writing into the widgets. A
    // setChecked or setValue made during Refresh then does not come back to the wizard as a user
    // edit.
    auto guarded = [this](auto f) {
        return [this, f](auto&&... args) {
            if (!refreshing_)
                f(args...);
        };
    };
    connect(sModule, &QComboBox::currentIndexChanged, this, guarded([&w](int i) { w.ModuleClick(i); }));
    connect(sModule2, &QComboBox::currentIndexChanged, this, guarded([&w](int i) { w.Module2Click(i); }));
    // clicked fires only on a user click, not on setChecked, so Gen3Click is called with true for
    // BTNGen3 and false for BTNGen2 only when the user picks one.
    connect(BTNGen3, &QRadioButton::clicked, this, guarded([&w](bool) { w.Gen3Click(true); }));
    connect(BTNGen2, &QRadioButton::clicked, this, guarded([&w](bool) { w.Gen3Click(false); }));
    // Each keystroke stores the field's value at once; QString::toInt turns an empty field into 0.
    // The range checks are left to WidthExit and HeightExit when editing ends.
    connect(sWidth, &QLineEdit::textEdited, this, guarded([&w](const QString& t) { w.sWidth = t.toInt(); }));
    connect(sHeight, &QLineEdit::textEdited, this, guarded([&w](const QString& t) { w.sHeight = t.toInt(); }));
    connect(sWidth, &QLineEdit::editingFinished, this, guarded([&w] { w.WidthExit(); }));
    connect(sHeight, &QLineEdit::editingFinished, this, guarded([&w] { w.HeightExit(); }));
    connect(sColor, &QComboBox::currentIndexChanged, this, guarded([&w](int i) { w.ColorChange(i); }));
    // One helper connects each list through a pointer to the wizard member, and SelectPosition
    // receives the combo's new index.
    auto select = [this, guarded](QComboBox* combo, WizardList ScreenWizard::*list) {
        connect(combo, &QComboBox::currentIndexChanged, this,
                guarded([this, list](int i) { ((*logic_).*list).SelectPosition(i); }));
    };
    select(sDataPola, &ScreenWizard::sDataPola);
    select(sOE, &ScreenWizard::sOE);
    select(sScan, &ScreenWizard::sScan);
    select(sDataMirror, &ScreenWizard::sDataMirror);
    select(sFrequency, &ScreenWizard::sFrequency);
    select(sClkDelay, &ScreenWizard::sClkDelay);
    select(sStrDelay, &ScreenWizard::sStrDelay);
    connect(sUse138, &QCheckBox::toggled, this, guarded([&w](bool on) { w.sUse138 = on; }));
    connect(sOEDelay, &QSpinBox::valueChanged, this, guarded([&w](int v) { w.sOEDelay = v; }));
    connect(sOptimize, &QSlider::valueChanged, this, guarded([&w](int v) { w.sOptimize = v; }));
    connect(rbChangeProgram, &QRadioButton::toggled, this, guarded([&w](bool on) { w.rbChangeProgram = on; }));
    connect(sAdvancedUseDefault, &QCheckBox::clicked, this, guarded([&w](bool on) { w.UseDefaultClick(on); }));
    const std::pair<QRadioButton*, int> presets[] = {{RadioButton1, 1}, {RadioButton2, 2}, {RadioButton3, 3},
                                                     {RadioButton4, 4}};
    for (const auto& [button, n] : presets)
        connect(button, &QRadioButton::clicked, this, guarded([&w, n = n](bool) { w.Preset(n); }));
    // The page buttons are not guarded, because they fire only on user clicks and never during
    // Refresh.
    for (QPushButton* b : {sModuleNext, sBasicPrev, sBasicNext, sAdvancedPrev}) {
        const int tag = b->property("tag").toInt();
        connect(b, &QPushButton::clicked, this, [&w, tag] { w.ShowPage(tag); });
    }
    for (QPushButton* b : {sModuleFinsh, sBasicFinsh, sAdvancedFinsh})
        connect(b, &QPushButton::clicked, this, [this] { Finish(); });
    connect(sReadBack, &QPushButton::clicked, this, [&w] { w.ReadBackClick(); });
    // Guarded so that Refresh's setCurrentIndex does not write the same page back into the wizard.
    connect(PageControl1, &QTabWidget::currentChanged, this, guarded([&w](int i) { w.page = i; }));
}

void TScreenSettingForm::ApplyLanguage()
{
    // The dialog's captions are set before the wizard applies its own language change.
    ApplyCaptions();
    logic_->ApplyLanguage();
}

void TScreenSettingForm::ApplyCaptions()
{
    const NLanguage& l = language_;
    setWindowTitle(l.GetParam(QStringLiteral("ScreenParametersSetting")));
    PageControl1->setTabText(0, l.GetParam(QStringLiteral("ModuleSelect")));
    PageControl1->setTabText(1, l.GetParam(QStringLiteral("BasicSetting")));
    PageControl1->setTabText(2, l.GetParam(QStringLiteral("AdvancedSetting")));
    sModuleLabel->setText(l.GetParam(QStringLiteral("Module")));
    sWidthLabel->setText(l.GetParam(QStringLiteral("ScreenWidth")));
    sHeightLabel->setText(l.GetParam(QStringLiteral("ScreenHeight")));
    sDataPolaLabel->setText(l.GetParam(QStringLiteral("DataPolarity")));
    sDataMirrorLabel->setText(l.GetParam(QStringLiteral("DataMirror")));
    sColorLabel->setText(l.GetParam(QStringLiteral("ScreenColor")));
    sOELabel->setText(l.GetParam(QStringLiteral("OEPolarity")));
    sScanLabel->setText(l.GetParam(QStringLiteral("ScanMode")));
    sUse138->setText(l.GetParam(QStringLiteral("Use138Decoder")));
    sOEDelayLabel->setText(l.GetParam(QStringLiteral("EliminateGhosting")));
    sReadBack->setText(l.GetParam(QStringLiteral("Readback")));
    sFrequencyLabel->setText(l.GetParam(QStringLiteral("Frequency")));
    sOptimizeLabel->setText(l.GetParam(QStringLiteral("SystemOptimize")));
    sSpeedLabel->setText(l.GetParam(QStringLiteral("SpeedPrior")));
    sLuminanceLabel->setText(l.GetParam(QStringLiteral("LuminancePrior")));
    sEquilibriumLabel->setText(l.GetParam(QStringLiteral("Equilibrium")));
    sModuleNext->setText(l.GetParam(QStringLiteral("Next")));
    sBasicNext->setText(l.GetParam(QStringLiteral("Next")));
    sBasicPrev->setText(l.GetParam(QStringLiteral("Prev")));
    sAdvancedPrev->setText(l.GetParam(QStringLiteral("Prev")));
    for (QPushButton* b : {sModuleFinsh, sBasicFinsh, sAdvancedFinsh})
        b->setText(l.GetParam(QStringLiteral("Finish")));
    sAdvancedUseDefault->setText(l.GetParam(QStringLiteral("UseDefaultSetting")));
    sBtnLabel->setText(l.GetParam(QStringLiteral("ButtonSettings")));
    rbBtnTest->setText(l.GetParam(QStringLiteral("Test")));
    rbChangeProgram->setText(l.GetParam(QStringLiteral("ProgramSwitching")));
    BTNGen2->setText(l.GetParam(QStringLiteral("General2")));
    BTNGen3->setText(l.GetParam(QStringLiteral("General3")));
}

void TScreenSettingForm::showEvent(QShowEvent* e)
{
    // Captions and lists are applied at every showing; the lists are refilled
    // by the logic before the document is loaded into them.
    ApplyCaptions();
    // FormShow runs before the base showEvent, so the first frame on screen already shows the
    // refilled lists.
    logic_->FormShow();
    QDialog::showEvent(e);
}

void TScreenSettingForm::done(int r)
{
    // The wizard is closed before the dialog finishes, on every way out that passes through done.
    logic_->FormClose();
    QDialog::done(r);
}

void TScreenSettingForm::Finish()
{
    // Programs the chosen model cannot hold: the user decides, the default
    // being to stay in the wizard.
    if (const QString warning = logic_->RegionLimitWarning(); !warning.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), warning, QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Cancel);
        // Any answer other than Ok, including closing the box, leaves the wizard open with nothing
        // saved.
        if (box.exec() != QMessageBox::Ok)
            return;
    }
    logic_->SaveToDocument();
    accept();
}

void TScreenSettingForm::Refresh()
{
    const ScreenWizard& w = *logic_;
    // refreshing_ covers the setters that are not blocked, such as sUse138, sOEDelay, sOptimize
    // and the tab widget: their signals still fire, but guarded drops them.
    refreshing_ = true;
    Mirror(sModule, w.sModule);
    Mirror(sModule2, w.sModule2);
    sModule->setEnabled(w.sModule.enabled);
    sModule2->setEnabled(w.sModule2.enabled);
    {
        const QSignalBlocker b3(BTNGen3), b2(BTNGen2);
        BTNGen3->setChecked(w.gen3);
        BTNGen2->setChecked(!w.gen3);
    }
    if (moduleInfo->toPlainText() != w.moduleInfo)
        moduleInfo->setPlainText(w.moduleInfo);
    // An empty path keeps the last picture. The path is kept in a dynamic property, so the same
    // image is read only once, however often Refresh runs.
    if (!w.cardImage.isEmpty() && CardImage->property("path").toString() != w.cardImage) {
        // Through the one reader: whatever lies under the picture's name, it
        // neither blocks nor grows without bound.
        CardImage->setPixmap(QPixmap::fromImage(PictureFile(w.cardImage).First()));
        CardImage->setProperty("path", w.cardImage);
    }
    Mirror(sColor, w.sColor);
    Mirror(sDataPola, w.sDataPola);
    Mirror(sOE, w.sOE);
    Mirror(sScan, w.sScan);
    Mirror(sDataMirror, w.sDataMirror);
    Mirror(sFrequency, w.sFrequency);
    Mirror(sClkDelay, w.sClkDelay);
    Mirror(sStrDelay, w.sStrDelay);
    SetNumber(sWidth, w.sWidth);
    SetNumber(sHeight, w.sHeight);
    sUse138->setChecked(w.sUse138);
    sOEDelay->setValue(w.sOEDelay);
    sOptimize->setValue(w.sOptimize);
    rbChangeProgram->setChecked(w.rbChangeProgram);
    rbBtnTest->setChecked(!w.rbChangeProgram);
    sAdvancedUseDefault->setChecked(w.sAdvancedUseDefault);
    // One flag enables or disables every advanced control together with its caption, so the
    // advanced page greys out as a whole.
    for (QWidget* c : std::initializer_list<QWidget*>{sDataMirror, sFrequency, sClkDelay, sStrDelay, sOEDelay,
                                                      sOptimize, rbBtnTest, rbChangeProgram, sDataMirrorLabel,
                                                      sFrequencyLabel, sOEDelayLabel, sOptimizeLabel, sSpeedLabel,
                                                      sLuminanceLabel, sEquilibriumLabel, sBtnLabel})
        c->setEnabled(w.advancedEnabled);
    PageControl1->setCurrentIndex(w.page);
    // The colour is rebuilt from the three channels of feedbackColor. Red 255, green 0 and blue 0
    // give "color: #ff0000".
    const QColor colour(ColorRed(w.feedbackColor), ColorGreen(w.feedbackColor), ColorBlue(w.feedbackColor));
    Feedback->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    Feedback->setText(w.feedback);
    // Cleared only after the last setter, so no signal emitted during the redraw reaches the
    // wizard.
    refreshing_ = false;
}
