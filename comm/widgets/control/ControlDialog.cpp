/*
 * ShowCloseDialog turns the program's shows and hides into FormShow and FormClose calls.
 * ScreenControlDialog routes lanpost answers from its platform window to CommReport, and it clears
 * the report before each request.
 */
#include "comm/widgets/control/ControlDialog.h"

#include "comm/widgets/NoDefaultButton.h"

#include <QHideEvent>
#include <QShowEvent>

namespace control {

ShowCloseDialog::ShowCloseDialog(QWidget* parent) : QDialog(parent)
{
    commui::NoDefaultButton(*this);
}

void ShowCloseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring from minimised, is skipped. While shown_ is set, a
    // repeated program show does not call FormShow again.
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        FormShow();
    }
}

void ShowCloseDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // shown_ is not reset here; FormClose has to clear it, or no later show calls FormShow.
    if (!event->spontaneous() && shown_)
        FormClose();
}

ScreenControlDialog::ScreenControlDialog(NLanguage& language, NCommBox* box, CurrentFileGetter currentFile,
                                         QWidget* parent)
    : ShowCloseDialog(parent),
      language_(language),
      box_(box),
      currentFile_(std::move(currentFile)),
      link_(box),
      lan_(this, [this](const QString& t, TColor c, NStream* s) { LanReport(t, c, s); })
{
    // The link posts its Ethernet answers to lan_'s window, and that window turns them into
    // LanReport calls.
    link_.SetWindow(lan_.Handle());
}

void ScreenControlDialog::RunRequest(const NkqFile& file, const std::function<void(NCommBox& box)>& serial,
                                     const EthernetRequest& request)
{
    // Cleared first: a refusal the request meets at once still shows.
    ClearReport();
    link_.Run(file, serial, request);
}

} // namespace control
