// One drop-down list of the screen wizard without its widget: entries that
// show a text and carry a numeric id, the selected position and whether the
// list is enabled.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct WizardListEntry {
    QString text;
    std::int32_t id = 0;
};

struct WizardList {
    std::vector<WizardListEntry> entries;
    int current = -1; // position of the selected entry; -1 none
    bool enabled = true;

    int Count() const { return int(entries.size()); }
    bool HasSelection() const { return current >= 0 && current < Count(); }
    // Id of the selected entry, or `fallback` when nothing is selected.
    std::int32_t CurrentId(std::int32_t fallback = 0) const { return HasSelection() ? entries[current].id : fallback; }
    // Selects the entry carrying `id` (the last of several). False, with the
    // selection kept, when no entry carries it.
    bool SelectId(std::int32_t id)
    {
        int found = -1;
        for (int i = 0; i < Count(); ++i)
            if (entries[i].id == id)
                found = i;
        if (found < 0)
            return false;
        current = found;
        return true;
    }
    // Selects a position; a position outside the list keeps the selection.
    bool SelectPosition(int pos)
    {
        if (pos < 0 || pos >= Count())
            return false;
        current = pos;
        return true;
    }
};
