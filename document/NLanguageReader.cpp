/*
 * Parses a language file's XML into keyed texts and numbered list entries. ReadLanguageXml first
 * rejects nesting that is too deep, then parses with QDomDocument. It hands the root element to
 * ExtractLanguageParams, which visits every element in document order and lets ExtractOne collect
 * the Item and List elements. Faults become NLanguageError, carrying the file, the line and the
 * reason.
 */
#include "document/NLanguageReader.h"

#include "document/XmlValues.h"

#include <QDomDocument>

#include <limits>

namespace {

QString ErrorText(const QString& file, int line, const QString& reason)
{
    QString where = file.isEmpty() ? QStringLiteral("language file") : file;
    if (line > 0)
        where += QLatin1Char(':') + QString::number(line);
    return where + QStringLiteral(": ") + reason;
}

// A decimal signed 32-bit number, surrounding blanks allowed.
bool ParseId(const QString& text, std::int32_t& id)
{
    bool ok = false;
    // The parse fails on empty or non-decimal text, and the range check refuses values such as
    // "2147483648".
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    id = static_cast<std::int32_t>(value);
    return true;
}

void ExtractOne(const QDomElement& element, NLanguageTexts& out, const QString& source)
{
    const QString tag = element.tagName();
    const bool isItem = tag == QLatin1String("Item");
    if (!isItem && tag != QLatin1String("List"))
        return;
    // Other tags, and Item or List elements without a name, are skipped silently; an Item needs no
    // id.
    if (!element.hasAttribute(QStringLiteral("name")))
        return;
    const QString name = element.attribute(QStringLiteral("name"));
    if (isItem) {
        out.params.push_back({name, element.text()});
        return;
    }
    // A named List without an id aborts the whole file instead of being skipped.
    if (!element.hasAttribute(QStringLiteral("id")))
        throw NLanguageError(source, element.lineNumber(),
                             QStringLiteral("List \"%1\" has no id").arg(name));
    const QString idText = element.attribute(QStringLiteral("id"));
    std::int32_t id = 0;
    if (!ParseId(idText, id))
        throw NLanguageError(source, element.lineNumber(),
                             QStringLiteral("List \"%1\" has id \"%2\", which is not a 32-bit number").arg(name, idText));
    // text() joins all the text inside the element, including that of nested elements.
    out.lists.push_back({name, element.text(), id});
}

} // namespace

// what() holds the combined message, while the file, line and reason are also kept separately.
NLanguageError::NLanguageError(const QString& file, int line, const QString& reason)
    : std::runtime_error(ErrorText(file, line, reason).toStdString()), file_(file), line_(line), reason_(reason)
{
}

void ExtractLanguageParams(const QDomElement& root, NLanguageTexts& out, const QString& source)
{
    // A document with no root element yields no entries.
    if (root.isNull())
        return;
    // Pre-order walk with parent links instead of recursion, so a deeply
    // nested file cannot exhaust the stack.
    QDomElement element = root;
    while (!element.isNull()) {
        ExtractOne(element, out, source);
        QDomElement next = element.firstChildElement();
        // With no child to descend into, the walk climbs to the nearest ancestor that has a next
        // sibling, stopping at root so that root's own siblings are never visited.
        if (next.isNull()) {
            QDomElement up = element;
            while (!up.isNull() && up != root) {
                next = up.nextSiblingElement();
                if (!next.isNull())
                    break;
                up = up.parentNode().toElement();
            }
            // Climbing back to root, or past the top, means every element below root has been
            // visited, so the walk ends.
            if (up.isNull() || up == root)
                next = QDomElement();
        }
        element = next;
    }
}

NLanguageTexts ReadLanguageXml(const QByteArray& xml, const QString& source)
{
    // The same nesting limit as the project and settings files.
    if (const qint64 line = xmlvalues::TooDeepAt(xml))
        throw NLanguageError(source, int(line),
                             QStringLiteral("elements nested deeper than %1 levels").arg(xmlvalues::kMaxDepth));
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // The second argument turns off namespace processing; a parse failure reports the parser's
    // line, and the column goes into the reason.
    if (!document.setContent(xml, false, &message, &line, &column))
        throw NLanguageError(source, line,
                             QStringLiteral("not well-formed XML (column %1): %2").arg(column).arg(message));
    NLanguageTexts texts;
    ExtractLanguageParams(document.documentElement(), texts, source);
    return texts;
}
