// Fuzzes the save-file decoder. Whatever decodes must encode and decode again to the same bytes,
// so the repairs are stable and nothing read is lost on the next save.
//
// With KB_FUZZ_WRITE_SEEDS=DIR set, writes valid save files into DIR as seeds and exits; with
// KB_FUZZ_PRINT_MAX_LEN set, prints the largest input worth trying (the largest save file the
// game reads) and exits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"
#include "platform/nrbf/nrbf.hpp"

namespace {

using kickback::GameData;

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(kickback::EncodeGameData(GameData{}));
    GameData d;
    d.SetCoins(12345);
    d.SetBest(123.5f);
    d.SetMundo(5);
    d.SetArma(4);
    d.SetMusicOn(false);
    for (int k = 0; k < 4; ++k)
        d.AddPrecio(k, 35.0f);
    d.SetGuns(3, 1);
    seeds.push_back(kickback::EncodeGameData(d, std::string(200, 'n')));
    d.SetGunsArray({1, 1});
    d.SetPrecios(std::vector<int32_t>(40, 7));
    seeds.push_back(kickback::EncodeGameData(d, "Other, Version=2.0.0.0"));

    // A stream with the records another writer may add: strings, nulls, boxed values.
    using namespace kb::nrbf;
    const std::vector<MemberInfo> members = {
        {"_coins", BinaryType::Primitive, PrimitiveType::Int64, {}, 0},
        {"_name", BinaryType::String, {}, {}, 0},
        {"_box", BinaryType::Object, {}, {}, 0},
        {"_list", BinaryType::StringArray, {}, {}, 0},
    };
    Writer w;
    w.Header();
    w.BinaryLibrary(2, "L");
    w.ClassWithMembersAndTypes(1, "GameData", members, 2);
    w.Int64(5);
    w.BinaryObjectString(3, "s");
    const uint8_t boxed[] = {1, 0, 0, 0};
    w.MemberPrimitiveTyped(PrimitiveType::Int32, boxed);
    w.MemberReference(4);
    w.Raw(std::vector<uint8_t>{17, 4, 0, 0, 0, 3, 0, 0, 0, 13, 2, 10});
    w.MessageEnd();
    seeds.push_back(w.Take());

    // Long arrays of one-byte elements: within the size limit as read, four times larger as
    // written if they were kept whole.
    GameData shortGuns;
    shortGuns.SetGunsArray({});
    std::vector<uint8_t> longArray = kickback::EncodeGameData(shortGuns);
    longArray.resize(longArray.size() - 11);  // the empty gun array and the message end
    const int32_t count = 60001;
    const uint8_t head[] = {15,
                            6,
                            0,
                            0,
                            0,
                            static_cast<uint8_t>(count & 0xff),
                            static_cast<uint8_t>((count >> 8) & 0xff),
                            static_cast<uint8_t>((count >> 16) & 0xff),
                            0,
                            2};
    longArray.insert(longArray.end(), std::begin(head), std::end(head));
    longArray.insert(longArray.end(), static_cast<size_t>(count), 1);
    longArray.push_back(11);
    seeds.push_back(std::move(longArray));
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv("KB_FUZZ_PRINT_MAX_LEN")) {
        std::printf("%zu\n", kickback::kMaxSaveFileBytes);
        std::exit(0);
    }
    if (const char* dir = std::getenv("KB_FUZZ_WRITE_SEEDS")) {
        int n = 0;
        for (const auto& seed : Seeds()) {
            const std::string path = std::string(dir) + "/seed" + std::to_string(n++) + ".dat";
            if (!kb::AtomicReplace(path, seed)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                std::exit(1);
            }
        }
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto first = kickback::DecodeGameData({data, size});
    if (!first) {
        if (first.error().empty()) std::abort();  // a refusal always says why
        return 0;
    }
    // What loads is written back as a file that loads again, the same, within the limit.
    const auto bytes = kickback::EncodeGameData(first.value());
    if (bytes.size() > kickback::kMaxSaveFileBytes) std::abort();
    auto second = kickback::DecodeGameData(bytes);
    if (!second || kickback::EncodeGameData(second.value()) != bytes) std::abort();
    return 0;
}
