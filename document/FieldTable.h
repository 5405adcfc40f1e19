// The simple settings of a document class, each declared once in a table:
// its XML attribute, its member, how it is written and read, and its
// default. The project file's writer and reader, the copy of a screen and
// the defaults of a new document all walk the same table, so a field is
// never known to one of them and forgotten by another. The tables are in
// NkqFileFields.cpp, NkqProgramFields.cpp and NkqRegionFields.cpp.
#pragma once

#include "XmlValues.h"

#include <QString>
#include <QXmlStreamWriter>

#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>

namespace fields {

// How a field's value is written as attribute text and read back.
enum class Kind : std::uint8_t {
    Unsigned,   // uint32, decimal; reads 0..2^32-1 or a signed 32-bit value as its bit pattern
    LowByte,    // uint32, decimal; reading keeps only the low byte
    SignedByte, // uint32, decimal; reading keeps the low byte taken as signed, sign-extended
    SignedBits, // uint32 written as a signed 32-bit number; read as Unsigned
    Byte,       // uint8, decimal; reading keeps the low byte
    Signed,     // int32, decimal
    Flag,       // bool, "true"/"false"
    FlagByte,   // uint8 that is 0 or 1, written and read as a flag
    Text,       // QString; what XML cannot carry is left out, and a text longer
                // than AttributeReader::kMaxName is refused on reading
};

// Whether the screen's "use the defaults" resets the field.
enum class Reset : std::uint8_t { Yes, Keep };

template <class C>
using Member = std::variant<std::uint32_t C::*, std::uint8_t C::*, std::int32_t C::*, bool C::*, QString C::*>;

template <class C>
struct Field {
    const char* name; // the XML attribute
    Kind kind;
    Member<C> member;
    std::int64_t number = 0;   // default of a number or flag (0/1)
    const char* text = nullptr; // default of a text (UTF-8); null: the empty text
    Reset reset = Reset::Yes;

    constexpr Field KeptOnReset() const
    {
        Field f = *this;
        f.reset = Reset::Keep;
        return f;
    }
};

template <class C>
using Table = std::span<const Field<C>>;

// One maker per kind: the member's type must match what the kind stores.
template <class C>
constexpr Field<C> Unsigned(const char* name, std::uint32_t C::*m, std::uint32_t def)
{
    return {name, Kind::Unsigned, m, def};
}
template <class C>
constexpr Field<C> LowByte(const char* name, std::uint32_t C::*m, std::uint32_t def)
{
    return {name, Kind::LowByte, m, def};
}
template <class C>
constexpr Field<C> SignedByte(const char* name, std::uint32_t C::*m, std::uint32_t def)
{
    return {name, Kind::SignedByte, m, def};
}
template <class C>
constexpr Field<C> SignedBits(const char* name, std::uint32_t C::*m, std::uint32_t def)
{
    return {name, Kind::SignedBits, m, def};
}
template <class C>
constexpr Field<C> Byte(const char* name, std::uint8_t C::*m, std::uint8_t def)
{
    return {name, Kind::Byte, m, def};
}
template <class C>
constexpr Field<C> Signed(const char* name, std::int32_t C::*m, std::int32_t def)
{
    return {name, Kind::Signed, m, def};
}
template <class C>
constexpr Field<C> Flag(const char* name, bool C::*m, bool def)
{
    return {name, Kind::Flag, m, def ? 1 : 0};
}
template <class C>
constexpr Field<C> FlagByte(const char* name, std::uint8_t C::*m, bool def)
{
    return {name, Kind::FlagByte, m, def ? 1 : 0};
}
template <class C>
constexpr Field<C> Text(const char* name, QString C::*m, const char* def = nullptr)
{
    return {name, Kind::Text, m, 0, def};
}

// The value a field holds, whatever its kind, for comparing and showing.
template <class C>
std::variant<std::int64_t, QString> ValueOf(const C& object, const Field<C>& f)
{
    return std::visit(
        [&](auto m) -> std::variant<std::int64_t, QString> {
            if constexpr (std::is_same_v<decltype(object.*m), const QString&>)
                return object.*m;
            else
                return std::int64_t(object.*m);
        },
        f.member);
}

// Writes the table's attributes in the table's order.
template <class C>
void WriteAttributes(QXmlStreamWriter& xml, const C& object, Table<C> table)
{
    for (const Field<C>& f : table) {
        const QString name = QString::fromLatin1(f.name);
        switch (f.kind) {
        case Kind::Unsigned:
        case Kind::LowByte:
        case Kind::SignedByte:
            xml.writeAttribute(name, QString::number(object.*std::get<std::uint32_t C::*>(f.member)));
            break;
        case Kind::SignedBits:
            xml.writeAttribute(name, QString::number(std::int32_t(object.*std::get<std::uint32_t C::*>(f.member))));
            break;
        case Kind::Byte:
            xml.writeAttribute(name, QString::number(std::uint32_t(object.*std::get<std::uint8_t C::*>(f.member))));
            break;
        case Kind::Signed:
            xml.writeAttribute(name, QString::number(object.*std::get<std::int32_t C::*>(f.member)));
            break;
        case Kind::Flag:
            xml.writeAttribute(name, xmlvalues::BoolText(object.*std::get<bool C::*>(f.member)));
            break;
        case Kind::FlagByte:
            xml.writeAttribute(name, xmlvalues::BoolText(object.*std::get<std::uint8_t C::*>(f.member) != 0));
            break;
        case Kind::Text:
            xml.writeAttribute(name, xmlvalues::XmlSafe(object.*std::get<QString C::*>(f.member)));
            break;
        }
    }
}

// Reads the table's attributes in the table's order (so a file with several
// bad values names the first of them); an attribute the element lacks
// leaves its field as it is. The reader records what does not convert.
template <class C>
void ReadAttributes(xmlvalues::AttributeReader& r, C& object, Table<C> table)
{
    for (const Field<C>& f : table) {
        switch (f.kind) {
        case Kind::Unsigned:
        case Kind::SignedBits:
            r.ReadU32(f.name, object.*std::get<std::uint32_t C::*>(f.member));
            break;
        case Kind::LowByte:
            r.ReadLowByte(f.name, object.*std::get<std::uint32_t C::*>(f.member));
            break;
        case Kind::SignedByte:
            r.ReadS8(f.name, object.*std::get<std::uint32_t C::*>(f.member));
            break;
        case Kind::Byte:
            r.ReadByte(f.name, object.*std::get<std::uint8_t C::*>(f.member));
            break;
        case Kind::Signed:
            r.ReadS32(f.name, object.*std::get<std::int32_t C::*>(f.member));
            break;
        case Kind::Flag:
            r.ReadBool(f.name, object.*std::get<bool C::*>(f.member));
            break;
        case Kind::FlagByte: {
            std::uint8_t& v = object.*std::get<std::uint8_t C::*>(f.member);
            bool set = v != 0;
            r.ReadBool(f.name, set);
            v = set ? 1 : 0;
            break;
        }
        case Kind::Text:
            r.ReadText(f.name, object.*std::get<QString C::*>(f.member));
            break;
        }
    }
}

template <class C>
void CopyFields(const C& from, C& to, Table<C> table)
{
    for (const Field<C>& f : table)
        std::visit([&](auto m) { to.*m = from.*m; }, f.member);
}

template <class C>
void ApplyDefault(C& object, const Field<C>& f)
{
    std::visit(
        [&](auto m) {
            using T = std::remove_reference_t<decltype(object.*m)>;
            if constexpr (std::is_same_v<T, QString>)
                object.*m = f.text ? QString::fromUtf8(f.text) : QString();
            else
                object.*m = T(f.number);
        },
        f.member);
}

// Gives every field its default: a new document.
template <class C>
void ApplyDefaults(C& object, Table<C> table)
{
    for (const Field<C>& f : table)
        ApplyDefault(object, f);
}

// Gives the fields that "use the defaults" resets their default; those
// marked KeptOnReset keep their values.
template <class C>
void ResetToDefaults(C& object, Table<C> table)
{
    for (const Field<C>& f : table)
        if (f.reset == Reset::Yes)
            ApplyDefault(object, f);
}

// Sets every field to 0, false or the empty text: what a project file
// lacks reads as that.
template <class C>
void Clear(C& object, Table<C> table)
{
    for (const Field<C>& f : table)
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(object.*m)>;
                if constexpr (std::is_same_v<T, QString>)
                    (object.*m).clear();
                else
                    object.*m = T{};
            },
            f.member);
}

} // namespace fields
