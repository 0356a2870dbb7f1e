/*
 * Builds binary object streams in memory, partly through Writer and partly from literal bytes,
 * then checks the exact bytes written and what Read makes of them. Stream and its wrappers put a
 * record body between a header, library 2 and a message end, so a case can state just the records
 * it is about. Accepted streams are examined by looking up members by name and objects by id;
 * refused ones by a fragment of the error text. The resource test reads a large stream in a forked
 * child under CPU and address-space limits and gets the outcome back through a pipe, so a runaway
 * read cannot take the test process down.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/nrbf/nrbf.hpp"

namespace {

using namespace kb::nrbf;
using Bytes = std::vector<uint8_t>;

// Works on the unsigned value so that the shifts bring in zeros and each cast keeps the low eight
// bits: 1325 (0x052d) gives 2d 05 00 00 and -1 gives four ff bytes.
Bytes Le32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

// A whole stream: header (root 1), library 2, the body, message end.
Bytes Stream(const std::function<void(Writer&)>& body, int32_t root = 1) {
    // The library record has to come before the body, because class records name library 2 by id
    // and the reader refuses an id it has not met. The root goes into the header unchecked, so the
    // body must define an object with that id for the stream to be readable.
    Writer w;
    w.Header(root);
    w.BinaryLibrary(2, "Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    body(w);
    w.MessageEnd();
    return w.Take();
}

// The order here is also the order of the values in the stream, which carries no names beside
// them, so PointStream must write its values in this sequence. The last two fields, a class name
// and its library, matter for Class members. KeepsEveryBitOfASingle picks the float member by its
// index, 2.
const std::vector<MemberInfo> kPoint = {
    {"x", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
    {"on", BinaryType::Primitive, PrimitiveType::Boolean, {}, 0},
    {"f", BinaryType::Primitive, PrimitiveType::Single, {}, 0},
    {"list", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
};

// The class above with x=-7, on=true, f=123.5 and list -> array 3 of {1, -2, 2147483647}.
Bytes PointStream() {
    return Stream([](Writer& w) {
        w.ClassWithMembersAndTypes(1, "Point", kPoint, 2);
        w.Int32(-7);
        w.Boolean(true);
        w.Single(123.5f);
        // The member holds just the id 3. The array follows as a record of its own once the four
        // member values are complete, so this is a reference to something the reader has not seen
        // yet.
        w.MemberReference(3);
        const int32_t list[] = {1, -2, 2147483647};
        w.ArraySinglePrimitive(3, list);
    });
}

// ---------------------------------------------------------------------------------------------

TEST(NrbfWriter, RecordPrimitivesHaveTheStandardBytes) {
    // Header() without an argument names root 1. The 17 bytes are the record type 0 and four
    // little-endian int32s: root 1, header id -1, major version 1, minor version 0.
    Writer w;
    w.Header();
    EXPECT_EQ(w.bytes(), (Bytes{0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0}));

    // 123.5 is 1.9296875 × 2^6, which is 0x42F70000 as an IEEE single, stored low byte first.
    Writer s;
    s.Single(123.5f);
    EXPECT_EQ(s.bytes(), (Bytes{0x00, 0x00, 0xF7, 0x42}));

    // After record type 15 come the id 4, the length 2 and the type code 8 for Int32. The elements
    // follow bare, without a tag of their own.
    Writer a;
    const int32_t elems[] = {1325, -1};
    a.ArraySinglePrimitive(4, elems);
    EXPECT_EQ(a.bytes(),
              (Bytes{15, 4, 0, 0, 0, 2, 0, 0, 0, 8, 0x2d, 0x05, 0, 0, 0xff, 0xff, 0xff, 0xff}));

    // A reference is type 9 with a four-byte id; null (10) and message end (11) are a single byte.
    Writer r;
    r.MemberReference(6);
    r.ObjectNull();
    r.MessageEnd();
    EXPECT_EQ(r.bytes(), (Bytes{9, 6, 0, 0, 0, 10, 11}));
}

TEST(NrbfWriter, LengthPrefixUsesSevenBitGroups) {
    struct Case {
        size_t length;
        Bytes prefix;
    };
    // The lengths sit on both sides of the points where the prefix grows by a byte. A byte carries
    // seven bits, lowest group first, with the high bit set while more follow. For 200 the low
    // seven bits are 0x48, which with the flag is 0xc8, and the remaining 1 is the second byte.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {127, {0x7f}},
        {128, {0x80, 0x01}},
        {200, {0xc8, 0x01}},
        {16383, {0xff, 0x7f}},
        {16384, {0x80, 0x80, 0x01}},
        {2097151, {0xff, 0xff, 0x7f}},
        {2097152, {0x80, 0x80, 0x80, 0x01}},
    };
    for (const Case& c : cases) {
        Writer w;
        w.LengthPrefixedString(std::string(c.length, 'a'));
        const Bytes& b = w.bytes();
        // This must be an assertion that stops the test: the slice below would run past the end if
        // the buffer were shorter than the prefix.
        ASSERT_EQ(b.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<long>(c.prefix.size())), c.prefix)
            << c.length;
    }
}

// ---------------------------------------------------------------------------------------------

TEST(NrbfReader, ReadsClassMembersByNameAndResolvesArrays) {
    auto g = Read(PointStream());
    ASSERT_TRUE(g) << g.error();
    const ClassObject* root = g->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Point");
    // The object carries a library id; the name is kept once in the graph's table under that id.
    EXPECT_EQ(g->libraries.at(root->LibraryId()),
              "Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(root->Find("x")->AsInt32(), -7);
    EXPECT_EQ(root->Find("on")->AsBool(), true);
    EXPECT_EQ(root->Find("f")->AsSingle(), 123.5f);
    EXPECT_EQ(root->Find("x")->AsBool(), std::nullopt);  // no silent type change
    EXPECT_EQ(root->Find("missing"), nullptr);

    // The member's value is a reference, not the elements. The graph holds the array and finds it
    // by the id, which here is 3.
    const Value* list = root->Find("list");
    ASSERT_EQ(list->kind, Value::Kind::Reference);
    const PrimitiveArray* a = g->FindPrimitiveArray(list->ref);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->AsInt32s(), (std::vector<int32_t>{1, -2, 2147483647}));
}

TEST(NrbfReader, KeepsEveryBitOfASingle) {
    // A NaN with a payload, negative infinity, negative zero and the smallest subnormal. The bits
    // are compared because a float comparison would fail on the NaN, which is unequal to itself,
    // and would miss a lost sign on zero, since -0 equals 0.
    const uint32_t patterns[] = {0x7fc00001u, 0xff800000u, 0x80000000u, 0x00000001u};
    for (uint32_t bits : patterns) {
        auto bytes = Stream([&](Writer& w) {
            w.ClassWithMembersAndTypes(1, "F", std::vector<MemberInfo>{kPoint[2]}, 2);
            w.Single(std::bit_cast<float>(bits));
        });
        auto g = Read(bytes);
        ASSERT_TRUE(g) << g.error();
        EXPECT_EQ(std::bit_cast<uint32_t>(*g->Root()->Find("f")->AsSingle()), bits);
    }
}

TEST(NrbfReader, LibraryNamesOfAnyLength) {
    // These lengths need prefixes of one byte (0 and 127), two (128 and 200) and three (20000).
    for (size_t n : {0u, 127u, 128u, 200u, 20000u}) {
        Writer w;
        w.Header();
        const std::string name(n, 'L');
        w.BinaryLibrary(2, name);
        // A class without members is enough to give the header's root id 1 an object; without it
        // the stream would be refused for its missing root.
        w.ClassWithMembersAndTypes(1, "C", {}, 2);
        w.MessageEnd();
        auto g = Read(w.bytes());
        ASSERT_TRUE(g) << n << ": " << g.error();
        EXPECT_EQ(g->libraries.at(2), name);
    }
}

TEST(NrbfReader, LengthsUpToFiveGroups) {
    // A non-minimal five-group length is still a length (5 here); a sixth group is not.
    Bytes ok = {0, 1,  0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1,    0,    0,   0,   0,   0,   0,
                0, 12, 2, 0, 0, 0,    0x85, 0x80, 0x80, 0x80, 0x00, 'a', 'b', 'c', 'd', 'e',
                5, 1,  0, 0, 0, 1,    'C',  0,    0,    0,    0,    2,   0,   0,   0,   11};
    auto g = Read(ok);
    ASSERT_TRUE(g) << g.error();
    EXPECT_EQ(g->libraries.at(2), "abcde");

    Bytes bad = ok;
    // Bytes 0 to 16 are the header, 17 the record type and 18 to 21 the library id, so the length
    // takes 22 to 26. The fifth group is shifted by 28 bits, so 8 there adds 2^31, one more than
    // the largest int32.
    bad[26] = 0x08;  // fifth group above the 31 bits a length may have
    auto r = Read(bad);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("too large"), std::string::npos) << r.error();
}

// What a .NET formatter may emit for a richer graph: strings, nulls, boxed values, other
// primitive types, repeated class metadata, libraries in the middle, untyped class records.
TEST(NrbfReader, ToleratesOtherRecordsAFormatterEmits) {
    // The values written below must match this list one for one. Primitive members are written as
    // bare values, because the class record already gives their type; the String, Object, Class
    // and ObjectArray members take a whole record each.
    const std::vector<MemberInfo> members = {
        {"name", BinaryType::String, {}, {}, 0},
        {"nothing", BinaryType::String, {}, {}, 0},
        {"boxed", BinaryType::Object, {}, {}, 0},
        {"big", BinaryType::Primitive, PrimitiveType::Int64, {}, 0},
        {"small", BinaryType::Primitive, PrimitiveType::Int16, {}, 0},
        {"byte", BinaryType::Primitive, PrimitiveType::Byte, {}, 0},
        {"dbl", BinaryType::Primitive, PrimitiveType::Double, {}, 0},
        {"ch", BinaryType::Primitive, PrimitiveType::Char, {}, 0},
        {"dec", BinaryType::Primitive, PrimitiveType::Decimal, {}, 0},
        {"span", BinaryType::Primitive, PrimitiveType::TimeSpan, {}, 0},
        {"child", BinaryType::Class, {}, "Other.Child", 7},
        {"items", BinaryType::ObjectArray, {}, {}, 0},
        {"again", BinaryType::String, {}, {}, 0},
    };
    const std::vector<MemberInfo> child = {
        {"v", BinaryType::Primitive, PrimitiveType::Int32, {}, 0}};
    auto bytes = Stream([&](Writer& w) {
        w.ClassWithMembersAndTypes(1, "Rich", members, 2);
        w.BinaryObjectString(10, "hello");
        w.ObjectNull();
        const Bytes boxed = Le32(42);
        // An Object member declares no primitive type, so the boxed value brings its own type code
        // along.
        w.MemberPrimitiveTyped(PrimitiveType::Int32, boxed);
        w.Int64(-5000000000LL);
        w.Raw(Bytes{0xfe, 0xff});  // int16 -2
        w.Byte(200);
        w.Double(0.25);
        w.Raw(Bytes{0xc3, 0xb1});  // U+00F1 as UTF-8
        // A decimal travels as length-prefixed text, which is why it is read back with Text below.
        w.LengthPrefixedString("12.50");
        w.Int64(10000000);
        // A library first met in member position, then the nested class itself.
        w.BinaryLibrary(7, "Other");
        w.ClassWithMembersAndTypes(11, "Other.Child", child, 7);
        w.Int32(5);
        // The items member points forward to array 12, written after the class is complete, while
        // the next reference points back to string 10. Both directions have to resolve.
        w.MemberReference(12);
        w.MemberReference(10);
        // An object array: a second child reusing the metadata of 11, a run of nulls, a null.
        w.Raw(Bytes{16});
        // Id 12, then length 5. One object, a run of three nulls and a single null fill it
        // exactly: 1 + 3 + 1.
        w.Int32(12);
        w.Int32(5);
        // Record type 1 is an object with borrowed metadata: its own id 13, then 11, the object
        // whose class it shares. No names or types follow, just the value 6.
        w.Raw(Bytes{1});
        w.Int32(13);
        w.Int32(11);
        w.Int32(6);
        w.Raw(Bytes{13, 3});
        w.ObjectNull();
    });
    auto g = Read(bytes);
    ASSERT_TRUE(g) << g.error();
    const ClassObject& r = *g->Root();
    const Value* name = r.Find("name");
    ASSERT_EQ(name->kind, Value::Kind::Reference);
    // std::get throws if object 10 is not a string, so a wrong object kind fails the test here
    // instead of being misread.
    EXPECT_EQ(std::get<StringObject>(*g->Find(name->ref)).value, "hello");
    EXPECT_TRUE(r.Find("nothing")->IsNull());
    EXPECT_EQ(r.Find("boxed")->AsInt32(), 42);
    EXPECT_EQ(r.Find("big")->AsInt64(), -5000000000LL);
    EXPECT_EQ(r.Find("big")->AsInt32(), std::nullopt);  // does not fit
    // Narrower integers widen with their own signedness: the int16 bytes fe ff stay -2, while the
    // byte 200 stays 200 and does not turn into -56.
    EXPECT_EQ(r.Find("small")->AsInt32(), -2);
    EXPECT_EQ(r.Find("byte")->AsInt32(), 200);
    EXPECT_EQ(r.Find("dbl")->AsSingle(), 0.25f);
    EXPECT_EQ(g->Text(*r.Find("ch")), "\xc3\xb1");
    EXPECT_EQ(g->Text(*r.Find("dec")), "12.50");
    EXPECT_EQ(r.Find("span")->AsInt32(), std::nullopt);  // a duration is not a number
    const ClassObject* c = g->FindClass(r.Find("child")->ref);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), "Other.Child");
    EXPECT_EQ(g->libraries.at(c->LibraryId()), "Other");
    EXPECT_EQ(c->Find("v")->AsInt32(), 5);

    const auto& items = std::get<ObjectArray>(*g->Find(r.Find("items")->ref));
    ASSERT_EQ(items.elements.size(), 5u);
    const ClassObject* second = g->FindClass(items.elements[0].ref);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Name(), "Other.Child");
    EXPECT_EQ(second->Find("v")->AsInt32(), 6);
    // The run of three is expanded, so its nulls can be indexed like the one written singly.
    for (size_t k = 1; k < 5; ++k)
        EXPECT_TRUE(items.elements[k].IsNull()) << k;
    EXPECT_EQ(r.Find("again")->ref, 10);
}

TEST(NrbfReader, ReadsUntypedClassRecords) {
    // ClassWithMembers: no member types, so every value is a record of its own.
    Bytes body = {3, 1, 0, 0, 0, 1, 'U', 2, 0, 0, 0, 1, 'a', 1, 'b', 2, 0, 0, 0, 8, 8};
    // The body so far ends in 8, 8: a record holding a primitive with its own type, and the code
    // for Int32. These four bytes complete member a, and the 10 after them is the null record for
    // b.
    const Bytes v = Le32(9);
    body.insert(body.end(), v.begin(), v.end());
    body.push_back(10);
    auto bytes = Stream([&](Writer& w) { w.Raw(body); });
    auto g = Read(bytes);
    ASSERT_TRUE(g) << g.error();
    EXPECT_EQ(g->Root()->Find("a")->AsInt32(), 9);
    EXPECT_TRUE(g->Root()->Find("b")->IsNull());
}

struct Refusal {
    const char* what;
    Bytes bytes;
    const char* reason;  // a part of the expected reason
};

// The message end still follows the body, so where a body breaks off inside a record the reader
// first meets the byte 11 as ordinary data.
Bytes WithBody(const Bytes& body, int32_t root = 1) {
    return Stream([&](Writer& w) { w.Raw(body); }, root);
}

// A one-member class 1 ("C", library 2) whose member has the given type bytes, then `tail`.
Bytes OneMember(Bytes types, Bytes tail) {
    // Class metadata runs in the order type bytes, extra type information, library id, values.
    // Types {0, 4} thus mean a primitive with code 4, and {2} an Object member that needs no extra
    // information.
    Bytes b = {5, 1, 0, 0, 0, 1, 'C', 1, 0, 0, 0, 1, 'm'};
    b.insert(b.end(), types.begin(), types.end());
    b.insert(b.end(), {2, 0, 0, 0});
    b.insert(b.end(), tail.begin(), tail.end());
    return WithBody(b);
}

// Each object's one member is the next object, written inline, so the objects stay open inside one
// another until the single null completes the innermost and with it the rest. Ids start at 1 so
// that the outermost is the root.
Bytes Nested(int depth) {
    Writer w;
    w.Header();
    w.BinaryLibrary(2, "L");
    const std::vector<MemberInfo> m = {{"next", BinaryType::Object, {}, {}, 0}};
    for (int k = 0; k < depth; ++k)
        w.ClassWithMembersAndTypes(k + 1, "N", m, 2);
    w.ObjectNull();
    w.MessageEnd();
    return w.Take();
}

TEST(NrbfReader, RefusesWhatItCannotReadWithAReason) {
    const Bytes header = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0};
    Bytes v2 = header;
    // Byte 9 is the low byte of the major version, after the record type, the root id and the
    // header id.
    v2[9] = 2;
    Bytes noEnd = PointStream();
    noEnd.pop_back();
    // A case must be well formed up to the defect it is about, or an earlier check would answer
    // with another reason. The null run, for example, sits in a valid array of length 2 and fails
    // because it covers 3; the array past the end claims 0x10000000 elements with one byte left.
    const Refusal cases[] = {
        {"empty", {}, "ends inside the header"},
        {"not a stream", {'h', 'e', 'l', 'l', 'o'}, "not a serialization stream"},
        {"version 2.0", v2, "unsupported format version"},
        {"no message end", noEnd, "stream ends inside a record"},
        {"unknown record", WithBody({0x63}), "unsupported record type 99"},
        {"binary array", WithBody({7, 3, 0, 0, 0}), "record type 7"},
        {"duplicate id", WithBody({6, 1, 0, 0, 0, 0, 6, 1, 0, 0, 0, 0}), "used twice"},
        {"root missing", WithBody({6, 5, 0, 0, 0, 0}), "root object 1 is not in the stream"},
        {"dangling reference", OneMember({2}, {9, 44, 0, 0, 0}), "reference to object 44"},
        {"member count past end", WithBody({5, 1, 0, 0, 0, 1, 'C', 0xff, 0xff, 0xff, 0x7f}),
         "member count past the end"},
        {"negative member count", WithBody({5, 1, 0, 0, 0, 1, 'C', 0xff, 0xff, 0xff, 0xff}),
         "negative member count"},
        {"negative array length", WithBody({15, 1, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 8}),
         "negative array length"},
        {"array past end", WithBody({15, 1, 0, 0, 0, 0, 0, 0, 0x10, 8}),
         "array elements past the end"},
        {"char array", WithBody({15, 1, 0, 0, 0, 1, 0, 0, 0, 3, 'a'}), "not supported"},
        {"unknown library", WithBody({5, 1, 0, 0, 0, 1, 'C', 0, 0, 0, 0, 9, 0, 0, 0}),
         "unknown library 9"},
        {"unknown member type", OneMember({8}, {}), "unknown type 8"},
        {"unknown primitive", OneMember({0, 4}, {0}), "primitive type 4"},
        {"string as primitive", OneMember({0, 18}, {0}), "primitive type 18"},
        {"message end inside object", OneMember({2}, {11}), "message end inside an object"},
        {"null run in member", OneMember({2}, {13, 1}), "null run outside an array"},
        {"null run too long", WithBody({16, 1, 0, 0, 0, 2, 0, 0, 0, 13, 3}),
         "null run past the end"},
        {"value at top level", WithBody({9, 1, 0, 0, 0}), "cannot stand at the top level"},
        {"unknown metadata", WithBody({1, 1, 0, 0, 0, 8, 0, 0, 0}), "unknown class 8"},
        {"bad char", OneMember({0, 3}, {0x80}), "invalid UTF-8"},
        {"too deep", Nested(200), "nested too deeply"},
    };
    for (const Refusal& c : cases) {
        auto r = Read(c.bytes);
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
    }
    // Together with the case of 200 this places the depth limit somewhere from 60 up to 199
    // without fixing its exact value.
    EXPECT_TRUE(Read(Nested(60))) << "moderate nesting is fine";
}

TEST(NrbfReader, EveryTruncationIsRefused) {
    const Bytes full = PointStream();
    // The longest prefix lacks just the message-end byte. Its objects are complete, yet it must
    // still be refused.
    for (size_t n = 0; n < full.size(); ++n) {
        auto r = Read(std::span(full.data(), n));
        EXPECT_FALSE(r) << "length " << n;
        EXPECT_FALSE(r.error().empty());
    }
    EXPECT_TRUE(Read(full));
}

// In the first body the array length and the null run are both 2147483647, so the run does not
// overshoot its array and only a limit on values can stop it.
TEST(NrbfReader, ValueCountsAreBounded) {
    // A few bytes must not make the reader build millions of values.
    const Bytes nullRun = {16, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 14, 0xff, 0xff, 0xff, 0x7f};
    Bytes manyMembers = {3, 1, 0, 0, 0, 1, 'C', 0x10, 0x00, 0x10, 0x00};  // 2^20 + 16 members
    // The padding is twice the member count, 2 × (2^20 + 16), so the count is backed by enough
    // bytes. A zero byte reads as an empty member name.
    manyMembers.resize(manyMembers.size() + (1u << 21) + 32, 0);
    for (const Bytes& body : {nullRun, manyMembers}) {
        auto r = Read(WithBody(body));
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find("too many values"), std::string::npos) << r.error();
    }
    // Null records one by one count too.
    Bytes manyNulls = {16, 1, 0, 0, 0, 0xe9, 0x03, 0x00, 0x00};  // 1001 single nulls
    manyNulls.resize(manyNulls.size() + 1001, 10);
    // The two limits pin the boundary: 1001 nulls are refused at 1000 and accepted at 1001. The
    // limit is therefore inclusive, and the array itself does not count as a value.
    ReadLimits tight;
    tight.maxValues = 1000;
    auto r = Read(WithBody(manyNulls), tight);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("too many values"), std::string::npos) << r.error();
    tight.maxValues = 1001;
    EXPECT_TRUE(Read(WithBody(manyNulls), tight)) << "the limit, not the shape, refused it";
}

// A stream of `records` objects that all refer back to one class whose single boolean member has
// a name of `nameLength` bytes: about ten bytes per object, each costing the reader far more if
// it copied the class description.
Bytes Amplified(int records, size_t nameLength) {
    Writer w;
    w.Header();
    w.BinaryLibrary(2, "L");
    const std::vector<MemberInfo> member = {
        {std::string(nameLength, 'n'), BinaryType::Primitive, PrimitiveType::Boolean, {}, 0}};
    w.ClassWithMembersAndTypes(1, "C", member, 2);
    // The root holds true and the objects below hold false, so a value taken from the wrong object
    // would show.
    w.Boolean(true);
    for (int k = 0; k < records; ++k) {
        // One type byte, two four-byte ids and one boolean make ten bytes. Object ids run from 2
        // to records + 1; object 2 and library 2 do not clash.
        w.Raw(Bytes{1});
        w.Raw(Le32(k + 2));
        w.Raw(Le32(1));
        w.Boolean(false);
    }
    w.MessageEnd();
    return w.Take();
}

// Kilobytes from a line of /proc/self/status ("VmHWM:  1234 kB").
long StatusKb(const char* key) {
    // Gives -1 both when the file cannot be opened and when no line starts with the key. The key
    // is passed without its colon, which the + 1 below skips; strtol then passes over the blanks
    // and stops at the unit.
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, n) == 0) kb = std::strtol(line + n + 1, nullptr, 10);
    }
    std::fclose(f);
    return kb;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The other fields mean something only when finished is true; otherwise they keep these defaults.
struct BoundedRead {
    bool finished = false;  // the child ran to the end within its CPU limit
    bool ok = false;
    long peakKb = 0;  // growth of the resident set over the read
    std::string error;
};

// Reads `bytes` in a child process limited to `cpuSeconds` of CPU and, without the address
// sanitizer (whose shadow memory makes an address-space limit meaningless), to `memoryKb` more
// address space than it starts with.
BoundedRead ReadInChild(const Bytes& bytes, int cpuSeconds, long memoryKb) {
    int fds[2];
    BoundedRead out;
    if (pipe(fds) != 0) return out;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds)};
        setrlimit(RLIMIT_CPU, &cpu);
        if (!kAddressSanitizer) {
            // The limit applies to the whole address space, including what the child inherited, so
            // the allowance is added to the present size. The sum is in kilobytes and setrlimit
            // takes bytes.
            const rlim_t as = static_cast<rlim_t>(StatusKb("VmSize") + memoryKb) * 1024;
            const rlimit limit{as, as};
            setrlimit(RLIMIT_AS, &limit);
        }
        const long before = StatusKb("VmRSS");
        auto r = Read(bytes);
        // VmHWM is the high-water mark, so memory that Read has already released by now still
        // counts.
        const long peak = StatusKb("VmHWM") - before;
        const std::string report =
            std::to_string(r.ok()) + " " + std::to_string(peak) + " " + (r ? "" : r.error());
        [[maybe_unused]] const ssize_t n = write(fds[1], report.data(), report.size());
        // Leaves without running exit handlers or flushing stdio buffers copied from the parent,
        // and keeps the child from going on with the rest of the tests.
        _exit(0);
    }
    // The parent must give up its own write end, or the read loop would never see end of file
    // after the child is gone.
    close(fds[1]);
    std::string report;
    char buf[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        report.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained; the other way round, a child blocked on a full pipe
    // and a waiting parent could hold each other up.
    waitpid(child, &status, 0);
    // A child killed by a signal did not exit normally, and the check for an empty report makes
    // the indexing below valid.
    out.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.empty();
    if (out.finished) {
        out.ok = report[0] == '1';
        // The report reads like "0 51234 message". Offset 2 skips the flag and its space, and the
        // search from there finds the second separator, so spaces within the message are kept.
        out.peakKb = std::strtol(report.c_str() + 2, nullptr, 10);
        const size_t space = report.find(' ', 2);
        out.error = space == std::string::npos ? "" : report.substr(space + 1);
    }
    return out;
}

TEST(NrbfReader, MemoryAndTimeStayASmallMultipleOfTheStream) {
    // A million objects with a 2000-byte member name took gigabytes when each copied its
    // class's description. Now the description is shared, every value is charged, and the
    // stream is refused once it would build more than its budget. 400 000 of them (4 MB) would
    // have needed 800 MB.
    const Bytes stream = Amplified(400000, 2000);
    ASSERT_GT(stream.size(), 4000000u);
    const long streamKb = static_cast<long>(stream.size() / 1024);
    // The address sanitizer's red zones and shadow roughly double what each allocation costs.
    const long factor = kAddressSanitizer ? 2 : 1;
    // The stream is about 3908 KiB, so without the sanitizer the bound is 16 × 3908 + 16384 =
    // 78912 KiB, far below what copied descriptions would take. The child gets 64 MiB of address
    // space beyond it, so a read somewhat over the bound can still finish and report its peak.
    const long boundKb = factor * (16 * streamKb + 16 * 1024);
    const BoundedRead r = ReadInChild(stream, 20, 64 * 1024 + boundKb);
    ASSERT_TRUE(r.finished) << "killed by its CPU or memory limit";
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("bytes of memory"), std::string::npos) << r.error;
    EXPECT_LT(r.peakKb, boundKb) << "KiB over a " << streamKb << " KiB stream";
    RecordProperty("peak_kib", static_cast<int>(r.peakKb));

    // The same shape at an honest size reads, sharing one description.
    auto small = Read(Amplified(100, 2000));
    ASSERT_TRUE(small) << small.error();
    // Objects 2 and 101 are the first and last of the hundred that borrow the root's class.
    const ClassObject* a = small->FindClass(2);
    const ClassObject* b = small->FindClass(101);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->shape, b->shape);
    EXPECT_EQ(a->shape, small->Root()->shape);
    EXPECT_EQ(b->Find(std::string(2000, 'n'))->AsBool(), false);
}

}  // namespace
