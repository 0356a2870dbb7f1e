/*
 * Checks that a GameData record turns into the expected bytes, comes back from them repaired where
 * the game could not use it, and is kept on disk without destroying what was there. The first
 * tests work in memory: helpers build streams by hand or with the Writer, and DecodeGameData must
 * take, repair or refuse them. The tests on disk run in a temporary folder, where SaveFileKeeper
 * is loaded first and then saved, and the lines it reports are collected and counted. Cases that
 * need a time limit, another user or a file-size limit run in a forked child, so the test process
 * keeps its own settings.
 */
#include "game/data/save_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/files/files.hpp"
#include "platform/nrbf/nrbf.hpp"
#include "tests/data/temp_dir.hpp"

namespace kickback {
namespace {

using Bytes = std::vector<uint8_t>;
using kb::nrbf::BinaryType;
using kb::nrbf::MemberInfo;
using kb::nrbf::PrimitiveType;
using kb::nrbf::Writer;

// This name is 63 bytes long, so its length fits in the single byte that AppendText writes, and a
// new record with it comes to 504 + 63 = 567 bytes.
constexpr std::string_view kName =
    "Kickback, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

void Append(Bytes& b, std::initializer_list<int> v) {
    for (int x : v)
        b.push_back(static_cast<uint8_t>(x));
}
// Writes the length as one byte and then the characters, which suits texts of up to 127 bytes.
// From 128 on the format needs a second length byte, as AnyLibraryNameLoads shows, so a longer
// text must not be passed here.
void AppendText(Bytes& b, std::string_view s) {
    b.push_back(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
// Writes each number as four bytes, lowest first. The cast to unsigned makes the shifts well
// defined for negative numbers too: 1325 is 0x52D and becomes 2D 05 00 00.
void AppendInts(Bytes& b, std::initializer_list<int32_t> v) {
    for (int32_t x : v) {
        const auto u = static_cast<uint32_t>(x);
        Append(b, {static_cast<int>(u & 0xff), static_cast<int>((u >> 8) & 0xff),
                   static_cast<int>((u >> 16) & 0xff), static_cast<int>(u >> 24)});
    }
}

// The stream of a new record, assembled record by record from the file layout.
Bytes NewRecordFile(std::string_view library) {
    // The parts add up to the 504 bytes used across these tests: 17 for the header, 6 around the
    // library name, 157 for the class record, 23 for the single values, 20 for four references,
    // 150 for three arrays of ten, 130 for the guns and 1 for the end.
    Bytes b;
    Append(b, {0x00, 0x01, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x01, 0, 0, 0, 0, 0, 0, 0});
    Append(b, {0x0c, 0x02, 0, 0, 0});
    AppendText(b, library);
    Append(b, {0x05, 0x01, 0, 0, 0});
    AppendText(b, "GameData");
    Append(b, {0x0c, 0, 0, 0});
    // The order of the names fixes the order of what follows: the two rows of twelve numbers below
    // have one entry for each member, and the values come in the same order again.
    for (const char* m :
         {"_currentLevel", "_musicOn", "_soundOn", "_coins", "_best", "_mundo", "_nArma",
          "_vibrate", "_cantupdateguns", "_updateguns", "_precios", "_guns"}) {
        AppendText(b, m);
    }
    Append(b, {0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7});
    Append(b, {8, 1, 1, 8, 11, 8, 8, 1, 8, 8, 8, 8});
    Append(b, {0x02, 0, 0, 0});
    Append(b,
           {0x01, 0, 0, 0, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x01});
    // The four arrays are not stored in place. The record holds references to the ids 3 to 6, five
    // bytes each, and the arrays with those ids follow it.
    Append(b, {9, 3, 0, 0, 0, 9, 4, 0, 0, 0, 9, 5, 0, 0, 0, 9, 6, 0, 0, 0});
    // An array takes 10 bytes before its elements: the kind of record, a four-byte id, a four-byte
    // length and the element type. With ten four-byte numbers that makes 50 bytes, the length that
    // NullArrayIsRepairedLikeAnEmptyOne cuts out.
    Append(b, {15, 3, 0, 0, 0, 10, 0, 0, 0, 8});
    AppendInts(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Append(b, {15, 4, 0, 0, 0, 10, 0, 0, 0, 8});
    AppendInts(b, {3, 1325, 1150, 200, 0, 0, 0, 0, 0, 0});
    Append(b, {15, 5, 0, 0, 0, 10, 0, 0, 0, 8});
    AppendInts(b, {100, 100, 80, 100, 0, 0, 0, 0, 0, 0});
    Append(b, {15, 6, 0, 0, 0, 30, 0, 0, 0, 8});
    for (int k = 0; k < 30; ++k)
        AppendInts(b, {0});
    Append(b, {11});
    return b;
}

// A record in which no field has its starting value, so a field lost on the way shows up as a
// difference. The values also stay within what loading accepts, with arma 5 below mundo 6, a
// finite best and arrays of normal length; otherwise the repair would change them and the round
// trips would not compare equal.
GameData EveryFieldChanged() {
    GameData d;
    d.SetLevel(-4);
    d.SetMusicOn(false);
    d.SetSoundOn(false);
    d.SetCoins(2147483647);
    d.SetBest(1234.5678f);
    d.SetMundo(6);
    d.SetArma(5);
    d.SetVibrate(false);
    for (int k = 0; k < 10; ++k) {
        d.SetCantUpdate(k, k + 1);
        d.SetUpdate(k, -1000 * k - 1);
        d.AddPrecio(k, static_cast<float>(7 * k + 3));
    }
    for (int k = 0; k < 30; ++k)
        d.SetGuns(k, k % 3 == 0);
    return d;
}

// The expected bytes are put together without the encoder, so a mistake made alike in writing and
// reading, which a round trip would hide, is found here.
TEST(SaveFile, NewRecordIsWrittenByteForByte) {
    const Bytes expected = NewRecordFile(kName);
    ASSERT_EQ(expected.size(), 504 + kName.size());
    EXPECT_EQ(EncodeGameData(GameData{}, kName), expected);
}

TEST(SaveFile, BestIsLittleEndianSingle) {
    GameData d;
    d.SetBest(123.5f);
    const Bytes b = EncodeGameData(d, kName);
    // Header, library record, class record, then level (4), two switches (2), coins (4).
    const size_t at = 17 + 6 + kName.size() + 157 + 10;
    ASSERT_GT(b.size(), at + 4);
    // 123.5 is 0x42F70000 as a single, so the lowest byte comes first and the two zero bytes lead.
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 4)),
              (Bytes{0x00, 0x00, 0xF7, 0x42}));
}

TEST(SaveFile, RoundTripKeepsEveryField) {
    const GameData d = EveryFieldChanged();
    auto back = DecodeGameData(EncodeGameData(d));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value(), d);
    // Checked on its own as well, because 1234.5678 is rounded when it is stored as a float and
    // must come back as that same float.
    EXPECT_EQ(back->Best(), 1234.5678f);
}

TEST(SaveFile, EveryTruncationGivesNoRecord) {
    const Bytes full = EncodeGameData(EveryFieldChanged());
    // Goes through the lengths from 0 to one byte short of the whole, so even a stream that lacks
    // nothing but its final end record has to be refused.
    for (size_t n = 0; n < full.size(); ++n) {
        auto r = DecodeGameData(std::span(full.data(), n));
        EXPECT_FALSE(r) << "length " << n;
    }
    EXPECT_TRUE(DecodeGameData(full));
}

TEST(SaveFile, AnyLibraryNameLoads) {
    // The lengths lie around the step where the name's length needs a second byte, since each
    // length byte carries seven bits: 127 gives 504 + 127 = 631 bytes, while 128 gives 504 + 128 +
    // 1 = 633.
    for (size_t n : {0u, 127u, 128u, 200u, 5000u}) {
        const std::string name(n, 'x');
        const Bytes b = EncodeGameData(EveryFieldChanged(), name);
        EXPECT_EQ(b.size(), 504 + n + (n >= 128 ? 1 : 0) + (n >= 16384 ? 1 : 0));
        auto r = DecodeGameData(b);
        ASSERT_TRUE(r) << n << ": " << r.error();
        EXPECT_EQ(r.value(), EveryFieldChanged());
    }
}

// Shaped like what the .NET binary formatter writes for the same class in another assembly:
// other ids, members in another order, extra members the game does not know, arrays after.
Bytes ForeignFile() {
    // The values written further down must follow this list item by item, since the stream gives
    // no names beside them. Moving a line here means moving its value too.
    const std::vector<MemberInfo> members = {
        {"_guns", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
        {"_nickname", BinaryType::String, {}, {}, 0},
        {"_best", BinaryType::Primitive, PrimitiveType::Single, {}, 0},
        {"_vibrate", BinaryType::Primitive, PrimitiveType::Boolean, {}, 0},
        {"_coins", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        {"_playTime", BinaryType::Primitive, PrimitiveType::Int64, {}, 0},
        {"_currentLevel", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        {"_soundOn", BinaryType::Primitive, PrimitiveType::Boolean, {}, 0},
        {"_musicOn", BinaryType::Primitive, PrimitiveType::Boolean, {}, 0},
        {"_precios", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
        {"_mundo", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        {"_updateguns", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
        {"_nArma", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
        {"_cantupdateguns", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0},
    };
    Writer w;
    w.Header(1, -1, 1, 0);
    w.BinaryLibrary(9, "Other.Game.Core, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null");
    w.ClassWithMembersAndTypes(1, "GameData", members, 9);
    // Refers to the guns array by an id that has not appeared yet; the array itself comes after
    // the record. A reader therefore cannot resolve references until it has gone further through
    // the stream.
    w.MemberReference(20);
    w.BinaryObjectString(30, "player");
    w.Single(77.25f);
    w.Boolean(false);
    w.Int32(640);
    w.Int64(123456789012LL);
    w.Int32(3);
    w.Boolean(true);
    w.Boolean(false);
    w.MemberReference(21);
    w.Int32(4);
    w.MemberReference(22);
    w.Int32(2);
    w.MemberReference(23);
    std::vector<int32_t> guns(30, 0);
    guns[0] = guns[1] = 1;
    // Ids 20 to 23 match the references made above, in the order _guns, _precios, _updateguns and
    // _cantupdateguns.
    w.ArraySinglePrimitive(20, guns);
    w.ArraySinglePrimitive(21, std::vector<int32_t>{135, 100, 80, 100, 0, 0, 0, 0, 0, 0});
    w.ArraySinglePrimitive(22, std::vector<int32_t>{4, 1325, 1150, 200, 0, 0, 0, 0, 0, 0});
    w.ArraySinglePrimitive(23, std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    w.MessageEnd();
    return w.Take();
}

TEST(SaveFile, FileFromAnotherWriterLoads) {
    auto r = DecodeGameData(ForeignFile());
    ASSERT_TRUE(r) << r.error();
    const GameData& d = r.value();
    EXPECT_EQ(d.Level(), 3);
    EXPECT_FALSE(d.MusicOn());
    EXPECT_TRUE(d.SoundOn());
    EXPECT_FALSE(d.Vibrate());
    EXPECT_EQ(d.Coins(), 640);
    EXPECT_EQ(d.Best(), 77.25f);
    EXPECT_EQ(d.Mundo(), 4);
    EXPECT_EQ(d.Arma(), 2);
    EXPECT_EQ(d.GetCantUpdate(0), 1);
    EXPECT_EQ(d.GetUpdate(0), 4);
    EXPECT_EQ(d.GetPrecio(0), 135);
    EXPECT_EQ(d.GetGuns(1), 1);
    EXPECT_EQ(d.GetGuns(2), 0);
    // Written back in our own layout.
    EXPECT_EQ(EncodeGameData(d).size(), 504 + GameLibraryName().size());
}

// A new record written member by member, with the class named `className`, the member `skip`
// left out and the member `asString` stored as a string instead of its own type.
Bytes Shaped(std::string_view className, std::string_view skip, std::string_view asString) {
    // Keeps a member's description and its value together, so leaving one out or changing its type
    // cannot put the descriptions out of step with the values.
    struct M {
        MemberInfo info;
        std::function<void(Writer&)> value;
    };
    auto prim = [](const char* n, PrimitiveType t) {
        return MemberInfo{n, BinaryType::Primitive, t, {}, 0};
    };
    auto arr = [](const char* n) {
        return MemberInfo{n, BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0};
    };
    const GameData d;
    // The single values are those of a new record, and the ids 3 to 6 belong to the arrays written
    // at the end.
    std::vector<M> all = {
        {prim("_currentLevel", PrimitiveType::Int32), [](Writer& w) { w.Int32(1); }},
        {prim("_musicOn", PrimitiveType::Boolean), [](Writer& w) { w.Boolean(true); }},
        {prim("_soundOn", PrimitiveType::Boolean), [](Writer& w) { w.Boolean(true); }},
        {prim("_coins", PrimitiveType::Int32), [](Writer& w) { w.Int32(0); }},
        {prim("_best", PrimitiveType::Single), [](Writer& w) { w.Single(0); }},
        {prim("_mundo", PrimitiveType::Int32), [](Writer& w) { w.Int32(1); }},
        {prim("_nArma", PrimitiveType::Int32), [](Writer& w) { w.Int32(1); }},
        {prim("_vibrate", PrimitiveType::Boolean), [](Writer& w) { w.Boolean(true); }},
        {arr("_cantupdateguns"), [](Writer& w) { w.MemberReference(3); }},
        {arr("_updateguns"), [](Writer& w) { w.MemberReference(4); }},
        {arr("_precios"), [](Writer& w) { w.MemberReference(5); }},
        {arr("_guns"), [](Writer& w) { w.MemberReference(6); }},
    };
    std::vector<M> members;
    for (M& m : all) {
        // A name that matches no member changes nothing, which is how the callers ask for the
        // unaltered shape.
        if (m.info.name == skip) continue;
        // Both the declared type and the value change, so the stream stays well formed and the
        // reader has to object to the type itself. The id 40 is clear of the ids 1 to 6 used by
        // the record, the library and the arrays.
        if (m.info.name == asString) {
            m.info.type = BinaryType::String;
            m.value = [](Writer& w) { w.BinaryObjectString(40, "7"); };
        }
        members.push_back(m);
    }
    std::vector<MemberInfo> infos;
    for (const M& m : members)
        infos.push_back(m.info);
    Writer w;
    w.Header();
    w.BinaryLibrary(2, kName);
    w.ClassWithMembersAndTypes(1, className, infos, 2);
    for (const M& m : members)
        m.value(w);
    // The four arrays are written even when the member that refers to one was left out or became a
    // string. The stream then holds an array without a reference, and the refusal must still name
    // the member.
    w.ArraySinglePrimitive(3, d.CantUpdateGuns());
    w.ArraySinglePrimitive(4, d.UpdateGuns());
    w.ArraySinglePrimitive(5, d.Precios());
    w.ArraySinglePrimitive(6, d.Guns());
    w.MessageEnd();
    return w.Take();
}

TEST(SaveFile, StreamsThatAreNotAGameDataRecordAreRefused) {
    // Each row is a stream that can be told apart from a save by its content, and reason is a part
    // of the error expected for it. Checking the text shows that a stream is refused for the
    // intended cause and not for some other slip in how it was built.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    Writer array;  // the root is an array, not a class
    // The header names 3 as the root object, and that is the id of the array on the next line.
    array.Header(3);
    array.ArraySinglePrimitive(3, std::vector<int32_t>{1, 2});
    array.MessageEnd();
    Bytes selfRef = NewRecordFile(kName);  // _cantupdateguns refers to the record itself
    // The length 5 is given because the text contains zero bytes; without it the view would end at
    // the first of them, after two bytes.
    const std::string_view ref3("\x09\x03\x00\x00\x00", 5);
    auto at = std::search(selfRef.begin(), selfRef.end(), ref3.begin(), ref3.end());
    ASSERT_NE(at, selfRef.end());
    // Changes the lowest byte of the id from 3 to 1, the record's own id, so that the member
    // refers back to the object being read.
    at[1] = 1;
    const Case cases[] = {
        {"another class", Shaped("PlayerData", "", ""), "the root object is PlayerData"},
        {"root is an array", array.Take(), "not a class"},
        {"member missing", Shaped("GameData", "_coins", ""), "member _coins is missing"},
        {"array missing", Shaped("GameData", "_guns", ""), "member _guns is missing"},
        {"int as string", Shaped("GameData", "", "_nArma"), "_nArma is not a 32-bit integer"},
        {"bool as string", Shaped("GameData", "", "_vibrate"), "_vibrate is not a boolean"},
        {"float as string", Shaped("GameData", "", "_best"), "_best is not a float"},
        {"array as string", Shaped("GameData", "", "_precios"), "_precios is not an array"},
        {"array refers to the record", selfRef, "_cantupdateguns is not an array"},
        {"empty", {}, "ends inside the header"},
    };
    for (const Case& c : cases) {
        auto r = DecodeGameData(c.bytes);
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
    }
    // Guards the rows above: if Shaped made a bad stream by itself, they could be refused for that
    // reason.
    EXPECT_TRUE(DecodeGameData(Shaped("GameData", "", ""))) << "the shape itself is valid";
}

TEST(SaveFile, LoadRepairsWhatTheGameCannotUse) {
    // The inputs are the stored mundo and arma and the number of guns the game has. First mundo is
    // brought into 1 to maxGuns, then arma into 1 to the new mundo. For 12 and 11 with 9 guns,
    // mundo becomes 9 and arma follows to 9; for -5 and 3, mundo becomes 1 and so does arma.
    struct Case {
        const char* what;
        int mundo, arma, maxGuns;
        int wantMundo, wantArma;
    };
    const Case cases[] = {
        {"in range", 3, 2, 9, 3, 2},
        {"no gun unlocked", 0, 1, 9, 1, 1},
        {"negative mundo", -5, 3, 9, 1, 1},
        {"selection beyond unlocked", 5, 7, 9, 5, 5},
        {"no selection", 5, 0, 9, 5, 1},
        {"most negative selection", 4, std::numeric_limits<int>::min(), 9, 4, 1},
        {"more won than the game has", 12, 11, 9, 9, 9},
        {"more won, valid selection", 12, 4, 9, 9, 4},
        {"most positive mundo", std::numeric_limits<int>::max(), 3, 9, 9, 3},
        {"a game with more guns", 20, 15, 30, 20, 15},
    };
    for (const Case& c : cases) {
        GameData d = EveryFieldChanged();
        d.SetMundo(c.mundo);
        d.SetArma(c.arma);
        auto r = DecodeGameData(EncodeGameData(d), c.maxGuns);
        ASSERT_TRUE(r) << c.what << ": " << r.error();
        EXPECT_EQ(r->Mundo(), c.wantMundo) << c.what;
        EXPECT_EQ(r->Arma(), c.wantArma) << c.what;
        // Nothing else is touched.
        GameData rest = r.value();
        rest.SetMundo(d.Mundo());
        rest.SetArma(d.Arma());
        EXPECT_EQ(rest, d) << c.what;
    }
}

// A short array keeps the numbers it has and takes the rest from a new record at the same
// positions: {7} becomes 7, 1325, 1150, 200 and zeros. An empty one therefore turns into the
// defaults, and one that is too long is cut, here from 40 guns to the first 30.
TEST(SaveFile, ArraysComeToTheLengthsTheGameUses) {
    GameData d;
    d.SetCantUpdateGuns({5, 6});
    d.SetUpdateGuns({7});
    d.SetPrecios({});
    std::vector<int32_t> many(40);
    for (int k = 0; k < 40; ++k)
        many[static_cast<size_t>(k)] = k;
    // The numbers run from 0 to 39, so the result shows that the front of the array is kept and
    // the tail dropped.
    d.SetGunsArray(many);
    auto r = DecodeGameData(EncodeGameData(d));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->CantUpdateGuns(), (std::vector<int32_t>{5, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r->UpdateGuns(), (std::vector<int32_t>{7, 1325, 1150, 200, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r->Precios(), GameData::DefaultPrecios());
    EXPECT_EQ(r->Guns(), std::vector<int32_t>(many.begin(), many.begin() + 30));
}

// A file within the size limit whose gun array holds `count` one-byte elements, all 1.
Bytes WithByteGunArray(int32_t count) {
    GameData d;
    d.SetGunsArray({});
    Bytes b = EncodeGameData(d);
    // Cuts off 10 bytes of array head, which has no elements after it, and 1 byte of message end.
    // The same head is then written again with the new count and element type.
    b.resize(b.size() - 11);  // the empty gun array record and the message end
    Append(b, {15, 6, 0, 0, 0});
    AppendInts(b, {count});
    Append(b, {2});
    b.insert(b.end(), static_cast<size_t>(count), 1);
    Append(b, {11});
    return b;
}

// One-byte elements take four bytes each once they are numbers in the record, so 60001 of them
// would grow to about 240 kB when written back. Loading cuts the array to 30, and the result has
// the normal size again.
TEST(SaveFile, WhatLoadsIsWrittenBackWithinTheLimit) {
    const Bytes big = WithByteGunArray(60001);
    ASSERT_LE(big.size(), kMaxSaveFileBytes);
    auto r = DecodeGameData(big);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->Guns(), std::vector<int32_t>(30, 1));
    const Bytes again = EncodeGameData(r.value());
    EXPECT_EQ(again.size(), 504 + GameLibraryName().size());
    auto second = DecodeGameData(again);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second.value(), r.value());
}

// Gives the position of the first match, or the size of b when there is none.
size_t Find(const Bytes& b, std::string_view s) {
    return static_cast<size_t>(std::search(b.begin(), b.end(), s.begin(), s.end()) - b.begin());
}

TEST(SaveFile, NullArrayIsRepairedLikeAnEmptyOne) {
    Bytes b = NewRecordFile(kName);
    // Replace the reference to the _precios array (id 5) with an object-null record and drop
    // the array itself.
    const size_t ref = Find(b, std::string_view("\x09\x05\x00\x00\x00", 5));
    const size_t arr = Find(b, std::string_view("\x0f\x05\x00\x00\x00", 5));
    // The array lies behind the reference, so it is erased first and ref still points at the right
    // place afterwards. The 50 bytes are 10 of head and ten numbers of four bytes.
    b.erase(b.begin() + static_cast<long>(arr), b.begin() + static_cast<long>(arr + 50));
    b.erase(b.begin() + static_cast<long>(ref + 1), b.begin() + static_cast<long>(ref + 5));
    b[ref] = 10;
    auto r = DecodeGameData(b);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->Precios(), GameData::DefaultPrecios());
}

class SaveFileOnDisk : public testing::TempDir {};

TEST_F(SaveFileOnDisk, SaveThenLoad) {
    const std::string path = Path("test3.dat");
    EXPECT_FALSE(LoadGameData(path)) << "no file, no record";
    ASSERT_TRUE(SaveGameData(path, EveryFieldChanged()));
    auto bytes = kb::ReadWholeFile(path);
    ASSERT_TRUE(bytes);
    // Compares the file with the encoder's output, so nothing is added or changed between encoding
    // and writing.
    EXPECT_EQ(*bytes, EncodeGameData(EveryFieldChanged(), GameLibraryName()));
    EXPECT_EQ(LoadGameData(path), EveryFieldChanged());
    EXPECT_EQ(Listing(), std::vector<std::string>{"test3.dat"}) << "no temporary left behind";
}

// Both ways of reading are tried: ReadGameDataFile gives a reason with its refusal, while
// LoadGameData just gives no record.
TEST_F(SaveFileOnDisk, EmptyOrGarbageFileGivesNoRecord) {
    const std::string path = Path("test3.dat");
    for (const std::string& content : {std::string(), std::string("not a save file")}) {
        std::ofstream(path, std::ios::binary) << content;
        auto r = ReadGameDataFile(path);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.error().empty());
        EXPECT_FALSE(LoadGameData(path));
    }
    EXPECT_FALSE(LoadGameData(dir_)) << "a folder is not a save file";
}

TEST(SaveFilePath, IsTheDataFolderFollowedByTheFileName) {
    kb::SetPersistentDataPath("/some/where/");
    EXPECT_EQ(SaveFilePath(), "/some/where/test3.dat");
    // The data path is shared by the whole process, so it is set back to empty for the tests that
    // run later.
    kb::SetPersistentDataPath("");
}

TEST(SaveFile, NonFiniteBestIsBroughtBackToZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float stored, loaded;
    };
    // Infinities and both signs of NaN become 0, while 3.4e38, just under the largest float, is
    // finite and stays as it is.
    for (const Case& c : {Case{nan, 0}, Case{-nan, 0}, Case{inf, 0}, Case{-inf, 0},
                          Case{119.25f, 119.25f}, Case{3.4e38f, 3.4e38f}}) {
        GameData d = EveryFieldChanged();
        d.SetBest(c.stored);
        auto r = DecodeGameData(EncodeGameData(d));
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->Best(), c.loaded) << c.stored;
        // A comparison with NaN is false and nothing is greater than infinity, so with such a best
        // no later run could count as a new record.
        if (!std::isfinite(c.stored)) {
            EXPECT_TRUE(26.0f > r->Best()) << "a run of 26 m beats it";
        }
    }
}

// The size is checked before the file is touched: 20000 guns at four bytes each are refused with a
// reason, and the earlier save remains as it was without a temporary file beside it.
TEST_F(SaveFileOnDisk, ARecordTheReaderWouldRefuseIsNotWrittenAndTheOldFileStays) {
    const std::string path = Path("test3.dat");
    ASSERT_TRUE(SaveGameData(path, EveryFieldChanged()));
    const auto before = kb::ReadWholeFile(path);
    GameData huge = EveryFieldChanged();
    huge.SetGunsArray(std::vector<int32_t>(20000, 0));  // 80 kB encoded
    std::string why;
    EXPECT_FALSE(SaveGameData(path, huge, why));
    EXPECT_NE(why.find("too large to save"), std::string::npos) << why;
    EXPECT_EQ(kb::ReadWholeFile(path), before);
    EXPECT_EQ(Listing(), std::vector<std::string>{"test3.dat"});
}

TEST(SaveFile, StreamsLargerThanASaveFileAreRefusedUnread) {
    // The long library name alone takes the stream past the limit. The last check uses a name of
    // 60000 bytes, which gives 504 + 60000 + 2 = 60506 bytes, to show that a long name within the
    // limit is still accepted.
    const Bytes big = EncodeGameData(EveryFieldChanged(), std::string(kMaxSaveFileBytes, 'n'));
    auto r = DecodeGameData(big);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("larger than a save file"), std::string::npos) << r.error();
    EXPECT_TRUE(DecodeGameData(EncodeGameData(EveryFieldChanged(), std::string(60000, 'n'))));
}

// Runs `body` in a child that is killed after five seconds; true when it returned true in time.
bool InChild(const std::function<bool()>& body, bool asNobody = false) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(5);
        // The group has to change first, because a process that has given up root may no longer
        // change it. Failing here ends the child with 3, which the caller sees as false.
        if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        // Leaves with _exit, so the child does not run the exit handlers of the test program or
        // flush output buffers copied from the parent. Whatever body changes in memory, such as
        // `said`, stays in the child, so body has to check it there and return the result.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by the alarm did not exit normally, so a hang gives false as well.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Keeper : public testing::TempDir {
protected:
    std::string file() const { return Path("test3.dat"); }
    // Writes the bytes straight to the file, since the tests need broken content that SaveGameData
    // would not produce.
    void Write(const Bytes& b) {
        std::ofstream(file(), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
    }
    // The keeper calls back into this fixture, so it must not outlive the test. Keepers made in
    // the same test add their lines to the same `said`.
    SaveFileKeeper Make() {
        return SaveFileKeeper(file(), [this](const std::string& line) { said.push_back(line); });
    }
    std::vector<std::string> said;
};

TEST_F(Keeper, LoadsAndSavesAnIntactFileSilently) {
    ASSERT_TRUE(SaveGameData(file(), EveryFieldChanged()));
    SaveFileKeeper k = Make();
    EXPECT_EQ(k.Load(), EveryFieldChanged());
    GameData d = EveryFieldChanged();
    d.SetCoins(5);
    EXPECT_TRUE(k.Save(d));
    EXPECT_EQ(LoadGameData(file()), d);
    EXPECT_EQ(Listing(), std::vector<std::string>{"test3.dat"});
    EXPECT_TRUE(said.empty());
}

// The rows build on each other: one keeper goes through them in order, and writes is the running
// total. Saving the loaded record costs no write, a changed one costs one, and the same record
// again costs none, unless the file was removed or cut to 10 bytes in between.
TEST_F(Keeper, ASaveThatChangesNothingWritesNothingUnlessTheFileWentAway) {
    ASSERT_TRUE(SaveGameData(file(), EveryFieldChanged()));
    SaveFileKeeper k = Make();
    ASSERT_TRUE(k.Load());
    GameData other = EveryFieldChanged();
    other.SetCoins(77);
    struct Case {
        const char* what;
        std::function<void()> before;
        GameData record;
        int writes;  // files written so far
    };
    const Case cases[] = {
        {"the record as loaded", [] {}, EveryFieldChanged(), 0},
        {"a change", [] {}, other, 1},
        {"the same again", [] {}, other, 1},
        {"the file removed behind the game's back", [&] { std::filesystem::remove(file()); }, other,
         2},
        {"the file cut short behind the game's back",
         [&] { std::filesystem::resize_file(file(), 10); }, other, 3},
        {"back to the first", [] {}, EveryFieldChanged(), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        EXPECT_TRUE(k.Save(c.record));
        EXPECT_EQ(k.Writes(), c.writes);
        // Checked after each row, so a skipped write is accepted only when the file really holds
        // the record.
        EXPECT_EQ(LoadGameData(file()), c.record);
    }
    EXPECT_EQ(Listing(), std::vector<std::string>{"test3.dat"});
}

TEST_F(Keeper, EveryFileThatDoesNotLoadIsKeptAsideBeforeTheFirstSave) {
    const Bytes whole = EncodeGameData(EveryFieldChanged());
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"last byte missing", Bytes(whole.begin(), whole.end() - 1)},
        {"one member missing", Shaped("GameData", "_coins", "")},
        {"over the size limit",
         EncodeGameData(EveryFieldChanged(), std::string(kMaxSaveFileBytes, 'n'))},
        {"not a save file", Bytes{'h', 'i'}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        // Starts each case in an empty folder, so a .bad file from the case before cannot be taken
        // for this one's.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
        said.clear();
        Write(c.bytes);
        SaveFileKeeper k = Make();
        EXPECT_FALSE(k.Load()) << c.what;
        // Loading neither reports nor moves anything; the file is set aside by the first save,
        // which is the moment it would be lost.
        EXPECT_TRUE(said.empty()) << c.what << ": nothing is said until something is written";
        EXPECT_EQ(kb::ReadWholeFile(file(), kb::kMaxReadBytes), c.bytes) << "untouched by loading";
        ASSERT_TRUE(k.Save(GameData{})) << c.what;
        EXPECT_EQ(kb::ReadWholeFile(file() + ".bad", kb::kMaxReadBytes), c.bytes) << c.what;
        EXPECT_EQ(LoadGameData(file()), GameData{}) << c.what << ": starts fresh";
        ASSERT_EQ(said.size(), 1u) << c.what;
        EXPECT_NE(said[0].find("kept it as " + file() + ".bad"), std::string::npos) << said[0];
        // The second save finds a valid file in place, so there is nothing more to set aside and
        // no further line.
        EXPECT_TRUE(k.Save(GameData{}));
        EXPECT_EQ(said.size(), 1u) << "moved aside once, not at every save";
        EXPECT_EQ(Listing(), (std::vector<std::string>{"test3.dat", "test3.dat.bad"})) << c.what;
    }
}

TEST_F(Keeper, AFileWeMayNotReadIsNeverReplaced) {
    ASSERT_TRUE(SaveGameData(file(), EveryFieldChanged()));
    const auto before = kb::ReadWholeFile(file());
    const bool root = geteuid() == 0;
    // Root reads everything, so the player is played by "nobody" in a child.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    // As root the file is left to its owner, whom the child no longer is; otherwise the test's own
    // user loses the permission to read it. The folder stays writable in both cases, so the file
    // could be replaced, and it is the keeper that must decline to do so.
    std::filesystem::permissions(
        file(), root ? std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
                     : std::filesystem::perms::none);
    EXPECT_TRUE(InChild(
        [&] {
            SaveFileKeeper k = Make();
            const bool loaded = k.Load().has_value();
            const bool saved = k.Save(GameData{});
            return !loaded && !saved && !k.SavingAllowed() && said.size() == 1 &&
                   said[0].find("Permission denied") != std::string::npos &&
                   said[0].find("without saving") != std::string::npos;
        },
        root));
    // Gives the permission back before the comparison, as a test run by an ordinary user could not
    // read the file otherwise.
    std::filesystem::permissions(file(), std::filesystem::perms::owner_all);
    EXPECT_EQ(kb::ReadWholeFile(file()), before);
    EXPECT_EQ(Listing(), std::vector<std::string>{"test3.dat"});
}

TEST_F(Keeper, AFifoAtThePathNeitherHangsNorIsReplaced) {
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    // Opening a FIFO normally waits for the other end. Run in the child, such a wait ends with the
    // alarm and counts as a failure instead of blocking the test program.
    EXPECT_TRUE(InChild([&] {
        SaveFileKeeper k = Make();
        return !k.Load() && !k.Save(GameData{}) && said.size() == 1 &&
               said[0].find("not a regular file") != std::string::npos;
    }));
    struct stat st {};
    // Uses lstat so that the entry at the path itself is examined and a link put in its place
    // would be noticed.
    ASSERT_EQ(lstat(file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Keeper, NoDataFolderMeansNoSaving) {
    // Neither path names a folder. The bare file name could be written in the current directory,
    // but the keeper must refuse it just as it refuses an empty path.
    for (const std::string& path : {std::string(), std::string(kSaveFileName)}) {
        said.clear();
        SaveFileKeeper k(path, [this](const std::string& line) { said.push_back(line); });
        EXPECT_FALSE(k.Load());
        EXPECT_FALSE(k.Save(GameData{}));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("no data folder"), std::string::npos);
    }
}

TEST_F(Keeper, AFileWithALongArrayIsSavedBackAsOneTheNextStartLoads) {
    Write(WithByteGunArray(60001));
    SaveFileKeeper k = Make();
    auto loaded = k.Load();
    ASSERT_TRUE(loaded);
    loaded->SetCoins(77);
    ASSERT_TRUE(k.Save(*loaded));
    // A second keeper stands for the next start of the game: it has to accept the file on its own,
    // with nothing remembered from the first.
    SaveFileKeeper next = Make();
    auto again = next.Load();
    ASSERT_TRUE(again) << "the next start refused what this one wrote";
    EXPECT_EQ(again->Coins(), 77);
    EXPECT_EQ(again->Guns(), std::vector<int32_t>(30, 1));
    EXPECT_TRUE(said.empty());
}

// Where an ordinary broken file is moved to .bad, a link's target may belong to somebody else, so
// here the keeper gives up saving. This holds even for a save that was cut short, since it cannot
// be told from other content.
TEST_F(Keeper, ALinkToAFileThatIsNotASaveIsNeverMovedNorReplaced) {
    const Bytes whole = EncodeGameData(EveryFieldChanged());
    struct Case {
        const char* what;
        Bytes target;
    };
    const Case cases[] = {
        {"notes", Bytes{'m', 'y', ' ', 'n', 'o', 't', 'e', 's'}},
        {"an empty file", {}},
        {"a save cut short", Bytes(whole.begin(), whole.end() - 1)},
        {"over the size limit",
         EncodeGameData(EveryFieldChanged(), std::string(kMaxSaveFileBytes, 'n'))},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
        said.clear();
        std::ofstream(Path("notes.txt"), std::ios::binary)
            .write(reinterpret_cast<const char*>(c.target.data()),
                   static_cast<long>(c.target.size()));
        // Two neighbours with names close to the target's are put there so that the listing at the
        // end shows that none was removed as a leftover.
        std::ofstream(Path("notes.txt.backup")) << "the player's copy";
        std::ofstream(Path("notes.txt.tmp")) << "not ours either: nothing of ours was written";
        std::filesystem::create_symlink("notes.txt", file());
        SaveFileKeeper k = Make();
        EXPECT_FALSE(k.Load()) << c.what;
        EXPECT_FALSE(k.Save(GameData{})) << c.what;
        // Saving a second time has to be refused too, and without a second line in `said`.
        EXPECT_FALSE(k.Save(GameData{})) << c.what;
        EXPECT_FALSE(k.SavingAllowed());
        EXPECT_EQ(k.Problem(), "test3.dat is a link to a file that is not a save") << c.what;
        ASSERT_EQ(said.size(), 1u) << c.what;
        EXPECT_NE(said[0].find("which is not a save"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("playing without saving"), std::string::npos) << said[0];
        EXPECT_EQ(kb::ReadWholeFile(Path("notes.txt"), kb::kMaxReadBytes), c.target) << c.what;
        EXPECT_TRUE(std::filesystem::is_symlink(file())) << c.what;
        EXPECT_EQ(Listing(), (std::vector<std::string>{"notes.txt", "notes.txt.backup",
                                                       "notes.txt.tmp", "test3.dat"}))
            << c.what;
    }
}

// The link itself has to survive: the new content goes to the file it leads to. In the second half
// that file does not exist yet, so loading finds nothing and the first save creates it.
TEST_F(Keeper, ALinkToASaveOrToNothingYetIsSavedThrough) {
    ASSERT_TRUE(SaveGameData(Path("real.dat"), EveryFieldChanged()));
    std::filesystem::create_symlink("real.dat", file());
    SaveFileKeeper k = Make();
    EXPECT_EQ(k.Load(), EveryFieldChanged());
    ASSERT_TRUE(k.Save(GameData{}));
    EXPECT_EQ(LoadGameData(Path("real.dat")), GameData{});
    EXPECT_TRUE(std::filesystem::is_symlink(file()));

    std::filesystem::remove(file());
    std::filesystem::create_symlink("later.dat", file());
    SaveFileKeeper first = Make();
    EXPECT_FALSE(first.Load());
    ASSERT_TRUE(first.Save(EveryFieldChanged()));
    EXPECT_EQ(LoadGameData(Path("later.dat")), EveryFieldChanged());
    EXPECT_TRUE(said.empty());
}

TEST_F(Keeper, AFailedSaveIsSaidOnceShownAndTriedAgainAtTheNextSave) {
    // Each way a save can fail, undone afterwards; the save after that must go through, even of
    // the very record that failed. Made at once, and queued for the save writer: there the
    // failure is known once the writer has met it.
    struct Case {
        // The function breakIt sets up the obstacle and mendIt removes it again; problem is the
        // exact text the keeper should give while the obstacle is there.
        const char* what;
        std::function<void()> breakIt, mendIt;
        std::string problem;
    };
    const std::string tmp = file() + ".tmp";
    const Case cases[] = {
        {"a folder at the temporary name", [&] { std::filesystem::create_directory(tmp); },
         [&] { std::filesystem::remove(tmp); }, "test3.dat.tmp is in the way"},
        {"a folder at the save's name",
         [&] {
             std::filesystem::remove(file());
             std::filesystem::create_directory(file());
         },
         [&] { std::filesystem::remove(file()); }, "test3.dat is a folder"},
    };
    for (const bool queued : {false, true}) {
        if (queued) kb::StartSaveWriter();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (queued ? ", queued" : ", at once"));
            said.clear();
            SaveFileKeeper k = Make();
            // The result is not checked, because in the very first round there is no file yet.
            k.Load();
            ASSERT_TRUE(k.Save(EveryFieldChanged()));
            // Waits until a queued save is done. Without it the obstacle could be set up before
            // the good record has been written.
            kb::FlushSaves();
            c.breakIt();
            GameData later = EveryFieldChanged();
            later.SetCoins(1);
            // A save made at once returns false when it fails. A queued one returns true, since
            // its failure is not known until the flush on the next line.
            EXPECT_EQ(k.Save(later), queued);
            kb::FlushSaves();
            EXPECT_EQ(k.Problem(), c.problem);
            EXPECT_FALSE(k.LastWrite().Ok() && queued) << "what waits on the save must not go";
            later.SetCoins(2);
            EXPECT_EQ(k.Save(later), queued);
            kb::FlushSaves();
            EXPECT_EQ(k.Problem(), c.problem);
            ASSERT_EQ(said.size(), 1u) << "said at the first failure only";
            EXPECT_NE(said[0].find("cannot save to " + file() + ": " + c.problem),
                      std::string::npos)
                << said[0];
            EXPECT_NE(said[0].find("trying again"), std::string::npos) << said[0];
            c.mendIt();
            const int writes = k.Writes();
            // This is the record with coins=2 that has just failed. It must not be taken for
            // unchanged and skipped, so the number of writes has to go up by one.
            ASSERT_TRUE(k.Save(later));
            kb::FlushSaves();
            EXPECT_EQ(k.Writes(), writes + 1) << "the record that failed is written again";
            EXPECT_TRUE(k.LastWrite().Ok());
            EXPECT_EQ(k.Problem(), "");
            EXPECT_EQ(LoadGameData(file()), later);
            // The two lines are the first failure and the later success; the second failed attempt
            // added none.
            ASSERT_EQ(said.size(), 2u);
            EXPECT_NE(said[1].find("again"), std::string::npos) << said[1];
        }
        // Stops the writer, so that tests run after this one save at once again.
        kb::StopSaveWriter();
    }
}

TEST_F(Keeper, ADataFolderDeletedWhilePlayingIsMadeAgain) {
    const std::string folder = Path("data");
    std::filesystem::create_directory(folder);
    SaveFileKeeper k(folder + "/test3.dat",
                     [this](const std::string& line) { said.push_back(line); });
    k.Load();
    ASSERT_TRUE(k.Save(EveryFieldChanged()));
    // Deletes the folder three times, with a different number of coins each time, so each round
    // needs a real write. Each time the folder is made anew and one line is reported, which gives
    // the three lines counted below.
    for (int run = 1; run <= 3; ++run) {
        std::filesystem::remove_all(folder);
        GameData d = EveryFieldChanged();
        d.SetCoins(run);
        ASSERT_TRUE(k.Save(d)) << run;
        EXPECT_EQ(LoadGameData(folder + "/test3.dat"), d) << run;
        EXPECT_EQ(k.Problem(), "");
    }
    ASSERT_EQ(said.size(), 3u);
    EXPECT_NE(said[0].find("was gone; made it again"), std::string::npos) << said[0];
}

TEST_F(Keeper, AReadOnlyFolderOrAFullDiskIsSaidAndTheOldFileStays) {
    ASSERT_TRUE(SaveGameData(file(), EveryFieldChanged()));
    const auto before = kb::ReadWholeFile(file());
    namespace fs = std::filesystem;
    // The file stays readable to others, so loading succeeds in the child. It is the folder, which
    // loses its write permission next, that makes the save fail.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    // Root writes everywhere, so the player is played by "nobody" in a child.
    EXPECT_TRUE(InChild(
        [&] {
            SaveFileKeeper k = Make();
            const bool loaded = k.Load().has_value();
            const bool saved = k.Save(GameData{});
            return loaded && !saved && k.Problem() == "no permission to write in its folder" &&
                   said.size() == 1;
        },
        geteuid() == 0));
    // Makes the folder writable again, so the second child fails because of the size limit and not
    // for lack of permission.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    // A file-size limit makes the write fail part-way, as a full disk does.
    EXPECT_TRUE(InChild([&] {
        // Going past the limit raises SIGXFSZ, which would end the child. With the signal ignored
        // the write returns an error instead, and the keeper can report it.
        signal(SIGXFSZ, SIG_IGN);
        // 100 bytes is less than the 504 that a record needs besides its library name, so the
        // write cannot finish. Reading is not affected by this limit, and since it is set in the
        // child, later tests do not have it.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        SaveFileKeeper k = Make();
        return k.Load() && !k.Save(GameData{}) && !k.Problem().empty() && said.size() == 1;
    }));
    EXPECT_EQ(kb::ReadWholeFile(file()), before);
    // The interrupted write must leave no temporary file behind, in addition to leaving the old
    // save as it was.
    EXPECT_EQ(Listing(), std::vector<std::string>{"test3.dat"});
}

}  // namespace
}  // namespace kickback
