#include "display/pipeline/PatternLibrarySource.h"

#include "display/pattern/BorderLibrary.h"

namespace pipeline {

// The binding answers 0 both for a missing library or export and for an
// empty pattern; only the error of that very call tells them apart.

int PatternLibrarySource::MagicData(int kind, int index, NStream& out, QString& error)
{
    QString missing;
    const int n = pattern::get_magic_data(kind, index, out, &missing);
    if (!missing.isEmpty()) {
        error = missing;
        return -1;
    }
    return n;
}

bool PatternLibrarySource::MagicDataFromBmp(NStream& picture, NStream& out, QString& error)
{
    QString missing;
    pattern::get_magic_data_from_bmp(picture, out, &missing);
    if (!missing.isEmpty()) {
        error = missing;
        return false;
    }
    return true;
}

} // namespace pipeline
