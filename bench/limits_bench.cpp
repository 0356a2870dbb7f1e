// The game's costs against the limits the libraries under it set, each measured in the same run
// and interleaved with it (ours, then the limit, then ours again...), so that the machine's drift
// and its other load fall on both alike. Each prints `ratio` (ours / limit) and the `goal` it
// should stay under; `ours_us` and `limit_us` are the means per iteration.
//
//   kickback_bench --benchmark_filter=Limit
//
// The whole-process figures (start-up, bot runs, peak memory) are bench/whole_process.sh.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/launcher/autoplay.hpp"
#include "bench/headless_game.hpp"
#include "game/data/save_file.hpp"
#include "game/scenes/setup.hpp"
#include "game/sounds/game_clips.hpp"
#include "platform/files/files.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/renderer.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Sums of the two sides over a benchmark's iterations, and the counters they make (per item:
// `items` measured pairs an iteration).
struct Pair {
    double ours = 0, limit = 0;
    void Report(benchmark::State& state, double goal, int items = 1) const {
        double n = static_cast<double>(state.iterations()) * items;
        state.counters["ours_us"] = ours / n * 1e6;
        state.counters["limit_us"] = limit / n * 1e6;
        state.counters["ratio"] = limit > 0 ? ours / limit : 0;
        state.counters["goal"] = goal;
    }
};

// A headless run of the "Game" scene, launched by its first shot and flying.
struct Run {
    explicit Run(bool draw, std::unique_ptr<kb::RenderBackend> backend = nullptr) {
        kb::SetPersistentDataPath("/tmp/kickback-bench");  // no save is made in these frames
        host = std::make_unique<kb::Host>(kb::HostConfig{.seed = 7});
        kickback::InstallGame(*host, bench::HeadlessSetup(false));
        if (draw) renderer = &host->AddService<kb::Renderer>(*host, std::move(backend));
        host->LoadSceneNow("Game");
        Frames(90);  // the intro
        host->Input().pointerDown = true;
        Frames(30);  // mid-flight
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            host->RunFrame(1.0f / 60.0f);
    }
    std::unique_ptr<kb::Host> host;
    kb::Renderer* renderer = nullptr;
};

// ---- a frame of logic and physics against b2World::Step ---------------------------------------

// The layer matrix of the game's world, asked through the colliders the fixtures point at.
class SameLayers : public b2ContactFilter {
public:
    explicit SameLayers(const kb::PhysicsWorld& w) : world_(w) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        auto* ca = reinterpret_cast<kb::Collider*>(a->GetUserData().pointer);
        auto* cb = reinterpret_cast<kb::Collider*>(b->GetUserData().pointer);
        return ca && cb && world_.LayersCollide(ca->Layer(), cb->Layer());
    }

private:
    const kb::PhysicsWorld& world_;
};

// A bare Box2D world holding copies of every body and fixture of `from`, as they are now.
std::unique_ptr<b2World> CopyOf(const b2World& from) {
    auto to = std::make_unique<b2World>(from.GetGravity());
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.gravityScale = b->GetGravityScale();
        def.bullet = b->IsBullet();
        def.fixedRotation = b->IsFixedRotation();
        def.awake = b->IsAwake();
        def.enabled = b->IsEnabled();
        def.allowSleep = b->IsSleepingAllowed();
        b2Body* copy = to->CreateBody(&def);
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            fd.userData = const_cast<b2Fixture*>(f)->GetUserData();  // 2.4 has no const getter
            copy->CreateFixture(&fd);
        }
        b2MassData md;
        b->GetMassData(&md);
        if (def.type == b2_dynamicBody) copy->SetMassData(&md);
    }
    return to;
}

// A whole headless frame mid-flight (behaviours, physics ticks, the step with its pose sync and
// contacts, frame ticks, routines; no drawing) against stepping a bare world of the same bodies.
// Goal: at most 1.5x.
void BM_LimitGameFrameAgainstBox2DStep(benchmark::State& state) {
    constexpr int kFrames = 60;
    Pair sum;
    for (auto _ : state) {
        Run run(false);
        auto& world = *run.host->FindService<kb::PhysicsWorld>();
        std::unique_ptr<b2World> bare = CopyOf(world.Box2DWorld());
        SameLayers filter(world);
        bare->SetContactFilter(&filter);
        double ours = 0;
        for (int i = 0; i < kFrames; ++i) {
            auto t0 = Clock::now();
            run.host->RunFrame(1.0f / 60.0f);
            auto t1 = Clock::now();
            bare->Step(1.0f / 60.0f, 8, 3);
            auto t2 = Clock::now();
            ours += Seconds(t0, t1);
            sum.limit += Seconds(t1, t2);
        }
        sum.ours += ours;
        state.SetIterationTime(ours / kFrames);
    }
    sum.Report(state, 1.5, kFrames);
}
// Time: one frame of ours. Each iteration builds a fresh run, so every one measures the same
// second of flight.
BENCHMARK(BM_LimitGameFrameAgainstBox2DStep)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- the bot's whole game loop against Box2D's steps of the same flight ------------------------

// The bot plays whole runs through the menus, headless as the launcher plays it (nothing drawn,
// saves on the folder below): everything the game does a frame, against the part of it spent
// inside b2World::Step on those very frames. Also prints game seconds per wall second. Goal: at
// most 1.5x.
void BM_LimitBotLoopAgainstBox2DStep(benchmark::State& state) {
    const int runs = static_cast<int>(state.range(0));
    Pair sum;
    double gameSeconds = 0;
    for (auto _ : state) {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "kb-bench-bot";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        kb::SetPersistentDataPath(dir.string());
        kb::Host host(kb::HostConfig{.seed = 1});
        kickback::GameSetup setup = bench::HeadlessSetup(true);
        setup.adSeed = 1 ^ 0x9e3779b97f4a7c15ull;
        kickback::InstallGame(host, setup);
        host.LoadSceneNow(kickback::kFirstScene);
        if (auto* r = host.FindService<kb::Renderer>()) r->SetDrawing(false);
        auto& world = *host.FindService<kb::PhysicsWorld>();
        world.MeasureBox2D(true);  // two clock reads a step, on Box2D's side only
        kickback::Autoplay bot(runs);
        auto t0 = Clock::now();
        while (!bot.Finished() && !bot.Stuck()) {
            bot.BeforeFrame(host);
            host.RunFrame(1.0f / 60.0f);
        }
        auto t1 = Clock::now();
        if (bot.Stuck()) state.SkipWithError(bot.StuckReason().c_str());
        sum.ours += Seconds(t0, t1);
        sum.limit += world.Box2DSeconds();
        gameSeconds += host.Time();
        state.SetIterationTime(Seconds(t0, t1));
        std::filesystem::remove_all(dir);
    }
    sum.Report(state, 1.5);
    state.counters["game_s_per_wall_s"] = sum.ours > 0 ? gameSeconds / sum.ours : 0;
}
// Time: the whole session of `runs` runs.
BENCHMARK(BM_LimitBotLoopAgainstBox2DStep)
    ->Arg(50)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- a drawn frame against the same triangles through SDL -------------------------------------

// The software backend, keeping a copy of every batch it is given.
class Recording : public kb::RenderBackend {
public:
    struct Batch {
        std::vector<kb::DrawVertex> vertices;
        kb::TexturePtr texture;
    };
    explicit Recording(std::unique_ptr<kb::RenderBackend> inner) : inner_(std::move(inner)) {}
    kb::IntSize OutputSize() const override { return inner_->OutputSize(); }
    void Clear(kb::Color c) override {
        batches.clear();
        inner_->Clear(c);
    }
    void DrawTriangles(const std::vector<kb::DrawVertex>& v, const kb::TexturePtr& t) override {
        batches.push_back({v, t});
        inner_->DrawTriangles(v, t);
    }
    void Present() override { inner_->Present(); }
    kb::Bitmap ReadPixels() override { return inner_->ReadPixels(); }
    bool Headless() const override { return inner_->Headless(); }
    bool TexturesInMemory() const override { return inner_->TexturesInMemory(); }
    std::vector<Batch> batches;

private:
    std::unique_ptr<kb::RenderBackend> inner_;
};

// The limit: a software renderer of the same size drawing prepared SDL vertices, textures
// uploaded beforehand, with nothing of ours in between.
class BareSdl {
public:
    BareSdl(int w, int h)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer_(SDL_CreateSoftwareRenderer(surface_)) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    // A window of its own with the renderer the game asks for (vsync as the hint says).
    BareSdl(int w, int h, bool)
        : window_(
              SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, 0)),
          renderer_(window_ ? SDL_CreateRenderer(
                                  window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                            : nullptr) {
        if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    ~BareSdl() {
        Forget();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        if (window_) SDL_DestroyWindow(window_);
    }
    bool Ok() const { return renderer_ != nullptr; }
    // Converts a recorded frame (not timed).
    void Prepare(const std::vector<Recording::Batch>& batches) {
        Forget();
        for (const auto& b : batches) {
            Prepared p;
            for (const kb::DrawVertex& v : b.vertices)
                p.vertices.push_back({{v.position.x, v.position.y},
                                      {v.color.r, v.color.g, v.color.b, v.color.a},
                                      {v.uv.x, v.uv.y}});
            for (size_t i = 0; i < p.vertices.size(); ++i)
                p.indices.push_back(static_cast<int>(i));
            if (b.texture && !b.texture->bitmap.Empty()) {
                const kb::Bitmap& bm = b.texture->bitmap;
                p.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                              SDL_TEXTUREACCESS_STATIC, bm.width, bm.height);
                SDL_UpdateTexture(p.texture, nullptr, bm.rgba.data(), bm.width * 4);
                SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            }
            frame_.push_back(std::move(p));
        }
    }
    void Draw() {
        SDL_SetRenderDrawColor(renderer_, 30, 60, 90, 255);
        SDL_RenderClear(renderer_);
        for (const Prepared& p : frame_)
            SDL_RenderGeometry(renderer_, p.texture, p.vertices.data(),
                               static_cast<int>(p.vertices.size()), p.indices.data(),
                               static_cast<int>(p.indices.size()));
        SDL_RenderPresent(renderer_);
    }

private:
    struct Prepared {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        SDL_Texture* texture = nullptr;
    };
    void Forget() {
        for (Prepared& p : frame_)
            if (p.texture) SDL_DestroyTexture(p.texture);
        frame_.clear();
    }
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<Prepared> frame_;
};

// Each iteration one frame of `run`, drawn by ours (Render, then `finish`) against `bare`
// drawing the very triangles that frame produced: the pair reported against a goal of 1.1x.
template <class Finish>
void DrawnFramesAgainstBare(benchmark::State& state, Run& run, Recording& rec, BareSdl& bare,
                            Finish finish) {
    Pair sum;
    int triangles = 0;
    for (auto _ : state) {
        run.Frames(1);
        auto t0 = Clock::now();
        run.renderer->Render();
        finish();
        auto t1 = Clock::now();
        bare.Prepare(rec.batches);
        triangles = run.renderer->LastStats().triangles;
        auto t2 = Clock::now();
        bare.Draw();
        auto t3 = Clock::now();
        sum.ours += Seconds(t0, t1);
        sum.limit += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    sum.Report(state, 1.1);
    state.counters["triangles"] = triangles;
}

// A frame of the flight drawn at 1280x720 by the software backend (gathering, culling, sorting,
// placing and batching the drawables, then SDL) against SDL drawing the very triangles that frame
// produced. Goal: at most 1.1x.
void BM_LimitDrawnFrameAgainstBareSdl(benchmark::State& state) {
    auto recording = std::make_unique<Recording>(kb::MakeSoftwareBackend(1280, 720, nullptr));
    Recording* rec = recording.get();
    Run run(true, std::move(recording));
    run.renderer->SetDrawing(false);  // drawn here, by hand
    BareSdl bare(1280, 720);
    DrawnFramesAgainstBare(state, run, *rec, bare, [] {});
    state.counters["culled"] = run.renderer->LastStats().culled;
}
// Time: one drawn frame of ours.
BENCHMARK(BM_LimitDrawnFrameAgainstBareSdl)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same in a window (needs a display: run under Xvfb), vsync off on both sides so that the
// frames are the work and not the wait: the window backend (gathering, culling, sorting, placing,
// batching, then SDL) against another window's renderer drawing the very triangles that frame
// produced. Goal: at most 1.1x.
void BM_LimitWindowFrameAgainstBareSdl(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    kb::RenderConfig config;
    config.width = 1280;
    config.height = 720;
    config.headless = false;
    std::string error;
    std::unique_ptr<kb::RenderBackend> window = kb::MakeWindowBackend(config, &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    auto recording = std::make_unique<Recording>(std::move(window));
    Recording* rec = recording.get();
    Run run(true, std::move(recording));
    run.renderer->SetDrawing(false);  // drawn here, by hand
    kb::IntSize size = rec->OutputSize();
    BareSdl bare(size.width, size.height, true);
    if (!bare.Ok()) {
        state.SkipWithError("no second window");
        return;
    }
    // A window's renderer may only queue the triangles until the frame is presented: both sides
    // are timed to the end of their present.
    DrawnFramesAgainstBare(state, run, *rec, bare, [rec] { rec->Present(); });
}
BENCHMARK(BM_LimitWindowFrameAgainstBareSdl)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- a save against a bare durable write -------------------------------------------------------

struct Folder {
    Folder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kb-limit-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// The same bytes written to a temporary, flushed, fsynced, renamed into place, and the folder
// fsynced so that the rename lasts: the least a save that survives a crash can do.
bool BareDurableWrite(const std::string& folder, const std::string& path,
                      const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = fsync(fd) == 0 && ok;
    close(fd);
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return ok;
}

// SaveGameData of a played record against the bare durable write of its encoded bytes.
// Goal: at most 1.1x.
void BM_LimitSaveAgainstBareWrite(benchmark::State& state) {
    Folder ours, bare;
    kickback::GameData d;
    d.SetCoins(98765);
    d.SetBest(1234.5f);
    d.SetMundo(6);
    d.SetArma(3);
    const std::vector<uint8_t> bytes = kickback::EncodeGameData(d);
    Pair sum;
    for (auto _ : state) {
        auto t0 = Clock::now();
        bool a = kickback::SaveGameData(ours.path + "/test3.dat", d);
        auto t1 = Clock::now();
        bool b = BareDurableWrite(bare.path, bare.path + "/test3.dat", bytes);
        auto t2 = Clock::now();
        if (!a || !b) state.SkipWithError("write failed");
        sum.ours += Seconds(t0, t1);
        sum.limit += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    sum.Report(state, 1.1);
}
// Time: one save of ours.
BENCHMARK(BM_LimitSaveAgainstBareWrite)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- what the assets take -----------------------------------------------------------------------

// The synthesised clips' samples in memory, for the peak-memory comparison of whole_process.sh
// (which adds the font files; the vector art is a few kilobytes of triangles).
void BM_AssetClipBytes(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const kb::Clip& c : kickback::sounds::AllClips(kickback::sounds::Synthesize()))
            bytes += c->samples.size() * sizeof(float);
    }
    state.counters["clip_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AssetClipBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
