// The ".kq3" project file: UTF-8 XML with root `kqfile` holding one `screen`
// element (its `ethernet` element and one `program` element per program,
// each with `magic_border` and `region` elements; each region with `Item`,
// `Attribute` and `Content` elements). Attribute order is fixed, so the
// writer uses QXmlStreamWriter; the reader walks a QDomDocument. The
// attributes of `screen`, `ethernet`, `program` and `region` are written and
// read by their field tables (NkqFileFields.h, NkqProgramFields.h,
// NkqRegionFields.h); the child elements are handled here.
#include "document/Base64.h"
#include "document/FileRead.h"
#include "document/NkqFile.h"
#include "document/NkqFileFields.h"
#include "document/NkqProgram.h"
#include "document/NkqProgramFields.h"
#include "document/NkqRegion.h"
#include "document/NkqRegionFields.h"
#include "document/WholeFile.h"
#include "document/XmlValues.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <cerrno>

using xmlvalues::AttributeReader;

namespace {

const QString kRoot = QStringLiteral("kqfile");
const QString kNotice = QStringLiteral("generator");
const QString kNoticeText = QStringLiteral("Tavrel");

void AttrText(QXmlStreamWriter& xml, const char* name, const QString& v)
{
    xml.writeAttribute(QString::fromLatin1(name), xmlvalues::XmlSafe(v));
}

bool DecodeInto(NStream& stream, const QDomElement& element, QString* error)
{
    if (Base64ToStream(stream, element.text()))
        return true;
    if (error)
        *error = xmlvalues::AtElement(element, QStringLiteral("<%1> does not hold valid base64 text").arg(element.tagName()));
    return false;
}

QString WithFile(const QString& path, const QString& message)
{
    return QStringLiteral("%1: %2").arg(path, message);
}

// The stream as an element of its base64 text. The text needs no escaping:
// once the start tag is closed it goes to the output as it is, the same
// bytes the writer would give, without turning megabytes into UTF-16 and
// back; and content written before is not encoded again (Base64Kept).
void WriteBase64Element(QXmlStreamWriter& xml, const QString& name, const NStream& stream)
{
    xml.writeStartElement(name);
    xml.writeCharacters(QString());
    if (QIODevice* out = xml.device())
        out->write(Base64Kept(stream.Bytes()));
    else
        xml.writeCharacters(StreamToBase64(stream));
    xml.writeEndElement();
}

} // namespace

// ---- region ----

void NkqRegion::WriteParams(QXmlStreamWriter& xml) const
{
    xml.writeStartElement(QStringLiteral("region"));
    fields::WriteAttributes<fields::kRegionFields>(xml, *this);
    for (const NKQITEM& item : items) {
        xml.writeStartElement(QStringLiteral("Item"));
        fields::WriteAttributes<fields::kItemFields>(xml, item);
        xmlvalues::WriteText(xml, item.text);
        xml.writeEndElement();
    }
    for (const NKQATTRIBUTE& a : attributes) {
        if (a.name.isEmpty())
            continue;
        xml.writeStartElement(QStringLiteral("Attribute"));
        AttrText(xml, "name", a.name);
        AttrText(xml, "value", a.value);
        xml.writeEndElement();
    }
    WriteBase64Element(xml, QStringLiteral("Content"), content);
    xml.writeEndElement();
}

std::unique_ptr<NkqRegion> NkqRegion::FromElement(NkqProgram* owner, const QDomElement& element, QString* error)
{
    auto region = std::make_unique<NkqRegion>(owner, std::uint32_t(RegionText));
    AttributeReader r(element, error);
    fields::ReadAttributes<fields::kRegionFields>(r, *region);
    if (!r.ok())
        return nullptr;

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("Item")) {
            // Numbers the element lacks are 0.
            NKQITEM item;
            item.text = child.text();
            AttributeReader ir(child, error);
            fields::ReadAttributes<fields::kItemFields>(ir, item);
            if (!ir.ok())
                return nullptr;
            region->items.push_back(std::move(item));
        } else if (tag == QLatin1String("Attribute")) {
            region->attributes.push_back(NKQATTRIBUTE{child.attribute(QStringLiteral("name")),
                                                      child.attribute(QStringLiteral("value"))});
        } else if (tag == QLatin1String("Content")) {
            if (!DecodeInto(region->content, child, error))
                return nullptr;
        }
    }
    return region;
}

// ---- program ----

void NkqProgram::WriteParams(QXmlStreamWriter& xml) const
{
    xml.writeStartElement(QStringLiteral("program"));
    fields::WriteAttributes<fields::kProgramFields>(xml, *this);
    WriteBase64Element(xml, QStringLiteral("magic_border"), magicBorder);
    for (const auto& region : regions)
        region->WriteParams(xml);
    xml.writeEndElement();
}

std::unique_ptr<NkqProgram> NkqProgram::FromElement(NkqFile* owner, const QDomElement& element, QString* error)
{
    auto program = std::make_unique<NkqProgram>(owner);
    AttributeReader r(element, error);
    fields::ReadAttributes<fields::kProgramFields>(r, *program);
    if (!r.ok())
        return nullptr;

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("region")) {
            auto region = NkqRegion::FromElement(program.get(), child, error);
            if (!region)
                return nullptr;
            program->regions.push_back(std::move(region));
        } else if (tag == QLatin1String("magic_border")) {
            if (!DecodeInto(program->magicBorder, child, error))
                return nullptr;
        }
    }
    return program;
}

// ---- screen ----

QByteArray NkqFile::ToXml() const
{
    QByteArray body;
    {
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter xml(&buffer);
        xml.setAutoFormatting(false);
        xml.writeStartElement(kRoot);
        xml.writeStartElement(QStringLiteral("screen"));
        fields::WriteAttributes<fields::kScreenFields>(xml, *this);

        xml.writeStartElement(QStringLiteral("ethernet"));
        fields::WriteAttributes<fields::kEthernetFields>(xml, ethernet);
        xml.writeEndElement();

        for (const auto& program : programs)
            program->WriteParams(xml);
        xml.writeEndElement(); // screen
        xml.writeTextElement(kNotice, kNoticeText);
        xml.writeEndElement(); // kqfile
        if (xml.hasError())
            return {};
    }
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + body;
}

bool NkqFile::ExtractParams(const QDomNode& node, QString* error)
{
    // `screen` elements are found at any depth; what lies inside one is
    // read by ReadScreen, not searched further.
    const QDomElement self = node.toElement();
    if (!self.isNull() && self.tagName() == QLatin1String("screen"))
        return ReadScreen(self, error);
    return xmlvalues::WalkElements(node, [&](const QDomElement& e) {
        if (e.tagName() != QLatin1String("screen"))
            return xmlvalues::Walk::Descend;
        return ReadScreen(e, error) ? xmlvalues::Walk::Skip : xmlvalues::Walk::Stop;
    });
}

bool NkqFile::ReadScreen(const QDomElement& element, QString* error)
{
    AttributeReader r(element, error);
    fields::ReadAttributes<fields::kScreenFields>(r, *this);
    if (!r.ok())
        return false;

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("ethernet")) {
            AttributeReader er(child, error);
            fields::ReadAttributes<fields::kEthernetFields>(er, ethernet);
            if (!er.ok())
                return false;
        } else if (tag == QLatin1String("program")) {
            auto program = NkqProgram::FromElement(this, child, error);
            if (!program)
                return false;
            programs.push_back(std::move(program));
        }
    }
    return true;
}

std::unique_ptr<NkqFile> NkqFile::FromXml(const QByteArray& xml, const QString& filePath, QString* error)
{
    QDomDocument doc;
    QString why;
    if (!xmlvalues::ParseDocument(xml, doc, &why)) {
        if (error)
            *error = WithFile(filePath, why);
        return nullptr;
    }
    // XML of another kind would open as an empty screen of no model, and be
    // written over with it when the screen is saved.
    if (doc.elementsByTagName(QStringLiteral("screen")).isEmpty()) {
        if (error)
            *error = WithFile(filePath, QStringLiteral("no <screen> element: not a screen project"));
        return nullptr;
    }
    std::unique_ptr<NkqFile> file(new NkqFile(filePath, PathOnly{}));
    if (!file->ExtractParams(doc, &why)) {
        if (error)
            *error = WithFile(filePath, why);
        return nullptr;
    }
    return file;
}

std::unique_ptr<NkqFile> NkqFile::Open(const QString& filePath, QString* error)
{
    fileread::Result read = fileread::Read(filePath, fileread::Kind::Project);
    // A link to nothing is a file that cannot be read, not a new project.
    if (read.code == ENOENT && !QFileInfo(filePath).isSymLink()) {
        std::unique_ptr<NkqFile> file(new NkqFile(filePath, PathOnly{}));
        file->UseDefaultParams();
        return file;
    }
    if (!read.Ok()) {
        if (error)
            *error = read.error;
        return nullptr;
    }
    return FromXml(read.bytes, filePath, error);
}

qint64 NkqFile::Room() const
{
    return fileread::Limit(fileread::Kind::Project) - ToXml().size();
}

bool NkqFile::SaveToFile(const QString& filePath, QString* error) const { return WriteXml(filePath, ToXml(), error); }

bool NkqFile::WriteXml(const QString& filePath, const QByteArray& bytes, QString* error)
{
    if (bytes.isEmpty()) {
        if (error)
            *error = WithFile(filePath, QStringLiteral("the project could not be turned into XML"));
        return false;
    }
    QString why;
    // What is written must open again: a project the reader would refuse is
    // not written, and the file there is kept.
    if (!fileread::Fits(fileread::Kind::Project, bytes.size(), &why)) {
        if (error)
            *error = WithFile(filePath, QStringLiteral("not saved: the project %1, and Tavrel could not open it again").arg(why));
        return false;
    }
    if (!WriteWholeFile(filePath, bytes, &why)) {
        if (error)
            *error = WithFile(filePath, why);
        return false;
    }
    return true;
}

bool NkqFile::Rename(const QString& newName, QString* error)
{
    const bool plainName = !newName.isEmpty() && !newName.contains(QLatin1Char('/')) && newName != QLatin1String(".")
                           && newName != QLatin1String("..");
    if (!plainName || newName == fileName || QFileInfo::exists(dir + newName)) {
        if (error)
            *error = WithFile(dir + newName, QStringLiteral("a file of that name exists or the name is not valid"));
        return false;
    }
    // Save under the new name first: when that fails the old file is kept.
    if (!SaveToFile(dir + newName, error))
        return false;
    const QString oldPath = dir + fileName;
    if (!fileName.isEmpty() && QFileInfo::exists(oldPath))
        QFile::remove(oldPath);
    fileName = newName;
    path = dir + fileName;
    return true;
}
