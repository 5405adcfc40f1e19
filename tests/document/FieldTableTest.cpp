// Walks the field tables of the screen, its Ethernet record, the program and
// the region: each field, changed alone, must come back from the project
// file and through a copy, with every other field as it was; the file must
// carry the table's attributes in the table's order; and a value that does
// not convert must be refused, naming the attribute.
#include "NkqFile.h"
#include "NkqFileFields.h"
#include "NkqProgram.h"
#include "NkqProgramFields.h"
#include "NkqRegion.h"
#include "NkqRegionFields.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace {

using fields::Field;
using fields::Kind;
using Value = std::variant<std::int64_t, QString>;
using Values = std::map<std::string, Value>; // "element.attribute" -> value

// A new screen with one program holding one region.
std::unique_ptr<NkqFile> OneOfEach()
{
    auto f = std::make_unique<NkqFile>();
    f->AddProgram()->AddRegion(RegionText);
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
    if (f.GetProgramCount() != 1 || f.GetProgram(0)->GetRegionCount() != 1) {
        ADD_FAILURE() << "the screen lost its program or region";
        return v;
    }
    Collect(f, "screen", fields::kScreenFields, v);
    Collect(f, "ethernet", fields::kEthernetFields, v);
    Collect(f, "program", fields::kProgramFields, v);
    Collect(f, "region", fields::kRegionFields, v);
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

// A value unlike `now` that the field's kind carries unchanged, chosen so
// that reading it as a narrower or differently signed kind would alter it.
template <class C>
void Change(C& object, const Field<C>& field)
{
    std::visit(
        [&](auto m) {
            auto& v = object.*m;
            using T = std::remove_reference_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                v = QStringLiteral("changed ✓ ") + QString::fromLatin1(field.name);
            } else if constexpr (std::is_same_v<T, bool>) {
                v = !v;
            } else {
                switch (field.kind) {
                case Kind::Unsigned: v = T(v + 0x10001); break;
                case Kind::SignedBits:
                case Kind::SignedByte: v = T(std::uint32_t(v) == 0xFFFFFFFEu ? 0xFFFFFFFDu : 0xFFFFFFFEu); break;
                case Kind::LowByte:
                case Kind::Byte: v = T((v + 0x81) & 0xFF); break;
                case Kind::Signed: v = T(-3 - v); break;
                case Kind::FlagByte: v = T(v ? 0 : 1); break;
                default: ADD_FAILURE() << field.name << ": kind does not fit the member"; break;
                }
            }
        },
        field.member);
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
        Change(Part<C>(*screen), field);
        Values expected = before;
        expected[key] = ValueOf(Part<C>(*screen), field);
        ASSERT_NE(Show(expected[key]), Show(before.at(key)));
        EXPECT_EQ(Differences(AllValues(*screen), expected), "") << "changing it changed another field";

        const QByteArray xml = screen->ToXml();
        QString error;
        auto read = NkqFile::FromXml(xml, QStringLiteral("/p/x.kq3"), &error);
        ASSERT_NE(read, nullptr) << error.toStdString();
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
    }
}

TEST(FieldTables, EachFieldIsWrittenReadCopiedAndRefusedAsItsTableSays)
{
    WalkTable("screen", fields::kScreenFields);
    WalkTable("ethernet", fields::kEthernetFields);
    WalkTable("program", fields::kProgramFields);
    WalkTable("region", fields::kRegionFields);
}

} // namespace
