// The common part of the eight parameter frames. A frame edits the object
// shown in it directly in the document; `loading` mutes the frame's own
// change handlers while its Set operation fills the controls, and
// `languageIndex` remembers which interface language its captions show.
#pragma once

#include "frames/family/FrameEnvironment.h"

#include <QString>
#include <QWidget>

class NLanguage;
class QComboBox;

namespace richtools {
struct Texts;
}

class NParamsFrame : public QWidget {
public:
    explicit NParamsFrame(frames::FrameEnvironment& env, QWidget* parent = nullptr);

    // Sets every caption, hint, suffix and keyed list from the interface
    // texts. Frames with a language cache return at once when the settings'
    // language is the one applied last. The argument is not used.
    virtual void ApplyLanguage(int unused) = 0;
    // Forgets `object` (a screen, program or region of the editor model)
    // when the frame shows it or something inside it; it is about to go.
    virtual void Unbind(const void* object) = 0;

    bool loading = false;
    // Interface language of the captions shown; -1 before the first time.
    int languageIndex = -1;

    // Text of a key in the interface language; empty when missing.
    QString GetParam(const QString& key) const;
    // The same lookup for the rich-text tools: it follows the interface
    // language, and works from the frame's construction on.
    richtools::Texts FrameTexts() const;
    // Text of entry `id` of a keyed list; empty when missing.
    QString GetListParam(const QString& list, int id) const;
    // Fills a combo box from a keyed list with `id` selected (item data: ids).
    void AssignList(QComboBox& combo, const QString& list, int id) const;
    // "Red", "Green", "Yellow" with their swatches; the index is the code.
    // The selected index is kept.
    void FillColourList(QComboBox& combo) const;

protected:
    void ShowMessage(const QString& text);

    bool CaptionsCurrent() const;
    void CaptionsApplied();

    frames::FrameEnvironment& env;

private:
    const NLanguage* Language() const;
};

// Raises a frame's loading flag for a scope.
class LoadingGuard {
public:
    explicit LoadingGuard(NParamsFrame& frame) : frame_(frame), saved_(frame.loading) { frame.loading = true; }
    ~LoadingGuard() { frame_.loading = saved_; }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;

private:
    NParamsFrame& frame_;
    bool saved_;
};
