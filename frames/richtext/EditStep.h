// One undoable edit at a cursor, whole: what Undo takes back in one step
// and Redo does again, the first paragraph's character format included.
#pragma once

#include <QTextCharFormat>
#include <QTextCursor>

namespace richtools {

// Opens an edit block on the cursor and closes it when it goes. Qt keeps the
// character format of a document's first paragraph (the height of its empty
// line, stored as its paragraph format) outside its undo history: a
// fragment inserted at the very start of the document lays its own first
// paragraph's format there, and Undo took the text back but left that
// format. A change to it made inside the step is recorded as part of the
// step, so that Undo puts the old format back and Redo the new one.
class EditStep {
public:
    explicit EditStep(QTextCursor& cursor);
    ~EditStep();
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

private:
    QTextCursor& cursor_;
    QTextCharFormat firstBefore_;
};

}  // namespace richtools
