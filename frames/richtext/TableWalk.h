// Visiting every table of a document, nested ones included, outermost
// first. The stored content and pastes hold tables at most a few levels deep
// (richtext::TableFits), so the walk's recursion stays shallow.
#pragma once

#include <QTextFrame>
#include <QTextTable>

namespace richtools {

template <typename Visit>
void ForEachTable(QTextFrame& frame, const Visit& visit)
{
    for (QTextFrame* child : frame.childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            visit(*table);
        ForEachTable(*child, visit);
    }
}

}  // namespace richtools
