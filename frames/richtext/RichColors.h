// The colour lists of the rich-text tools and the region frames: each entry is
// a language key and the colour the program uses for it. Region attributes
// store an entry's index; rich text stores the colour itself.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QString>

#include <array>
#include <functional>

namespace richtools {

struct ColorEntry {
    const char* key;
    QRgb rgb;
};

inline constexpr std::array<ColorEntry, 4> kColors{{
    {"Red", qRgb(255, 0, 0)},
    {"Green", qRgb(0, 128, 0)},
    {"Yellow", qRgb(255, 153, 0)},
    {"Black", qRgb(0, 0, 0)},
}};

// Interface texts by key; empty texts when no lookup is given.
struct Texts {
    std::function<QString(const QString&)> lookup;
    QString GetParam(const QString& key) const { return lookup ? lookup(key) : QString(); }
};

// Refills a colour list with the first `count` entries (3 or 4): each item
// shows the language text, a swatch, and carries the colour as item data.
// `selected` is the entry to select (-1 none).
void FillColorList(QComboBox& combo, int count, const Texts& text, int selected);

// Index of the entry of that colour in the list, or -1.
int FindColor(const QComboBox& combo, const QColor& color);

}  // namespace richtools
