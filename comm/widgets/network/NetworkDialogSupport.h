// What the network dialogs share: report colours on labels, the platform
// window through which lanpost's answers reach a dialog as report lines, and
// the list view of scanned controllers.
#pragma once

#include "comm/widgets/LanDialogSupport.h"
#include "comm/network/DeviceList.h"

#include <QStringList>

#include <vector>

class QTreeWidget;
class QWidget;

namespace network {

using commui::LabelColor;
using commui::SetLabelColor;
using commui::ToQColor;
using LanWindow = commui::LanReplyWindow;

// A read-only, single-selection list of scanned controllers with the five
// columns of a DeviceRow; the caller sets the column widths.
QTreeWidget* NewDeviceListView(QWidget* parent);

// The column captions of that list in the interface language.
QStringList DeviceListHeaders(const TextLookup& text);
// Sets those captions; a column narrower than its caption widens to it.
void SetDeviceListHeaders(QTreeWidget& view, const TextLookup& text);

// Shows `rows` in `view` without signalling a selection change. Rows are only
// ever added at the end or all removed, so the view keeps its items (and the
// user's selection) and appends the new ones; row `selected` (or none when out
// of range) becomes the current one.
void ShowDeviceRows(QTreeWidget* view, const std::vector<DeviceRow>& rows, int selected);

}  // namespace network
