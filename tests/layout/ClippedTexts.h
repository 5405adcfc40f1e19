// Finds the texts a window shows cut off: labels and buttons narrower than
// their text, combo-box entries wider than the box, tree, list and header
// texts wider than their cell, and buttons that show nothing at all.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace layouttest {

inline QString PathOf(const QWidget* w)
{
    QStringList names;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QString n = p->objectName();
        names.prepend(n.isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : n);
        if (p->isWindow())
            break;
    }
    return names.join(QLatin1Char('/'));
}

inline QString Report(const QWidget* w, const QString& text, int need, int has)
{
    return QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(PathOf(w), text).arg(need).arg(has);
}

inline bool ShownOnScreen(const QWidget* w) { return w->isVisible() && w->width() > 0 && w->height() > 0; }

inline void CheckLabel(const QLabel* label, QStringList& out)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    if (label->wordWrap()) {
        const int need = label->heightForWidth(label->contentsRect().width()) + label->height() -
                         label->contentsRect().height();
        if (need > label->height())
            out << Report(label, label->text(), need, label->height()) + QStringLiteral(" (height)");
        return;
    }
    if (label->sizeHint().width() > label->width())
        out << Report(label, label->text(), label->sizeHint().width(), label->width());
}

inline void CheckButton(const QAbstractButton* button, QStringList& out)
{
    if (button->objectName().startsWith(QLatin1String("qt_")))
        return; // the platform's own (tool-bar extension, scroll arrows ...)
    if (button->text().isEmpty()) {
        const auto* tool = qobject_cast<const QToolButton*>(button);
        const bool arrow = tool && tool->arrowType() != Qt::NoArrow;
        if (button->icon().isNull() && !arrow)
            out << PathOf(button) + QStringLiteral(": a button with neither text nor picture");
        return;
    }
    if (button->sizeHint().width() > button->width())
        out << Report(button, button->text(), button->sizeHint().width(), button->width());
}

inline void CheckCombo(const QComboBox* combo, QStringList& out)
{
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics fm = combo->fontMetrics();
    for (int i = 0; i < combo->count(); ++i) {
        const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
        const int need = fm.horizontalAdvance(combo->itemText(i)) + icon;
        // A glyph's advance may end in a pixel or two of bearing.
        if (need > field.width() + 2)
            out << Report(combo, combo->itemText(i), need, field.width());
    }
}

inline void CheckHeader(const QHeaderView* header, QStringList& out)
{
    const QAbstractItemModel* model = header->model();
    if (!model || !ShownOnScreen(header))
        return;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        QStyleOptionHeader opt;
        opt.initFrom(header);
        opt.section = i;
        opt.text = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
        if (opt.text.isEmpty())
            continue;
        const int need = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
        if (need > header->sectionSize(i))
            out << Report(header, opt.text, need, header->sectionSize(i));
    }
}

inline void CheckItems(const QAbstractItemView* view, const QModelIndex& parent, QStringList& out)
{
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(parent); ++r) {
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex index = model->index(r, c, parent);
            const QRect rect = view->visualRect(index);
            const QString text = index.data().toString();
            if (rect.isEmpty() || text.isEmpty())
                continue;
            // What the view can scroll to is not cut off.
            const int room = rect.width() + (view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                                                 ? 0
                                                 : view->horizontalScrollBar()->maximum());
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            option.fontMetrics = view->fontMetrics();
            option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
            const int need = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (need > room)
                out << Report(view, text, need, room);
        }
        CheckItems(view, model->index(r, 0, parent), out);
    }
}

// Every text `root` and its visible children show that does not fit.
inline QStringList ClippedTexts(const QWidget* root)
{
    QStringList out;
    QList<const QWidget*> widgets{root};
    for (const QWidget* w : root->findChildren<QWidget*>())
        widgets << w;
    for (const QWidget* w : widgets) {
        if (!ShownOnScreen(w))
            continue;
        if (auto* label = qobject_cast<const QLabel*>(w))
            CheckLabel(label, out);
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            CheckButton(button, out);
        else if (auto* combo = qobject_cast<const QComboBox*>(w))
            CheckCombo(combo, out);
        else if (auto* header = qobject_cast<const QHeaderView*>(w))
            CheckHeader(header, out);
        else if (auto* view = qobject_cast<const QAbstractItemView*>(w); view && view->model() &&
                                                                       !qobject_cast<const QComboBox*>(w->parentWidget()))
            CheckItems(view, view->rootIndex(), out);
    }
    return out;
}

// Shows `page` of `stack` as the user would: through its tab when the stack
// is a tab control's.
inline void ShowPage(QStackedWidget& stack, QWidget* page)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(stack.parentWidget()))
        tabs->setCurrentWidget(page);
    else
        stack.setCurrentWidget(page);
}

// Makes `widget` the shown page of every tab control and page stack it sits in
// below `root`.
inline void Reveal(QWidget* widget, const QWidget* root)
{
    for (QWidget* w = widget; w && w != root; w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            ShowPage(*stack, w);
}

// ClippedTexts of `window` with each page of each of its tab controls and
// page stacks shown in turn; what is cut off only on some page names the
// first such page. The window shows the pages it showed before at the end.
inline QStringList ClippedTextsOnEveryPage(QWidget* window)
{
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    QStringList out = ClippedTexts(window);
    QStringList seen = out;
    const QList<QStackedWidget*> stacks = window->findChildren<QStackedWidget*>();
    QList<QWidget*> shownBefore;
    for (QStackedWidget* stack : stacks)
        shownBefore << stack->currentWidget();
    for (QStackedWidget* stack : stacks) {
        for (int i = 0; i < stack->count(); ++i) {
            QWidget* page = stack->widget(i);
            Reveal(page, window);
            settle();
            for (const QString& clipped : ClippedTexts(window)) {
                if (seen.contains(clipped))
                    continue;
                seen << clipped;
                out << QStringLiteral("[page %1] %2").arg(PathOf(page), clipped);
            }
        }
    }
    for (qsizetype i = 0; i < stacks.size(); ++i)
        if (shownBefore[i])
            ShowPage(*stacks[i], shownBefore[i]);
    settle();
    return out;
}

}  // namespace layouttest
