// The file-open dialog for a picture to import into rich text.
#pragma once

#include <QString>

class QWidget;

namespace richtools {

// Starts in `dir`; the filter is `caption` followed by the picture patterns.
// Empty when cancelled.
QString ChoosePicture(QWidget* parent, const QString& dir, const QString& caption);

}  // namespace richtools
