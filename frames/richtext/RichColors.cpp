/*
 * Fills a colour combo box from the colour table and finds an entry by its colour. FillColorList
 * stores each entry's colour as item data, and FindColor reads that data back to match it.
 */
#include "frames/richtext/RichColors.h"

#include "frames/family/FrameWidgets.h"

#include <QPixmap>
#include <QSignalBlocker>

namespace richtools {

void FillColorList(QComboBox& combo, int count, const Texts& text, int selected)
{
    frames::FitEntries(combo);
    combo.clear();
    // A `count` above the table's size stops at its four entries.
    for (int i = 0; i < count && i < int(kColors.size()); ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor(kColors[size_t(i)].rgb));
        // Keys are written out so the language-key scan finds them.
        QString caption;
        switch (i) {
        case 0: caption = text.GetParam(QStringLiteral("Red")); break;
        case 1: caption = text.GetParam(QStringLiteral("Green")); break;
        case 2: caption = text.GetParam(QStringLiteral("Yellow")); break;
        default: caption = text.GetParam(QStringLiteral("Black")); break;
        }
        combo.addItem(QIcon(swatch), caption, QVariant::fromValue(QColor(kColors[size_t(i)].rgb)));
    }
    // A `selected` index past the filled entries, such as 3 with `count` 3, leaves nothing
    // selected.
    combo.setCurrentIndex(selected < combo.count() ? selected : -1);
}

int FindColor(const QComboBox& combo, const QColor& color)
{
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemData(i).value<QColor>().rgb() == color.rgb())
            return i;
    return -1;
}

}  // namespace richtools
