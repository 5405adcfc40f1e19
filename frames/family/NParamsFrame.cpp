/*
 * Gives every parameter frame its interface texts through the environment's language callback, and
 * falls back to empty texts or an emptied list when no language is available. It also fills the
 * shared colour combo and shows messages through the environment's handler, or a warning box when
 * there is none. The cached language index lets a frame skip re-captioning while the settings'
 * language has not changed.
 */
#include "frames/family/NParamsFrame.h"

#include "frames/richtext/RichColors.h"

#include "frames/family/FrameWidgets.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"

#include <QComboBox>
#include <QMessageBox>

NParamsFrame::NParamsFrame(frames::FrameEnvironment& e, QWidget* parent) : QWidget(parent), env(e) {}

// The environment's language callback is optional; without it every lookup below behaves as if no
// language were loaded.
const NLanguage* NParamsFrame::Language() const { return env.language ? env.language() : nullptr; }

QString NParamsFrame::GetParam(const QString& key) const
{
    const NLanguage* lang = Language();
    return lang ? lang->GetParam(key) : QString();
}

QString NParamsFrame::GetListParam(const QString& list, int id) const
{
    const NLanguage* lang = Language();
    return lang ? lang->GetListParam(list, id) : QString();
}

void NParamsFrame::AssignList(QComboBox& combo, const QString& list, int id) const
{
    // Fitting is set up before the entries arrive, so the box sizes itself to whichever language's
    // texts fill it.
    frames::FitEntries(combo);
    if (const NLanguage* lang = Language()) {
        lang->AssignList(combo, list, id);
    } else {
        combo.clear();
    }
}

void NParamsFrame::FillColourList(QComboBox& combo) const
{
    // The index is read before clear(), which resets it to -1; restoring it keeps the colour code
    // chosen, and an empty box restores -1, so nothing is selected.
    const int selected = combo.currentIndex();
    frames::FitEntries(combo);
    combo.clear();
    frames::AddSwatch(combo, GetParam("Red"), QColor(255, 0, 0));
    frames::AddSwatch(combo, GetParam("Green"), QColor(0, 128, 0));
    frames::AddSwatch(combo, GetParam("Yellow"), QColor(255, 153, 0));
    combo.setCurrentIndex(selected);
}

void NParamsFrame::ShowMessage(const QString& text)
{
    if (env.showMessage)
        env.showMessage(this, text);
    else
        QMessageBox::warning(this, QString(), text);
}

richtools::Texts NParamsFrame::FrameTexts() const
{
    // The lambda captures this, so the Texts must not be used after the frame is gone.
    return richtools::Texts{[this](const QString& key) { return GetParam(key); }};
}

// languageIndex starts at -1, so the first ApplyLanguage always runs unless the settings' language
// is also -1.
bool NParamsFrame::CaptionsCurrent() const { return languageIndex == env.settings.language; }

void NParamsFrame::CaptionsApplied() { languageIndex = env.settings.language; }
