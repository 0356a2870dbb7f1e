// The physics layer's cost over bare Box2D: N boxes falling onto a ground and piling up, stepped
// through PhysicsWorld (with the node sync both ways) and through a raw b2World with the same
// bodies. Goal: the wrapper within 1.1× of the raw step.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>

#include "platform/host/host.hpp"
#include "platform/physics/physics.hpp"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kSteps = 120;  // two seconds: the fall, the impacts and the pile settling
constexpr int kColumns = 20;
constexpr float kBox = 0.5f;
constexpr float kSpacing = 0.6f;

kb::Vec2 BoxPosition(int i) {
    return {(i % kColumns - kColumns / 2) * kSpacing, 2.0f + (i / kColumns) * kSpacing};
}

void BM_WrapperStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Stepping moves the boxes, so each iteration needs a fresh world to time the same fall;
        // building it is not timed.
        state.PauseTiming();
        auto host = std::make_unique<kb::Host>();
        auto& world = host->AddService<kb::PhysicsWorld>();
        kb::GameObject& ground = host->Create("ground");
        ground.Add<kb::BoxCollider>(kb::Vec2{100, 1});
        for (int i = 0; i < n; ++i) {
            kb::GameObject& o = host->Create("box");
            kb::Vec2 p = BoxPosition(i);
            o.GetNode().SetPosition({p.x, p.y, 0});
            o.Add<kb::Rigidbody>();
            o.Add<kb::BoxCollider>(kb::Vec2{kBox, kBox});
        }
        world.RealisePending();
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s)
            world.Step(*host, kStep);
        // The world is destroyed by hand while the clock is stopped; left to the end of the scope,
        // its teardown would be timed.
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    // Items are steps, 120 an iteration whatever `n` is, so rates compare only between runs with
    // the same number of boxes.
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_RawBox2DStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<b2World>(b2Vec2{0.0f, -9.81f});
        b2BodyDef gd;
        b2Body* ground = world->CreateBody(&gd);
        b2PolygonShape gs;
        // SetAsBox takes half extents: this ground is 100 wide and 1 high, with its top at y =
        // 0.5.
        gs.SetAsBox(50, 0.5f);
        b2FixtureDef gf;
        gf.shape = &gs;
        gf.friction = 0.2f;
        ground->CreateFixture(&gf);
        b2PolygonShape bs;
        bs.SetAsBox(kBox / 2, kBox / 2);
        for (int i = 0; i < n; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            kb::Vec2 p = BoxPosition(i);
            bd.position = {p.x, p.y};
            // CreateFixture clones the shape, so one `bs` serves all the boxes.
            b2FixtureDef fd;
            fd.shape = &bs;
            fd.density = 1;
            fd.friction = 0.2f;
            world->CreateBody(&bd)->CreateFixture(&fd);
        }
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s)
            world->Step(kStep, 8, 3);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

}  // namespace

BENCHMARK(BM_WrapperStep)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBox2DStep)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
