// The rich-text tool set around a RichEdit: shows the format at the caret
// (font, size, colour, bold/italic/underline, alignment, spacing), changes
// the format of the selection, sets the vertical alignment of the content and
// imports pictures and text files. The page editor and the text, temperature
// and count-down frames each own one; `Member` selects their differences.
#pragma once

#include "frames/richtext/RichColors.h"

#include <QString>
#include <QTextCharFormat>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QSpinBox;
class QTextCharFormat;
class QToolButton;
class QWidget;
class RichEdit;

class RichTextTools {
public:
    enum class Member { PageEditor, TextFrame, TempFrame, CountDownFrame };

    // Text-format conversion codes (the tool that asks for them).
    enum TextCode { Bold = 1, Italic = 2, Underline = 3, FontName = 4, FontSize = 6, TextColor = 7,
                    BackgroundColor = 8, CharSpacing = 9 };
    // Paragraph-format conversion codes.
    enum ParaCode { AlignAndSpacing = 1, LineSpacingOnly = 5 };

    // Creates the tool controls as children of `bar` (laid out in one row) and
    // binds them to `editor`, then resets the editor.
    RichTextTools(Member member, RichEdit* editor, QWidget* bar);
    RichTextTools(const RichTextTools&) = delete;
    RichTextTools& operator=(const RichTextTools&) = delete;

    const Member member;
    RichEdit* rve;

    QComboBox* EditFont = nullptr;
    QComboBox* EditSize = nullptr;
    QComboBox* EditColor = nullptr;
    QComboBox* BackColor = nullptr; // text frame only
    QToolButton* EditBold = nullptr;
    QToolButton* EditItalic = nullptr;
    QToolButton* EditUnderline = nullptr;
    QToolButton* EditAlignLeft = nullptr;
    QToolButton* EditAlignCenter = nullptr;
    QToolButton* EditAlignRight = nullptr;
    QToolButton* EditAlignNone = nullptr;
    QToolButton* EditValignTop = nullptr;
    QToolButton* EditValignBottom = nullptr;
    QToolButton* EditValignCenter = nullptr;
    // Spacing controls: a list in the page editor, a spin box in the frames.
    QComboBox* charSpacingList = nullptr;
    QLabel* charSpacingLabel = nullptr; // page editor: the lists are labelled
    QLabel* lineSpacingLabel = nullptr;
    QSpinBox* charSpacingSpin = nullptr;
    QComboBox* lineSpacingList = nullptr;
    QSpinBox* lineSpacingSpin = nullptr;
    QToolButton* InsertPic = nullptr; // frames only
    // The row of the font and colour lists; a frame adds its own buttons.
    QHBoxLayout* textRow = nullptr;
    QMenu* editMenu = nullptr;        // page editor and text frame
    std::array<QAction*, 4> editActions{}; // undo, copy, paste, cut

    bool textStyleShowing = false;
    bool paraStyleShowing = false;
    int pendingCharSpacing = 0;
    int pendingLineSpacing = 100;

    // A vertical-alignment button was clicked (0 top, 1 bottom, 2 centre).
    std::function<void(int)> onValign;
    // Asks for a picture file to import (the file dialog); empty: none chosen.
    std::function<QString()> choosePicture;
    // A file that cannot be imported (not opened or read, or refused by its
    // reader): the text names the file and gives the system's or the
    // reader's reason.
    std::function<void(const QString& text)> onImportError;

    // Margins of 3 pixels, an empty document, then the caret format shown.
    void Reset();
    // What is typed into an empty document: red Arial.
    static QTextCharFormat NormalText();
    // After loading: an empty document types in NormalText().
    void Loaded();
    // An empty document whose caret names no font types in NormalText()
    // again.
    void TypeNormalTextWhenEmpty();
    void ShowTextStyle();
    void ShowParaStyle();
    // Applies one property, taken from its tool, to the selection (or to the
    // format of what is typed next when nothing is selected), as one undo step.
    void ConvertText(int code);
    void ConvertPara(int code);
    // Presses the button of a vertical alignment (0 top, 1 bottom, 2 centre).
    void ShowValign(int valign);
    int Valign() const;
    // Inserts a file at the caret by its extension: pictures, ".txt", ".rtf"
    // and our ".hf" pages. False when nothing was inserted; a file of
    // another kind, one that cannot be read, or one refused by its reader
    // (a text that is not valid in its encoding) is reported through
    // onImportError, an empty one is not. What an RTF file gives that its
    // reader leaves out (pictures, the layout of tables) is reported too.
    bool ImportFile(const QString& path);
    // Colour list entries in the current language; hints of the spacing and
    // picture tools; edit menu texts.
    void ApplyTexts(const richtools::Texts& texts);
    // The colour list entries for this member (3, or 4 in the text frame).
    int ColorCount() const;

private:
    void BuildControls(QWidget* bar);
    void FocusEditor();
    // The entry of `family` in EditFont, added when the system lacks it.
    int FontEntry(const QString& family);
    void SetCharSpacingShown(int v);
    void SetLineSpacingShown(int v);
    bool InsertPicture(const QString& path);
    bool InsertRich(const QString& path, const QByteArray& bytes);
    void ReportImportError(const QString& path, const QString& reason);
    // True when `text` fits in the content and in the file it is saved in;
    // else reports the file as too large.
    bool Fits(const QString& path, const QString& text);
    // Reports what an import left out to stay within bounds; nothing when empty.
    void ReportCuts(const QString& path, const QString& cuts);
};
