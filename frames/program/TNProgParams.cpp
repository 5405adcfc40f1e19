/*
 * Builds the parameter frame of a program as three captioned panels in one row: play mode, border
 * and schedule. Each control's signal is wired to a handler that writes into the bound NkqProgram
 * document `doc` only when Editable(), so values set while loading or with no document are never
 * written back. SetProgram binds `shown` and `doc` and loads every control under a LoadingGuard.
 * Border handlers update BorderMode, BorderWidth and magic_length, then ask `shown` to CheckBorder
 * and DrawBorder. Unbind clears both pointers when the program or its file goes away, and
 * ApplyLanguage refills captions and lists.
 */
#include "frames/program/TNProgParams.h"

#include "frames/family/TimeOfDay.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"

#include "document/NkqProgram.h"
#include "ui/DateTimeFields.h"

#include "display/widgets/border/TCustomBorderForm.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImageReader>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Creates a W owned by `parent` through Qt's parent tree and gives it the object name `name`.
template <typename W>
W* Named(const char* name, QWidget* parent)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Time editor made by the ui helper with the HH:mm:ss format, named like the widgets of Named.
QTimeEdit* TimePicker(const char* name, QWidget* parent)
{
    auto* picker = ui::NewDateTimeField<QTimeEdit>(parent, QStringLiteral("HH:mm:ss"));
    picker->setObjectName(QString::fromLatin1(name));
    return picker;
}

// One entry of a pattern list: the pattern's picture 20 pixels from the left,
// centred vertically, and its width at the top left.
class PatternDelegate : public QStyledItemDelegate {
public:
    // Holds a reference to the patterns, so they must outlive the list; `kind` is passed to
    // Bitmap, and the constructor uses 0 for the purity list and 1 for the motley list.
    PatternDelegate(frames::BorderPatterns& patterns, int kind, QObject* parent)
        : QStyledItemDelegate(parent), patterns_(patterns), kind_(kind)
    {
    }
    // The outline is drawn one pixel inside the item so the pen stays within it: light grey when
    // focused, white otherwise, filled with the highlight when selected. The picture is centred by
    // half the spare height, e.g. item height 40 and picture 16 put it 12 pixels down.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const bool focused = option.state & QStyle::State_HasFocus;
        painter->setPen(focused ? QColor(238, 238, 238) : QColor(Qt::white));
        painter->setBrush(option.state & QStyle::State_Selected ? option.palette.highlight() : QBrush(Qt::white));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        const QImage picture = patterns_.Bitmap(kind_, index.row());
        if (!picture.isNull())
            painter->drawImage(option.rect.left() + 20, option.rect.top() + (option.rect.height() - picture.height()) / 2,
                               picture);
        // The text is the entry's width, which FillPatternList stored as the item text, drawn 3
        // pixels in.
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    // Makes the row at least 4 pixels taller than its picture, e.g. a default of 18 and a picture
    // of 30 give 34.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QImage picture = patterns_.Bitmap(kind_, index.row());
        size.setHeight(std::max(size.height(), picture.height() + 4));
        return size;
    }

private:
    frames::BorderPatterns& patterns_;
    int kind_;
};

// Item i stands for pattern i of `kind`, the same index the delegate draws and PatternChosen reads
// back. The first row is selected here, before the constructor connects currentRowChanged, so no
// handler runs.
void FillPatternList(QListWidget& list, frames::BorderPatterns& patterns, int kind)
{
    const int count = patterns.Count(kind);
    for (int i = 0; i < count; ++i)
        list.addItem(QString::number(patterns.Width(kind, i)));
    if (count > 0)
        list.setCurrentRow(0);
}

// A stored id outside the list clears the selection, e.g. id 12 with 10 items selects -1.
void SelectRow(QListWidget& list, int row)
{
    list.setCurrentRow(row >= 0 && row < list.count() ? row : -1);
}

}  // namespace

TNProgParams::TNProgParams(frames::FrameEnvironment& e, QWidget* parent) : NParamsFrame(e, parent)
{
    setObjectName(QStringLiteral("TNProgParams"));
    frames::BorderPatterns& patterns = env.Patterns();

    // Play mode.
    AdvPanel2 = frames::CaptionedPanel("AdvPanel2", this);
    auto* play = new QGridLayout(AdvPanel2);
    pmDef = Named<QRadioButton>("pmDef", AdvPanel2);
    pmFixedTime = Named<QRadioButton>("pmFixedTime", AdvPanel2);
    // Defaults are checked before any signal is connected, so they reach no handler.
    pmDef->setChecked(true);
    fixedTime = new frames::NumberEdit(5, AdvPanel2);
    fixedTime->setObjectName(QStringLiteral("fixedTime"));
    fixedTimeSuffix = Named<QLabel>("fixedTimeSuffix", AdvPanel2);
    play->addWidget(pmDef, 0, 0, 1, 2);
    play->addWidget(pmFixedTime, 1, 0, 1, 2);
    play->addWidget(fixedTime, 2, 0);
    play->addWidget(fixedTimeSuffix, 2, 1);

    // Border.
    AdvPanel1 = frames::CaptionedPanel("AdvPanel1", this);
    auto* border = new QVBoxLayout(AdvPanel1);
    auto* kinds = new QHBoxLayout;
    rbNoBorder = Named<QRadioButton>("rbNoBorder", AdvPanel1);
    rbClassic = Named<QRadioButton>("rbClassic", AdvPanel1);
    rbMagic = Named<QRadioButton>("rbMagic", AdvPanel1);
    rbNoBorder->setChecked(true);
    kinds->addWidget(rbNoBorder);
    kinds->addWidget(rbClassic);
    kinds->addWidget(rbMagic);
    border->addLayout(kinds);
    BorderPageControl = Named<QStackedWidget>("BorderPageControl", AdvPanel1);
    border->addWidget(BorderPageControl);

    // The page order gives index 0 no border, 1 classic and 2 magic, the same values as BorderMode
    // and the tags that rbNoBorderClick and SetProgram pass to setCurrentIndex.
    auto* noPage = Named<QWidget>("no_bdr", BorderPageControl);
    BorderPageControl->addWidget(noPage);

    auto* classicPage = Named<QWidget>("classic_bdr", BorderPageControl);
    auto* classic = new QGridLayout(classicPage);
    borderEffects = Named<QComboBox>("borderEffects", classicPage);
    borderDirection = Named<QComboBox>("borderDirection", classicPage);
    borderColor = Named<QComboBox>("borderColor", classicPage);
    borderSpeed = Named<QComboBox>("borderSpeed", classicPage);
    // Items "1" to "10"; the index is stored as classic_speed, so index 0 is shown as "1".
    for (int i = 1; i <= 10; ++i)
        borderSpeed->addItem(QString::number(i));
    borderEffectsLabel = Named<QLabel>("borderEffectsLabel", classicPage);
    borderDirectionLabel = Named<QLabel>("borderDirectionLabel", classicPage);
    borderColorLabel = Named<QLabel>("borderColorLabel", classicPage);
    borderSpeedLabel = Named<QLabel>("borderSpeedLabel", classicPage);
    classic->addWidget(borderEffectsLabel, 0, 0);
    classic->addWidget(borderEffects, 0, 1);
    classic->addWidget(borderDirectionLabel, 1, 0);
    classic->addWidget(borderDirection, 1, 1);
    classic->addWidget(borderColorLabel, 2, 0);
    classic->addWidget(borderColor, 2, 1);
    classic->addWidget(borderSpeedLabel, 3, 0);
    classic->addWidget(borderSpeed, 3, 1);
    BorderPageControl->addWidget(classicPage);

    auto* magicPage = Named<QWidget>("magic_bdr", BorderPageControl);
    auto* magic = new QGridLayout(magicPage);
    rbPurity = Named<QRadioButton>("rbPurity", magicPage);
    rbMotley = Named<QRadioButton>("rbMotley", magicPage);
    rbfCustom = Named<QRadioButton>("rbfCustom", magicPage);
    rbPurity->setChecked(true);
    purity_border = Named<QListWidget>("purity_border", magicPage);
    motley_border = Named<QListWidget>("motley_border", magicPage);
    // Each delegate is parented to its list and is deleted with it.
    purity_border->setItemDelegate(new PatternDelegate(patterns, 0, purity_border));
    motley_border->setItemDelegate(new PatternDelegate(patterns, 1, motley_border));
    FillPatternList(*purity_border, patterns, 0);
    FillPatternList(*motley_border, patterns, 1);
    purity_color = Named<QComboBox>("purity_color", magicPage);
    // Red, green and yellow; index i is stored as magic_purity_color i + 1, so a stored 0 selects
    // nothing.
    frames::AddSwatch(*purity_color, QString(), QColor(255, 0, 0));
    frames::AddSwatch(*purity_color, QString(), QColor(0, 255, 0));
    frames::AddSwatch(*purity_color, QString(), QColor(255, 255, 0));
    purity_color->setCurrentIndex(0);
    magic_speed = Named<QComboBox>("magic_speed", magicPage);
    // Nineteen items: "+ 9" to "+ 1" at indexes 0 to 8, "0" at 9, and "- 1" to "- 9" at 10 to 18.
    // The index itself is stored as magic_speed.
    for (int i = 9; i >= 1; --i)
        magic_speed->addItem(QStringLiteral("+ ") + QString::number(i));
    magic_speed->addItem(QStringLiteral("0"));
    for (int i = 1; i <= 9; ++i)
        magic_speed->addItem(QStringLiteral("- ") + QString::number(i));
    magic_effect = Named<QComboBox>("magic_effect", magicPage);
    magicSpeedLabel = Named<QLabel>("magicSpeedLabel", magicPage);
    magicEffectLabel = Named<QLabel>("magicEffectLabel", magicPage);
    AdvGlowButton1 = Named<QPushButton>("AdvGlowButton1", magicPage);
    auto* customPanel = Named<QWidget>("customPanel", magicPage);
    customPanel->setAutoFillBackground(true);
    QPalette white = customPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    customPanel->setPalette(white);
    custom_image = Named<QLabel>("custom_image", customPanel);
    (new QVBoxLayout(customPanel))->addWidget(custom_image);
    magic->addWidget(rbPurity, 0, 0);
    magic->addWidget(rbMotley, 0, 1);
    magic->addWidget(rbfCustom, 0, 2);
    magic->addWidget(purity_border, 1, 0);
    magic->addWidget(motley_border, 1, 1);
    magic->addWidget(AdvGlowButton1, 1, 2);
    magic->addWidget(customPanel, 2, 2);
    magic->addWidget(purity_color, 2, 0);
    // Speed and effect in a row of their own under the patterns: in columns
    // beside them they made the frame wider than the main window's starting
    // width in the languages with long effect names.
    auto* motion = new QHBoxLayout;
    motion->addWidget(magicSpeedLabel);
    motion->addWidget(magic_speed);
    motion->addWidget(magicEffectLabel);
    motion->addWidget(magic_effect, 1);
    magic->addLayout(motion, 3, 0, 1, 3);
    BorderPageControl->addWidget(magicPage);

    // Schedule.
    AdvPanel3 = frames::CaptionedPanel("AdvPanel3", this);
    auto* schedule = new QGridLayout(AdvPanel3);
    // Sunday first: week[i] is bit i of playWeek. The grid puts day i at row i / 2, column i % 2,
    // so Saturday lands at row 3 and the time rows start at 4.
    const char* days[] = {"wSun", "wMon", "wTue", "wWed", "wThu", "wFri", "wSat"};
    for (int i = 0; i < 7; ++i) {
        week[std::size_t(i)] = Named<QCheckBox>(days[i], AdvPanel3);
        schedule->addWidget(week[std::size_t(i)], i / 2, i % 2);
        // Every day box calls the same handler, which rebuilds the whole mask from all seven
        // boxes.
        connect(week[std::size_t(i)], &QCheckBox::toggled, this, [this] { wSunClick(); });
    }
    useSpecifedTime = Named<QCheckBox>("useSpecifedTime", AdvPanel3);
    startTime = TimePicker("startTime", AdvPanel3);
    endTime = TimePicker("endTime", AdvPanel3);
    toLabel = Named<QLabel>("toLabel", AdvPanel3);
    // The days in two columns, the times in one row under them: the panel
    // stays narrow with the long day names of some languages.
    auto* times = new QHBoxLayout;
    times->addWidget(startTime, 1);
    times->addWidget(toLabel);
    times->addWidget(endTime, 1);
    schedule->addWidget(useSpecifedTime, 4, 0, 1, 2);
    schedule->addLayout(times, 5, 0, 1, 2);

    auto* row = new QHBoxLayout(this);
    row->addWidget(AdvPanel2);
    row->addWidget(AdvPanel1, 1);
    row->addWidget(AdvPanel3);

    // Switching radio buttons emits toggled on the button turned off and on the one turned on;
    // only the `on` signal calls the handler, so each change is written once.
    const std::pair<QRadioButton*, int> playButtons[] = {{pmDef, 0}, {pmFixedTime, 1}};
    for (auto [button, tag] : playButtons)
        connect(button, &QRadioButton::toggled, this, [this, tag = tag](bool on) {
            if (on)
                pmDefClick(tag);
        });
    const std::pair<QRadioButton*, int> kindButtons[] = {{rbNoBorder, 0}, {rbClassic, 1}, {rbMagic, 2}};
    for (auto [button, tag] : kindButtons)
        connect(button, &QRadioButton::toggled, this, [this, tag = tag](bool on) {
            if (on)
                rbNoBorderClick(tag);
        });
    const std::pair<QRadioButton*, int> modeButtons[] = {{rbPurity, 0}, {rbMotley, 1}, {rbfCustom, 2}};
    for (auto [button, tag] : modeButtons)
        connect(button, &QRadioButton::toggled, this, [this, tag = tag](bool on) {
            if (on)
                rbPurityClick(tag);
        });
    // Handlers run only through these lambdas; with `doc` still null, none of them writes anything
    // during construction.
    connect(fixedTime, &QLineEdit::textChanged, this, [this] { fixedTimeChange(); });
    connect(useSpecifedTime, &QCheckBox::toggled, this, [this] { useSpecifedTimeClick(); });
    connect(startTime, &QTimeEdit::timeChanged, this, [this] { startTimeChange(); });
    connect(endTime, &QTimeEdit::timeChanged, this, [this] { endTimeChange(); });
    connect(borderEffects, &QComboBox::currentIndexChanged, this, [this] { borderEffectsChange(); });
    connect(borderDirection, &QComboBox::currentIndexChanged, this, [this] { borderDirectionClick(); });
    connect(borderSpeed, &QComboBox::currentIndexChanged, this, [this] { borderSpeedClick(); });
    connect(borderColor, &QComboBox::currentIndexChanged, this, [this] { borderColorClick(); });
    connect(purity_border, &QListWidget::currentRowChanged, this, [this] { purity_borderClick(); });
    connect(motley_border, &QListWidget::currentRowChanged, this, [this] { motley_borderClick(); });
    connect(purity_color, &QComboBox::currentIndexChanged, this, [this] { purity_colorClick(); });
    connect(magic_speed, &QComboBox::currentIndexChanged, this, [this] { magic_speedClick(); });
    connect(magic_effect, &QComboBox::currentIndexChanged, this, [this] { magic_effectChange(); });
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });

    // Sets the enabled states for the defaults; the schedule box starts unchecked, so the time
    // pickers start disabled.
    ShowPlayMode(0);
    ShowMagicMode(0);
    useSpecifedTimeClick();
}

void TNProgParams::SetProgram(NProgram* program)
{
    // The guard is held for the whole load, while the handlers that the setters trigger test
    // Editable() before writing.
    LoadingGuard guard(*this);
    shown = program;
    doc = program ? program->document : nullptr;
    if (!doc)
        return;
    // Any BorderMode other than 1 or 2 shows no border, e.g. 5 shows page 0.
    const int kind = doc->BorderMode == 1 || doc->BorderMode == 2 ? int(doc->BorderMode) : 0;
    (kind == 1 ? rbClassic : kind == 2 ? rbMagic : rbNoBorder)->setChecked(true);
    BorderPageControl->setCurrentIndex(kind);
    frames::SelectById(*borderEffects, doc->classic_effect);
    frames::SelectById(*borderDirection, doc->classic_direction);
    frames::SelectIndex(*borderSpeed, doc->classic_speed);
    frames::SelectIndex(*borderColor, doc->classic_color);
    ShowMagicMode(doc->magic_mode);
    SelectRow(*purity_border, doc->magic_purity_id);
    // The stored colour is 1-based, e.g. 3 selects index 2, yellow.
    frames::SelectIndex(*purity_color, int(doc->magic_purity_color) - 1);
    SelectRow(*motley_border, doc->magic_motley_id);
    frames::SelectIndex(*magic_speed, doc->magic_speed);
    // magic_effect is matched first as an item id; when no item has that id, it is taken as an
    // index.
    if (frames::SelectById(*magic_effect, doc->magic_effect) < 0)
        frames::SelectIndex(*magic_effect, doc->magic_effect);
    LoadCustomImage();
    ShowPlayMode(int(doc->playMode));
    fixedTime->SetValue(int(doc->fixedTime));
    for (int i = 0; i < 7; ++i)
        week[std::size_t(i)]->setChecked(doc->playWeek & (1u << i));
    useSpecifedTime->setChecked(doc->useSpecifiedTime != 0);
    // Called directly because setChecked emits toggled only when the state changes; the enabled
    // states must follow the new program either way.
    useSpecifedTimeClick();
    startTime->setTime(frames::TimeOfDay(doc->timeStart));
    endTime->setTime(frames::TimeOfDay(doc->timeEnd));
}

// `object` is compared by address with the shown program and with its file; anything else leaves
// the binding.
void TNProgParams::Unbind(const void* object)
{
    if (shown && (object == shown || object == shown->file)) {
        shown = nullptr;
        doc = nullptr;
    }
}

// Decodes the custom pattern picture into the label; with no document or no bytes, the label gets
// an empty pixmap.
void TNProgParams::LoadCustomImage()
{
    // The picture is shown in a small place of the frame: a larger one is
    // decoded at the size it is shown at, so that it neither stretches the
    // frame off the screen nor takes the memory of its full size.
    static constexpr QSize kPlace(256, 64);
    QImage picture;
    if (doc && doc->magicBorder.Size() > 0) {
        QByteArray bytes = doc->magicBorder.Bytes();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // Only a larger picture is scaled, keeping its aspect ratio. For example, 1024x128 fits
        // 256x64 as 256x32, and 4000x1 would round to 256x0, which expandedTo raises to 256x1.
        if (size.isValid() && (size.width() > kPlace.width() || size.height() > kPlace.height()))
            reader.setScaledSize(size.scaled(kPlace, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        // A failed read gives a null image, which clears the label.
        picture = reader.read();
    }
    custom_image->setPixmap(QPixmap::fromImage(picture));
}

void TNProgParams::ShowPlayMode(int mode)
{
    (mode == 1 ? pmFixedTime : pmDef)->setChecked(true);
    // The seconds field is editable only in fixed-time mode.
    fixedTime->setEnabled(mode == 1);
}

void TNProgParams::ShowMagicMode(int mode)
{
    (mode == 1 ? rbMotley : mode == 2 ? rbfCustom : rbPurity)->setChecked(true);
    // The purity list and colour serve every mode except 1 and 2, matching the button checked
    // above.
    purity_border->setEnabled(mode != 1 && mode != 2);
    purity_color->setEnabled(mode != 1 && mode != 2);
    motley_border->setEnabled(mode == 1);
}

void TNProgParams::pmDefClick(int tag)
{
    if (!Editable())
        return;
    ShowPlayMode(tag);
    // Tag 0 is default and 1 is fixed time, as set in playButtons.
    doc->playMode = std::uint32_t(tag);
}

void TNProgParams::wSunClick()
{
    if (!Editable())
        return;
    // For example, Sunday and Saturday checked give 1 | 64 = 65.
    std::uint32_t bits = 0;
    for (int i = 0; i < 7; ++i)
        if (week[std::size_t(i)]->isChecked())
            bits |= 1u << i;
    doc->playWeek = bits;
}

void TNProgParams::fixedTimeChange()
{
    if (!Editable())
        return;
    // Limits the value to 1..65535; 0 becomes 1, and empty text is replaced with the clamped value
    // too. Only a value already in range reaches the document.
    const int v = std::clamp(fixedTime->Value(), 1, 65535);
    if (v != fixedTime->Value() || fixedTime->text().isEmpty()) {
        fixedTime->SetValue(v); // comes back here with the corrected value
        return;
    }
    doc->fixedTime = std::uint32_t(v);
}

// The enabled states are updated even when nothing may be written, so the constructor and
// SetProgram can call this for display alone.
void TNProgParams::useSpecifedTimeClick()
{
    const bool on = useSpecifedTime->isChecked();
    startTime->setEnabled(on);
    endTime->setEnabled(on);
    toLabel->setEnabled(on);
    if (Editable())
        doc->useSpecifiedTime = on ? 1 : 0;
}

void TNProgParams::startTimeChange()
{
    if (Editable())
        doc->timeStart = frames::SecondsOfDay(startTime->time());
}

void TNProgParams::endTimeChange()
{
    if (Editable())
        doc->timeEnd = frames::SecondsOfDay(endTime->time());
}

void TNProgParams::borderEffectsChange()
{
    // Effect and direction are stored by item id, while speed and colour below are stored by
    // index.
    if (Editable() && borderEffects->currentIndex() >= 0)
        doc->classic_effect = std::uint8_t(frames::SelectedId(*borderEffects));
}

void TNProgParams::borderDirectionClick()
{
    if (Editable() && borderDirection->currentIndex() >= 0)
        doc->classic_direction = std::uint8_t(frames::SelectedId(*borderDirection));
}

void TNProgParams::borderSpeedClick()
{
    if (Editable() && borderSpeed->currentIndex() >= 0)
        doc->classic_speed = std::uint8_t(borderSpeed->currentIndex());
}

void TNProgParams::borderColorClick()
{
    if (Editable() && borderColor->currentIndex() >= 0)
        doc->classic_color = std::uint8_t(borderColor->currentIndex());
}

// Needs a bound `doc`; its callers run only after Editable() or a `doc` check.
void TNProgParams::TakePatternSize()
{
    frames::BorderPatterns& patterns = env.Patterns();
    int width = 0;
    int length = 0;
    switch (doc->magic_mode) {
    case 1:
        width = patterns.Width(1, doc->magic_motley_id);
        length = patterns.Length(1, doc->magic_motley_id);
        break;
    case 2:
        width = patterns.PictureWidth(doc->magicBorder);
        length = patterns.PictureLength(doc->magicBorder);
        break;
    default:
        width = patterns.Width(0, doc->magic_purity_id);
        length = patterns.Length(0, doc->magic_purity_id);
        break;
    }
    // Clamped so the byte cannot wrap, e.g. a width of 300 is stored as 255.
    doc->BorderWidth = std::uint8_t(std::clamp(width, 0, 255));
    doc->magic_length = std::uint8_t(std::clamp(length, 0, 255));
}

void TNProgParams::rbNoBorderClick(int tag)
{
    if (!Editable())
        return;
    // Classic borders get width 1, magic takes the size of the current pattern, and every other
    // tag gets width 0. The page switches last, after the document and drawing are updated.
    doc->BorderMode = std::uint32_t(tag);
    if (tag == 1)
        doc->BorderWidth = 1;
    else if (tag == 2)
        TakePatternSize();
    else
        doc->BorderWidth = 0;
    shown->CheckBorder(true);
    shown->DrawBorder();
    BorderPageControl->setCurrentIndex(tag);
}

void TNProgParams::rbPurityClick(int tag)
{
    if (!Editable())
        return;
    // The pattern size is taken again because each mode reads it from a different source.
    doc->magic_mode = std::uint8_t(tag);
    TakePatternSize();
    shown->CheckBorder(false);
    shown->DrawBorder();
    ShowMagicMode(tag);
}

void TNProgParams::PatternChosen(int kind, QListWidget& list)
{
    if (!Editable() || list.currentRow() < 0)
        return;
    // The guard is taken because SelectRow on rejection emits currentRowChanged again; while the
    // guard is held, that re-entry stops at Editable().
    LoadingGuard guard(*this);
    frames::BorderPatterns& patterns = env.Patterns();
    const int entry = list.currentRow();
    const int width = patterns.Width(kind, entry);
    // Refers to the stored id field of this list's kind, so the same code updates purity or
    // motley.
    std::uint8_t& stored = kind == 0 ? doc->magic_purity_id : doc->magic_motley_id;
    // A pattern wider than the program allows is refused with a message, and the list returns to
    // the stored entry.
    if (width > shown->GetMaxBorderWidth()) {
        ShowMessage(GetParam("BorderWidthOutOfRange"));
        SelectRow(list, stored);
        return;
    }
    stored = std::uint8_t(entry);
    doc->BorderWidth = std::uint8_t(std::clamp(width, 0, 255));
    doc->magic_length = std::uint8_t(std::clamp(patterns.Length(kind, entry), 0, 255));
    shown->CheckBorder(false);
    shown->DrawBorder();
}

void TNProgParams::purity_borderClick() { PatternChosen(0, *purity_border); }

void TNProgParams::motley_borderClick() { PatternChosen(1, *motley_border); }

void TNProgParams::purity_colorClick()
{
    if (!Editable() || purity_color->currentIndex() < 0)
        return;
    // Stored 1-based, e.g. green at index 1 is stored as 2.
    doc->magic_purity_color = std::uint8_t(purity_color->currentIndex() + 1);
    shown->DrawBorder();
}

void TNProgParams::magic_speedClick()
{
    if (Editable() && magic_speed->currentIndex() >= 0)
        doc->magic_speed = std::uint8_t(magic_speed->currentIndex());
}

void TNProgParams::magic_effectChange()
{
    if (Editable() && magic_effect->currentIndex() >= 0)
        doc->magic_effect = std::uint8_t(frames::SelectedId(*magic_effect));
}

void TNProgParams::AdvGlowButton1Click()
{
    // Needs only a document, not Editable(), so the editor opens even while loading is set.
    if (!doc)
        return;
    // Kept to tell afterwards whether the modal editor outlived the binding, since Unbind clears
    // `shown`.
    NProgram* program = shown;
    // An editor supplied by the environment is preferred; otherwise the built-in form edits the
    // picture in place, limited to the program's maximum border width.
    if (env.editCustomBorder) {
        env.editCustomBorder(this, doc->magicBorder, program->GetMaxBorderWidth());
    } else {
        TCustomBorderForm form(&doc->magicBorder, [this](const QString& key) { return GetParam(key); });
        form.SetMaxHeight(program->GetMaxBorderWidth());
        form.exec();
    }
    if (shown != program) // the editor is modal; the program should still be here
        return;
    LoadCustomImage();
    // The picture's size counts only while the band uses the picture: a
    // built-in pattern keeps its own width and length.
    if (doc->magic_mode == 2)
        TakePatternSize();
    shown->CheckBorder(true);
    shown->DrawBorder();
}

void TNProgParams::ApplyLanguage(int)
{
    // Does nothing when the captions already match the language; CaptionsApplied marks them
    // current at the end.
    if (CaptionsCurrent())
        return;
    LoadingGuard guard(*this); // refilling the lists is no user choice
    AdvPanel2->setTitle(GetParam("PlayMode"));
    pmDef->setText(GetParam("Default"));
    pmFixedTime->setText(GetParam("FixedTime"));
    fixedTimeSuffix->setText(GetParam("sec"));
    AdvPanel1->setTitle(GetParam("BorderSetting"));
    rbNoBorder->setText(GetParam("NoBorder"));
    rbClassic->setText(GetParam("Classics"));
    rbMagic->setText(GetParam("Magic"));
    borderEffectsLabel->setText(GetParam("Effects"));
    borderDirectionLabel->setText(GetParam("Direction"));
    borderColorLabel->setText(GetParam("Color"));
    borderSpeedLabel->setText(GetParam("Speed"));
    rbPurity->setText(GetParam("Purity"));
    rbMotley->setText(GetParam("Motley"));
    rbfCustom->setText(GetParam("Custom"));
    // Opens the editor of the program's own pattern.
    AdvGlowButton1->setText(GetParam("Editor"));
    magicSpeedLabel->setText(GetParam("Speed"));
    magicEffectLabel->setText(GetParam("Effects"));
    AdvPanel3->setTitle(GetParam("PlayTime"));
    week[0]->setText(GetParam("Sunday"));
    week[1]->setText(GetParam("Monday"));
    week[2]->setText(GetParam("Tuesday"));
    week[3]->setText(GetParam("Wednesday"));
    week[4]->setText(GetParam("Thursday"));
    week[5]->setText(GetParam("Friday"));
    week[6]->setText(GetParam("Saturday"));
    useSpecifedTime->setText(GetParam("SpecifiedTime"));
    toLabel->setText(GetParam("To"));
    // Without a document, -1 is passed, so the refilled lists are not matched to any stored value.
    AssignList(*borderEffects, "BorderEffects", doc ? doc->classic_effect : -1);
    AssignList(*borderDirection, "Directions", doc ? doc->classic_direction : -1);
    AssignList(*magic_effect, "MagicEffects", doc ? doc->magic_effect : -1);
    // Same id-then-index fallback for the effect as in SetProgram.
    if (doc && magic_effect->currentIndex() < 0)
        frames::SelectIndex(*magic_effect, doc->magic_effect);
    // The colour list is refilled and then reselected by index, because classic_color is stored as
    // an index.
    FillColourList(*borderColor);
    if (doc)
        frames::SelectIndex(*borderColor, doc->classic_color);
    CaptionsApplied();
}
