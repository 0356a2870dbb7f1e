/*
 * Turns a byte stream into a Graph in one forward pass, then answers lookups and conversions on
 * the result. Read builds a Parser whose Run checks the header, takes top-level records until the
 * message end and finally checks the root and the collected references. ReadRecord is the centre:
 * it calls Class and ObjectArrayRecord, which call it back for members and elements, and finished
 * objects enter the graph by id. The parser methods share one read position, one memory budget and
 * one error text; a failing step returns false and its callers pass that up to Run. The functions
 * after the parser work on the finished graph and need no parser state.
 */
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

#include "platform/nrbf/nrbf.hpp"

namespace kb::nrbf {

// The reader's budget counts 16 bytes per value (ReadLimits); keep Value that small.
static_assert(sizeof(Value) <= 16);

namespace {

// TimeSpan and DateTime count as signed here, so a caller that wants plain integers has to exclude
// them itself, as AsInt64 does.
bool IsSigned(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::SByte:
        case PrimitiveType::Int16:
        case PrimitiveType::Int32:
        case PrimitiveType::Int64:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return true;
        default:
            return false;
    }
}

bool IsUnsigned(PrimitiveType t) {
    return t == PrimitiveType::Byte || t == PrimitiveType::UInt16 || t == PrimitiveType::UInt32 ||
           t == PrimitiveType::UInt64;
}

// The enum has a gap at 4. Null (17) and String (18) pass this test although they have no inline
// value, so callers still need to refuse them: Primitive fails on them, MemberTypes names them,
// and the array reader sees a size of 0.
bool IsKnownPrimitive(uint8_t b) {
    return b >= 1 && b <= 18 && b != 4;
}

// Requires n readable bytes at p and n of at most 8; callers check the bounds first. The bytes 2C
// 01 give 0x2C + (0x01 << 8) = 300. Each byte is widened before the shift, because shifting a
// promoted int by 32 or more is undefined.
uint64_t LoadLE(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// Decodes a fixed-size primitive from its little-endian bytes.
Value DecodeFixed(PrimitiveType type, const uint8_t* p) {
    Value v;
    v.kind = Value::Kind::Primitive;
    v.type = type;
    // The type must have a fixed size. Bytes beyond that size stay zero, so a negative Int16 is
    // held as a positive 64-bit pattern until SignedOf extends it.
    v.bits = LoadLE(p, FixedSize(type));
    if (type == PrimitiveType::Boolean) v.bits = v.bits != 0;  // .NET reads any non-zero as true
    return v;
}

// The value of a signed integral primitive, sign-extended from its size.
int64_t SignedOf(const Value& v) {
    // Moves the value's sign bit to bit 63, then shifts back arithmetically. Int16 -2 is held as
    // 0xFFFE: the shift is 64 - 16 = 48, and coming back down fills the upper bits with ones,
    // giving -2. A type of size 0 must not come here, as the shift would be 64.
    const int shift = 64 - 8 * FixedSize(v.type);
    return static_cast<int64_t>(v.bits << shift) >> shift;
}

std::string TypeByte(uint8_t b) {
    return std::to_string(static_cast<int>(b));
}

// A class record's description: the shared part every object of the class points to, and the
// member types the reader needs to read each object's values.
struct ClassMeta {
    std::shared_ptr<const ClassShape> shape;
    // When false, the record gave no member types, the two vectors below stay empty, and each
    // member value is read as a full record.
    bool typed = false;
    std::vector<BinaryType> types;
    // Parallel to types and to the shape's member names. Entries for members that are neither
    // primitives nor primitive arrays stay Null.
    std::vector<PrimitiveType> primitives;
};

// Where a record stands, which decides what it may be: the message end belongs to the top level,
// null runs to array elements, and single values to members and elements.
enum class Slot { TopLevel, Member, Element };

// Good for one Run, since success moves the graph out. The input is held as a span, so the bytes
// must outlive the parser; the graph keeps its own copies.
class Parser {
public:
    // The budget is fixed from the stream's size before anything is read. With the default limits,
    // 1000 bytes allow 12 * 1000 + 65536 = 77536 bytes of built data.
    Parser(std::span<const uint8_t> bytes, const ReadLimits& limits)
        : b_(bytes),
          limits_(limits),
          budget_(limits.builtPerByte * static_cast<int64_t>(bytes.size()) + limits.builtBase) {}

    Result<Graph> Run() {
        if (!ReadHeader()) return Result<Graph>::Fail(error_);
        for (;;) {
            // Top-level values are dropped because the objects behind them have already been
            // registered in the graph.
            Value ignored;
            int64_t nulls = 0;
            bool end = false;
            if (!ReadRecord(Slot::TopLevel, 0, ignored, nulls, end)) {
                return Result<Graph>::Fail(error_);
            }
            if (end) break;
        }
        // The header names the root before any object has been read, so its presence can be
        // checked only after the message end.
        if (!graph_.Find(graph_.rootId)) {
            return Result<Graph>::Fail("root object " + std::to_string(graph_.rootId) +
                                       " is not in the stream");
        }
        // A member may refer to an object that comes later, or to the object that encloses it,
        // which is registered after its members. References are therefore collected while reading
        // and resolved here, once all ids are known.
        for (int32_t id : references_) {
            if (!graph_.Find(id)) {
                return Result<Graph>::Fail("member reference to object " + std::to_string(id) +
                                           ", which is not in the stream");
            }
        }
        return Result<Graph>::Ok(std::move(graph_));
    }

private:
    // --- bounded primitives ---------------------------------------------------------------

    size_t Remaining() const { return b_.size() - pos_; }

    // Keeps the first message, which is closest to the cause, and returns false so that callers
    // can write `return Fail(...)`. The position is where reading stood at the failure, which may
    // be past the start of the faulty record.
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why + " (at byte " + std::to_string(pos_) + ")";
        return false;
    }

    // Must come before any direct access at pos_. Comparing with Remaining avoids a sum of pos_
    // and n that could wrap around.
    bool Need(size_t n, const char* what) {
        if (Remaining() < n) return Fail(std::string("stream ends inside ") + what);
        return true;
    }

    bool U8(uint8_t& out, const char* what) {
        if (!Need(1, what)) return false;
        out = b_[pos_++];
        return true;
    }

    bool I32(int32_t& out, const char* what) {
        if (!Need(4, what)) return false;
        out = static_cast<int32_t>(static_cast<uint32_t>(LoadLE(&b_[pos_], 4)));
        pos_ += 4;
        return true;
    }

    // For lengths and counts, which callers later convert to unsigned sizes; a negative number
    // would turn into a huge one there.
    bool Count(int32_t& out, const char* what) {
        if (!I32(out, what)) return false;
        if (out < 0) return Fail(std::string("negative ") + what);
        return true;
    }

    // The length comes in groups of seven bits, lowest first, with the top bit set while more
    // follow. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
    bool String(std::string& out, const char* what) {
        uint32_t len = 0;
        for (int i = 0;; ++i) {
            uint8_t g = 0;
            if (!U8(g, what)) return false;
            // The fifth group may carry only the top 3 of 31 bits.
            if (i == 4 && (g & 0xf8)) return Fail(std::string("length of ") + what + " too large");
            // At most five groups get here: the check above also refuses a fifth byte with its
            // continuation bit set, which ends the loop and keeps the length within 31 bits.
            len |= static_cast<uint32_t>(g & 0x7f) << (7 * i);
            if (!(g & 0x80)) break;
        }
        // The length is compared with the bytes that are left and charged before the copy, so a
        // false length cannot cause a large allocation.
        if (len > Remaining()) return Fail(std::string("length of ") + what + " past the end");
        if (!Charge(len)) return false;
        out.assign(reinterpret_cast<const char*>(&b_[pos_]), len);
        pos_ += len;
        return true;
    }

    bool Primitive(PrimitiveType type, Value& out) {
        // FixedSize returns 0 for types without a fixed size, which fall through to the text
        // handling and the refusal below.
        if (const int n = FixedSize(type)) {
            if (!Need(static_cast<size_t>(n), "a primitive value")) return false;
            out = DecodeFixed(type, &b_[pos_]);
            pos_ += static_cast<size_t>(n);
            return true;
        }
        out = Value{};
        out.kind = Value::Kind::Primitive;
        out.type = type;
        if (type == PrimitiveType::Decimal || type == PrimitiveType::Char) {
            if (!Charge(sizeof(std::string))) return false;
            // The value stores the index its text is about to get, so the slot must be appended
            // right after this and before anything else adds a text.
            out.ref = static_cast<int32_t>(graph_.texts.size());
            graph_.texts.emplace_back();
        }
        if (type == PrimitiveType::Decimal) return String(graph_.texts.back(), "a decimal value");
        if (type == PrimitiveType::Char) {
            uint8_t lead = 0;
            if (!U8(lead, "a char value")) return false;
            // The lead byte tells how many bytes follow. E2 82 AC starts with 0xE2, so two more
            // are read and the text is three bytes long. The 9 marks a lead in 0x80 to 0xBF, which
            // cannot start a character, and is refused below.
            size_t more = lead < 0x80    ? 0
                          : lead >= 0xf0 ? 3
                          : lead >= 0xe0 ? 2
                          : lead >= 0xc0 ? 1
                                         : 9;
            if (more > 3) return Fail("invalid UTF-8 char value");
            if (!Need(more, "a char value")) return false;
            // U8 has already stepped past the lead byte, so the text starts one byte before pos_.
            graph_.texts.back().assign(reinterpret_cast<const char*>(&b_[pos_ - 1]), more + 1);
            pos_ += more;
            return true;
        }
        return Fail("primitive type " + TypeByte(static_cast<uint8_t>(type)) +
                    " cannot be read as a value");
    }

    // --- records -----------------------------------------------------------------------------

    bool ReadHeader() {
        uint8_t type = 0;
        if (!U8(type, "the header")) return false;
        if (type != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) {
            return Fail("not a serialization stream: first record type " + TypeByte(type));
        }
        int32_t headerId = 0, major = 0, minor = 0;
        // Four integers follow the type byte in this order, making the header 17 bytes long. The
        // header id is read to keep the position right and is not used further.
        if (!I32(graph_.rootId, "the header") || !I32(headerId, "the header") ||
            !I32(major, "the header") || !I32(minor, "the header")) {
            return false;
        }
        if (major != 1 || minor != 0) {
            return Fail("unsupported format version " + std::to_string(major) + "." +
                        std::to_string(minor));
        }
        return true;
    }

    // Everything the reader builds is charged here before it is built, so that no stream, however
    // it refers back to earlier records, makes the reader hold more than its budget.
    bool Charge(uint64_t bytes) {
        // The clamp keeps a huge unsigned amount from turning negative in the conversion, which
        // would lower the total instead of raising it.
        built_ += static_cast<int64_t>(std::min<uint64_t>(bytes, uint64_t{1} << 62));
        if (built_ > budget_) {
            return Fail("the stream would take more than " + std::to_string(budget_) +
                        " bytes of memory");
        }
        return true;
    }

    // Values are counted on their own too: a null run costs a few bytes for many values.
    bool CountValues(int64_t n) {
        // Call this before storing the values. A run of 100000 nulls takes 5 bytes in the stream
        // but 1600000 in memory at 16 bytes a value, so it would exceed the default budget of a
        // small file.
        values_ += n;
        if (values_ > limits_.maxValues) return Fail("too many values");
        return Charge(static_cast<uint64_t>(n) * sizeof(Value));
    }

    // An object's own size and its place in the id map.
    static constexpr uint64_t kObjectCost = sizeof(Object) + 64;

    bool Register(int32_t id, Object&& object) {
        // Objects and libraries share this counter, so the limit applies to their sum.
        if (++objectCount_ > limits_.maxObjects) return Fail("too many objects");
        if (!Charge(kObjectCost)) return false;
        // Without this check emplace would silently keep the first object, and references to the
        // second would lead to the wrong one.
        if (graph_.objects.count(id))
            return Fail("object id " + std::to_string(id) + " used twice");
        graph_.objects.emplace(id, std::move(object));
        return true;
    }

    bool Library() {
        int32_t id = 0;
        std::string name;
        if (!I32(id, "a library record") || !String(name, "a library name")) return false;
        if (++objectCount_ > limits_.maxObjects) return Fail("too many objects");
        if (!Charge(kObjectCost)) return false;
        // Library ids live in their own map, so a library and an object may carry the same number
        // without a clash.
        if (graph_.libraries.count(id))
            return Fail("library id " + std::to_string(id) + " used twice");
        graph_.libraries.emplace(id, std::move(name));
        return true;
    }

    // One record. Libraries before it are consumed. In a member or element slot the value is
    // returned in `out` (objects written inline become references); an element slot may also
    // yield a run of nulls; the top level ends at the message end.
    bool ReadRecord(Slot slot, int depth, Value& out, int64_t& nulls, bool& end) {
        // Top-level records have depth 0 and each enclosing class or array adds one. This bounds
        // the recursion through Class and ObjectArrayRecord, and with it the call stack.
        if (depth > limits_.maxDepth) return Fail("objects nested too deeply");
        // Zero tells the caller that `out` holds a single value; a positive count tells an array
        // to append that many nulls.
        nulls = 0;
        end = false;
        for (;;) {
            uint8_t t = 0;
            if (!U8(t, "a record")) return false;
            const auto type = static_cast<RecordType>(t);
            switch (type) {
                case RecordType::BinaryLibrary:
                    if (!Library()) return false;
                    // A library fills no slot, so the loop goes on to the next record, which may
                    // be the value the caller is waiting for.
                    continue;
                case RecordType::MessageEnd:
                    if (slot != Slot::TopLevel) return Fail("message end inside an object");
                    end = true;
                    return true;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes: {
                    int32_t id = 0;
                    if (!Class(type, depth, id)) return false;
                    out = Value::Reference(id);
                    return true;
                }
                case RecordType::BinaryObjectString: {
                    StringObject s;
                    if (!I32(s.id, "a string record") || !String(s.value, "a string")) return false;
                    out = Value::Reference(s.id);
                    return Register(s.id, std::move(s));
                }
                case RecordType::ArraySinglePrimitive: {
                    int32_t id = 0;
                    if (!PrimitiveArrayRecord(id)) return false;
                    out = Value::Reference(id);
                    return true;
                }
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: {
                    int32_t id = 0;
                    if (!ObjectArrayRecord(type == RecordType::ArraySingleString, depth, id)) {
                        return false;
                    }
                    out = Value::Reference(id);
                    return true;
                }
                default:
                    break;
            }
            const bool valueRecord =
                type == RecordType::MemberPrimitiveTyped || type == RecordType::MemberReference ||
                type == RecordType::ObjectNull || type == RecordType::ObjectNullMultiple256 ||
                type == RecordType::ObjectNullMultiple;
            if (!valueRecord) return Fail("unsupported record type " + TypeByte(t));
            // A bare value at the top level has no member or element to receive it and no id to be
            // registered under.
            if (slot == Slot::TopLevel) {
                return Fail("record type " + TypeByte(t) + " cannot stand at the top level");
            }
            switch (type) {
                case RecordType::MemberPrimitiveTyped: {
                    uint8_t p = 0;
                    if (!U8(p, "a typed primitive")) return false;
                    if (!IsKnownPrimitive(p)) return Fail("unknown primitive type " + TypeByte(p));
                    return Primitive(static_cast<PrimitiveType>(p), out);
                }
                case RecordType::MemberReference: {
                    int32_t id = 0;
                    if (!I32(id, "a member reference") || !Charge(sizeof(int32_t))) return false;
                    // The id is recorded without a lookup because its object may still be ahead;
                    // Run checks it after the last record.
                    references_.push_back(id);
                    out = Value::Reference(id);
                    return true;
                }
                case RecordType::ObjectNull:
                    out = Value::Null();
                    return true;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    // A member slot takes exactly one value, so a run could not be stored there.
                    if (slot != Slot::Element) return Fail("null run outside an array");
                    if (type == RecordType::ObjectNullMultiple256) {
                        uint8_t n = 0;
                        if (!U8(n, "a null run")) return false;
                        nulls = n;
                    } else {
                        int32_t n = 0;
                        if (!Count(n, "null run length")) return false;
                        nulls = n;
                    }
                    out = Value::Null();
                    return true;
                }
                default:
                    return Fail("unsupported record type " + TypeByte(t));
            }
        }
    }

    bool Class(RecordType type, int depth, int32_t& id) {
        std::shared_ptr<const ClassMeta> meta;
        if (!I32(id, "a class record")) return false;
        if (type == RecordType::ClassWithId) {
            int32_t metadataId = 0;
            if (!I32(metadataId, "a class record")) return false;
            // The map holds ids of records that described their class themselves. An object read
            // through this branch adds no entry, so later records cannot name it as their class.
            auto it = meta_.find(metadataId);
            if (it == meta_.end()) {
                return Fail("class record refers to unknown class " + std::to_string(metadataId));
            }
            meta = it->second;  // shared, not copied: the names are held once
        } else {
            auto shape = std::make_shared<ClassShape>();
            auto fresh = std::make_shared<ClassMeta>();
            if (!Charge(sizeof(ClassShape) + sizeof(ClassMeta) + 64)) return false;
            // The steps follow the stream's order: class name and member names, then types if the
            // record has them, then the library id. Swapping them would read the wrong bytes.
            if (!ClassInfo(*shape)) return false;
            fresh->typed = type == RecordType::SystemClassWithMembersAndTypes ||
                           type == RecordType::ClassWithMembersAndTypes;
            if (fresh->typed && !MemberTypes(*shape, *fresh)) return false;
            if (type == RecordType::ClassWithMembers ||
                type == RecordType::ClassWithMembersAndTypes) {
                if (!I32(shape->libraryId, "a class record")) return false;
                // The library record must come before the class that names it, which is why
                // ReadRecord accepts libraries ahead of any record.
                if (!graph_.libraries.count(shape->libraryId)) {
                    return Fail("class " + shape->name + " names unknown library " +
                                std::to_string(shape->libraryId));
                }
            }
            fresh->shape = std::move(shape);
            meta = fresh;
            // The description is stored before the member values are read, so a nested object can
            // already refer to it. A list node whose next node is written inline with ClassWithId
            // depends on this.
            meta_[id] = std::move(fresh);
        }

        const size_t count = meta->shape->memberNames.size();
        // Charged before the reserve: a short ClassWithId record can name a class with many
        // members, and its own size says nothing about the memory it needs.
        if (!CountValues(static_cast<int64_t>(count))) return false;
        ClassObject object;
        object.id = id;
        object.shape = meta->shape;
        object.values.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            Value v;
            int64_t nulls = 0;
            bool end = false;
            // A member declared primitive has bare bytes with no record type in front. Any other
            // member, and each member of an untyped class, starts with a record byte.
            const bool inlinePrimitive = meta->typed && meta->types[i] == BinaryType::Primitive;
            if (inlinePrimitive ? !Primitive(meta->primitives[i], v)
                                : !ReadRecord(Slot::Member, depth + 1, v, nulls, end)) {
                return false;
            }
            object.values.push_back(v);
        }
        // The object is registered after its members, so inline children enter the graph before
        // their parent.
        return Register(id, std::move(object));
    }

    bool ClassInfo(ClassShape& shape) {
        int32_t count = 0;
        if (!String(shape.name, "a class name") || !Count(count, "member count")) return false;
        // Every member needs at least a name byte and (if typed) a type byte.
        if (static_cast<size_t>(count) > Remaining()) return Fail("member count past the end");
        // The names are resized in one step below, so the count has to pass both limits and the
        // budget first.
        if (static_cast<int64_t>(count) > limits_.maxValues) return Fail("too many values");
        if (!Charge(static_cast<uint64_t>(count) * sizeof(std::string))) return false;
        shape.memberNames.resize(static_cast<size_t>(count));
        for (std::string& name : shape.memberNames) {
            if (!String(name, "a member name")) return false;
        }
        return true;
    }

    bool MemberTypes(const ClassShape& shape, ClassMeta& meta) {
        const size_t n = shape.memberNames.size();
        if (!Need(n, "member types") || !Charge(2 * n)) return false;
        meta.types.resize(n);
        meta.primitives.assign(n, PrimitiveType::Null);
        // The type bytes of all members come first, and the extra details follow in the same
        // member order. For an Int32, a String and a Class member that is 00 01 04, then 08 for
        // the Int32, nothing for the String, then the class name and library id.
        for (size_t i = 0; i < n; ++i) {
            const uint8_t t = b_[pos_++];
            if (t > static_cast<uint8_t>(BinaryType::PrimitiveArray)) {
                return Fail("member " + shape.memberNames[i] + " has unknown type " + TypeByte(t));
            }
            meta.types[i] = static_cast<BinaryType>(t);
        }
        for (size_t i = 0; i < n; ++i) {
            std::string ignoredName;
            int32_t ignoredLibrary = 0;
            switch (meta.types[i]) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray: {
                    uint8_t p = 0;
                    if (!U8(p, "member types")) return false;
                    if (!IsKnownPrimitive(p) || p == static_cast<uint8_t>(PrimitiveType::Null) ||
                        p == static_cast<uint8_t>(PrimitiveType::String)) {
                        return Fail("member " + shape.memberNames[i] + " has primitive type " +
                                    TypeByte(p) + ", which cannot be read");
                    }
                    meta.primitives[i] = static_cast<PrimitiveType>(p);
                    break;
                }
                case BinaryType::SystemClass:
                    // The declared class name is not kept, but it must be read to reach the next
                    // member's details.
                    if (!String(ignoredName, "a member class name")) return false;
                    break;
                case BinaryType::Class:
                    if (!String(ignoredName, "a member class name") ||
                        !I32(ignoredLibrary, "a member class library")) {
                        return false;
                    }
                    break;
                default:
                    break;
            }
        }
        return true;
    }

    bool PrimitiveArrayRecord(int32_t& id) {
        PrimitiveArray a;
        uint8_t p = 0;
        if (!I32(a.id, "an array record") || !Count(a.length, "array length") ||
            !U8(p, "an array record")) {
            return false;
        }
        if (!IsKnownPrimitive(p)) return Fail("array of unknown primitive type " + TypeByte(p));
        a.type = static_cast<PrimitiveType>(p);
        const int size = FixedSize(a.type);
        if (size == 0)
            return Fail("arrays of primitive type " + TypeByte(p) + " are not supported");
        // Computed in 64 bits: the largest length, 2147483647, times 8 bytes is about 17 billion,
        // too much for 32 bits.
        const uint64_t bytes = static_cast<uint64_t>(a.length) * static_cast<uint64_t>(size);
        if (bytes > Remaining()) return Fail("array elements past the end");
        if (!Charge(bytes)) return false;
        a.raw.assign(&b_[pos_], &b_[pos_] + bytes);
        pos_ += static_cast<size_t>(bytes);
        id = a.id;
        return Register(a.id, std::move(a));
    }

    bool ObjectArrayRecord(bool strings, int depth, int32_t& id) {
        ObjectArray a;
        a.strings = strings;
        int32_t length = 0;
        if (!I32(a.id, "an array record") || !Count(length, "array length")) return false;
        // No space is reserved from the declared length, since nothing in the stream backs it yet.
        // The vector grows as elements arrive and are charged.
        while (static_cast<int64_t>(a.elements.size()) < length) {
            Value v;
            int64_t nulls = 0;
            bool end = false;
            if (!ReadRecord(Slot::Element, depth + 1, v, nulls, end)) return false;
            if (!CountValues(nulls > 0 ? nulls : 1)) return false;
            if (nulls > 0) {
                // Keeps the array from growing beyond its declared length. With length 5 and 2
                // elements stored, a run of 4 would make 6 and is refused.
                if (static_cast<int64_t>(a.elements.size()) + nulls > length) {
                    return Fail("null run past the end of its array");
                }
                // The added elements are default Values, which are null.
                a.elements.resize(a.elements.size() + static_cast<size_t>(nulls));
            } else {
                a.elements.push_back(std::move(v));
            }
        }
        id = a.id;
        return Register(a.id, std::move(a));
    }

    std::span<const uint8_t> b_;
    ReadLimits limits_;
    // Next byte to read. It never passes the end of b_, because each advance follows a length
    // check; Remaining relies on this, as its unsigned subtraction would wrap.
    size_t pos_ = 0;
    std::string error_;
    Graph graph_;
    // Class descriptions by the id of the object that introduced them. The pointers are shared, so
    // many objects of one class cost one description.
    std::map<int32_t, std::shared_ptr<const ClassMeta>> meta_;
    std::vector<int32_t> references_;
    int64_t objectCount_ = 0;
    int64_t values_ = 0;
    const int64_t budget_;
    int64_t built_ = 0;
};

}  // namespace

// -----------------------------------------------------------------------------------------------

std::optional<int64_t> Value::AsInt64() const {
    if (kind != Kind::Primitive) return std::nullopt;
    // Times are left out although they are stored as signed numbers, so they yield no value here,
    // and neither do Boolean, Single and Double.
    if (IsSigned(type) && type != PrimitiveType::TimeSpan && type != PrimitiveType::DateTime) {
        return SignedOf(*this);
    }
    if (IsUnsigned(type)) {
        // A UInt64 of 2 to the power 63 or more would come out negative in the cast.
        if (bits > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(bits);
    }
    return std::nullopt;
}

// Narrows the AsInt64 result, so the value counts and not its declared width: an Int64 holding 7
// gives 7, while a UInt32 holding 4294967295 gives nothing.
std::optional<int32_t> Value::AsInt32() const {
    const auto v = AsInt64();
    if (!v || *v < std::numeric_limits<int32_t>::min() ||
        *v > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*v);
}

std::optional<bool> Value::AsBool() const {
    // Numbers are not taken as truth values: a Byte of 1 yields nothing.
    if (kind != Kind::Primitive || type != PrimitiveType::Boolean) return std::nullopt;
    return bits != 0;
}

std::optional<float> Value::AsSingle() const {
    if (kind != Kind::Primitive) return std::nullopt;
    if (type == PrimitiveType::Single) return std::bit_cast<float>(static_cast<uint32_t>(bits));
    if (type == PrimitiveType::Double) {
        const double d = std::bit_cast<double>(bits);
        // A finite double beyond float's range has no float to become.
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) return std::nullopt;
        return static_cast<float>(d);
    }
    // Integers go through AsInt32, so one outside the 32-bit range yields nothing. Large ones are
    // rounded to the nearest float: 16777217 becomes 16777216.
    if (const auto n = AsInt32()) return static_cast<float>(*n);
    return std::nullopt;
}

const Value* ClassObject::Find(std::string_view memberName) const {
    if (!shape) return nullptr;
    const auto& names = shape->memberNames;
    // Names and values are matched by position, and stopping at the shorter list keeps the index
    // valid in both. The returned pointer refers into this object's values and ends with them.
    for (size_t k = 0; k < names.size() && k < values.size(); ++k) {
        if (names[k] == memberName) return &values[k];
    }
    return nullptr;
}

std::string_view Graph::Text(const Value& v) const {
    const bool hasText = v.kind == Value::Kind::Primitive &&
                         (v.type == PrimitiveType::Char || v.type == PrimitiveType::Decimal);
    // The result is a view into texts, so it must not be used after the graph is gone or its texts
    // have changed.
    if (!hasText || v.ref < 0 || static_cast<size_t>(v.ref) >= texts.size()) return {};
    return texts[static_cast<size_t>(v.ref)];
}

Value PrimitiveArray::At(int32_t index) const {
    const int size = FixedSize(type);
    // An index out of range gives a null Value, not an error. The access below relies on raw
    // holding length times size bytes, which the reader ensures.
    if (index < 0 || index >= length || size == 0) return Value::Null();
    return DecodeFixed(type, &raw[static_cast<size_t>(index) * static_cast<size_t>(size)]);
}

std::optional<std::vector<int32_t>> PrimitiveArray::AsInt32s() const {
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(length));
    if (type == PrimitiveType::Int32) {  // the common case, without a Value per element
        for (int32_t k = 0; k < length; ++k) {
            out.push_back(static_cast<int32_t>(
                static_cast<uint32_t>(LoadLE(&raw[static_cast<size_t>(k) * 4], 4))));
        }
        return out;
    }
    for (int32_t k = 0; k < length; ++k) {
        const auto v = At(k).AsInt32();
        // One element that does not fit discards the whole result. An empty array gives an empty
        // vector, whatever its element type.
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

const Object* Graph::Find(int32_t id) const {
    // An unknown id gives null. The pointer stays valid while the entry remains in the map, even
    // if other objects are added.
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

const ClassObject* Graph::FindClass(int32_t id) const {
    const Object* o = Find(id);
    // An id that exists but belongs to an array or a string also gives null, so the caller cannot
    // tell a wrong kind from a missing object.
    return o ? std::get_if<ClassObject>(o) : nullptr;
}

const PrimitiveArray* Graph::FindPrimitiveArray(int32_t id) const {
    const Object* o = Find(id);
    return o ? std::get_if<PrimitiveArray>(o) : nullptr;
}

Result<Graph> Read(std::span<const uint8_t> bytes, const ReadLimits& limits) {
    // Exceptions end here and become failed Results, so callers have one way to learn of an error.
    // An allocation can still fail within the budget, for instance with generous limits.
    try {
        return Parser(bytes, limits).Run();
    } catch (const std::bad_alloc&) {
        return Result<Graph>::Fail("out of memory while reading the stream");
    } catch (...) {
        return Result<Graph>::Fail("unexpected failure while reading the stream");
    }
}

}  // namespace kb::nrbf
