// Puts every paragraph of a rich document on one line. A continuous
// horizontal move whose paragraphs do not fit the region's height stacked
// shows them this way, so that no paragraph is cut off.
#pragma once

#include <memory>

class QTextDocument;

namespace display {

// A new document holding the text, pictures and character formats of every
// paragraph of `doc` in document order (table cells included) as one
// paragraph. Paragraphs and the line breaks inside them become single spaces;
// empty paragraphs add nothing.
std::unique_ptr<QTextDocument> JoinParagraphs(const QTextDocument& doc);

}  // namespace display
