// A display image head read back from a controller, applied to a screen.
#pragma once

#include <QByteArray>

class NkqFile;

// When `data` is a head a screen can take (ReadBackHeadUsable), copies the
// controller's model, colour, size and wiring options into `file` (model and
// colour first: the size limits depend on them) and returns true. Any other
// data change nothing.
bool ApplyReadBackHead(NkqFile& file, const QByteArray& data);
