// A display image head read back from a controller, applied to a screen.
#pragma once

#include <QByteArray>

class NkqFile;

// When `data` is exactly a 200-byte image head beginning with "HS" whose
// model and size a controller could hold (ScreenSizeAllowed), copies the
// controller's model, colour, size and wiring options into `file` (model and
// colour first: the size limits depend on them) and returns true. Any other
// data change nothing.
bool ApplyReadBackHead(NkqFile& file, const QByteArray& data);
