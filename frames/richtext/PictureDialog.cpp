#include "frames/richtext/PictureDialog.h"

#include <QFileDialog>

namespace richtools {

QString ChoosePicture(QWidget* parent, const QString& dir, const QString& caption)
{
    return QFileDialog::getOpenFileName(parent, QString(), dir,
                                        caption + QStringLiteral(" (*.gif *.jpg *.jpeg *.png *.bmp)"));
}

}  // namespace richtools
