// Long flights must not slow down: a frame far along a run (x 20 000) against one near its start
// (x 500). Terrain behind the view is switched off and retired and boxes behind it go, so the two
// should cost about the same.
#include <benchmark/benchmark.h>

#include "bench/headless_game.hpp"
#include "game/camera/camera_script.hpp"
#include "game/run/player_script.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/renderer.hpp"

namespace {

constexpr float kSpeed = 150.0f;  // a fast flight: about 2.5 units a frame
constexpr float kHeight = 12.0f;

struct Flight {
    explicit Flight(bool draw) {
        bench::LoadHeadlessGame(host, true);
        host.FindService<kb::Renderer>()->SetDrawing(draw);
        host.RunFrame(1.0f / 60);
        gun = host.FindWithTag("Player");
        player = gun->Get<kickback::PlayerScript>();
        body = gun->Get<kb::Rigidbody>();
        player->primerTiro = false;
        if (auto* cam = host.Find("Main Camera")->Get<kickback::CameraScript>()) cam->EndIntro();
        body->SetGravityScale(0);
        gun->GetNode().SetPosition({gun->GetNode().Position().x, kHeight, 0});
    }
    // One frame of steady flight: level, fast, never running out of bullets.
    void Frame() {
        player->totBullets = 3;
        body->SetVelocity({kSpeed, 0});
        body->SetAngularVelocity(0);
        host.RunFrame(1.0f / 60);
    }
    void FlyTo(float x) {
        while (gun->GetNode().Position().x < x)
            Frame();
    }
    kb::Host host;
    kb::GameObject* gun;
    kickback::PlayerScript* player;
    kb::Rigidbody* body;
};

void FrameAt(benchmark::State& state, float x, bool draw) {
    Flight f(false);
    f.FlyTo(x);
    f.host.FindService<kb::Renderer>()->SetDrawing(draw);
    for (auto _ : state)
        f.Frame();
    state.counters["objects"] = static_cast<double>(f.host.ObjectCount());
    state.counters["x"] = f.gun->GetNode().Position().x;
}

// A fixed number of frames: each run first flies the whole way there, which is the slow part.
void BM_FlightFrameAt500(benchmark::State& state) {
    FrameAt(state, 500, false);
}
BENCHMARK(BM_FlightFrameAt500)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_FlightFrameAt20000(benchmark::State& state) {
    FrameAt(state, 20000, false);
}
BENCHMARK(BM_FlightFrameAt20000)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_FlightFrameDrawnAt500(benchmark::State& state) {
    FrameAt(state, 500, true);
}
BENCHMARK(BM_FlightFrameDrawnAt500)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_FlightFrameDrawnAt20000(benchmark::State& state) {
    FrameAt(state, 20000, true);
}
BENCHMARK(BM_FlightFrameDrawnAt20000)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
