// Loading and saving rich content while keeping content that is not in our
// format: such content (for example an old binary stream) is shown as a
// placeholder and handed back byte for byte on every save until the user
// has edited it and agreed to replace it.
#pragma once

#include "display/richtext/RichContent.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace richtools {

class ContentKeeper {
public:
    // Fills doc from bytes. Empty bytes give an empty document. Bytes in our
    // format are read, tables beyond the reader's bounds kept in their place
    // as stored (richtext::ReadBeyond::Keep), so that saving writes them
    // back; anything else (also damaged content of ours) is kept whole and
    // doc shows `placeholder`. The undo history starts empty.
    void Load(const QByteArray& bytes, QTextDocument& doc, const QString& placeholder);
    // The bytes to store: the kept bytes while they are kept, else doc written
    // in our format.
    QByteArray Save(const QTextDocument& doc) const;

    bool IsForeign() const { return foreign_; }
    // What the last Load did not lay out to stay within the reader's bounds
    // (kept as stored).
    const richtext::ReadCuts& Cuts() const { return cuts_; }
    const QByteArray& KeptBytes() const { return kept_; }
    // The user agreed to replace the kept content with the document.
    void Release() { foreign_ = false; kept_.clear(); }

private:
    bool foreign_ = false;
    QByteArray kept_;
    richtext::ReadCuts cuts_;
};

}  // namespace richtools
