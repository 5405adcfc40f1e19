// One program of an open screen: its document, tree node and canvas (hosted
// by the screen window while the program is current), and its regions.
#pragma once

#include "editor/core/BorderRules.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class NFile;
class NLanguage;
class NRegion;
class NkqProgram;
class NStream;
class PicturePanel;
class QStandardItem;

class NProgram {
public:
    // A new program appended to the screen's document.
    explicit NProgram(NFile* file);
    // A program read with its screen.
    NProgram(NFile* file, NkqProgram* document);
    // Removes regions, canvas, node and the program's document; the caller
    // takes the program out of its screen first.
    ~NProgram();
    NProgram(const NProgram&) = delete;
    NProgram& operator=(const NProgram&) = delete;

    std::vector<std::unique_ptr<NRegion>> regions;
    NFile* file = nullptr;
    NkqProgram* document = nullptr; // owned by the screen's document
    std::unique_ptr<PicturePanel> canvas;
    QStandardItem* node = nullptr;
    std::int32_t currentRegion = -1;

    QString GetName() const;
    NRegion* GetRegion(int index) const;
    int GetRegionCount() const { return int(regions.size()); }
    int IndexOfRegion(const NRegion* region) const;
    std::unique_ptr<NRegion> RemoveRegion(NRegion* region);
    int CountRegionsOfType(std::uint32_t type) const;
    void AddRegion(std::uint32_t type);
    void ShowFrame();
    void SelectRegion(int k);
    // Its own name and its regions' names follow the language, as
    // NRegion::FollowLanguage.
    void FollowLanguage(const NLanguage& before);
    void MoveUp();
    void MoveDown();
    void MoveRegionLeft();
    void MoveRegionRight();
    void MoveRegionUp();
    void MoveRegionDown();
    void PrevPage();
    void NextPage();
    int GetMaxBorderWidth() const;
    // Keeps the border within what the screen allows and brings the regions
    // inside it. The regions that moved or shrank are added to `fitted`
    // when given; otherwise a balloon names them at once.
    void CheckBorder(bool redraw, QStringList* fitted = nullptr);
    // Brings every region inside the border (NRegion::FitToScreen) and adds
    // "program / region" to `changed` for each one that moved or shrank.
    // When regions that were apart now meet, a balloon names the program.
    void FitRegionsToScreen(QStringList* changed = nullptr);
    void DrawBorder();
    void Redraw();
    bool HasOverlap() const;
    // What the user is told of regions that overlap: the program's name and
    // the language text of "ContainOverlappingRegions".
    QString OverlapText() const;
    int GetFontSizeCount() const;
    bool CreateData(QString& error);

    // True when this is its screen's current program.
    bool IsCurrent() const;
    editor::BorderSettings GetBorderSettings() const;

private:
    void PaintBorder();
    void MoveRegion(int dir);
};
