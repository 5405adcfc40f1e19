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
    // The settings the project file carries (name and what follows) are
    // listed, with their defaults, in the field table
    // (NkqProgramFields.h); the constructor applies it.
    QString name;
    std::uint32_t playMode{};
    std::uint32_t fixedTime{};
    std::uint32_t playWeek{};
    std::uint32_t useSpecifiedTime{};
    std::uint32_t timeStart{};
    std::uint32_t timeEnd{};
    std::uint32_t BorderMode{};
    std::uint8_t BorderWidth{};
    std::uint8_t classic_effect{};
    std::uint8_t classic_color{};
    std::uint8_t classic_speed{};
    std::uint8_t classic_direction{};
    std::uint8_t magic_mode{};
    std::uint8_t magic_length{};
    std::uint8_t magic_purity_id{};
    std::uint8_t magic_purity_color{};
    std::uint8_t magic_motley_id{};
    std::uint8_t magic_effect{};
    std::uint8_t magic_speed{};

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
