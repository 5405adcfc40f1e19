// What the network dialogs share: report colours on labels and the platform
// window through which lanpost's answers reach a dialog as report lines.
#pragma once

#include "LanDialogSupport.h"

namespace network {

using commui::LabelColor;
using commui::SetLabelColor;
using commui::ToQColor;
using LanWindow = commui::LanReplyWindow;

}  // namespace network
