// The simple settings of a document class, each declared once in a table:
// its XML attribute, its member, how it is written and read, and its
// default. The project file's writer and reader, the copy of a screen and
// the defaults of a new document all walk the same table, so a field is
// never known to one of them and forgotten by another. The tables are in
// NkqFileFields.h, NkqProgramFields.h and NkqRegionFields.h.
//
// A table is a constexpr array; the walks take it as a template argument
// and unroll into one statement per field, as fast as assignments written
// out by hand.
#pragma once

#include "document/XmlValues.h"

#include <QString>
#include <QXmlStreamWriter>

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

namespace fields {

// How a field's value is written as attribute text and read back.
enum class Kind : std::uint8_t {
    Unsigned,   // uint32, decimal; reads 0..2^32-1 (negative text is refused)
    LowByte,    // uint32, decimal; reading keeps only the low byte of an Unsigned
    SignedByte, // uint32, decimal; reads a signed or unsigned 32-bit number and keeps
                // its low byte taken as signed, sign-extended
    SignedBits, // uint32 written as a signed 32-bit number; reads a signed or
                // unsigned 32-bit number as its bit pattern
    Bits,       // uint32 written as Unsigned; read as SignedBits (fields the
                // file has always read as signed numbers)
    Byte,       // uint8, decimal; reading keeps the low byte of an Unsigned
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
    std::int64_t number = 0;    // default of a number or flag (0/1)
    const char* text = nullptr; // default of a text (UTF-8); null: the empty text
    Reset reset = Reset::Yes;

    constexpr Field KeptOnReset() const
    {
        Field f = *this;
        f.reset = Reset::Keep;
        return f;
    }
};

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
constexpr Field<C> Bits(const char* name, std::uint32_t C::*m, std::uint32_t def)
{
    return {name, Kind::Bits, m, def};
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

namespace detail {

// The member pointer of kTable[I], as a compile-time constant.
template <const auto& kTable, std::size_t I>
consteval auto MemberOf()
{
    return std::get<kTable[I].member.index()>(kTable[I].member);
}

// Calls each(std::integral_constant<std::size_t, I>) for every index of the table.
template <const auto& kTable, class Each>
void ForEach(Each&& each)
{
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (each(std::integral_constant<std::size_t, I>{}), ...);
    }(std::make_index_sequence<kTable.size()>{});
}

template <class T>
void SetDefault(T& value, std::int64_t number, const char* text)
{
    if constexpr (std::is_same_v<T, QString>)
        value = text ? QString::fromUtf8(text) : QString();
    else
        value = T(number);
}

} // namespace detail

// Writes the table's attributes in the table's order.
template <const auto& kTable, class C>
void WriteAttributes(QXmlStreamWriter& xml, const C& object)
{
    detail::ForEach<kTable>([&](auto i) {
        constexpr const auto& f = kTable[i];
        const auto& v = object.*detail::MemberOf<kTable, i>();
        const QString name = QString::fromLatin1(f.name);
        if constexpr (f.kind == Kind::SignedBits)
            xml.writeAttribute(name, QString::number(std::int32_t(v)));
        else if constexpr (f.kind == Kind::Byte)
            xml.writeAttribute(name, QString::number(std::uint32_t(v)));
        else if constexpr (f.kind == Kind::Flag)
            xml.writeAttribute(name, xmlvalues::BoolText(v));
        else if constexpr (f.kind == Kind::FlagByte)
            xml.writeAttribute(name, xmlvalues::BoolText(v != 0));
        else if constexpr (f.kind == Kind::Text)
            xml.writeAttribute(name, xmlvalues::XmlSafe(v));
        else // Unsigned, Bits, LowByte, SignedByte, Signed
            xml.writeAttribute(name, QString::number(v));
    });
}

// Reads the table's attributes in the table's order (so a file with several
// bad values names the first of them); an attribute the element lacks
// leaves its field as it is. The reader records what does not convert.
template <const auto& kTable, class C>
void ReadAttributes(xmlvalues::AttributeReader& r, C& object)
{
    detail::ForEach<kTable>([&](auto i) {
        constexpr const auto& f = kTable[i];
        auto& v = object.*detail::MemberOf<kTable, i>();
        if constexpr (f.kind == Kind::Unsigned)
            r.ReadU32(f.name, v);
        else if constexpr (f.kind == Kind::SignedBits || f.kind == Kind::Bits)
            r.ReadBits(f.name, v);
        else if constexpr (f.kind == Kind::LowByte)
            r.ReadLowByte(f.name, v);
        else if constexpr (f.kind == Kind::SignedByte)
            r.ReadS8(f.name, v);
        else if constexpr (f.kind == Kind::Byte)
            r.ReadByte(f.name, v);
        else if constexpr (f.kind == Kind::Signed)
            r.ReadS32(f.name, v);
        else if constexpr (f.kind == Kind::Flag)
            r.ReadBool(f.name, v);
        else if constexpr (f.kind == Kind::FlagByte) {
            bool set = v != 0;
            r.ReadBool(f.name, set);
            v = set ? 1 : 0;
        } else // Text
            r.ReadText(f.name, v);
    });
}

template <const auto& kTable, class C>
void CopyFields(const C& from, C& to)
{
    detail::ForEach<kTable>([&](auto i) {
        constexpr auto m = detail::MemberOf<kTable, i>();
        to.*m = from.*m;
    });
}

// Gives every field its default: a new document.
template <const auto& kTable, class C>
void ApplyDefaults(C& object)
{
    detail::ForEach<kTable>([&](auto i) {
        constexpr const auto& f = kTable[i];
        detail::SetDefault(object.*detail::MemberOf<kTable, i>(), f.number, f.text);
    });
}

// Gives the fields that "use the defaults" resets their default; those
// marked KeptOnReset keep their values.
template <const auto& kTable, class C>
void ResetToDefaults(C& object)
{
    detail::ForEach<kTable>([&](auto i) {
        constexpr const auto& f = kTable[i];
        if constexpr (f.reset == Reset::Yes)
            detail::SetDefault(object.*detail::MemberOf<kTable, i>(), f.number, f.text);
    });
}

// Sets every field to 0, false or the empty text: what a project file
// lacks reads as that.
template <const auto& kTable, class C>
void Clear(C& object)
{
    detail::ForEach<kTable>([&](auto i) {
        auto& v = object.*detail::MemberOf<kTable, i>();
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(v)>, QString>)
            v.clear();
        else
            v = {};
    });
}

} // namespace fields
