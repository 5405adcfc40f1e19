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
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        FormShow();
    }
}

void ShowCloseDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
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
    link_.SetWindow(lan_.Handle());
}

} // namespace control
