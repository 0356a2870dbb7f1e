// Saving and loading the player record. SaveGameData is compared with a bare write + fflush +
// fsync + rename of the same bytes (goal: at most 1.2x), and with the same plus the folder fsync
// that makes the rename itself durable, which is what SaveGameData does; and what a save costs
// the frame that makes it when the save writer has it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"
#include "platform/nrbf/nrbf.hpp"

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

// What a save costs the frame that makes it with the save writer running: the call alone, the
// queue then flushed outside the timing, so that every call finds the writer idle, as a frame
// does between a game's saves. Against BM_SaveGameData: the wait the writer takes off the frame.
void BM_SaveGameDataQueued(benchmark::State& state) {
    Folder dir;
    const std::string path = dir.path + "/test3.dat";
    const GameData d = Played();
    kb::StartSaveWriter();
    for (auto _ : state) {
        if (!kickback::SaveGameData(path, d)) state.SkipWithError("save failed");
        state.PauseTiming();
        kb::FlushSaves();
        state.ResumeTiming();
    }
    kb::StopSaveWriter();
}
BENCHMARK(BM_SaveGameDataQueued)->UseRealTime();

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

// A hostile stream: `records` objects that all refer back to one class with a 2000-byte member
// name. The reader's time must grow with the stream's size alone (bytes/s stays flat across the
// sizes) and it stops at its memory budget.
std::vector<uint8_t> Amplified(int64_t records) {
    kb::nrbf::Writer w;
    w.Header();
    w.BinaryLibrary(2, "L");
    const std::vector<kb::nrbf::MemberInfo> member = {{std::string(2000, 'n'),
                                                       kb::nrbf::BinaryType::Primitive,
                                                       kb::nrbf::PrimitiveType::Boolean,
                                                       {},
                                                       0}};
    w.ClassWithMembersAndTypes(1, "C", member, 2);
    w.Boolean(true);
    for (int64_t k = 0; k < records; ++k) {
        w.Byte(1);
        w.Int32(static_cast<int32_t>(k + 2));
        w.Int32(1);
        w.Boolean(false);
    }
    w.MessageEnd();
    return w.Take();
}

void BM_ReadAmplifiedStream(benchmark::State& state) {
    const auto bytes = Amplified(state.range(0));
    for (auto _ : state) {
        auto g = kb::nrbf::Read(bytes);
        benchmark::DoNotOptimize(g);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadAmplifiedStream)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// What a start-up costs the save path: the leftover check, the read and the first save.
void BM_KeeperLoadThenSave(benchmark::State& state) {
    Folder dir;
    const std::string path = dir.path + "/test3.dat";
    kickback::SaveGameData(path, Played());
    for (auto _ : state) {
        kickback::SaveFileKeeper keeper(path, [](const std::string&) {});
        auto d = keeper.Load();
        if (!d || !keeper.Save(*d)) state.SkipWithError("load or save failed");
    }
}
BENCHMARK(BM_KeeperLoadThenSave)->UseRealTime();

}  // namespace
