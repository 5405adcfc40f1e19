/*
 * Opens a file dialog filtered to GIF, JPEG, PNG and BMP pictures for rich-text import.
 */
#include "frames/richtext/PictureDialog.h"

#include "ui/FileDialogs.h"

namespace richtools {

QString ChoosePicture(QWidget* parent, const QString& dir, const QString& caption)
{
    return ui::OpenFileName(parent, QString(), dir, caption + QStringLiteral(" (*.gif *.jpg *.jpeg *.png *.bmp)"));
}

}  // namespace richtools
