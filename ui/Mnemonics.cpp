#include "ui/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QWidget>

#include <set>

namespace ui {
namespace {

// Characters a user presses with one key on their keyboard layout. Modifier
// letters (the kana prolonged sound mark "ー", the iteration mark "々")
// belong to the letter before them and no key types them alone.
bool Typable(QChar c)
{
    if (!c.isLetterOrNumber() || c.category() == QChar::Letter_Modifier)
        return false;
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
        return false;
    default:
        return true;
    }
}

QString Folded(QChar c) { return QString(c).toCaseFolded(); }

// The position of the character after a single '&', or -1.
qsizetype MarkedIndex(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// Escapes literal ampersands and marks the character at `index` of `plain`.
QString Marked(const QString& plain, qsizetype index)
{
    QString out;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i == index)
            out += QLatin1Char('&');
        out += plain[i];
        if (plain[i] == QLatin1Char('&'))
            out += QLatin1Char('&');
    }
    return out;
}

bool StartsWord(const QString& s, qsizetype i) { return i == 0 || !s[i - 1].isLetterOrNumber(); }

// Scripts whose letters join their neighbours: an underlined letter inside a
// word is drawn apart from them and the word falls to pieces, so only the
// first letter of a word may be marked.
bool Joins(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Arabic:
    case QChar::Script_Syriac:
    case QChar::Script_Nko:
    case QChar::Script_Mongolian:
    case QChar::Script_Mandaic:
        return true;
    default:
        return false;
    }
}

} // namespace

QString WithoutMnemonic(const QString& caption)
{
    static const QRegularExpression suffix(QStringLiteral("\\s*\\(&[^&]\\)$"));
    QString s = caption;
    s.remove(suffix);
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size())
            ++i;
        out += s[i];
    }
    return out;
}

QStringList WithMnemonics(const QStringList& captions)
{
    QStringList out(captions.size());
    std::set<QString> used;
    std::vector<bool> done(size_t(captions.size()), false);

    // Marks written in the language file come first; an appended "(&X)" is
    // one of ours from an earlier run and is chosen again.
    static const QRegularExpression ourSuffix(QStringLiteral("\\(&[^&]\\)$"));
    for (qsizetype n = 0; n < captions.size(); ++n) {
        if (ourSuffix.match(captions[n]).hasMatch())
            continue;
        const qsizetype at = MarkedIndex(captions[n]);
        if (at < 0 || !Typable(captions[n][at]) || used.count(Folded(captions[n][at])))
            continue;
        used.insert(Folded(captions[n][at]));
        out[n] = captions[n];
        done[size_t(n)] = true;
    }
    // Then the first letters of words, then any letter, caption by caption.
    for (qsizetype n = 0; n < captions.size(); ++n) {
        if (done[size_t(n)])
            continue;
        const QString plain = WithoutMnemonic(captions[n]);
        qsizetype chosen = -1;
        for (int pass = 0; pass < 2 && chosen < 0; ++pass)
            for (qsizetype i = 0; i < plain.size() && chosen < 0; ++i)
                if (Typable(plain[i]) && (StartsWord(plain, i) || (pass == 1 && !Joins(plain[i]))) &&
                    !used.count(Folded(plain[i])))
                    chosen = i;
        if (chosen < 0 && !plain.trimmed().isEmpty())
            continue;
        if (chosen >= 0)
            used.insert(Folded(plain[chosen]));
        out[n] = Marked(plain, chosen);
        done[size_t(n)] = true;
    }
    // Last, the captions without a free character of their own.
    for (qsizetype n = 0; n < captions.size(); ++n) {
        if (done[size_t(n)])
            continue;
        const QString plain = Marked(WithoutMnemonic(captions[n]), -1);
        out[n] = plain;
        for (char c = 'A'; c <= 'Z'; ++c)
            if (used.insert(Folded(QLatin1Char(c))).second) {
                out[n] = plain + QStringLiteral("(&") + QLatin1Char(c) + QLatin1Char(')');
                break;
            }
    }
    return out;
}

void MarkMnemonics(QWidget* menuOrBar)
{
    if (!menuOrBar)
        return;
    QList<QAction*> items;
    QStringList captions;
    for (QAction* a : menuOrBar->actions()) {
        if (a->isSeparator())
            continue;
        items << a;
        captions << a->text();
        if (QMenu* sub = a->menu())
            MarkMnemonics(sub);
    }
    const QStringList marked = WithMnemonics(captions);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i]->text() != marked[i])
            items[i]->setText(marked[i]);
}

} // namespace ui
