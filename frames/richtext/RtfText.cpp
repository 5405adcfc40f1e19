#include "RtfText.h"

#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <vector>

namespace richtools {

namespace {

// Groups whose content is never text.
bool IsSkippedDestination(const QByteArray& word)
{
    static const char* const kSkipped[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "fldinst",
                                            "header", "footer", "headerl", "headerr", "footerl", "footerr",
                                            "object", "listtable", "listoverridetable", "rsidtbl",
                                            "generator", "themedata", "colorschememapping", "latentstyles",
                                            "datastore", "xmlnstbl", "mmathPr", "filetbl", "revtbl"};
    for (const char* s : kSkipped)
        if (word == s)
            return true;
    return false;
}

struct Group {
    bool skip = false;
    int unicodeSkip = 1; // characters that stand in for each \u
};

}  // namespace

QString RtfPlainText(const QByteArray& rtf)
{
    if (!rtf.startsWith("{\\rtf"))
        return {};
    QString out;
    QByteArray pending; // bytes of \'hh escapes, decoded together (code page 1252)
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        QStringDecoder decoder("windows-1252");
        out += decoder.isValid() ? decoder.decode(pending) : QString::fromLatin1(pending);
        pending.clear();
    };
    std::vector<Group> groups{Group{}};
    int skipChars = 0; // fallback characters still to drop after a \u
    const qsizetype n = rtf.size();
    // Nesting is bounded to keep hostile input from growing the stack without end.
    constexpr size_t kMaxDepth = 1000;

    auto put = [&](QChar c) {
        if (groups.back().skip)
            return;
        flush();
        out += c;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const char c = rtf[i];
        if (c == '{') {
            if (groups.size() >= kMaxDepth)
                return out;
            groups.push_back(groups.back());
            continue;
        }
        if (c == '}') {
            if (groups.size() > 1)
                groups.pop_back();
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            if (skipChars > 0) {
                --skipChars;
                continue;
            }
            if (!groups.back().skip) {
                flush();
                out += QChar::fromLatin1(c);
            }
            continue;
        }
        // A control symbol or word.
        if (i + 1 >= n)
            break;
        const char s = rtf[i + 1];
        if (s == '\\' || s == '{' || s == '}') {
            ++i;
            if (skipChars > 0) { --skipChars; continue; }
            put(QChar::fromLatin1(s));
            continue;
        }
        if (s == '\'') {
            i += 1;
            if (i + 2 < n) {
                bool ok = false;
                const int v = QByteArray(rtf.constData() + i + 1, 2).toInt(&ok, 16);
                i += 2;
                if (skipChars > 0) { --skipChars; continue; }
                if (ok && !groups.back().skip)
                    pending.append(char(v));
            }
            continue;
        }
        if (s == '*') { // an optional destination: ignored
            ++i;
            groups.back().skip = true;
            continue;
        }
        if (s == '~') { ++i; put(QChar(0x00A0)); continue; }
        if (s == '_') { ++i; put(QChar(0x2011)); continue; }
        if (s == '-') { ++i; continue; }
        if (!std::isalpha(static_cast<unsigned char>(s))) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        bool hasParam = false;
        long long param = 0;
        qsizetype k = j;
        if (k < n && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
            qsizetype m = k + 1;
            while (m < n && m - k < 12 && std::isdigit(static_cast<unsigned char>(rtf[m])))
                ++m;
            param = rtf.mid(k, m - k).toLongLong();
            hasParam = true;
            k = m;
        }
        if (k < n && rtf[k] == ' ')
            ++k; // the delimiter belongs to the word
        i = k - 1;

        if (IsSkippedDestination(word)) {
            groups.back().skip = true;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
            put(QLatin1Char('\n'));
        } else if (word == "tab" || word == "cell") {
            put(QLatin1Char('\t'));
        } else if (word == "uc" && hasParam) {
            groups.back().unicodeSkip = int(std::clamp<long long>(param, 0, 16));
        } else if (word == "u" && hasParam) {
            long long code = param < 0 ? param + 65536 : param;
            if (code >= 0 && code <= 0xFFFF)
                put(QChar(char16_t(code)));
            skipChars = groups.back().unicodeSkip;
        } else if (word == "emdash") {
            put(QChar(0x2014));
        } else if (word == "endash") {
            put(QChar(0x2013));
        } else if (word == "bullet") {
            put(QChar(0x2022));
        }
    }
    flush();
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

}  // namespace richtools
