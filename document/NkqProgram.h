// One program of a screen: play mode and schedule, border settings, custom
// border picture, compiled border data and the regions it owns.
#pragma once

#include "document/ImageError.h"
#include "document/NStream.h"

#include <QDomElement>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class NkqFile;
class NkqRegion;
class QXmlStreamWriter;

class NkqProgram {
public:
    // A new program of `owner` with the defaults. Does not add itself;
    // NkqFile::AddProgram does.
    explicit NkqProgram(NkqFile* owner);
    // A program read from a `program` element with its regions, or null with
    // *error set (when given) when something in it does not convert.
    static std::unique_ptr<NkqProgram> FromElement(NkqFile* owner, const QDomElement& element, QString* error);
    ~NkqProgram();
    NkqProgram(const NkqProgram&) = delete;
    NkqProgram& operator=(const NkqProgram&) = delete;

    NkqFile* file = nullptr;
    // Regions in drawing and compiling order; the program owns them.
    std::vector<std::unique_ptr<NkqRegion>> regions;
    NStream magicBorder; // custom border picture (BMP) for magic_mode 2
    NStream borderData;  // compiled border data (written by the display compiler)
    QString name;
    std::uint32_t playMode = 0;
    std::uint32_t fixedTime = 600;
    std::uint32_t playWeek = 255;
    std::uint32_t useSpecifiedTime = 0;
    std::uint32_t timeStart = 0;
    std::uint32_t timeEnd = 86399;
    std::uint32_t BorderMode = 0;
    std::uint8_t BorderWidth = 0;
    std::uint8_t classic_effect = 200;
    std::uint8_t classic_color = 0;
    std::uint8_t classic_speed = 4;
    std::uint8_t classic_direction = 0;
    std::uint8_t magic_mode = 0;
    std::uint8_t magic_length = 0;
    std::uint8_t magic_purity_id = 0;
    std::uint8_t magic_purity_color = 1;
    std::uint8_t magic_motley_id = 0;
    std::uint8_t magic_effect = 0;
    std::uint8_t magic_speed = 9;

    unsigned GetRegionCount() const { return unsigned(regions.size()); }
    // The document's model limit (0 for an unknown model).
    unsigned GetMaxRegions() const;
    // Appends a new region of that kind, or returns null at the model's limit.
    NkqRegion* AddRegion(std::uint32_t type);
    NkqRegion* GetRegion(unsigned index) const;
    // Takes the region out of the list and hands it back (null when absent);
    // discarding the result destroys it.
    std::unique_ptr<NkqRegion> RemoveRegion(NkqRegion* region);
    // Exchanges two regions' places (both indexes valid).
    void SwapRegion(unsigned a, unsigned b);
    // Index of the region in the list, or -1.
    int IndexOf(const NkqRegion* region) const;

    // A copy of the program and its regions for the screen `owner`.
    std::unique_ptr<NkqProgram> CopyFor(NkqFile* owner) const;

    // Appends the `program` element to the project file's `screen` element.
    void WriteParams(QXmlStreamWriter& xml) const;

    // Appends the program block that will stand at `offset` in the image
    // (offset 0: a stand-alone block). Returns the offset just after it, or
    // nothing (and writes nothing) when the program does not fit the layout.
    std::optional<std::uint32_t> CreateData(NStream& out, std::uint32_t offset, ImageError* error = nullptr) const;
};
