#include "RichEdit.h"

#include "RichClipboard.h"

#include "richtext/RichContent.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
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
}

void RichEdit::keyPressEvent(QKeyEvent* event)
{
    if (singleLine_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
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
    QString refusal;
    if (richtools::InsertRich(*this, *source, &refusal)) {
        ensureCursorVisible();
    } else if (!refusal.isEmpty()) {
        if (onPasteRefused)
            onPasteRefused(refusal);
    } else if (source->hasText()) {
        // Only the text: rich content that gave nothing to insert (HTML
        // naming pictures that cannot be had) is not let in another way.
        QMimeData text;
        text.setText(source->text());
        QTextEdit::insertFromMimeData(&text);
    }
}
