/*
 * Builds and fills the controller list shared by the network dialogs: a five-column read-only
 * tree, its translated captions, and a routine that refreshes the rows in place.
 */
#include "comm/widgets/network/NetworkDialogSupport.h"

#include "ui/DirectionMarks.h"

#include <QSignalBlocker>
#include <QHeaderView>
#include <QTreeWidget>

namespace network {

QTreeWidget* NewDeviceListView(QWidget* parent)
{
    auto* view = new QTreeWidget(parent);
    view->setObjectName(QStringLiteral("listView"));
    view->setRootIsDecorated(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setColumnCount(5);
    // The screen's name, the MAC address and the three addresses keep their
    // written order in a right-to-left window.
    ui::ShowColumnAsNames(*view, 0);
    // Columns 1 to 4 hold MAC, IP address, net mask and gateway, the same order DeviceListHeaders
    // and ShowDeviceRows use.
    for (int column = 1; column < 5; ++column)
        ui::ShowColumnLeftToRight(*view, column);
    return view;
}

void SetDeviceListHeaders(QTreeWidget& view, const TextLookup& text)
{
    view.setHeaderLabels(DeviceListHeaders(text));
    // A column keeps its width unless its caption in this language is wider.
    QHeaderView* header = view.header();
    for (int i = 0; i < header->count(); ++i)
        if (header->sectionSize(i) < header->sectionSizeHint(i))
            header->resizeSection(i, header->sectionSizeHint(i));
}

QStringList DeviceListHeaders(const TextLookup& text)
{
    return {text(QStringLiteral("Associated")), text(QStringLiteral("MACAddress")), text(QStringLiteral("IPAddress")),
            text(QStringLiteral("NetMark")), text(QStringLiteral("RouterAddress"))};
}

void ShowDeviceRows(QTreeWidget* view, const std::vector<DeviceRow>& rows, int selected)
{
    // The blocker silences itemSelectionChanged, so a refresh does not overwrite the selection the
    // caller stored.
    const QSignalBlocker block(view);
    // With more items than rows the view is emptied and rebuilt. Otherwise existing items are
    // rewritten and the rest appended, so 3 items and 5 rows rewrite 3 and add 2.
    if (view->topLevelItemCount() > int(rows.size()))
        view->clear();
    for (int i = 0; i < int(rows.size()); ++i) {
        QTreeWidgetItem* item = view->topLevelItem(i);
        if (!item)
            item = new QTreeWidgetItem(view);
        const auto& r = rows[std::size_t(i)];
        const QString texts[] = {r.caption, r.mac, r.ip, r.mask, r.gateway};
        for (int c = 0; c < 5; ++c)
            item->setText(c, texts[c]);
    }
    if (selected >= 0 && selected < view->topLevelItemCount())
        view->setCurrentItem(view->topLevelItem(selected));
    else
        view->clearSelection();
}

}  // namespace network
