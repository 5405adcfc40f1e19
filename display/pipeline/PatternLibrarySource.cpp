#include "PatternLibrarySource.h"

#include "pattern/BorderLibrary.h"

namespace pipeline {
namespace {

// The binding answers 0 both for a missing library and for an empty pattern;
// only its error text tells them apart.
bool Available(QString& error)
{
    if (!pattern::LoadBorderLibrary() || !pattern::BorderLibraryError().isEmpty()) {
        error = pattern::BorderLibraryError();
        if (error.isEmpty())
            error = QStringLiteral("library missing: rimbrel");
        return false;
    }
    return true;
}

} // namespace

int PatternLibrarySource::MagicData(int kind, int index, NStream& out, QString& error)
{
    if (!Available(error))
        return -1;
    const int n = pattern::get_magic_data(kind, index, out);
    if (!pattern::BorderLibraryError().isEmpty()) {
        error = pattern::BorderLibraryError();
        return -1;
    }
    return n;
}

bool PatternLibrarySource::MagicDataFromBmp(NStream& picture, NStream& out, QString& error)
{
    if (!Available(error))
        return false;
    pattern::get_magic_data_from_bmp(picture, out);
    if (!pattern::BorderLibraryError().isEmpty()) {
        error = pattern::BorderLibraryError();
        return false;
    }
    return true;
}

} // namespace pipeline
