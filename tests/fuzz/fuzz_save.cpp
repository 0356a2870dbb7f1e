// Fuzzes the save-file decoder. Whatever decodes must encode and decode again to the same bytes,
// so the repairs are stable and nothing read is lost on the next save.
//
// With KB_FUZZ_WRITE_SEEDS=DIR set, writes valid save files into DIR as seeds and exits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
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
    const auto bytes = kickback::EncodeGameData(first.value());
    auto second = kickback::DecodeGameData(bytes);
    if (!second || kickback::EncodeGameData(second.value()) != bytes) std::abort();
    return 0;
}
