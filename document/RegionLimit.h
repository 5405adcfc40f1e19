// Programs holding more regions than a controller model takes. Regions are
// refused when added beyond the screen's limit, but changing the screen's
// model afterwards can leave programs over the new model's limit; the build
// refuses such a screen and the screen wizard warns before it changes the
// model.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class NkqFile;
class NLanguage;

struct RegionExcess {
    QString program;   // the program's name
    unsigned regions = 0;
    unsigned limit = 0;
};

// The programs of `screen`, in order, that hold more regions than controller
// model `model` takes; none for a model the table lacks (its limit is not
// known).
std::vector<RegionExcess> ProgramsOverRegionLimit(const NkqFile& screen, std::uint32_t model);

// The program's name, " : " and the language text of "ProgramRegionsOverLimit"
// with the region count and the limit (English without a language).
QString RegionExcessText(const RegionExcess& excess, const NLanguage* language);
