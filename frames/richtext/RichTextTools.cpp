/*
 * Builds a rich editor's formatting strip and keeps it in step with the editor. The strip holds
 * font, size and colour lists, spacing fields, style, alignment and vertical-alignment buttons,
 * and for some members a context menu, laid out by Member. ShowTextStyle and ShowParaStyle copy
 * the caret's formats into the controls. While they run, textStyleShowing and paraStyleShowing
 * stop the controls' change handlers, so values set by code are not written back through
 * ConvertText or ConvertPara. ImportFile sends a file by its kind to picture, .hf, RTF or
 * plain-text insertion, each first checked by Fits. Every failure or cut goes out through
 * onImportError as a FileReport.
 */
#include "frames/richtext/RichTextTools.h"

#include "frames/richtext/FileReport.h"
#include "frames/richtext/PasteFit.h"
#include "frames/richtext/PictureRoom.h"
#include "document/PictureFile.h"
#include "frames/richtext/RichClipboard.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPictures.h"
#include "frames/richtext/RichReports.h"
#include "frames/richtext/RtfText.h"
#include "frames/richtext/TextFileDecoding.h"

#include "display/richtext/RichContent.h"
#include "display/richtext/SealedDocument.h"
#include "display/render/ItemFiles.h"
#include "ui/DigitFields.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Buttons show their glyph as text and stay flat until hovered. Only the toggles (style and
// alignment) are checkable.
QToolButton* MakeButton(QWidget* parent, const QString& objectName, const QString& glyph, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(glyph);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}

// Applies `change` to the format of every piece of text in the selection, or
// to the format of what is typed next when nothing is selected.
template <typename Change>
void ChangeSelection(QTextEdit& edit, Change change)
{
    // With no selection, the change goes to the typing format. It starts from TypingFormat, which
    // fills in what the editor's format lacks from the text before the caret.
    QTextCursor cursor = edit.textCursor();
    if (!cursor.hasSelection()) {
        QTextCharFormat f = richtools::TypingFormat(edit);
        change(f);
        edit.setCurrentCharFormat(f);
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextDocument* doc = edit.document();
    // Collect first: changing formats splits and joins fragments.
    std::vector<std::pair<int, int>> pieces;
    // Each fragment is clipped to the selection. For a selection 3..10 over fragments 0..5 and
    // 5..12, the pieces are (3,5) and (5,10).
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int a = std::max(frag.position(), start);
            const int z = std::min(frag.position() + frag.length(), end);
            if (a < z)
                pieces.emplace_back(a, z);
        }
    }
    QTextCursor c(doc);
    c.beginEditBlock();
    for (const auto& [a, z] : pieces) {
        c.setPosition(z);
        // Each piece lies inside one fragment, so the format at z is that piece's own. The change
        // then keeps every other property of each piece, and the whole loop is one undo step.
        QTextCharFormat f = c.charFormat(); // the format of the character before z
        c.setPosition(a);
        c.setPosition(z, QTextCursor::KeepAnchor);
        change(f);
        c.setCharFormat(f);
    }
    c.endEditBlock();
}

// Only the last suffix counts, in lowercase: "Photo.JPG" gives "jpg".
QString Extension(const QString& path) { return QFileInfo(path).suffix().toLower(); }

}  // namespace

// onImportError is read when a report arrives, so the owner may set it after construction. Reset
// comes after BuildControls because Loaded shows styles in the controls.
RichTextTools::RichTextTools(Member m, RichEdit* editor, QWidget* bar) : member(m), rve(editor)
{
    rve->onReport = [this](const QString& text) {
        if (onImportError)
            onImportError(text);
    };
    BuildControls(bar);
    Reset();
}

// The text frame's colour list has 4 entries; every other member's has 3.
int RichTextTools::ColorCount() const { return member == Member::TextFrame ? 4 : 3; }

void RichTextTools::BuildControls(QWidget* bar)
{
    // The page editor's strip has two rows, the lists above the buttons, so
    // that the editor fits the screen. A frame's strip has three: the font
    // lists, then the colour lists with the spacing fields, then the format
    // buttons, so that the frame fits the main window's starting width beside
    // its other panels in the languages with long colour and effect names;
    // the frame's panels beside the strip are as tall or nearly so.
    const bool threeRows = member != Member::PageEditor;
    // nextRow closes the current row with a stretch and starts a new one below it. All controls
    // are added to `row`, whichever row is current.
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    textRow = new QHBoxLayout;
    textRow->setSpacing(2);
    rows->addLayout(textRow);
    QHBoxLayout* row = textRow;
    const auto nextRow = [&] {
        row->addStretch(1);
        row = new QHBoxLayout;
        row->setSpacing(2);
        rows->addLayout(row);
    };

    EditFont = new QComboBox(bar);
    EditFont->setObjectName(QStringLiteral("EditFont"));
    EditFont->addItems(QFontDatabase::families());
    // No family is shown until ShowTextStyle picks one for the caret.
    EditFont->setCurrentIndex(-1);
    row->addWidget(EditFont);

    EditSize = new QComboBox(bar);
    EditSize->setObjectName(QStringLiteral("EditSize"));
    // Sizes run from 5 to 199 for the temperature and count-down frames and from 5 to 99 for the
    // others. The text frame adds 100 to 490 in steps of 10. A size not listed shows a blank box,
    // because findText gives -1.
    const int maxSize = member == Member::TempFrame || member == Member::CountDownFrame ? 199 : 99;
    for (int s = 5; s <= maxSize; ++s)
        EditSize->addItem(QString::number(s));
    if (member == Member::TextFrame)
        for (int s = 100; s <= 490; s += 10)
            EditSize->addItem(QString::number(s));
    EditSize->setCurrentIndex(-1);
    row->addWidget(EditSize);
    if (threeRows)
        nextRow();

    EditColor = new QComboBox(bar);
    EditColor->setObjectName(QStringLiteral("EditColor"));
    // The page editor starts with no colour selected, the frames with the first entry. The
    // background list of the text frame starts at index 3.
    richtools::FillColorList(*EditColor, ColorCount(), {}, member == Member::PageEditor ? -1 : 0);
    row->addWidget(EditColor);
    if (member == Member::TextFrame) {
        BackColor = new QComboBox(bar);
        BackColor->setObjectName(QStringLiteral("BackColor"));
        richtools::FillColorList(*BackColor, 4, {}, 3);
        row->addWidget(BackColor);
    }

    // The spacing fields and the picture button: after the colour lists in a
    // frame, after the format buttons in the page editor.
    const auto addSpacingFields = [&] {
        if (member == Member::PageEditor) {
            charSpacingList = new QComboBox(bar);
            charSpacingList->setObjectName(QStringLiteral("charSpacing"));
            for (int v = -99; v <= 99; ++v)
                charSpacingList->addItem(QString::number(v));
            // The list runs from -99, so index 99 holds "0".
            charSpacingList->setCurrentIndex(99);
            lineSpacingList = new QComboBox(bar);
            lineSpacingList->setObjectName(QStringLiteral("lineSpacing"));
            // Line spacing is offered from 50 to 195 in steps of 5, starting at "100".
            for (int v = 50; v <= 195; v += 5)
                lineSpacingList->addItem(QString::number(v));
            lineSpacingList->setCurrentIndex(lineSpacingList->findText(QStringLiteral("100")));
            charSpacingLabel = new QLabel(bar);
            charSpacingLabel->setObjectName(QStringLiteral("charSpacingLabel"));
            charSpacingLabel->setBuddy(charSpacingList);
            lineSpacingLabel = new QLabel(bar);
            lineSpacingLabel->setObjectName(QStringLiteral("lineSpacingLabel"));
            lineSpacingLabel->setBuddy(lineSpacingList);
            row->addWidget(charSpacingLabel);
            row->addWidget(charSpacingList);
            row->addWidget(lineSpacingLabel);
            row->addWidget(lineSpacingList);
        } else {
            charSpacingSpin = new ui::DigitSpinBox(bar);
            charSpacingSpin->setObjectName(QStringLiteral("charSpacing"));
            charSpacingSpin->setRange(-99, 99);
            lineSpacingSpin = new ui::DigitSpinBox(bar);
            lineSpacingSpin->setObjectName(QStringLiteral("lineSpacing"));
            lineSpacingSpin->setRange(50, richtext::kMaxLineSpacing);
            lineSpacingSpin->setSingleStep(5);
            lineSpacingSpin->setValue(100);
            for (QSpinBox* s : {charSpacingSpin, lineSpacingSpin}) {
                // The typed field is read-only, so only the arrows change the value, and each step
                // applies at once through valueChanged.
                if (auto* line = s->findChild<QLineEdit*>())
                    line->setReadOnly(true); // changed with the arrows only
                row->addWidget(s);
            }
            InsertPic = MakeButton(bar, QStringLiteral("InsertPic"), QStringLiteral("▣"), false);
            row->addWidget(InsertPic);
        }
    };
    if (threeRows)
        addSpacingFields();

    nextRow();
    EditBold = MakeButton(bar, QStringLiteral("EditBold"), QStringLiteral("B"), true);
    EditItalic = MakeButton(bar, QStringLiteral("EditItalic"), QStringLiteral("I"), true);
    EditUnderline = MakeButton(bar, QStringLiteral("EditUnderline"), QStringLiteral("U"), true);
    for (QToolButton* b : {EditBold, EditItalic, EditUnderline})
        row->addWidget(b);

    auto* align = new QButtonGroup(bar);
    EditAlignLeft = MakeButton(bar, QStringLiteral("EditAlignLeft"), QStringLiteral("⇤"), true);
    EditAlignCenter = MakeButton(bar, QStringLiteral("EditAlignCenter"), QStringLiteral("↔"), true);
    EditAlignRight = MakeButton(bar, QStringLiteral("EditAlignRight"), QStringLiteral("⇥"), true);
    EditAlignNone = MakeButton(bar, QStringLiteral("EditAlignNone"), QStringLiteral("≡"), true);
    for (QToolButton* b : {EditAlignLeft, EditAlignCenter, EditAlignRight, EditAlignNone}) {
        align->addButton(b);
        row->addWidget(b);
    }
    // Alignment and vertical alignment are exclusive groups, starting at left and top.
    EditAlignLeft->setChecked(true);

    auto* valign = new QButtonGroup(bar);
    EditValignTop = MakeButton(bar, QStringLiteral("EditValignTop"), QStringLiteral("⤒"), true);
    EditValignBottom = MakeButton(bar, QStringLiteral("EditValignBottom"), QStringLiteral("⤓"), true);
    EditValignCenter = MakeButton(bar, QStringLiteral("EditValignCenter"), QStringLiteral("⇕"), true);
    int tag = 0;
    for (QToolButton* b : {EditValignTop, EditValignBottom, EditValignCenter}) {
        // Ids 0, 1 and 2 are top, bottom and centre. ShowValign and Valign use the same numbers.
        valign->addButton(b, tag++);
        row->addWidget(b);
    }
    EditValignTop->setChecked(true);

    // In the page editor the spacing fields end the single button row.
    if (!threeRows)
        addSpacingFields();
    row->addStretch(1);

    if (member == Member::PageEditor || member == Member::TextFrame) {
        // The menu is owned by the editor and handed to it. Its action texts stay empty until
        // ApplyTexts sets them.
        editMenu = new QMenu(rve);
        editMenu->setObjectName(QStringLiteral("editMenu"));
        const char* names[] = {"N1", "N4", "N5", "N6"};
        for (int i = 0; i < 4; ++i) {
            editActions[size_t(i)] = editMenu->addAction(QString());
            editActions[size_t(i)]->setObjectName(QLatin1String(names[i]));
        }
        QObject::connect(editActions[0], &QAction::triggered, rve, [this] { rve->undo(); });
        QObject::connect(editActions[1], &QAction::triggered, rve, [this] { rve->copy(); });
        QObject::connect(editActions[2], &QAction::triggered, rve, [this] { rve->paste(); });
        QObject::connect(editActions[3], &QAction::triggered, rve, [this] { rve->cut(); });
        rve->editMenu = editMenu;
    }

    // The usual keys of the format buttons, while the editor has the focus.
    const std::pair<QKeySequence, QToolButton*> keys[] = {
        {QKeySequence::Bold, EditBold},
        {QKeySequence::Italic, EditItalic},
        {QKeySequence::Underline, EditUnderline},
        {QKeySequence(Qt::CTRL | Qt::Key_L), EditAlignLeft},
        {QKeySequence(Qt::CTRL | Qt::Key_E), EditAlignCenter},
        {QKeySequence(Qt::CTRL | Qt::Key_R), EditAlignRight},
        {QKeySequence(Qt::CTRL | Qt::Key_J), EditAlignNone},
    };
    for (const auto& [key, button] : keys) {
        // A widget shortcut fires only while the editor has the focus. click() toggles the button
        // and emits clicked, so a key takes the same path as the mouse.
        auto* shortcut = new QShortcut(key, rve);
        shortcut->setContext(Qt::WidgetShortcut);
        QToolButton* b = button;
        QObject::connect(shortcut, &QShortcut::activated, b, [b] { b->click(); });
        b->setToolTip(key.toString(QKeySequence::NativeText));
    }

    // The editor tells the tools what stands at the caret.
    QObject::connect(rve, &QTextEdit::currentCharFormatChanged, bar, [this] {
        // An undo that empties the editor leaves the caret with no format
        // at all (the undone text took it along): it types in the normal
        // text again, as a new region does.
        TypeNormalTextWhenEmpty();
        // Runs after TypeNormalTextWhenEmpty, so the strip shows the format that was just
        // restored.
        ShowTextStyle();
    });
    // Every caret move refreshes the alignment buttons and the line spacing shown.
    QObject::connect(rve, &QTextEdit::cursorPositionChanged, bar, [this] { ShowParaStyle(); });
    // Undo and redo can change the paragraph under a caret that stays put.
    QObject::connect(rve->document(), &QTextDocument::contentsChanged, bar, [this] { ShowParaStyle(); });

    QObject::connect(EditFont, &QComboBox::activated, bar, [this] {
        // activated fires only for user picks. A negative index or a refresh in progress applies
        // nothing, but the focus still returns to the editor.
        if (EditFont->currentIndex() >= 0 && !textStyleShowing)
            ConvertText(FontName);
        FocusEditor();
    });
    QObject::connect(EditSize, &QComboBox::activated, bar, [this] {
        if (EditSize->currentIndex() >= 0 && !textStyleShowing)
            ConvertText(FontSize);
        FocusEditor();
    });
    QObject::connect(EditColor, &QComboBox::activated, bar, [this] {
        if (!textStyleShowing)
            ConvertText(TextColor);
        FocusEditor();
    });
    if (BackColor) {
        // A pick in the background list also applies the text colour shown.
        QObject::connect(BackColor, &QComboBox::activated, bar, [this] {
            if (!textStyleShowing) {
                ConvertText(TextColor);
                ConvertText(BackgroundColor);
            }
            FocusEditor();
        });
    }
    QObject::connect(EditBold, &QToolButton::clicked, bar, [this] { ConvertText(Bold); });
    QObject::connect(EditItalic, &QToolButton::clicked, bar, [this] { ConvertText(Italic); });
    QObject::connect(EditUnderline, &QToolButton::clicked, bar, [this] { ConvertText(Underline); });
    for (QToolButton* b : {EditAlignLeft, EditAlignCenter, EditAlignRight, EditAlignNone})
        QObject::connect(b, &QToolButton::clicked, bar, [this] { ConvertPara(AlignAndSpacing); });
    // The button id (0, 1 or 2) is passed to the owner's onValign when it is set.
    QObject::connect(valign, &QButtonGroup::idClicked, bar, [this](int id) {
        if (onValign)
            onValign(id);
    });

    auto charChanged = [this](const QString& text) {
        if (text.isEmpty() || textStyleShowing)
            return;
        bool ok = false;
        const int v = text.toInt(&ok);
        // A text that does not parse as a number gives 0, which clears the letter spacing.
        pendingCharSpacing = ok ? v : 0;
        ConvertText(CharSpacing);
        FocusEditor();
    };
    auto lineChanged = [this](int v) {
        // Setting a spin box's value from ShowParaStyle emits valueChanged, so the guard keeps
        // that from being applied back to the paragraph.
        if (paraStyleShowing)
            return;
        pendingLineSpacing = v;
        ConvertPara(LineSpacingOnly);
    };
    if (charSpacingList) {
        QObject::connect(charSpacingList, &QComboBox::activated, bar,
                         [this, charChanged] { charChanged(charSpacingList->currentText()); });
        QObject::connect(lineSpacingList, &QComboBox::activated, bar,
                         [this, lineChanged] { lineChanged(lineSpacingList->currentText().toInt()); });
    } else {
        QObject::connect(charSpacingSpin, &QSpinBox::valueChanged, bar,
                         [this, charChanged] { charChanged(charSpacingSpin->text()); });
        QObject::connect(lineSpacingSpin, &QSpinBox::valueChanged, bar, lineChanged);
    }
    if (InsertPic) {
        QObject::connect(InsertPic, &QToolButton::clicked, bar, [this] {
            // choosePicture is optional, and an empty path means nothing was chosen.
            const QString path = choosePicture ? choosePicture() : QString();
            if (!path.isEmpty())
                ImportFile(path);
        });
    }
}

void RichTextTools::ApplyTexts(const richtools::Texts& texts)
{
    rve->texts = texts;
    // The page editor keeps its selected colour across the refill; the frames go back to the first
    // entry.
    const int color = member == Member::PageEditor ? EditColor->currentIndex() : 0;
    richtools::FillColorList(*EditColor, ColorCount(), texts, color);
    if (BackColor)
        richtools::FillColorList(*BackColor, 4, texts, 3);
    // Frames have spin boxes with tooltips, and the page editor has lists with labels, so exactly
    // one of these pairs exists.
    if (charSpacingSpin) {
        charSpacingSpin->setToolTip(texts.GetParam(QStringLiteral("CharSpacing")));
        lineSpacingSpin->setToolTip(texts.GetParam(QStringLiteral("LineSpacing")));
    } else {
        charSpacingLabel->setText(texts.GetParam(QStringLiteral("CharSpacing")));
        lineSpacingLabel->setText(texts.GetParam(QStringLiteral("LineSpacing")));
    }
    if (InsertPic)
        InsertPic->setToolTip(texts.GetParam(QStringLiteral("Pictrue")));
    // The refilled colour lists show the caret's colour again.
    ShowTextStyle();
    if (editMenu) {
        editActions[0]->setText(texts.GetParam(QStringLiteral("Undo")));
        editActions[1]->setText(texts.GetParam(QStringLiteral("Copy")));
        editActions[2]->setText(texts.GetParam(QStringLiteral("Paste")));
        editActions[3]->setText(texts.GetParam(QStringLiteral("Cut")));
    }
}

QTextCharFormat RichTextTools::NormalText()
{
    QTextCharFormat f;
    // New content types in Arial with a red foreground, the format that Loaded and
    // TypeNormalTextWhenEmpty restore.
    f.setFontFamilies(QStringList{QStringLiteral("Arial")});
    f.setForeground(QColor(255, 0, 0));
    return f;
}

void RichTextTools::Reset()
{
    // The margin is set and the editor cleared before Loaded, so Loaded finds the document empty
    // and sets the normal typing format.
    rve->document()->setDocumentMargin(3);
    rve->clear();
    Loaded();
}

void RichTextTools::Loaded()
{
    // Only an empty document gets the normal format; loaded text keeps its own.
    if (rve->document()->isEmpty())
        rve->setCurrentCharFormat(NormalText());
    ShowTextStyle();
    ShowParaStyle();
}

void RichTextTools::TypeNormalTextWhenEmpty()
{
    // A missing font family is taken as the sign that the caret lost its format, so a format the
    // user chose while the document was empty is left alone.
    if (rve->document()->isEmpty() && !rve->currentCharFormat().hasProperty(QTextFormat::FontFamilies))
        rve->setCurrentCharFormat(NormalText());
}

void RichTextTools::FocusEditor()
{
    // Focus is moved only when the editor is visible.
    if (rve->isVisible())
        rve->setFocus();
}

void RichTextTools::SetCharSpacingShown(int v)
{
    if (charSpacingList) {
        // A value not in the list, such as a line spacing of 113 in steps of 5, shows as a blank
        // entry.
        charSpacingList->setCurrentIndex(charSpacingList->findText(QString::number(v)));
    } else {
        charSpacingSpin->setValue(v);
    }
}

void RichTextTools::SetLineSpacingShown(int v)
{
    if (lineSpacingList) {
        lineSpacingList->setCurrentIndex(lineSpacingList->findText(QString::number(v)));
    } else {
        lineSpacingSpin->setValue(v);
    }
}

int RichTextTools::FontEntry(const QString& family)
{
    const int found = EditFont->findText(family);
    // An empty family returns findText's result without adding an entry.
    if (found >= 0 || family.isEmpty())
        return found;
    // A family that is stored but not installed here ("Arial" of the default
    // text) is listed all the same, so the box names what the text keeps.
    int at = 0;
    // The family is inserted before the first entry that does not sort before it in the locale's
    // order, and that new index is returned.
    while (at < EditFont->count() && QString::localeAwareCompare(EditFont->itemText(at), family) < 0)
        ++at;
    EditFont->insertItem(at, family);
    return at;
}

void RichTextTools::ShowTextStyle()
{
    // While set, the controls' handlers skip applying their values, because the values set below
    // come from the text.
    textStyleShowing = true;
    const QTextCharFormat f = rve->currentCharFormat();
    const QStringList families = f.fontFamilies().toStringList();
    EditFont->setCurrentIndex(families.isEmpty() ? -1 : FontEntry(families.first()));
    // Text that sets no size of its own (new content, plain text typed or
    // pasted into it) is laid out in the editor's size: that one is shown.
    const QFont font = f.font().resolve(rve->document()->defaultFont());
    // A font sized in pixels has no point size and shows a blank box. 11.6 points is shown as 12.
    const int points = font.pointSize() > 0 ? qRound(font.pointSizeF()) : 0;
    EditSize->setCurrentIndex(points > 0 ? EditSize->findText(QString::number(points)) : -1);
    // Text without a colour of its own shows and lights in the default colour.
    EditColor->setCurrentIndex(richtools::FindColor(
        *EditColor, f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : richtext::DefaultTextColor()));
    // Weights below QFont::Bold, such as DemiBold, show the button unchecked.
    EditBold->setChecked(f.fontWeight() >= QFont::Bold);
    EditItalic->setChecked(f.fontItalic());
    EditUnderline->setChecked(f.fontUnderline());
    // Letter spacing is shown rounded, and 0 is shown when the text sets none.
    SetCharSpacingShown(f.hasProperty(QTextFormat::FontLetterSpacing) ? qRound(f.fontLetterSpacing()) : 0);
    textStyleShowing = false;
}

void RichTextTools::ShowParaStyle()
{
    paraStyleShowing = true;
    const QTextBlockFormat bf = rve->textCursor().blockFormat();
    // Right is checked before centre and justify, and any other horizontal alignment shows as
    // left.
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        EditAlignRight->setChecked(true);
    else if (a & Qt::AlignHCenter)
        EditAlignCenter->setChecked(true);
    else if (a & Qt::AlignJustify)
        EditAlignNone->setChecked(true);
    else
        EditAlignLeft->setChecked(true);
    // Only proportional line heights are shown, rounded; any other type shows 100. The value is
    // kept, so an alignment click applies the spacing shown.
    pendingLineSpacing = bf.lineHeightType() == QTextBlockFormat::ProportionalHeight ? qRound(bf.lineHeight()) : 100;
    SetLineSpacingShown(pendingLineSpacing);
    paraStyleShowing = false;
}

void RichTextTools::ConvertText(int code)
{
    // The lambda reads the controls' state when ChangeSelection calls it, once per piece or once
    // for the typing format.
    auto change = [this, code](QTextCharFormat& f) {
        switch (code) {
        case Bold:
            // Switching a style off clears the property instead of setting its opposite, so the
            // text falls back to what it inherits.
            if (EditBold->isChecked())
                f.setFontWeight(QFont::Bold);
            else
                f.clearProperty(QTextFormat::FontWeight);
            break;
        case Italic:
            if (EditItalic->isChecked())
                f.setFontItalic(true);
            else
                f.clearProperty(QTextFormat::FontItalic);
            break;
        case Underline:
            if (EditUnderline->isChecked()) {
                f.setFontUnderline(true);
            } else {
                // Both underline properties are cleared, since either one can underline the text.
                f.clearProperty(QTextFormat::TextUnderlineStyle);
                f.clearProperty(QTextFormat::FontUnderline);
            }
            break;
        case FontName:
            f.setFontFamilies(QStringList{EditFont->currentText()});
            break;
        case FontSize: {
            const int points = EditSize->currentText().toInt();
            if (points > 0) {
                f.clearProperty(QTextFormat::FontPixelSize); // a pixel size would win over points
                f.setFontPointSize(points);
            }
            break;
        }
        case TextColor:
            // With no colour selected (index -1), the text's colour is left unchanged.
            if (EditColor->currentIndex() >= 0)
                f.setForeground(EditColor->currentData().value<QColor>());
            break;
        case BackgroundColor:
            if (BackColor && BackColor->currentIndex() >= 0)
                f.setBackground(BackColor->currentData().value<QColor>());
            break;
        case CharSpacing:
            // A spacing of 0 removes both the type and the value; any other value becomes an
            // absolute spacing in pixels.
            if (pendingCharSpacing == 0) {
                f.clearProperty(QTextFormat::FontLetterSpacing);
                f.clearProperty(QTextFormat::FontLetterSpacingType);
            } else {
                f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                f.setFontLetterSpacing(pendingCharSpacing);
            }
            break;
        default:
            break;
        }
    };
    ChangeSelection(*rve, change);
}

void RichTextTools::ConvertPara(int code)
{
    // A fresh block format is merged, so only alignment and line height change and other paragraph
    // properties stay. Codes other than the two handled apply nothing.
    QTextBlockFormat bf;
    if (code == AlignAndSpacing) {
        Qt::Alignment a = Qt::AlignLeft;
        if (EditAlignLeft->isChecked())
            a = Qt::AlignLeft;
        else if (EditAlignRight->isChecked())
            a = Qt::AlignRight;
        else if (EditAlignCenter->isChecked())
            a = Qt::AlignHCenter;
        else
            a = Qt::AlignJustify;
        bf.setAlignment(a);
    } else if (code != LineSpacingOnly) {
        return;
    }
    // Proportional height is a percentage: 150 sets one and a half lines.
    bf.setLineHeight(pendingLineSpacing, QTextBlockFormat::ProportionalHeight);
    QTextCursor c = rve->textCursor();
    // The merge applies to every paragraph the selection touches, and the changed cursor is handed
    // back to the editor.
    c.mergeBlockFormat(bf);
    rve->setTextCursor(c);
}

void RichTextTools::ShowValign(int valign)
{
    switch (valign) {
    case 1: EditValignBottom->setChecked(true); break;
    case 2: EditValignCenter->setChecked(true); break;
    // 1 is bottom, 2 is centre, and any other value shows top.
    default: EditValignTop->setChecked(true); break;
    }
}

int RichTextTools::Valign() const
{
    if (EditValignBottom->isChecked())
        return 1;
    if (EditValignCenter->isChecked())
        return 2;
    return 0;
}

bool RichTextTools::InsertPicture(const QString& path)
{
    PictureFile file(path);
    const richtext::StoredPicture picture = richtext::PictureFromFile(file);
    // An unreadable or over-large picture reports the file's own reason.
    if (picture.IsNull()) {
        ReportImportError(path, file.Reason());
        return false;
    }
    QTextCursor cursor = rve->textCursor();
    // InsertImage can refuse because the document's picture room is full; its reason is reported
    // then.
    if (QString refused; !richtools::InsertImage(cursor, picture, richtools::TypingFormat(*rve), &refused)) {
        ReportImportError(path, refused);
        return false;
    }
    rve->setTextCursor(cursor);
    // Said as when the picture is pasted.
    const QString larger =
        richtools::InsertedPictureReport(picture, rve->regionSize ? rve->regionSize() : QSize(), rve->texts,
                                         *rve->document(), cursor.position() - 1, rve->pagedRegion);
    if (!larger.isEmpty() && rve->onReport)
        rve->onReport(larger);
    return true;
}

bool RichTextTools::InsertRich(const QString& path, const QByteArray& bytes)
{
    richtext::SealedDocument page;
    QString reason;
    if (!richtext::Read(bytes, page, &reason)) {
        ReportImportError(path, reason);
        return false;
    }
    // The piece's plain text must fit before anything is inserted.
    if (!Fits(path, page.toPlainText()))
        return false;
    QTextCursor cursor = rve->textCursor();
    richtext::ReadCuts cuts;
    QString refused;
    const bool inserted = richtools::InsertDocument(cursor, page, &cuts, &refused);
    // A refusal replaces the cut report. Cuts are reported even when part of the piece was
    // inserted.
    ReportCuts(path, refused.isEmpty() ? richtools::CutReport(cuts, 0, rve->texts) : refused);
    if (!inserted)
        return false;
    rve->setTextCursor(cursor);
    return true;
}

bool RichTextTools::ImportFile(const QString& path)
{
    const QString ext = Extension(path);
    // Pictures are recognised by ItemKindOf. Besides pictures, only .txt, .rtf and .hf files are
    // accepted, and the error lists the picture patterns.
    if (display::ItemKindOf(path) == display::ItemKind::Picture)
        return InsertPicture(path);
    if (ext != QLatin1String("txt") && ext != QLatin1String("rtf") && ext != QLatin1String("hf")) {
        ReportImportError(path, rve->texts.GetParam(QStringLiteral("FileKindNotInserted"))
                                    .arg(display::PictureItemPatterns()));
        return false;
    }
    QString reason;
    const std::optional<QByteArray> bytes = richtools::ReadWholeFile(path, reason);
    if (!bytes) {
        ReportImportError(path, reason);
        return false;
    }
    // An empty file inserts nothing and reports nothing.
    if (bytes->isEmpty())
        return false; // nothing to insert
    if (ext == QLatin1String("hf"))
        return InsertRich(path, *bytes);
    QTextCursor cursor = rve->textCursor();
    if (ext == QLatin1String("rtf")) {
        // The extension alone is not trusted: the bytes must read as RTF.
        if (!richtools::IsRtf(*bytes)) {
            ReportImportError(path, richtools::NotRtfReason());
            return false;
        }
        if (!Fits(path, richtools::RtfPlainText(*bytes)))
            return false;
        richtools::RtfCuts cuts;
        const bool inserted = richtools::InsertRtf(cursor, *bytes, richtools::TypingFormat(*rve), &cuts);
        ReportCuts(path, richtools::RtfCutReport(cuts, rve->texts));
        if (!inserted)
            return false;
        rve->setTextCursor(cursor);
        return true;
    }
    const richtools::DecodedText decoded = richtools::DecodeTextFile(*bytes);
    if (!decoded.valid) {
        // The error names the encoding the decoder settled on.
        ReportImportError(path, rve->texts.GetParam(QStringLiteral("TextNotValid")).arg(decoded.encoding));
        return false;
    }
    if (decoded.text.isEmpty() || !Fits(path, decoded.text))
        return false;
    // The start is taken before inserting, so the report covers exactly the inserted range.
    const int start = cursor.selectionStart();
    cursor.insertText(decoded.text, richtools::TypingFormat(*rve));
    rve->setTextCursor(cursor);
    ReportCuts(path, richtools::UndrawableReport(*rve->document(), start, cursor.position(), rve->texts));
    return true;
}

bool RichTextTools::Fits(const QString& path, const QString& text)
{
    const qsizetype room = richtools::PasteRoom(*rve);
    // Sizes are counted in UTF-16 units. For example, 5000 characters offered with 3000 of room
    // fills the message with 5000 and 3000.
    if (text.size() > room) {
        ReportImportError(path, richtools::InsertTooLargeReason(text.size(), room, rve->texts));
        return false;
    }
    // The file the content is saved in must open again.
    if (QString why; !richtools::TextFits(*rve->document(), text, &why)) {
        ReportImportError(path, why);
        return false;
    }
    return true;
}

void RichTextTools::ReportCuts(const QString& path, const QString& cuts)
{
    if (!cuts.isEmpty())
        ReportImportError(path, cuts);
}

void RichTextTools::ReportImportError(const QString& path, const QString& reason)
{
    // FileReport joins the path and the reason. Nothing is shown when no handler is set.
    if (onImportError)
        onImportError(richtools::FileReport(path, reason));
}
