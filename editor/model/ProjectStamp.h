// What a screen's project file held when the screen last read or wrote it.
// It tells the screen's own edits (the document would now write other bytes)
// from changes made outside the program (the file on disk holds other bytes):
// a second copy of the program, a text editor, a backup restored.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class NkqFile;

class ProjectStamp {
public:
    // After `document` was read from the file at `path` (or made new: no
    // file there yet, and the document counts as edited until written).
    void Read(const NkqFile& document, const QString& path, bool newScreen);
    // After the document's bytes were written to its project file.
    void Written(const NkqFile& document);
    // After `bytes`, the document's, were written to its project file.
    void Written(const QByteArray& bytes);

    // True when saving would write other bytes than the file held.
    bool Edited(const NkqFile& document) const;
    // True when `bytes`, the document's, are not what the file was given.
    bool Edited(const QByteArray& bytes) const;
    // True when the file at `path` is gone or holds other bytes than this
    // screen last read or wrote (a file that appeared where none was counts).
    bool ChangedOutside(const QString& path) const;

private:
    // The bytes themselves, not a digest of them: comparing a project's tens
    // of megabytes costs milliseconds where hashing them costs a good part
    // of a second. Written, both share one array.
    std::optional<QByteArray> document_; // the document's bytes
    std::optional<QByteArray> file_;     // the file's bytes; none: no file
};
