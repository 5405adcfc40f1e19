#include "frames/richtext/RichEdit.h"

#include "frames/richtext/KeptElementView.h"
#include "frames/richtext/PasteFit.h"
#include "frames/richtext/PictureRoom.h"
#include "frames/richtext/RichClipboard.h"
#include "frames/richtext/RichPictures.h"
#include "frames/richtext/RichReports.h"

#include "display/richtext/RichContent.h"
#include "display/richtext/SealedDocument.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList LocalFiles(const QMimeData* mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

}  // namespace

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent)
{
    // The content's pictures come from the content alone: Qt's own document
    // would open a file of a picture's name when it has no data of that name.
    setDocument(new richtext::SealedDocument(this));
    setAcceptRichText(true);
    // The content is laid out as the panel shows it, whatever the interface
    // language; right-to-left text is the text order setting's.
    setLayoutDirection(Qt::LeftToRight);
    QPalette p = palette();
    p.setColor(QPalette::Text, richtext::DefaultTextColor());
    // A selection left behind when the focus moves on is drawn grey, so the
    // editor does not look as if it still had the keyboard.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Mid));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::Text));
    setPalette(p);
    // Tab characters mean nothing on a panel: Tab moves on to the next control.
    setTabChangesFocus(true);
    richtools::KeptElementView::InstallOn(*document());
}

void RichEdit::keyPressEvent(QKeyEvent* event)
{
    if (singleLine_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    // Ctrl+Y redoes as Ctrl+Shift+Z does, whichever of the two the
    // desktop's key scheme names.
    if (event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
        if (!isReadOnly())
            redo();
        event->accept();
        return;
    }
    if (!event->text().isEmpty())
        TypeAsText();
    QTextEdit::keyPressEvent(event);
}

void RichEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty())
        TypeAsText();
    QTextEdit::inputMethodEvent(event);
}

void RichEdit::TypeAsText()
{
    // Beside a picture or a kept element the caret's format is the
    // object's. With a selection Qt's typing already drops what makes a
    // character the object, and the selection's format must not change.
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return;
    const QTextCharFormat at = cursor.charFormat();
    if (!(at == richtext::TextFormatBeside(at)))
        setCurrentCharFormat(richtools::TypingFormat(*this));
}

void RichEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (onFilesDropped && !LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void RichEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (onFilesDropped && !LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void RichEdit::dropEvent(QDropEvent* event)
{
    const QStringList paths = onFilesDropped ? LocalFiles(event->mimeData()) : QStringList();
    if (paths.isEmpty()) {
        QTextEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    onFilesDropped(paths);
}

void RichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (editMenu)
        editMenu->exec(event->globalPos());
    else
        QTextEdit::contextMenuEvent(event);
}

QMimeData* RichEdit::createMimeDataFromSelection() const
{
    if (QMimeData* mime = richtools::MimeFromSelection(textCursor()))
        return mime;
    return QTextEdit::createMimeDataFromSelection();
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source && (richtools::CanInsertRich(*source) || QTextEdit::canInsertFromMimeData(source));
}

void RichEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || isReadOnly())
        return;
    richtools::PasteOutcome outcome =
        richtools::InsertRich(*this, *source, texts, regionSize ? regionSize() : QSize(),
                              ledRule ? ledRule() : std::nullopt, pagedRegion);
    if (outcome.inserted) {
        ensureCursorVisible();
    } else if (outcome.report.isEmpty() && source->hasText()) {
        // Only the text: rich content that gave nothing to insert (HTML
        // naming pictures that cannot be had) is not let in another way.
        const QString text = source->text();
        const qsizetype room = richtools::PasteRoom(*this);
        if (text.size() > room) {
            outcome.report = richtools::PasteTooLargeReport(text.size(), room, texts);
        } else if (!richtools::TextFits(*document(), text, &outcome.report)) {
            // The file the content is saved in would not open again: said.
        } else {
            // In the format text is typed in at the caret: Qt's own insertion
            // would give it the format of the character before the caret,
            // a picture's beside a picture.
            // One edit of its own: Undo takes back the paste, not the typing
            // before it.
            QTextCursor cursor = textCursor();
            const int start = cursor.selectionStart();
            cursor.beginEditBlock();
            cursor.insertText(text, richtools::TypingFormat(*this));
            cursor.endEditBlock();
            setTextCursor(cursor);
            ensureCursorVisible();
            outcome.report = richtools::UndrawableReport(*document(), start, cursor.position(), texts);
        }
    } else if (outcome.report.isEmpty()) {
        outcome.report = richtools::PasteUnusableReport(source->formats(), texts);
    }
    if (!outcome.report.isEmpty() && onReport)
        onReport(outcome.report);
}
