// One rectangular region of a program: its kind, rectangle, effects, rich
// content, compiled display data, items (hypertext pages) and named integer
// settings. Members are public; the editor, the frames and the display
// compiler read and write them directly.
#pragma once

#include "document/ImageError.h"
#include "document/NStream.h"

#include <QDomElement>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class NkqProgram;
class QXmlStreamWriter;

// Region kinds as stored: the character code of a digit.
enum RegionType : std::uint32_t {
    RegionText = '0',
    RegionHypertext = '1',
    RegionTime = '2',
    RegionClock = '3',
    RegionCountDown = '4',
    RegionTemperature = '5',
};

struct NKQITEM {
    QString text; // full path of the item's file
    std::int32_t dispEffect = 0;
    std::int32_t dispSpeed = 0;
    std::int32_t clearEffect = 0;
    std::int32_t clearSpeed = 0;
    std::int32_t dwellTime = 0;
    std::int32_t valign = 0;
    std::int32_t type = 0; // 0 hypertext page file, 1 picture file

    friend bool operator==(const NKQITEM&, const NKQITEM&) = default;
};

struct NKQATTRIBUTE {
    QString name;
    QString value; // decimal integer text

    friend bool operator==(const NKQATTRIBUTE&, const NKQATTRIBUTE&) = default;
};

class NkqRegion {
public:
    // A new region of the given kind; its rectangle fills the screen inside
    // the program's border. Does not add itself to the program.
    NkqRegion(NkqProgram* owner, std::uint32_t type);
    // A region read from a project file's `region` element, or null with
    // *error set (when given) when an attribute or the content does not convert.
    static std::unique_ptr<NkqRegion> FromElement(NkqProgram* owner, const QDomElement& element, QString* error);
    ~NkqRegion();
    NkqRegion(const NkqRegion&) = delete;
    NkqRegion& operator=(const NkqRegion&) = delete;

    NkqProgram* program = nullptr;
    // The settings the project file carries (Type, the rectangle, name and
    // the effects) are listed, with their defaults, in the field table
    // (NkqRegionFields.h); the constructor applies it.
    std::uint32_t Type{};
    std::uint32_t RegionX{};
    std::uint32_t RegionY{};
    std::uint32_t RegionW{};
    std::uint32_t RegionH{};
    NStream content; // rich content
    NStream data;    // compiled display data (written by the display compiler)
    // Items and attributes are plain records kept by value: a pointer from
    // GetItem stays valid only until the list changes.
    std::vector<NKQITEM> items;
    std::vector<NKQATTRIBUTE> attributes;
    std::int32_t itemIndex = 0;
    QString name;
    std::uint32_t DispEffect{};
    std::uint32_t DispSpeed{};
    std::uint32_t ClearEffect{};
    std::uint32_t ClearSpeed{};
    std::uint32_t DwellTime{};
    std::uint32_t VAlign{};

    // The extreme edges a region may reach inside the program's border.
    std::uint32_t GetLeftBound() const;
    std::uint32_t GetTopBound() const;
    std::uint32_t GetRightBound() const;
    std::uint32_t GetBottomBound() const;

    // Store unchanged; the editor clamps to the bounds first.
    void SetRegionX(std::uint32_t v) { RegionX = v; }
    void SetRegionY(std::uint32_t v) { RegionY = v; }
    void SetRegionW(std::uint32_t v) { RegionW = v; }
    void SetRegionH(std::uint32_t v) { RegionH = v; }

    // Value of the first attribute of that name; 0 when absent or not a number.
    std::int32_t GetAttribute(const QString& name) const;
    void SetAttribute(const QString& name, std::int32_t value);

    // Appends an item that takes the region's current effect settings;
    // returns the new item count.
    int AddItem(const QString& path, std::int32_t type);
    int GetItemCount() const { return int(items.size()); }
    NKQITEM* GetItem(int index);
    const NKQITEM* GetItem(int index) const;
    void DeleteItem(int index);
    void SwapItem(int a, int b);
    std::int32_t GetItemIndex() const;

    // A copy of the region for the program `owner`.
    std::unique_ptr<NkqRegion> CopyFor(NkqProgram* owner) const;

    // Appends the `region` element to a project file's `program` element.
    void WriteParams(QXmlStreamWriter& xml) const;

    // Appends the region block (head + data) that will stand at `offset` in
    // the image; returns the offset just after the block.
    std::optional<std::uint32_t> CreateData(NStream& out, std::uint32_t offset, ImageError* error = nullptr) const;
};
