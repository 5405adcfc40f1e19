#include "ui/DirectionMarks.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace ui {

namespace {
constexpr QChar kLeftToRightMark(0x200E);
constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kRightToLeftIsolate(0x2067);
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);

// Where the name's extension starts (its dot), or -1: "." and one to five
// ASCII letters and digits, one of them a letter, after something else:
// ".kq3", ".hf", ".jpeg"; not "1.5".
qsizetype ExtensionStart(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype length = name.size() - dot - 1;
    if (dot <= 0 || length < 1 || length > 5)
        return -1;
    bool letter = false;
    for (const QChar c : name.mid(dot + 1)) {
        if (c.unicode() >= 0x80 || !c.isLetterOrNumber())
            return -1;
        letter = letter || c.isLetter();
    }
    return letter ? dot : -1;
}

// Paints an item's text with marks around it; the item keeps its text.
class MarkedTexts : public QStyledItemDelegate {
public:
    MarkedTexts(QString (*mark)(const QString&), QObject* parent) : QStyledItemDelegate(parent), mark_(mark) {}

    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        const QString text = QStyledItemDelegate::displayText(value, locale);
        return text.isEmpty() ? text : mark_(text);
    }

private:
    QString (*mark_)(const QString&);
};
}  // namespace

QString LeftToRightRun(const QString& run)
{
    return kLeftToRightMark + run + kLeftToRightMark;
}

QString JoinLeftToRight(const QString& text, const QString& run)
{
    return text + QLatin1Char(' ') + LeftToRightRun(run);
}

QString LeftToRightToEnd(const QString& run)
{
    return kLeftToRightIsolate + run;
}

QString IsolatedName(const QString& name)
{
    // Only a name that starts right to left needs its extension set apart;
    // any other keeps its characters together (a path in a message can be
    // found and copied whole).
    const qsizetype dot = ExtensionStart(name);
    if (dot < 0 || !name.left(dot).isRightToLeft())
        return kFirstStrongIsolate + name + kPopDirectionalIsolate;
    return QString(kLeftToRightIsolate) + kRightToLeftIsolate + name.left(dot) + kPopDirectionalIsolate +
           name.mid(dot) + kPopDirectionalIsolate;
}

void ShowColumnLeftToRight(QAbstractItemView& view, int column)
{
    view.setItemDelegateForColumn(column, new MarkedTexts(&LeftToRightRun, &view));
}

void ShowColumnAsNames(QAbstractItemView& view, int column)
{
    view.setItemDelegateForColumn(column, new MarkedTexts(&IsolatedName, &view));
}

}  // namespace ui
