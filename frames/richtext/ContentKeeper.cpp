/*
 * Load resets every kept field, then either reads bytes into doc or, when the reader refuses them,
 * keeps them whole and shows the placeholder instead. Save hands those kept bytes back until
 * Release clears them.
 */
#include "frames/richtext/ContentKeeper.h"

#include "display/richtext/RichContent.h"

#include <QTextDocument>

namespace richtools {

void ContentKeeper::Load(const QByteArray& bytes, QTextDocument& doc, const QString& placeholder)
{
    // History stays off while filling, so neither the loaded text nor the placeholder becomes a
    // step Undo could take back.
    doc.setUndoRedoEnabled(false);
    foreign_ = false;
    kept_.clear();
    cuts_ = {};
    if (bytes.isEmpty()) {
        doc.clear();
    } else if (!richtext::Read(bytes, doc, nullptr, &cuts_, richtext::ReadBeyond::Keep)) {
        foreign_ = true;
        kept_ = bytes;
        doc.clear();
        doc.setPlainText(placeholder);
    }
    doc.setUndoRedoEnabled(true);
    doc.setModified(false);
}

QByteArray ContentKeeper::Save(const QTextDocument& doc) const
{
    return foreign_ ? kept_ : richtext::Write(doc);
}

}  // namespace richtools
