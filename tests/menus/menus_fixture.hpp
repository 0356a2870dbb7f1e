// The menus in the headless game: open a scene, wait for its cover to lift, tap what is drawn.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/menus/transition.hpp"
#include "game/sounds/game_clips.hpp"
#include "platform/input/pointer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {

inline std::unique_ptr<GameData> Record(const std::function<void(GameData&)>& edit = {}) {
    return RecordWith(edit);
}

// A menu scene, opened: first frames done and the opening cover gone.
struct Menu {
    // `window`: a 1280x720 software frame behind the host, so that taps go through the canvas's
    // scaling to real window pixels (frames are laid out for it but not drawn, to stay quick).
    explicit Menu(const std::string& scene, std::unique_ptr<GameData> record = nullptr,
                  uint64_t seed = 1, bool window = false)
        : game([&] {
              TestGameOptions o;
              o.scene = scene;
              o.seed = seed;
              o.draw = window;
              o.record = std::move(record);
              return o;
          }()) {
        if (auto* r = game.Host().FindService<kb::Renderer>()) r->SetDrawing(false);
        game.RunSeconds(0.6f);
    }

    kb::GameObject& Obj(const std::string& name) {
        kb::GameObject* o = game.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // A descendant by path of names, "Update2/BtnBuy/TxtPrecio", active or not.
    kb::GameObject* Path(const std::string& path) {
        kb::Node* n = nullptr;
        size_t start = 0;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (!n) {
                for (auto& o : game.Host().Objects())
                    if (!o->Destroyed() && o->Name() == part) {
                        n = &o->GetNode();
                        break;
                    }
            } else {
                n = n->FindChild(part);
            }
            if (!n || slash == std::string::npos) break;
            start = slash + 1;
        }
        return n ? &n->Object() : nullptr;
    }
    std::string TextOf(const std::string& path) {
        kb::GameObject* o = Path(path);
        return o && o->Get<kb::Text>() ? o->Get<kb::Text>()->GetText() : "<none>";
    }
    // Presses the pointer where the element is drawn and releases it a frame later, as a finger
    // or the mouse does; runs both frames.
    void Tap(const std::string& path) {
        kb::GameObject* o = Path(path);
        ASSERT_NE(o, nullptr) << path;
        auto at = kb::Canvas::ScreenCentreOf(*o);
        ASSERT_TRUE(at) << path << " is not on screen";
        kb::pointer::Press(game.Host().Input(), *at);
        game.RunFrames(1);
        kb::pointer::Release(game.Host().Input(), *at);
        game.RunFrames(1);
    }
    int Heard(const kb::Clip& clip) { return game.Audio().CountPlayed(clip->name); }
    int HeardAll() { return static_cast<int>(game.Audio().Played().size()); }

    TestGame game;
};

}  // namespace kickback
