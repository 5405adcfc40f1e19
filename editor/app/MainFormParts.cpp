#include "editor/app/MainFormParts.h"

#include "document/NSetting.h"
#include "ui/DirectionMarks.h"

#include <QModelIndex>

namespace mainform {

NLanguage::NLangType LanguageOf(const NSetting& s)
{
    const int l = s.language;
    return NLanguage::NLangType(l >= 0 && l < NLanguage::kLanguageCount ? l : NLanguage::English);
}

// The dialog reads the pattern only from parentheses that end the text and
// hold nothing but the pattern, so the left-to-right isolate opens before
// them and runs to the end: in a right-to-left interface the pattern reads
// "(*.kq3)", not "(kq3.*)", and the parentheses face each other.
QString FileFilter(const QString& text, const QString& pattern)
{
    return text + QLatin1Char(' ') + ui::LeftToRightToEnd(QLatin1Char('(') + pattern + QLatin1Char(')'));
}

int NodeLevel(const QModelIndex& index)
{
    int level = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    return level;
}

} // namespace mainform
