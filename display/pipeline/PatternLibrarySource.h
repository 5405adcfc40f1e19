// The compiler's border-pattern source over the rimbrel binding.
#pragma once

#include "display/pipeline/BorderData.h"

namespace pipeline {

class PatternLibrarySource : public IBorderPatternSource {
public:
    int MagicData(int kind, int index, NStream& out, QString& error) override;
    bool MagicDataFromBmp(NStream& picture, NStream& out, QString& error) override;
};

} // namespace pipeline
