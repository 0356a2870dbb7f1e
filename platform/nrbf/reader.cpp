#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

#include "platform/nrbf/nrbf.hpp"

namespace kb::nrbf {

namespace {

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

bool IsKnownPrimitive(uint8_t b) {
    return b >= 1 && b <= 18 && b != 4;
}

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
    const int n = FixedSize(type);
    const uint64_t raw = LoadLE(p, n);
    if (type == PrimitiveType::Single) {
        v.f = std::bit_cast<float>(static_cast<uint32_t>(raw));
    } else if (type == PrimitiveType::Double) {
        v.d = std::bit_cast<double>(raw);
    } else if (type == PrimitiveType::Boolean) {
        v.i = raw != 0;  // .NET reads any non-zero byte as true
        v.u = static_cast<uint64_t>(v.i);
    } else if (IsSigned(type)) {
        const int shift = 64 - 8 * n;  // sign-extend from n bytes
        v.i = static_cast<int64_t>(raw << shift) >> shift;
    } else {
        v.u = raw;
        v.i = raw <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                  ? static_cast<int64_t>(raw)
                  : 0;
    }
    return v;
}

std::string TypeByte(uint8_t b) {
    return std::to_string(static_cast<int>(b));
}

struct ClassMeta {
    std::string name;
    std::vector<std::string> memberNames;
    bool typed = false;
    std::vector<BinaryType> types;
    std::vector<PrimitiveType> primitives;
    int32_t libraryId = 0;
};

enum class Slot { TopLevel, Member, Element };

class Parser {
public:
    Parser(std::span<const uint8_t> bytes, const ReadLimits& limits) : b_(bytes), limits_(limits) {}

    Result<Graph> Run() {
        if (!ReadHeader()) return Result<Graph>::Fail(error_);
        for (;;) {
            Value ignored;
            int64_t nulls = 0;
            bool end = false;
            if (!ReadRecord(Slot::TopLevel, 0, ignored, nulls, end)) {
                return Result<Graph>::Fail(error_);
            }
            if (end) break;
        }
        if (!graph_.Find(graph_.rootId)) {
            return Result<Graph>::Fail("root object " + std::to_string(graph_.rootId) +
                                       " is not in the stream");
        }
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

    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why + " (at byte " + std::to_string(pos_) + ")";
        return false;
    }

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

    bool Count(int32_t& out, const char* what) {
        if (!I32(out, what)) return false;
        if (out < 0) return Fail(std::string("negative ") + what);
        return true;
    }

    bool String(std::string& out, const char* what) {
        uint32_t len = 0;
        for (int i = 0;; ++i) {
            uint8_t g = 0;
            if (!U8(g, what)) return false;
            // The fifth group may carry only the top 3 of 31 bits.
            if (i == 4 && (g & 0xf8)) return Fail(std::string("length of ") + what + " too large");
            len |= static_cast<uint32_t>(g & 0x7f) << (7 * i);
            if (!(g & 0x80)) break;
        }
        if (len > Remaining()) return Fail(std::string("length of ") + what + " past the end");
        out.assign(reinterpret_cast<const char*>(&b_[pos_]), len);
        pos_ += len;
        return true;
    }

    bool Primitive(PrimitiveType type, Value& out) {
        if (const int n = FixedSize(type)) {
            if (!Need(static_cast<size_t>(n), "a primitive value")) return false;
            out = DecodeFixed(type, &b_[pos_]);
            pos_ += static_cast<size_t>(n);
            return true;
        }
        out = Value{};
        out.kind = Value::Kind::Primitive;
        out.type = type;
        if (type == PrimitiveType::Decimal) return String(out.text, "a decimal value");
        if (type == PrimitiveType::Char) {
            uint8_t lead = 0;
            if (!U8(lead, "a char value")) return false;
            size_t more = lead < 0x80    ? 0
                          : lead >= 0xf0 ? 3
                          : lead >= 0xe0 ? 2
                          : lead >= 0xc0 ? 1
                                         : 9;
            if (more > 3) return Fail("invalid UTF-8 char value");
            if (!Need(more, "a char value")) return false;
            out.text.assign(reinterpret_cast<const char*>(&b_[pos_ - 1]), more + 1);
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

    // Bounds the memory a stream can ask for: every value costs far more than its bytes.
    bool CountValues(int64_t n) {
        values_ += n;
        if (values_ > limits_.maxValues) return Fail("too many values");
        return true;
    }

    bool Register(int32_t id, Object&& object) {
        if (++objectCount_ > limits_.maxObjects) return Fail("too many objects");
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
        if (graph_.libraries.count(id))
            return Fail("library id " + std::to_string(id) + " used twice");
        graph_.libraries.emplace(id, std::move(name));
        return true;
    }

    // One record. Libraries before it are consumed. In a member or element slot the value is
    // returned in `out` (objects written inline become references); an element slot may also
    // yield a run of nulls; the top level ends at the message end.
    bool ReadRecord(Slot slot, int depth, Value& out, int64_t& nulls, bool& end) {
        if (depth > limits_.maxDepth) return Fail("objects nested too deeply");
        nulls = 0;
        end = false;
        for (;;) {
            uint8_t t = 0;
            if (!U8(t, "a record")) return false;
            const auto type = static_cast<RecordType>(t);
            switch (type) {
                case RecordType::BinaryLibrary:
                    if (!Library()) return false;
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
                    if (!I32(id, "a member reference")) return false;
                    references_.push_back(id);
                    out = Value::Reference(id);
                    return true;
                }
                case RecordType::ObjectNull:
                    out = Value::Null();
                    return true;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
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
        ClassMeta meta;
        if (!I32(id, "a class record")) return false;
        if (type == RecordType::ClassWithId) {
            int32_t metadataId = 0;
            if (!I32(metadataId, "a class record")) return false;
            auto it = meta_.find(metadataId);
            if (it == meta_.end()) {
                return Fail("class record refers to unknown class " + std::to_string(metadataId));
            }
            meta = it->second;
        } else {
            if (!ClassInfo(meta)) return false;
            meta.typed = type == RecordType::SystemClassWithMembersAndTypes ||
                         type == RecordType::ClassWithMembersAndTypes;
            if (meta.typed && !MemberTypes(meta)) return false;
            if (type == RecordType::ClassWithMembers ||
                type == RecordType::ClassWithMembersAndTypes) {
                if (!I32(meta.libraryId, "a class record")) return false;
                if (!graph_.libraries.count(meta.libraryId)) {
                    return Fail("class " + meta.name + " names unknown library " +
                                std::to_string(meta.libraryId));
                }
            }
            meta_[id] = meta;
        }

        ClassObject object;
        object.id = id;
        object.name = meta.name;
        object.libraryId = meta.libraryId;
        object.members.reserve(meta.memberNames.size());
        for (size_t i = 0; i < meta.memberNames.size(); ++i) {
            Member m{meta.memberNames[i], {}};
            int64_t nulls = 0;
            bool end = false;
            const bool inlinePrimitive = meta.typed && meta.types[i] == BinaryType::Primitive;
            if (inlinePrimitive ? !Primitive(meta.primitives[i], m.value)
                                : !ReadRecord(Slot::Member, depth + 1, m.value, nulls, end)) {
                return false;
            }
            object.members.push_back(std::move(m));
        }
        return Register(id, std::move(object));
    }

    bool ClassInfo(ClassMeta& meta) {
        int32_t count = 0;
        if (!String(meta.name, "a class name") || !Count(count, "member count")) return false;
        // Every member needs at least a name byte and (if typed) a type byte.
        if (static_cast<size_t>(count) > Remaining()) return Fail("member count past the end");
        if (!CountValues(count)) return false;
        meta.memberNames.resize(static_cast<size_t>(count));
        for (std::string& name : meta.memberNames) {
            if (!String(name, "a member name")) return false;
        }
        return true;
    }

    bool MemberTypes(ClassMeta& meta) {
        const size_t n = meta.memberNames.size();
        if (!Need(n, "member types")) return false;
        meta.types.resize(n);
        meta.primitives.assign(n, PrimitiveType::Null);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t t = b_[pos_++];
            if (t > static_cast<uint8_t>(BinaryType::PrimitiveArray)) {
                return Fail("member " + meta.memberNames[i] + " has unknown type " + TypeByte(t));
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
                        return Fail("member " + meta.memberNames[i] + " has primitive type " +
                                    TypeByte(p) + ", which cannot be read");
                    }
                    meta.primitives[i] = static_cast<PrimitiveType>(p);
                    break;
                }
                case BinaryType::SystemClass:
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
        const uint64_t bytes = static_cast<uint64_t>(a.length) * static_cast<uint64_t>(size);
        if (bytes > Remaining()) return Fail("array elements past the end");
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
        while (static_cast<int64_t>(a.elements.size()) < length) {
            Value v;
            int64_t nulls = 0;
            bool end = false;
            if (!ReadRecord(Slot::Element, depth + 1, v, nulls, end)) return false;
            if (!CountValues(nulls > 0 ? nulls : 1)) return false;
            if (nulls > 0) {
                if (static_cast<int64_t>(a.elements.size()) + nulls > length) {
                    return Fail("null run past the end of its array");
                }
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
    size_t pos_ = 0;
    std::string error_;
    Graph graph_;
    std::map<int32_t, ClassMeta> meta_;
    std::vector<int32_t> references_;
    int64_t objectCount_ = 0;
    int64_t values_ = 0;
};

}  // namespace

// -----------------------------------------------------------------------------------------------

std::optional<int32_t> Value::AsInt32() const {
    if (kind != Kind::Primitive) return std::nullopt;
    if (IsSigned(type) && type != PrimitiveType::TimeSpan && type != PrimitiveType::DateTime) {
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<int32_t>(i);
    }
    if (IsUnsigned(type)) {
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    return std::nullopt;
}

std::optional<bool> Value::AsBool() const {
    if (kind != Kind::Primitive || type != PrimitiveType::Boolean) return std::nullopt;
    return i != 0;
}

std::optional<float> Value::AsSingle() const {
    if (kind != Kind::Primitive) return std::nullopt;
    if (type == PrimitiveType::Single) return f;
    if (type == PrimitiveType::Double) {
        // A finite double beyond float's range has no float to become.
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) return std::nullopt;
        return static_cast<float>(d);
    }
    if (const auto n = AsInt32()) return static_cast<float>(*n);
    return std::nullopt;
}

const Value* ClassObject::Find(std::string_view memberName) const {
    for (const Member& m : members) {
        if (m.name == memberName) return &m.value;
    }
    return nullptr;
}

Value PrimitiveArray::At(int32_t index) const {
    const int size = FixedSize(type);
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
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

const Object* Graph::Find(int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

const ClassObject* Graph::FindClass(int32_t id) const {
    const Object* o = Find(id);
    return o ? std::get_if<ClassObject>(o) : nullptr;
}

const PrimitiveArray* Graph::FindPrimitiveArray(int32_t id) const {
    const Object* o = Find(id);
    return o ? std::get_if<PrimitiveArray>(o) : nullptr;
}

Result<Graph> Read(std::span<const uint8_t> bytes, const ReadLimits& limits) {
    try {
        return Parser(bytes, limits).Run();
    } catch (const std::bad_alloc&) {
        return Result<Graph>::Fail("out of memory while reading the stream");
    } catch (...) {
        return Result<Graph>::Fail("unexpected failure while reading the stream");
    }
}

}  // namespace kb::nrbf
