// Reads one language file: an XML document whose `Item` elements are keyed
// texts and whose `List` elements are the numbered entries of keyed lists.
#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

// A language file that cannot be used: not readable, not well-formed XML,
// nested too deep, or a `List` entry whose `id` is missing or not a 32-bit
// number. The message names the file and the line.
class NLanguageError : public std::runtime_error {
public:
    NLanguageError(const QString& file, int line, const QString& reason);

    const QString& file() const { return file_; }
    int line() const { return line_; }
    const QString& reason() const { return reason_; }

private:
    QString file_;
    int line_;
    QString reason_;
};

struct NLanguageTexts {
    struct Param {
        QString name;
        QString text;
    };
    struct ListParam {
        QString name;
        QString text;
        std::int32_t id;
    };
    std::vector<Param> params;    // keyed texts, in file order
    std::vector<ListParam> lists; // list entries, in file order
};

// Appends every `Item` and `List` at or below `root`, in document order
// (pre-order). Elements without a `name` are skipped. `source` names the file
// in errors. Nesting depth costs no stack.
void ExtractLanguageParams(const QDomElement& root, NLanguageTexts& out, const QString& source);

// Parses a whole language file held in memory. Throws NLanguageError, also
// for elements nested deeper than the other files allow (xmlvalues::kMaxDepth).
NLanguageTexts ReadLanguageXml(const QByteArray& xml, const QString& source);
