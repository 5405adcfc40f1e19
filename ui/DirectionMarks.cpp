#include "ui/DirectionMarks.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace ui {

namespace {
constexpr QChar kLeftToRightMark(0x200E);
constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);

class LeftToRightTexts : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        const QString text = QStyledItemDelegate::displayText(value, locale);
        return text.isEmpty() ? text : LeftToRightRun(text);
    }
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
    return kFirstStrongIsolate + name + kPopDirectionalIsolate;
}

void ShowColumnLeftToRight(QAbstractItemView& view, int column)
{
    view.setItemDelegateForColumn(column, new LeftToRightTexts(&view));
}

}  // namespace ui
