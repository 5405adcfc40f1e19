/*
 * Maps each ImageError to a language key and to the text shown to the user. The loaded language's
 * text is used when it has one, and built-in English otherwise. For ImageTooLarge, the maximum
 * image size is filled in after that choice is made. ScreenSizeDetail formats a document's size
 * beside its model's limits.
 */
#include "document/ImageError.h"

#include "document/DisplayImage.h"

#include "document/NCardType.h"
#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "platform/BoundedRead.h"

QString ImageErrorKey(ImageError error)
{
    switch (error) {
    // None has no key, so callers get an empty string.
    case ImageError::None: return {};
    case ImageError::TooManyPrograms: return QStringLiteral("ImageTooManyPrograms");
    case ImageError::TooManyRegions: return QStringLiteral("ImageTooManyRegions");
    case ImageError::BorderDataTooLarge: return QStringLiteral("ImageBorderTooLarge");
    case ImageError::ImageTooLarge: return QStringLiteral("ImageTooLarge");
    case ImageError::ScreenSizeOutOfRange: return QStringLiteral("ScreenSizeOutOfRange");
    }
    // Reached only by a value outside the enum's listed errors.
    return {};
}

namespace {

QString LanguageText(ImageError error, const NLanguage* language)
{
    // A null language gives an empty text, which makes Text use its English fallback.
    if (language) {
        switch (error) {
        case ImageError::None: return {};
        case ImageError::TooManyPrograms: return language->GetParam("ImageTooManyPrograms");
        case ImageError::TooManyRegions: return language->GetParam("ImageTooManyRegions");
        case ImageError::BorderDataTooLarge: return language->GetParam("ImageBorderTooLarge");
        case ImageError::ImageTooLarge: return language->GetParam("ImageTooLarge");
        case ImageError::ScreenSizeOutOfRange: return language->GetParam("ScreenSizeOutOfRange");
        }
    }
    return {};
}

} // namespace

namespace {

QString Text(ImageError error, const NLanguage* language)
{
    // An empty language text counts as missing, so a key that is present but blank in the file
    // still falls back to English.
    if (QString text = LanguageText(error, language); !text.isEmpty())
        return text;
    switch (error) {
    case ImageError::None: return {};
    case ImageError::TooManyPrograms: return QStringLiteral("The screen has more programs than a display image can hold (35).");
    case ImageError::TooManyRegions: return QStringLiteral("A program has more regions than a display image can hold (8).");
    case ImageError::BorderDataTooLarge: return QStringLiteral("A program's border data is too large (65535 bytes at most).");
    // The %1 is filled in by ImageErrorText, not here.
    case ImageError::ImageTooLarge: return QStringLiteral("The display image would be larger than %1, the most a controller takes.");
    case ImageError::ScreenSizeOutOfRange: return QStringLiteral("The screen's size is outside what its controller model allows");
    }
    return {};
}

} // namespace

QString ImageErrorText(ImageError error, const NLanguage* language)
{
    QString text = Text(error, language);
    // The size is substituted after the text is chosen, so a language text with %1 and the English
    // one both receive it.
    if (error == ImageError::ImageTooLarge)
        text = text.arg(QString::fromStdString(platform::SizeText(image::kMaxSize)));
    return text;
}

QString ScreenSizeDetail(const NkqFile& file)
{
    // Null for an id no table row carries.
    const NCARDTYPE* model = FindCardType(file.type);
    return QStringLiteral("%1 x %2 (%3: %4 x %5)")
        .arg(file.width)
        .arg(file.height)
        .arg(model ? model->name : QStringLiteral("#%1").arg(file.type))
        .arg(model ? model->maxWidth : 0)
        .arg(model ? model->maxHeight : 0);
}
