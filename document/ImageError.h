// Why a display image could not be written. The writer refuses documents
// whose programs, regions or border data do not fit the image's fixed heads.
#pragma once

#include <QString>

class NLanguage;
class NkqFile;

enum class ImageError {
    None,
    TooManyPrograms,    // more than 35 programs
    TooManyRegions,     // more than 8 regions in one program
    BorderDataTooLarge, // border data of 65536 bytes or more
    ImageTooLarge,      // larger than a transfer carries (lanpost::kMaxImageSize)
    ScreenSizeOutOfRange, // a size the screen's model does not allow (ScreenSizeAllowed)
};

// Language key of the error's text ("" for None).
QString ImageErrorKey(ImageError error);
// The text shown to the user: the language text when the language has one,
// else a plain English text.
QString ImageErrorText(ImageError error, const NLanguage* language);

// The screen's size and its model's limits, "4294967295 x 32 (LC-11: 1536 x
// 64)", to follow the text of ScreenSizeOutOfRange.
QString ScreenSizeDetail(const NkqFile& file);
