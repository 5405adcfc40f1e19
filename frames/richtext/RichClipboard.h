// What the rich editors put on the clipboard and take from it. A copy
// carries the selection in our stored format (pictures with their data),
// as HTML whose pictures are embedded, as plain text, and, when the
// selection is one picture, as an image. A paste takes our format first,
// then HTML (reduced to what the stored format keeps and laid over the
// format typed at the caret), then an image as a picture, then plain text.
#pragma once

#include "frames/richtext/RichColors.h"

#include "display/render/LedColor.h"

#include <QSize>
#include <QString>

#include <optional>

class QMimeData;
class QTextCursor;
class QTextEdit;

namespace richtools {

// The mime type of our stored format on the clipboard.
inline constexpr const char* kRichMimeType = "application/x-tavrel-rich";

// The selection of `cursor` for the clipboard or a drag; null when nothing
// is selected.
QMimeData* MimeFromSelection(const QTextCursor& cursor);

// True when Insert would take something from mime other than plain text.
bool CanInsertRich(const QMimeData& mime);

// How many characters a paste may bring into the editor's content, its
// selection being replaced.
qsizetype PasteRoom(const QTextEdit& edit);

struct PasteOutcome {
    bool inserted = false;
    QString report; // why nothing, or not all, was inserted; empty otherwise
};

// Inserts mime at the editor's caret (replacing its selection) as one edit.
// Not inserted, without a report, when mime holds nothing but plain text
// (or rich content that gave nothing), which the caller inserts. A paste
// that does not fit in PasteRoom is refused with a report, and so is a
// picture that cannot be had (the report says why). `region` is the size
// of the region the content is shown in (empty: not known): what comes in
// is fitted to it, and what still is larger is named in the report, with
// what was left out. With `leds` (the rule of the region's screen), the
// colours of the text that comes in become the colours its LEDs show, and
// text that lights no LED is named in the report. A `paged` region shows
// its content page by page (a text region), so what is said of a picture
// taller than it counts the pages it is shown on.
PasteOutcome InsertRich(QTextEdit& edit, const QMimeData& mime, const Texts& texts, QSize region = {},
                        const std::optional<display::LedRule>& leds = {}, bool paged = false);

}  // namespace richtools
