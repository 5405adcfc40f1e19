// One region of a program: its document, tree node and panel. Geometry is
// changed only through the clamping setters (edits, arrow moves) or, from a
// panel drag that already kept the panel inside the border, SetBounds.
#pragma once

#include "editor/core/RegionGeometry.h"

#include <QString>

#include <cstdint>
#include <memory>

class NPanel;
class NLanguage;
class NProgram;
class NkqRegion;
class QStandardItem;

class NRegion {
public:
    NRegion(NProgram* program, std::uint32_t type);
    NRegion(NProgram* program, NkqRegion* document);
    // Unbinds the parameter frame, then removes panel, document and node;
    // the caller takes the region out of its program first.
    ~NRegion();
    NRegion(const NRegion&) = delete;
    NRegion& operator=(const NRegion&) = delete;

    NProgram* program = nullptr;
    NkqRegion* document = nullptr; // owned by the program's document
    QStandardItem* node = nullptr;
    std::unique_ptr<NPanel> panel;
    // Counts the renders asked for; pages rendered on a worker reach the
    // panel only while no render was asked for since.
    std::uint64_t previewTicket = 0;

    std::int64_t GetX() const;
    std::int64_t GetY() const;
    std::int64_t GetWidth() const;
    std::int64_t GetHeight() const;
    void SetX(std::int64_t x);
    void SetY(std::int64_t y);
    void SetWidth(std::int64_t w);
    void SetHeight(std::int64_t h);
    void SetBounds(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h);
    // Applies the typed geometry fields together (editor::ApplyTyped), moves
    // the panel and writes all four values back into the frame's edits.
    void SetTyped(const editor::TypedRect& typed);
    // Brings the region inside its bounds (editor::FitToScreen); false, with
    // nothing touched, when it already lies inside.
    bool FitToScreen();
    bool Contains(std::int64_t x, std::int64_t y) const;
    void ShowFrame();
    // The current region of the program the screen window shows.
    bool IsCurrent() const;
    void RefreshPreview();
    // A name the program gave (its word for the kind and a number, in the
    // language of `before`) takes the word of the present language; a name
    // the user gave stays.
    void FollowLanguage(const NLanguage& before);
    bool IsTwoColor() const;
    int GetZoom() const;
    int GetFontSizeCount() const;
    bool CreateData(QString& error);

    editor::LedBounds Bounds() const;
    editor::LedRect Rect() const;
    std::uint32_t Type() const;

private:
    bool KnownKind() const;
};
