/*
 * Loads, corrects and saves the application settings held in paths.configFile. The constructor
 * sets defaults, reads the file through fileread::Read and LoadFromXml (which walks elements with
 * ReadElement, then runs CorrectValues), and records the result as baseXml_. At exit, SaveAtExit
 * or the destructor calls SaveChanges: it writes nothing when nothing changed, and otherwise
 * merges with what changed on disk before WriteWholeFile. A file that fails to parse, or holds
 * values that do not convert, is first copied beside itself by KeepBeside; if that copy fails,
 * keepConfigFile_ stops both exit paths from writing.
 */
#include "document/NSetting.h"

#include "document/BaudRate.h"
#include "document/NCardType.h"
#include "document/SettingsMerge.h"
#include "document/FileRead.h"
#include "document/WholeFile.h"
#include "document/XmlValues.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>

using xmlvalues::AttributeReader;

NSetting::NSetting(const AppPaths& appPaths, const QLocale& userLocale) : paths(appPaths), locale(userLocale)
{
    // Defaults come first, so every value the file lacks or fails to convert keeps its default
    // when Load reads over them.
    UseDefaultParams();
    Load();
    // What this instance read: at exit only what it changed since is written
    // over what another instance may have written meanwhile.
    baseXml_ = ToXml();
}

void NSetting::Load()
{
    fileread::Result read = fileread::Read(paths.configFile, fileread::Kind::Settings);
    // With no file yet, the defaults stand and diskAtLoad_ stays empty, so the first SaveChanges
    // always writes a fresh file.
    if (read.code == ENOENT)
        return;
    if (!read.Ok()) {
        // Never rewritten over: what is there may be the user's own file.
        keepConfigFile_ = true;
        loadError = read.error;
        return;
    }
    // The bytes as read are kept so SaveChanges can tell whether another instance rewrote the file
    // since.
    diskAtLoad_ = read.bytes;
    const QByteArray text = std::move(read.bytes);
    QString why;
    if (LoadFromXml(text, &why)) {
        // A file that parses but leaves unconverted values is handled like a parse failure: the
        // name="value" list becomes the reason and the file is copied aside.
        if (unreadValues.isEmpty())
            return;
        why = unreadValues.join(QStringLiteral(", "));
    }
    loadError = paths.configFile + QStringLiteral(": ") + why;
    // The file is rewritten at exit: keep what the user had.
    if (QString failure; !KeepBeside(paths.configFile, text, &keptAs, &failure)) {
        // Without a copy, the original is all the user has, so the destructor and SaveAtExit must
        // not write over it.
        keepConfigFile_ = true;
        loadError += QStringLiteral("\n") + failure;
    } else {
        keptAsBad = true;
    }
}

QString NSetting::KeptName(const QString& configFile, int n)
{
    // For example, n=1 (or any n below 1) gives config.xml.bad and n=3 gives config.xml.3.bad.
    return n <= 1 ? configFile + QStringLiteral(".bad") : QStringLiteral("%1.%2.bad").arg(configFile).arg(n);
}

bool NSetting::KeepBeside(const QString& configFile, const QByteArray& bytes, QString* kept, QString* why)
{
    // The copy is written whole under a temporary name, then renamed to
    // the first name that is free; the rename never replaces a file (one
    // another instance kept meanwhile included), and a name taken by then
    // moves on to the next.
    QTemporaryFile copy(configFile + QStringLiteral(".XXXXXX"));
    // A failed write is reported under the first kept name; the temporary file removes itself on
    // return.
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        if (why)
            *why = KeptName(configFile, 1) + QStringLiteral(": ") + copy.errorString();
        return false;
    }
    for (int n = 1; n <= kMaxKeptFiles; ++n) {
        const QString name = KeptName(configFile, n);
        if (!fileread::Absent(name))
            continue;
        if (copy.rename(name)) {
            // Without this, the temporary file's destructor would delete the copy under its new
            // name.
            copy.setAutoRemove(false);
            if (kept)
                *kept = name;
            return true;
        }
        // If the name is still free, the rename failed for a real reason, so the search stops. If
        // another instance took the name meanwhile, the loop moves on to the next.
        if (fileread::Absent(name)) {
            if (why)
                *why = name + QStringLiteral(": ") + copy.errorString();
            return false;
        }
    }
    // Reached only when all kMaxKeptFiles names are taken.
    if (why)
        *why = KeptName(configFile, kMaxKeptFiles) + QStringLiteral(": ") + qt_error_string(EEXIST);
    return false;
}

NSetting::NSetting() : NSetting(AppPaths::FromSystem()) {}

NSetting::~NSetting()
{
    // savedAtExit_ is set even when SaveAtExit failed, so the file is written at most once per
    // instance.
    if (!keepConfigFile_ && !savedAtExit_)
        SaveChanges();
}

NSetting::ExitSave NSetting::SaveAtExit(QString* error)
{
    // The flag is set before any outcome, so the destructor never retries.
    savedAtExit_ = true;
    if (keepConfigFile_) {
        if (error)
            *error = loadError;
        return ExitSave::FileKept;
    }
    return SaveChanges(error) ? ExitSave::Saved : ExitSave::Failed;
}

bool NSetting::SaveChanges(QString* error)
{
    QByteArray ours = ToXml();
    fileread::Result now = fileread::Read(paths.configFile, fileread::Kind::Settings);
    // A file read whole whose values all stood is left as it is when this
    // instance changed nothing: another instance may have written it since.
    const bool readClean = now.code != ENOENT && !diskAtLoad_.isEmpty() && loadError.isEmpty() &&
                           correctedValues.isEmpty() && !storedFormOutdated_;
    // Any correction or outdated stored path makes readClean false, so the corrected form is
    // written even when nothing else changed.
    if (readClean && ours == baseXml_)
        return true;
    if (now.Ok() && !diskAtLoad_.isEmpty() && now.bytes != diskAtLoad_) {
        // Changed on disk since it was read: keep those changes wherever this
        // instance did not change the same value.
        const QByteArray merged = MergeSettingsXml(baseXml_, ours, now.bytes);
        const QStringList files = openFiles;
        // ReadElement appends OpenFile entries, so the list is emptied first to avoid doubling it.
        // It is restored if the merge yields nothing or does not parse; a failed parse leaves
        // every value untouched.
        openFiles.clear();
        if (merged.isEmpty() || !LoadFromXml(merged))
            openFiles = files;
        // The merged values are written, not the pre-merge bytes.
        ours = ToXml();
    }
    QString why;
    if (!WriteWholeFile(paths.configFile, ours, &why)) {
        if (error)
            *error = paths.configFile + QStringLiteral(": ") + why;
        return false;
    }
    // What was written becomes the new baseline, so a later call with no further changes writes
    // nothing.
    diskAtLoad_ = ours;
    baseXml_ = ours;
    storedFormOutdated_ = false;
    return true;
}

void NSetting::UseDefaultParams()
{
    paths.EnsureDirectories();
    // Unlike the member initializer (2), the language follows the locale; for example, a Japanese
    // locale gives 1041, which maps to 3.
    language = LanguageForLocale(locale);
    exeDir = paths.exeDir;
    projDir = paths.projDir;
    tempDir = paths.tempDir;
    TextScanRange = 30;
    PicScanRange = 127;
    Baudrate = 57600;
    PacketSize = 1020;
    CommPort = QStringLiteral("/dev/ttyS0");
    TextFilterColor = 0;
    PicFilterColor = 16777215;
    UsePassword = true;
    module = kDefaultModule;
    width = 128;
    height = 32;
    dataPola = 1;
    dataMirror = 0;
    color = 0;
    OEPola = 1;
    scanMode = 6;
    use138 = 1;
}

void NSetting::ExtractParams(const QDomNode& node)
{
    // For a document node, toElement is null and ReadElement returns at once; the walk hands over
    // the elements below node.
    ReadElement(node.toElement());
    xmlvalues::WalkElements(node, [this](const QDomElement& e) {
        ReadElement(e);
        return xmlvalues::Walk::Descend;
    });
}

void NSetting::ReadElement(const QDomElement& e)
{
    if (e.isNull())
        return;
    const QString tag = e.tagName();
    // Values that do not convert keep what they had: one bad attribute
    // must not cost the user every other setting.
    AttributeReader r(e, nullptr);
    if (tag == QLatin1String("system")) {
        r.ReadS32("language", language);
        r.ReadU32("TextFilterColor", TextFilterColor);
        r.ReadU32("PicFilterColor", PicFilterColor);
        r.ReadS32("TextScanRange", TextScanRange);
        r.ReadS32("PicScanRange", PicScanRange);
        r.ReadS32("PreviewPos", PreviewPos);
        r.ReadS32("TextOrder", TextOrder);
        r.ReadBool("UsePassword", UsePassword);
        r.ReadText("CommPort", CommPort, AttributeReader::kMaxPath);
        r.ReadS32("Baudrate", Baudrate);
        r.ReadS32("PacketSize", PacketSize);
    } else if (tag == QLatin1String("NewFile")) {
        r.ReadS32("module", module);
        r.ReadS32("width", width);
        r.ReadS32("height", height);
        r.ReadS32("dataPola", dataPola);
        r.ReadS32("dataMirror", dataMirror);
        r.ReadS32("color", color);
        r.ReadS32("OEPola", OEPola);
        r.ReadS32("scanMode", scanMode);
        r.ReadS32("use138", use138);
    } else if (tag == QLatin1String("MainWindow")) {
        // Attributes that are missing leave 0, and a zero width or height makes windowRect
        // invalid, so ToXml then writes no MainWindow.
        std::int32_t left = 0, top = 0, w = 0, h = 0;
        r.ReadS32("left", left);
        r.ReadS32("top", top);
        r.ReadS32("width", w);
        r.ReadS32("height", h);
        r.ReadBool("maximized", windowMaximized);
        windowRect = QRect(left, top, w, h);
    } else if (tag == QLatin1String("OpenFile")) {
        const QString text = e.text();
        if (!text.isEmpty()) {
            const QString path = paths.FromStored(text);
            openFiles.append(path);
            // A full path inside a portable install's folder (as earlier
            // versions stored it) is rewritten in the form that survives a move.
            if (paths.ToStored(path) != text)
                storedFormOutdated_ = true;
        }
    }
    unreadValues << r.Failed();
}

bool NSetting::LoadFromXml(const QByteArray& xml, QString* error)
{
    QDomDocument doc;
    // A parse failure returns before any value is touched.
    if (!xmlvalues::ParseDocument(xml, doc, error))
        return false;
    ExtractParams(doc);
    CorrectValues();
    return true;
}

void NSetting::CorrectValues()
{
    // Cleared on each run, so after a merge reload the list holds only that load's corrections.
    correctedValues.clear();
    const auto fix = [this](const char* name, auto& value, auto allowed) {
        if (value == allowed)
            return;
        // Records, for example, PacketSize="5000" → 1020 after clamping to 64..1020.
        correctedValues << QStringLiteral("%1=\"%2\" \u2192 %3").arg(QLatin1String(name)).arg(value).arg(allowed);
        value = allowed;
    };
    // Any nonzero value counts as set; for example, 5 becomes 1.
    const auto flag = [](std::int32_t v) { return v == 0 ? 0 : 1; };
    // A language outside 0..7 falls back to the locale's language.
    fix("language", language, language >= 0 && language <= 7 ? language : LanguageForLocale(locale));
    fix("TextScanRange", TextScanRange, std::clamp(TextScanRange, kMinScanRange, kMaxScanRange));
    fix("PicScanRange", PicScanRange, std::clamp(PicScanRange, kMinScanRange, kMaxScanRange));
    fix("PreviewPos", PreviewPos, flag(PreviewPos));
    fix("TextOrder", TextOrder, flag(TextOrder));
    fix("Baudrate", Baudrate, NormalizeBaudRate(Baudrate));
    // Packets must hold the 20 bytes of framing and fit the controller's buffer.
    fix("PacketSize", PacketSize, std::clamp(PacketSize, kMinPacketSize, kMaxPacketSize));
    // A new screen's defaults: a known model and a size it can drive.
    fix("module", module, FindCardType(std::uint32_t(module)) ? module : kDefaultModule);
    // The lookup comes after module was corrected, so width and height are capped by the model
    // actually kept.
    const NCARDTYPE* card = FindCardType(std::uint32_t(module));
    // The max(1, …) keeps the upper bound at least 1 so clamp's bounds stay ordered; a maxWidth of
    // 0 gives width 1.
    fix("width", width, std::clamp(width, 1, std::max(1, std::int32_t(card->maxWidth))));
    fix("height", height, std::clamp(height, 1, std::max(1, std::int32_t(card->maxHeight))));
    fix("dataPola", dataPola, flag(dataPola));
    fix("dataMirror", dataMirror, flag(dataMirror));
    fix("color", color, std::clamp(color, 0, kMaxColor));
    fix("OEPola", OEPola, flag(OEPola));
    fix("scanMode", scanMode, std::clamp(scanMode, 0, kMaxScanMode));
    fix("use138", use138, flag(use138));
}

QByteArray NSetting::ToXml() const
{
    QByteArray body;
    {
        // The inner scope ends the writer and buffer before body is used.
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter xml(&buffer);
        const auto num = [&xml](const char* name, auto v) { xml.writeAttribute(QString::fromLatin1(name), QString::number(v)); };
        xml.writeStartElement(QStringLiteral("root"));
        xml.writeStartElement(QStringLiteral("system"));
        num("language", language);
        num("TextFilterColor", TextFilterColor);
        num("PicFilterColor", PicFilterColor);
        num("TextScanRange", TextScanRange);
        num("PicScanRange", PicScanRange);
        num("PreviewPos", PreviewPos);
        num("TextOrder", TextOrder);
        xml.writeAttribute(QStringLiteral("UsePassword"), xmlvalues::BoolText(UsePassword));
        xml.writeAttribute(QStringLiteral("CommPort"), xmlvalues::XmlSafe(CommPort));
        num("Baudrate", Baudrate);
        num("PacketSize", PacketSize);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("NewFile"));
        num("module", module);
        num("width", width);
        num("height", height);
        num("dataPola", dataPola);
        num("dataMirror", dataMirror);
        num("color", color);
        num("OEPola", OEPola);
        num("scanMode", scanMode);
        num("use138", use138);
        xml.writeEndElement();
        // Written only when a valid rectangle exists, matching what ReadElement reads back.
        if (windowRect.isValid()) {
            xml.writeStartElement(QStringLiteral("MainWindow"));
            num("left", windowRect.left());
            num("top", windowRect.top());
            num("width", windowRect.width());
            num("height", windowRect.height());
            xml.writeAttribute(QStringLiteral("maximized"), xmlvalues::BoolText(windowMaximized));
            xml.writeEndElement();
        }
        for (const QString& file : openFiles) {
            xml.writeStartElement(QStringLiteral("OpenFile"));
            xmlvalues::WriteText(xml, paths.ToStored(file));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // The declaration is prepended by hand. SaveChanges compares this output byte for byte with
    // baseXml_, so it must depend only on the values.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + body;
}

bool NSetting::Save(QString* error) const
{
    QString why;
    // Unlike SaveChanges, this writes the current values whole, with no merge and no check of
    // keepConfigFile_.
    if (!WriteWholeFile(paths.configFile, ToXml(), &why)) {
        if (error)
            *error = paths.configFile + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

int NSetting::LocaleIdOf(const QLocale& l)
{
    if (l.language() == QLocale::Japanese)
        return 1041;
    if (l.language() == QLocale::Chinese) {
        switch (l.territory()) {
        case QLocale::Taiwan: return 1028;
        case QLocale::China: return 2052;
        case QLocale::HongKong: return 3076;
        case QLocale::Singapore: return 4100;
        case QLocale::Macao: return 5124;
        // A Chinese locale with no listed territory is chosen by script: traditional gives 1028,
        // any other gives 2052.
        default: return l.script() == QLocale::TraditionalChineseScript ? 1028 : 2052;
        }
    }
    return 1033; // any other locale counts as English
}

std::int32_t NSetting::LanguageForLocaleId(int localeId)
{
    switch (localeId) {
    case 1028: return 1;
    case 1041: return 3;
    case 2052:
    case 3076: return 0;
    // Ids with no case of their own, including 4100 and 5124, give 2; for example, a Singapore
    // Chinese locale gives 4100, which gives 2.
    default: return 2;
    }
}

std::int32_t NSetting::LanguageForLocale(const QLocale& l)
{
    return LanguageForLocaleId(LocaleIdOf(l));
}
