// A run of the headless game once the scene's opening cover is gone, with handles on its gun and
// ways to hold the gun in flight. The run's tests and the world's tests both drive one.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/camera/camera_script.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/world/crear_suelo.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {

struct GameRun {
    explicit GameRun(TestGameOptions o = {}) : game(std::move(o)) { game.RunUntilUncovered(); }
    TestGame game;

    kb::GameObject& Gun() { return *game.FindWithTag("Player"); }
    PlayerScript& Player() { return *Gun().Get<PlayerScript>(); }
    kb::Rigidbody& Body() { return *Gun().Get<kb::Rigidbody>(); }
    GameManager& Manager() { return *GameManager::instance; }
    kb::PhysicsWorld& World() { return *game.Host().FindService<kb::PhysicsWorld>(); }
    std::string Bullets() { return Manager().txtBullets->GetText(); }
    std::string Metres() { return Manager().txtMetros->GetText(); }

    // Live objects with this tag (Count) or name (CountNamed).
    int CountWhere(const std::function<bool(const kb::GameObject&)>& match) {
        int n = 0;
        for (auto& o : game.Host().Objects())
            if (!o->Destroyed() && match(*o)) ++n;
        return n;
    }
    int Count(const std::string& tag) {
        return CountWhere([&](const kb::GameObject& o) { return o.Tag() == tag; });
    }
    int CountNamed(const std::string& name) {
        return CountWhere([&](const kb::GameObject& o) { return o.Name() == name; });
    }

    // Holds the gun in the air at height 10, past its first shot and so out of the ground rule,
    // weightless, without drag, moving at `velocity`.
    void Launch(kb::Vec2 velocity = {25, 0}) { Hold(10, velocity); }
    // The same at height y, with the intro over and no spin: the camera follows and terrain
    // grows.
    void Fly(float y, kb::Vec2 v) {
        if (kb::GameObject* cam = game.Find("Main Camera"))
            if (auto* cs = cam->Get<CameraScript>()) cs->EndIntro();
        Body().SetAngularVelocity(0);
        Hold(y, v);
    }
    // Flies on to world x, level and unspun, never running out of bullets.
    void FlyTo(float x, float y = 12, float speed = 120) {
        Fly(y, {speed, 0});
        while (Gun().GetNode().Position().x < x) {
            Player().totBullets = 3;
            Body().SetVelocity({speed, 0});
            Body().SetAngularVelocity(0);
            Gun().GetNode().SetRotation(0);
            game.RunFrames(1);
        }
    }

    // Active terrain pieces of one kind, ordered by x.
    std::vector<kb::GameObject*> Pieces(int32_t kind) {
        std::vector<kb::GameObject*> out;
        for (auto& o : game.Host().Objects())
            if (auto* c = o->Get<CrearSuelo>(); c && c->nSuelo == kind && o->ActiveInHierarchy())
                out.push_back(o.get());
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) {
            return a->GetNode().Position().x < b->GetNode().Position().x;
        });
        return out;
    }

private:
    void Hold(float y, kb::Vec2 v) {
        Player().primerTiro = false;
        Body().SetGravityScale(0);
        Body().SetDrag(0);
        Body().SetAngularDrag(0);
        Gun().GetNode().SetPosition({Gun().GetNode().Position().x, y, 0});
        Body().SetVelocity(v);
    }
};

}  // namespace kickback
