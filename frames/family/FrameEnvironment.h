// What the parameter frames need from the program around them: settings and
// interface texts, the border-pattern library, the time drawing and the
// dialogs that a frame opens (message box, page editor, custom border
// editor). The main window fills it; tests replace the parts that would open
// a modal window.
#pragma once

#include "document/NStream.h"

#include <QImage>
#include <QString>

#include <functional>

class NLanguage;
class NSetting;
class NkqRegion;
class QWidget;

namespace frames {

// The built-in border patterns and the program's own pattern picture.
// kind 0 purity, 1 motley.
class BorderPatterns {
public:
    virtual ~BorderPatterns() = default;
    virtual int Count(int kind) = 0;
    virtual int Width(int kind, int index) = 0;
    virtual int Length(int kind, int index) = 0;
    virtual QImage Bitmap(int kind, int index) = 0;
    virtual int PictureWidth(const NStream& picture) = 0;
    virtual int PictureLength(const NStream& picture) = 0;
};

// Forwards to the run-time border-pattern library (0 or a null image when it
// is missing).
class LibraryBorderPatterns final : public BorderPatterns {
public:
    int Count(int kind) override;
    int Width(int kind, int index) override;
    int Length(int kind, int index) override;
    QImage Bitmap(int kind, int index) override;
    int PictureWidth(const NStream& picture) override;
    int PictureLength(const NStream& picture) override;
};

struct FrameEnvironment {
    explicit FrameEnvironment(NSetting& s) : settings(s) {}

    NSetting& settings;
    // The interface texts in use; may answer null (every text is then empty).
    std::function<const NLanguage*()> language;
    // Null: the run-time library.
    BorderPatterns* patterns = nullptr;
    BorderPatterns& Patterns() const;
    // A message box over `parent`; unset: a modal warning box.
    std::function<void(QWidget* parent, const QString& text)> showMessage;
    // The time region's drawing at its natural size; unset: the time renderer
    // at the current local time.
    std::function<QImage(const NkqRegion& region)> drawTime;
    // The page editor on a region's content stream (modal). valign 0 top,
    // 1 bottom, 2 centre; singleLine refuses new paragraphs. Unset: the
    // program's page editor.
    std::function<void(QWidget* parent, NStream& content, int valign, bool singleLine)> editStreamPage;
    // The custom border-pattern editor on a program's pattern picture, with
    // the largest border width the screen allows (modal). Unset: the
    // program's border-pattern editor.
    std::function<void(QWidget* parent, NStream& picture, int maxHeight)> editCustomBorder;
};

}  // namespace frames
