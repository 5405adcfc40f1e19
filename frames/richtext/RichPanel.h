// The rich-text panel of the text, temperature and count-down frames: the
// tool strip above the editor, and the region's content loaded into the
// editor and written back, keeping content in another format unchanged
// until the user replaces it.
#pragma once

#include "frames/richtext/ContentKeeper.h"
#include "frames/richtext/RichTextTools.h"

#include <QGroupBox>

#include <functional>
#include <memory>

class NStream;
class RichEdit;

class RichPanel : public QGroupBox {
public:
    RichPanel(RichTextTools::Member member, QWidget* parent);
    ~RichPanel() override;

    // Loads the stream from its start into the editor (the undo history
    // starts empty) and reports what is beyond the reader's bounds through
    // the tools' onImportError. The texts are the frame's own, which it has
    // from its construction on (the editor's are applied with the captions,
    // after the first region is loaded); their "OlderContentFormat" is shown
    // for content in another format.
    void LoadContent(const NStream& content, const richtools::Texts& texts);
    // Empties the stream and writes the editor's document into it (the kept
    // bytes while the content is in another format).
    void SaveContent(NStream& content) const;
    // Called from the content-change handler: true when the change may be
    // stored. For content in another format `confirm` is asked first; on no
    // the edit is taken back and false returned.
    bool AcceptChange(const std::function<bool()>& confirm);
    // Pictures added to the editor must fit in the `left` bytes the file
    // holding the content can still take (`limit` in all); see PictureRoom.
    void SetPictureRoom(std::function<qint64()> left, qint64 limit);

    RichEdit* rve = nullptr;
    std::unique_ptr<RichTextTools> tools;
    richtools::ContentKeeper keeper;

private:
    bool undoing_ = false;
};
