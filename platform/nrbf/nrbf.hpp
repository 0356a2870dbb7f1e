// MS-NRBF (the .NET remoting binary format): a writer of the record primitives and a reader that
// turns a stream into a small object graph. Only what plain serializable classes with primitive
// fields and primitive arrays need is read fully; anything else is refused with a reason.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/nrbf/result.hpp"

namespace kb::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// Size in bytes of a fixed-size primitive; 0 for the variable-size ones (Char, Decimal) and for
// values that are not primitives a stream may carry inline (Null, String, unknown bytes).
int FixedSize(PrimitiveType type);

// ---------------------------------------------------------------------------------------------
// Writer

// One member of a class record. `primitive` is used by Primitive and PrimitiveArray members,
// `className` by SystemClass and Class members, `libraryId` by Class members.
struct MemberInfo {
    std::string name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::Int32;
    std::string className;
    int32_t libraryId = 0;
};

class Writer {
public:
    void Header(int32_t rootId = 1, int32_t headerId = -1, int32_t major = 1, int32_t minor = 0);
    void BinaryLibrary(int32_t libraryId, std::string_view name);
    // Writes the record up to and including its library id; the member values follow.
    void ClassWithMembersAndTypes(int32_t objectId, std::string_view className,
                                  std::span<const MemberInfo> members, int32_t libraryId);
    void MemberReference(int32_t idRef);
    void ObjectNull();
    void BinaryObjectString(int32_t objectId, std::string_view value);
    void MemberPrimitiveTyped(PrimitiveType type, std::span<const uint8_t> valueBytes);
    void ArraySinglePrimitive(int32_t objectId, std::span<const int32_t> elements);
    void MessageEnd();

    // Bare values (member values of primitive members have no record byte of their own).
    void Byte(uint8_t v) { bytes_.push_back(v); }
    void Boolean(bool v) { bytes_.push_back(v ? 1 : 0); }
    void Int32(int32_t v);
    void Int64(int64_t v);
    void Single(float v);
    void Double(double v);
    // 7-bit variable-length length, then the bytes.
    void LengthPrefixedString(std::string_view s);
    void Raw(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }
    void Reserve(size_t n) { bytes_.reserve(n); }

private:
    void Record(RecordType t) { bytes_.push_back(static_cast<uint8_t>(t)); }
    std::vector<uint8_t> bytes_;
};

// ---------------------------------------------------------------------------------------------
// Object model

// A member's value: nothing, a primitive, or a reference to an object of the graph. Objects
// written inline (strings, nested classes, arrays) are entered into the graph and referenced.
// Kept to 16 bytes: a stream may hold one value per byte, and the reader's memory must stay a
// small multiple of the stream's size.
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::Null;
    // Reference: the object id. Char and Decimal: the index of their text in Graph::texts.
    int32_t ref = 0;
    // A fixed-size primitive's little-endian bytes, zero-extended; Boolean is 0 or 1.
    uint64_t bits = 0;

    static Value Null() { return {}; }
    static Value Reference(int32_t id) {
        Value v;
        v.kind = Kind::Reference;
        v.ref = id;
        return v;
    }

    bool IsNull() const { return kind == Kind::Null; }
    // An integral primitive whose value fits in 32 bits.
    std::optional<int32_t> AsInt32() const;
    // A signed or unsigned integral primitive (Int64, UInt32, ...) whose value fits in 64 bits.
    std::optional<int64_t> AsInt64() const;
    std::optional<bool> AsBool() const;
    // Single as written (every bit pattern survives); Double and integral values converted.
    std::optional<float> AsSingle() const;
};

// What a class record describes once and every object of that class shares: a stream that
// repeats a class a million times holds its names once.
struct ClassShape {
    std::string name;
    int32_t libraryId = 0;  // 0 for system classes
    std::vector<std::string> memberNames;
};

struct ClassObject {
    int32_t id = 0;
    std::shared_ptr<const ClassShape> shape;
    std::vector<Value> values;  // one per member name, in the same order

    const std::string& Name() const { return shape->name; }
    int32_t LibraryId() const { return shape->libraryId; }
    // First member with that name, or null.
    const Value* Find(std::string_view memberName) const;
};

// ArraySinglePrimitive: elements kept as their little-endian bytes (compact for big arrays).
struct PrimitiveArray {
    int32_t id = 0;
    PrimitiveType type = PrimitiveType::Int32;
    int32_t length = 0;
    std::vector<uint8_t> raw;

    Value At(int32_t index) const;
    // Every element as int32 when the element type is integral and every value fits.
    std::optional<std::vector<int32_t>> AsInt32s() const;
};

// ArraySingleObject and ArraySingleString.
struct ObjectArray {
    int32_t id = 0;
    bool strings = false;
    std::vector<Value> elements;
};

struct StringObject {
    int32_t id = 0;
    std::string value;
};

using Object = std::variant<ClassObject, PrimitiveArray, ObjectArray, StringObject>;

struct Graph {
    int32_t rootId = 0;
    std::map<int32_t, std::string> libraries;
    std::map<int32_t, Object> objects;
    std::vector<std::string> texts;  // of Char and Decimal values

    // The text of a Char or Decimal value; empty for any other.
    std::string_view Text(const Value& v) const;

    const Object* Find(int32_t id) const;
    const ClassObject* FindClass(int32_t id) const;
    const PrimitiveArray* FindPrimitiveArray(int32_t id) const;
    const ClassObject* Root() const { return FindClass(rootId); }
};

struct ReadLimits {
    int maxDepth = 64;             // nesting of inline objects
    int64_t maxObjects = 1 << 20;  // objects and libraries in one stream
    int64_t maxValues = 1 << 20;   // member values and array elements, nulls included
    // What the reader may build, whatever the stream says: every value, object, name, string
    // and array element is charged at its size in memory, and the total may not pass
    // builtPerByte times the stream's size plus builtBase. An object costs about 140 bytes plus
    // 16 per member value; the smallest object record that refers to an earlier class is 9
    // bytes plus its values, so 12 per byte admits every stream whose objects carry a few bytes
    // of values each and refuses only floods of near-empty objects. The base covers small files.
    int64_t builtPerByte = 12;
    int64_t builtBase = 64 << 10;
};

// Parses one whole stream: header, records, message end. Every member reference must name an
// object of the stream. Bytes after the message end are ignored, as .NET does. Memory and time
// are bounded by a small multiple of bytes.size() (see ReadLimits).
Result<Graph> Read(std::span<const uint8_t> bytes, const ReadLimits& limits = {});

}  // namespace kb::nrbf
