// Pieces the controller dialogs share: the getter of the editor's current
// screen, and the colour and lanpost helpers of LanDialogSupport.h.
#pragma once

#include "comm/widgets/LanDialogSupport.h"

#include <functional>

class NkqFile;

namespace control {

// Returns the editor's current screen, or null when none is open.
using CurrentFileGetter = std::function<NkqFile*()>;

using commui::LabelColor;
using commui::LanReplyWindow;
using commui::SetLabelColor;
using commui::ToQColor;

} // namespace control
