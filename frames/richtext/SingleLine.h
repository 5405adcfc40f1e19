// Turning a rich document into single-line content: tables, rules and line
// breaks go, every paragraph is joined onto the first, and neighbouring runs
// of one format become one run. Pictures stay where they are.
#pragma once

#include <functional>

class QTextDocument;

namespace richtools {

// True when the document holds something besides text runs and pictures:
// a table or other frame, a horizontal rule or a line break inside a paragraph.
bool HasMultiLineItems(const QTextDocument& doc);

// True when the document is single-line already (one paragraph, nothing
// that HasMultiLineItems reports).
bool IsSingleLine(const QTextDocument& doc);

// Merges the document into one line as one undo step. When `confirm` is given
// and the document holds multi-line items, it is asked first; a false answer
// leaves the document unchanged and returns false. Returns true otherwise.
bool MergeToSingleLine(QTextDocument& doc, const std::function<bool()>& confirm = {});

}  // namespace richtools
