// Saving and loading the player record. SaveGameData is compared with a bare write + fflush +
// fsync + rename of the same bytes (goal: at most 1.2x), and with the same plus the folder fsync
// that makes the rename itself durable, which is what SaveGameData does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"

namespace {

using kickback::GameData;

struct Folder {
    Folder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kb-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

GameData Played() {
    GameData d;
    d.SetCoins(98765);
    d.SetBest(1234.5f);
    d.SetMundo(6);
    d.SetArma(3);
    for (int k = 0; k < 4; ++k)
        d.AddPrecio(k, 1234.0f);
    return d;
}

void BM_SaveGameData(benchmark::State& state) {
    Folder dir;
    const std::string path = dir.path + "/test3.dat";
    const GameData d = Played();
    for (auto _ : state) {
        if (!kickback::SaveGameData(path, d)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveGameData)->UseRealTime();

// The floor: the same bytes written to a fixed temporary, flushed and renamed into place;
// with range(0) == 1 the folder is fsynced after the rename too.
void BM_BareWriteFsyncRename(benchmark::State& state) {
    const bool folderSync = state.range(0) == 1;
    Folder dir;
    const std::string path = dir.path + "/test3.dat";
    const std::string temp = path + ".tmp";
    const auto bytes = kickback::EncodeGameData(Played());
    for (auto _ : state) {
        FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f) {
            state.SkipWithError("open failed");
            break;
        }
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        std::rename(temp.c_str(), path.c_str());
        if (folderSync) {
            const int folder = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
            fsync(folder);
            close(folder);
        }
    }
}
BENCHMARK(BM_BareWriteFsyncRename)->Arg(0)->Arg(1)->UseRealTime();

void BM_LoadGameData(benchmark::State& state) {
    Folder dir;
    const std::string path = dir.path + "/test3.dat";
    kickback::SaveGameData(path, Played());
    for (auto _ : state) {
        auto d = kickback::LoadGameData(path);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_LoadGameData);

void BM_DecodeGameData(benchmark::State& state) {
    const auto bytes = kickback::EncodeGameData(Played());
    for (auto _ : state) {
        auto d = kickback::DecodeGameData(bytes);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_DecodeGameData);

void BM_EncodeGameData(benchmark::State& state) {
    const GameData d = Played();
    for (auto _ : state) {
        auto b = kickback::EncodeGameData(d);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_EncodeGameData);

}  // namespace
