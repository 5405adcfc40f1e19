#include "frames/richtext/EditStep.h"

#include <QAbstractUndoItem>
#include <QTextBlock>
#include <QTextDocument>

#include <utility>

namespace richtools {

namespace {

// Sets the first paragraph's character format to the one before the step on
// Undo and to the one after it on Redo. Owned by the document's undo stack,
// which goes with the document.
class FirstParagraphFormat : public QAbstractUndoItem {
public:
    FirstParagraphFormat(QTextDocument& doc, QTextCharFormat before, QTextCharFormat after)
        : doc_(&doc), before_(std::move(before)), after_(std::move(after))
    {
    }
    void undo() override { Set(before_); }
    void redo() override { Set(after_); }

private:
    void Set(const QTextCharFormat& f)
    {
        // Qt runs undo items with its history switched off: setting the
        // format here records nothing.
        QTextCursor(doc_->begin()).setBlockCharFormat(f);
    }

    QTextDocument* doc_;
    QTextCharFormat before_;
    QTextCharFormat after_;
};

}  // namespace

EditStep::EditStep(QTextCursor& cursor) : cursor_(cursor), firstBefore_(cursor.document()->begin().charFormat())
{
    cursor_.beginEditBlock();
}

EditStep::~EditStep()
{
    QTextDocument& doc = *cursor_.document();
    const QTextCharFormat after = doc.begin().charFormat();
    if (!(after == firstBefore_) && doc.isUndoRedoEnabled())
        doc.appendUndoItem(new FirstParagraphFormat(doc, firstBefore_, after));
    cursor_.endEditBlock();
}

}  // namespace richtools
