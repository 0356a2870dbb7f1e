// Small scenes for the results panel: a run manager whose score the test sets, and the panel
// as the game builds it. The kept singletons come from the game's first scene.
#pragma once

#include <cmath>
#include <memory>

#include "game/ads/applovin_ads.hpp"
#include "game/data/distances.hpp"
#include "game/data/save_load.hpp"
#include "game/hud/game_over_script.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/game_manager.hpp"
#include "game/scenes/hud_content.hpp"
#include "game/scenes/menu_build.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/test_game.hpp"

namespace kickback::hudtest {

inline void BuildResultsScene(kb::Host& host) {
    ui::Builder b(host);
    kb::GameObject& canvas = b.Canvas("Canvas");
    kb::GameObject& results = BuildResultsPanel(b, canvas);
    auto& gm = host.Create("GameManager").Add<GameManager>();
    gm.goGameOver = &results;
    gm.onRunEnded = RunDirector::EndRunOf(host);
    menu::AddTransition(host);
}

// The world x whose metres are exactly `score` (the run manager scores 0.75 × x in floats).
inline float WorldXFor(float score) {
    float x = score / kMetresPerUnit;
    for (int i = 0; i < 64 && x * kMetresPerUnit != score; ++i)
        x = std::nextafter(x, x * kMetresPerUnit < score ? 1e30f : -1e30f);
    return x;
}

struct ResultsGame {
    // The ad network is a scripted one unless `localAds` asks for the desktop's local network.
    explicit ResultsGame(std::unique_ptr<GameData> record = nullptr, bool localAds = false)
        : game(TestGameOptions{.record = std::move(record), .scriptedAds = !localAds}) {
        game.Host().RegisterScene("Results", BuildResultsScene);
        game.Host().RegisterScene("Update", [](kb::Host& h) { h.Create("UpdateMarker"); });
        game.Host().LoadSceneNow("Results");
        game.RunFrames(1);
        game.RunSeconds(1.0f);  // the scene's opening uncovers it
    }

    // Ends a run that scored `score` and runs until the panel has had its first frame.
    void EndRun(float score) {
        if (score > 0) GameManager::instance->SetMetrosText(WorldXFor(score));
        GameManager::instance->GameOver();
        game.RunSeconds(0.25f);
        game.RunFrames(2);
    }

    // Ends a run that scored `score` and runs to the frame in which the panel opens (has its
    // first frame).
    void OpenPanel(float score) {
        if (score > 0) GameManager::instance->SetMetrosText(WorldXFor(score));
        GameManager::instance->GameOver();
        for (int f = 0; f < 120 && !game.Find("GameOver"); ++f)
            game.RunFrames(1);
        game.RunFrames(1);
    }

    kb::ScriptedAdSdk& Sdk() { return *game.Ads(); }
    kb::GameObject& Panel() { return *game.Find("GameOver"); }
    GameOverScript& Script() { return *Panel().Get<GameOverScript>(); }
    std::string Metros() { return Script().txtMetros->GetText(); }
    std::string Monedas() { return Script().txtMonedas->GetText(); }
    bool Arrow() { return Script().flecha->ActiveSelf(); }

    TestGame game;
};

}  // namespace kickback::hudtest
