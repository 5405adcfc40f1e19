// Walks the field tables of the screen, its Ethernet record, the program,
// the region and a hypertext item. Each field, set alone to a value unlike its default, must be
// written as the file has always written it, come back from the file (as
// narrowed as the reader has always narrowed it) and through a copy, with
// every other field as it was. The file must carry the table's attributes
// in the table's order, and a value that does not convert must be refused,
// naming the attribute; negative text only where the field is signed.
#include "document/NkqFile.h"
#include "document/NkqFileFields.h"
#include "document/NkqProgram.h"
#include "document/NkqProgramFields.h"
#include "document/NkqRegion.h"
#include "document/NkqRegionFields.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace {

using fields::Field;
using fields::Kind;
using Value = std::variant<std::int64_t, QString>;
using Values = std::map<std::string, Value>; // "element.attribute" -> value

// A new screen with one program holding one region with one item.
std::unique_ptr<NkqFile> OneOfEach()
{
    auto f = std::make_unique<NkqFile>();
    f->AddProgram()->AddRegion(RegionText)->AddItem(QStringLiteral("/p/page.hf"), 0);
    return f;
}

template <class C>
C& Part(NkqFile& f);
template <>
NkqFile& Part(NkqFile& f) { return f; }
template <>
NETHERNETTYPE& Part(NkqFile& f) { return f.ethernet; }
template <>
NkqProgram& Part(NkqFile& f) { return *f.GetProgram(0); }
template <>
NkqRegion& Part(NkqFile& f) { return *f.GetProgram(0)->GetRegion(0); }
template <>
NKQITEM& Part(NkqFile& f) { return *f.GetProgram(0)->GetRegion(0)->GetItem(0); }

// The value a field holds, whatever its kind.
template <class C>
Value ValueOf(const C& object, const Field<C>& field)
{
    return std::visit(
        [&](auto m) -> Value {
            if constexpr (std::is_same_v<decltype(object.*m), const QString&>)
                return object.*m;
            else
                return std::int64_t(object.*m);
        },
        field.member);
}

template <class C, std::size_t N>
void Collect(NkqFile& f, const char* tag, const std::array<Field<C>, N>& table, Values& out)
{
    for (const Field<C>& field : table)
        out[std::string(tag) + '.' + field.name] = ValueOf(Part<C>(f), field);
}

// Every field of every table in the screen (which must hold one of each).
Values AllValues(NkqFile& f)
{
    Values v;
    if (f.GetProgramCount() != 1 || f.GetProgram(0)->GetRegionCount() != 1
        || f.GetProgram(0)->GetRegion(0)->GetItemCount() != 1) {
        ADD_FAILURE() << "the screen lost its program, region or item";
        return v;
    }
    Collect(f, "screen", fields::kScreenFields, v);
    Collect(f, "ethernet", fields::kEthernetFields, v);
    Collect(f, "program", fields::kProgramFields, v);
    Collect(f, "region", fields::kRegionFields, v);
    Collect(f, "Item", fields::kItemFields, v);
    return v;
}

std::string Show(const Value& v)
{
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return std::to_string(*n);
    return '"' + std::get<QString>(v).left(60).toStdString() + '"';
}

// The fields whose values differ, as "name: got, expected" lines.
std::string Differences(const Values& got, const Values& expected)
{
    std::string out;
    for (const auto& [key, want] : expected) {
        const auto it = got.find(key);
        if (it == got.end())
            out += key + ": missing\n";
        else if (it->second != want)
            out += key + ": " + Show(it->second) + ", expected " + Show(want) + '\n';
    }
    return out;
}

// What the file does with a number wider than it keeps. Only these fields
// are narrowed when read, or written as signed; every other number is
// written and read whole.
const std::set<std::string> kReadAsLowByte = {"screen.preview",    "screen.lumiMode",   "screen.lumiDef",
                                              "screen.lumiValue0", "screen.lumiValue1", "screen.lumiValue2"};
const std::set<std::string> kReadAsSignedByte = {"program.playMode"};
const std::set<std::string> kWrittenSigned = {"program.BorderMode"};

struct Probe {
    QString written; // the attribute's text in the file
    Value read;      // the field's value when the file is read
};

// Gives the field a value unlike any default, wide enough that a reader
// or writer of another kind would change it, and says what the file makes
// of it.
template <class C>
Probe SetProbe(C& object, const Field<C>& field, const std::string& key)
{
    return std::visit(
        [&](auto m) -> Probe {
            auto& v = object.*m;
            using T = std::remove_reference_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                v = QStringLiteral("changed ✓ ") + QString::fromLatin1(field.name);
                return {v, v};
            } else if constexpr (std::is_same_v<T, bool>) {
                v = !v;
                return {v ? QStringLiteral("true") : QStringLiteral("false"), std::int64_t(v)};
            } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                if (field.kind == Kind::FlagByte) {
                    v = v ? 0 : 1;
                    return {v ? QStringLiteral("true") : QStringLiteral("false"), std::int64_t(v)};
                }
                v = 0x85;
                return {QStringLiteral("133"), std::int64_t(0x85)};
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                v = -5;
                return {QStringLiteral("-5"), std::int64_t(-5)};
            } else {
                v = 0x92345685u;
                const QString written = kWrittenSigned.contains(key) ? QStringLiteral("-1842063739")
                                                                     : QStringLiteral("2452903557");
                if (kReadAsLowByte.contains(key))
                    return {written, std::int64_t(0x85)};
                if (kReadAsSignedByte.contains(key))
                    return {written, std::int64_t(0xFFFFFF85u)};
                return {written, std::int64_t(0x92345685u)};
            }
        },
        field.member);
}

// The text of one attribute of the first element named `tag`.
QString AttributeText(const QByteArray& xml, const char* tag, const char* name)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(tag))
            return reader.attributes().value(QLatin1String(name)).toString();
    return {};
}

// The attribute names of the first element named `tag`, in file order.
std::vector<std::string> AttributeOrder(const QByteArray& xml, const char* tag)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(tag)) {
            std::vector<std::string> names;
            for (const QXmlStreamAttribute& a : reader.attributes())
                names.push_back(a.name().toString().toStdString());
            return names;
        }
    }
    return {};
}

// The written file with one attribute of the first `tag` element replaced.
QByteArray WithAttribute(const QByteArray& xml, const char* tag, const char* name, const QString& value)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(xml));
    QDomElement e = doc.elementsByTagName(QString::fromLatin1(tag)).item(0).toElement();
    EXPECT_TRUE(e.hasAttribute(QString::fromLatin1(name))) << tag << '.' << name;
    e.setAttribute(QString::fromLatin1(name), value);
    return doc.toByteArray(-1);
}

template <class C, std::size_t N>
void WalkTable(const char* tag, const std::array<Field<C>, N>& table)
{
    const auto plain = OneOfEach();
    const Values before = AllValues(*plain);
    const QByteArray plainXml = plain->ToXml();

    std::vector<std::string> names;
    for (const Field<C>& field : table)
        names.push_back(field.name);
    EXPECT_EQ(AttributeOrder(plainXml, tag), names) << "attributes of <" << tag << ">";

    for (const Field<C>& field : table) {
        const std::string key = std::string(tag) + '.' + field.name;
        SCOPED_TRACE(key);
        auto screen = OneOfEach();
        const Probe probe = SetProbe(Part<C>(*screen), field, key);
        ASSERT_NE(Show(probe.read), Show(before.at(key))) << "the probe must differ from the field's value";
        Values expected = before;
        expected[key] = ValueOf(Part<C>(*screen), field);
        EXPECT_EQ(Differences(AllValues(*screen), expected), "") << "setting it changed another field";

        const QByteArray xml = screen->ToXml();
        EXPECT_EQ(AttributeText(xml, tag, field.name).toStdString(), probe.written.toStdString());
        QString error;
        auto read = NkqFile::FromXml(xml, QStringLiteral("/p/x.kq3"), &error);
        ASSERT_NE(read, nullptr) << error.toStdString();
        expected[key] = probe.read;
        EXPECT_EQ(Differences(AllValues(*read), expected), "") << "after writing and reading";

        const auto copy = read->Copy();
        EXPECT_EQ(Differences(AllValues(*copy), expected), "") << "after copying";

        const bool text = field.kind == Kind::Text;
        const bool flag = field.kind == Kind::Flag || field.kind == Kind::FlagByte;
        const QString bad = text ? QString(32768, QLatin1Char('t')) : flag ? QStringLiteral("maybe") : QStringLiteral("x");
        const QString why = text ? QStringLiteral("a text of at most 32767 characters")
                                 : flag ? QStringLiteral("a boolean") : QStringLiteral("a number");
        error.clear();
        EXPECT_TRUE(NkqFile::FromXml(WithAttribute(plainXml, tag, field.name, bad), QStringLiteral("/p/x.kq3"), &error)
                    == nullptr)
            << "a value that does not convert was taken";
        EXPECT_TRUE(error.contains(QStringLiteral("attribute %1 of <%2>: \"%3\" is not %4")
                                       .arg(QLatin1String(field.name), QLatin1String(tag), bad.left(40), why)))
            << error.toStdString();

        // Negative text: an unsigned field refuses it with the other bad
        // numbers (read as a huge value it would place a region out of any
        // screen); a field written signed reads it back.
        const bool number = !text && !flag;
        if (number) {
            const bool unsignedField = field.kind == Kind::Unsigned || field.kind == Kind::LowByte
                                       || field.kind == Kind::Byte;
            for (const char* negative : {"-1", "-2147483648", " -0"}) {
                SCOPED_TRACE(negative);
                error.clear();
                const auto opened = NkqFile::FromXml(WithAttribute(plainXml, tag, field.name, QLatin1String(negative)),
                                                     QStringLiteral("/p/x.kq3"), &error);
                if (unsignedField) {
                    EXPECT_EQ(opened, nullptr) << "negative text was taken for an unsigned field";
                    EXPECT_TRUE(error.contains(QStringLiteral("attribute %1 of <%2>: \"%3\" is not a number")
                                                   .arg(QLatin1String(field.name), QLatin1String(tag),
                                                        QLatin1String(negative))))
                        << error.toStdString();
                } else {
                    EXPECT_NE(opened, nullptr) << error.toStdString();
                }
            }
        }
    }
}

TEST(FieldTables, EachFieldIsWrittenReadCopiedAndRefusedAsItsTableSays)
{
    WalkTable("screen", fields::kScreenFields);
    WalkTable("ethernet", fields::kEthernetFields);
    WalkTable("program", fields::kProgramFields);
    WalkTable("region", fields::kRegionFields);
    WalkTable("Item", fields::kItemFields);
}

} // namespace
