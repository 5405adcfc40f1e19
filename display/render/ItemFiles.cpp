/*
 * Sorts an item file by its extension, ignoring case: "hf" is a page, five image types are
 * pictures, and anything else is refused. The same extension list builds the picture filter
 * pattern and the refusal message.
 */
#include "display/render/ItemFiles.h"

#include <QFileInfo>

#include <array>

namespace display {

namespace {

constexpr std::array<const char*, 5> kPictureExtensions{"jpg", "jpeg", "gif", "png", "bmp"};

}  // namespace

ItemKind ItemKindOf(const QString& path)
{
    // The suffix after the last dot is lowercased: "Logo.PNG" gives "png".
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("hf"))
        return ItemKind::Page;
    for (const char* picture : kPictureExtensions)
        if (ext == QLatin1String(picture))
            return ItemKind::Picture;
    return ItemKind::None;
}

QString PictureItemPatterns()
{
    QStringList patterns;
    for (const char* picture : kPictureExtensions)
        patterns << QStringLiteral("*.") + QLatin1String(picture);
    // Gives "*.jpg *.jpeg *.gif *.png *.bmp".
    return patterns.join(QLatin1Char(' '));
}

QString ItemKindRefusal(const QString& path)
{
    // An empty string means the file is accepted.
    if (ItemKindOf(path) != ItemKind::None)
        return {};
    return QStringLiteral("\"%1\" is neither a page file (*.hf) nor a picture the LEDs show (%2)")
        .arg(path, PictureItemPatterns());
}

}  // namespace display
