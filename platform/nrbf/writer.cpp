/*
 * Appends NRBF records to bytes_ strictly in call order; nothing already written is patched later.
 * A record method writes its record type first, then its fields through the scalar and string
 * writers. Ids, counts and type codes are not cross-checked, so the caller must keep records in a
 * valid order and ids consistent.
 */
#include <bit>
#include <cstring>

#include "platform/nrbf/nrbf.hpp"

namespace kb::nrbf {

// Encoded width in bytes. 0 means the type has no fixed width listed here, not that its value is
// empty.
int FixedSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;
    }
}

namespace {
// U must be unsigned. Shifting makes the output independent of the host's byte order: 0x01020304
// is stored as 04 03 02 01.
template <typename U>
void PutLE(std::vector<uint8_t>& out, U v) {
    for (size_t i = 0; i < sizeof(U); ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

void Writer::Int32(int32_t v) {
    PutLE(bytes_, static_cast<uint32_t>(v));
}
void Writer::Int64(int64_t v) {
    PutLE(bytes_, static_cast<uint64_t>(v));
}
// Stores the bit pattern, not a converted number: 1.0f is 0x3F800000, written 00 00 80 3F.
void Writer::Single(float v) {
    PutLE(bytes_, std::bit_cast<uint32_t>(v));
}
void Writer::Double(double v) {
    PutLE(bytes_, std::bit_cast<uint64_t>(v));
}

// The prefix counts bytes, not characters, low group first, with the high bit set while more
// groups follow: 300 becomes AC 02.
void Writer::LengthPrefixedString(std::string_view s) {
    // The format allows lengths up to 2^31 - 1 in at most five 7-bit groups.
    uint64_t n = s.size() > 0x7fffffffu ? 0x7fffffffu : s.size();
    // Kept apart because the loop shifts n down to zero. An oversized string is cut to this same
    // length, so prefix and data agree.
    const size_t len = static_cast<size_t>(n);
    // Runs at least once, so an empty string still gets its single 0 byte.
    do {
        uint8_t group = n & 0x7f;
        n >>= 7;
        bytes_.push_back(n ? (group | 0x80) : group);
    } while (n);
    bytes_.insert(bytes_.end(), s.begin(), s.begin() + len);
}

void Writer::Header(int32_t rootId, int32_t headerId, int32_t major, int32_t minor) {
    Record(RecordType::SerializedStreamHeader);
    Int32(rootId);
    Int32(headerId);
    Int32(major);
    Int32(minor);
}

void Writer::BinaryLibrary(int32_t libraryId, std::string_view name) {
    Record(RecordType::BinaryLibrary);
    Int32(libraryId);
    LengthPrefixedString(name);
}

// Writes only the description, column by column: all names, then all type codes, then the extra
// type details. The caller appends the member values afterwards, in the same order.
void Writer::ClassWithMembersAndTypes(int32_t objectId, std::string_view className,
                                      std::span<const MemberInfo> members, int32_t libraryId) {
    Record(RecordType::ClassWithMembersAndTypes);
    Int32(objectId);
    LengthPrefixedString(className);
    Int32(static_cast<int32_t>(members.size()));
    for (const MemberInfo& m : members)
        LengthPrefixedString(m.name);
    for (const MemberInfo& m : members)
        Byte(static_cast<uint8_t>(m.type));
    for (const MemberInfo& m : members) {
        switch (m.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                Byte(static_cast<uint8_t>(m.primitive));
                break;
            case BinaryType::SystemClass:
                LengthPrefixedString(m.className);
                break;
            case BinaryType::Class:
                LengthPrefixedString(m.className);
                Int32(m.libraryId);
                break;
            default:
                break;
        }
    }
    Int32(libraryId);
}

void Writer::MemberReference(int32_t idRef) {
    Record(RecordType::MemberReference);
    Int32(idRef);
}

void Writer::ObjectNull() {
    Record(RecordType::ObjectNull);
}

void Writer::BinaryObjectString(int32_t objectId, std::string_view value) {
    Record(RecordType::BinaryObjectString);
    Int32(objectId);
    LengthPrefixedString(value);
}

// valueBytes must already be in wire form. Its length is neither checked nor written, so a reader
// finds the end from the type alone.
void Writer::MemberPrimitiveTyped(PrimitiveType type, std::span<const uint8_t> valueBytes) {
    Record(RecordType::MemberPrimitiveTyped);
    Byte(static_cast<uint8_t>(type));
    Raw(valueBytes);
}

// The element type is stated once and the elements follow bare, 4 bytes each.
void Writer::ArraySinglePrimitive(int32_t objectId, std::span<const int32_t> elements) {
    Record(RecordType::ArraySinglePrimitive);
    Int32(objectId);
    Int32(static_cast<int32_t>(elements.size()));
    Byte(static_cast<uint8_t>(PrimitiveType::Int32));
    for (int32_t e : elements)
        Int32(e);
}

void Writer::MessageEnd() {
    Record(RecordType::MessageEnd);
}

}  // namespace kb::nrbf
