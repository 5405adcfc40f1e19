// The rich-text editor of the frames and the page editor: a QTextEdit that
// can refuse new paragraphs (single-line content), hands dropped files to its
// owner instead of inserting them itself, and shows its owner's edit menu.
// Copy, paste and drop go through RichClipboard, so that pictures keep their
// data and what comes in is what the stored format keeps. Text that sets no
// colour shows in the colour the panel lights it in.
#pragma once

#include "frames/richtext/RichColors.h"

#include "display/render/LedColor.h"

#include <QStringList>
#include <QTextEdit>

#include <functional>
#include <optional>

class QMenu;

class RichEdit : public QTextEdit {
public:
    explicit RichEdit(QWidget* parent = nullptr);

    // Single-line: Return and Enter are refused (no new paragraph can be typed).
    void SetSingleLine(bool on) { singleLine_ = on; }
    bool IsSingleLine() const { return singleLine_; }

    // When set, local files dropped on the editor go here, in the order given,
    // and the editor's own drop handling does not run.
    std::function<void(const QStringList& paths)> onFilesDropped;
    // Pop-up menu of the editor (none: the standard one).
    QMenu* editMenu = nullptr;
    // Interface texts of the editor's messages, and where they go: a paste
    // refused, or cut to fit its bounds, says why here.
    richtools::Texts texts;
    std::function<void(const QString& text)> onReport;
    // The size of the region the content is shown in (unset or empty: not
    // known): what is pasted is fitted to it, and what is larger is said.
    std::function<QSize()> regionSize;
    // The region shows the content page by page (a text region), rather
    // than cut to one page: a picture taller than it is paged through.
    bool pagedRegion = false;
    // Which LEDs the region's screen lights for text (unset or nothing: not
    // known): pasted text takes the colours its LEDs show, and text that
    // lights none is said.
    std::function<std::optional<display::LedRule>()> ledRule;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // What is typed next takes the format text is typed in at the caret,
    // not a picture's or a kept element's beside it.
    void TypeAsText();

    bool singleLine_ = false;
};
