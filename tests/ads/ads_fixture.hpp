// A small scene for the ad service: a set of video buttons and coin labels, the watch-video
// panel and the scene's transition. The kept singletons (save owner, sound manager, ad service)
// come from the game's first scene.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/ads/applovin_ads.hpp"
#include "game/ads/applovin_button.hpp"
#include "game/ads/watch_video.hpp"
#include "game/data/save_load.hpp"
#include "game/scenes/menu_build.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/test_game.hpp"

namespace kickback::adtest {

inline void BuildAdsScene(kb::Host& host) {
    kb::GameObject& set = host.Create("VideoSet");
    auto& buttons = set.Add<ApplovinButton>();
    for (const char* name : {"Video1", "Video2"})
        buttons.VideoButtons.push_back(&host.Create(name, &set.GetNode()));
    for (const char* name : {"Coins1", "Coins2"})
        buttons.TextButtons.push_back(&host.Create(name, &set.GetNode()).Add<kb::Text>("?"));
    host.Create("WatchPanel").Add<WatchVideo>();
    menu::AddTransition(host);
}

struct AdsGame {
    explicit AdsGame(std::unique_ptr<GameData> record = nullptr)
        : game(TestGameOptions{.record = std::move(record), .scriptedAds = true}) {
        game.Host().RegisterScene("Ads", BuildAdsScene);
        game.Host().RegisterScene("Update", [](kb::Host& h) { h.Create("UpdateMarker"); });
        game.Host().LoadSceneNow("Ads");
        game.RunFrames(1);
        game.RunSeconds(kOpening);
    }

    // Long enough for a scene's opening to uncover it, after which it may be left.
    static constexpr float kOpening = 1.0f;

    kb::ScriptedAdSdk& Sdk() { return *game.Ads(); }
    ApplovinAds& Ads() { return *ApplovinAds::instance; }
    // Fires the SDK's initialised event and delivers it.
    void Initialise() {
        Sdk().FireInitialized();
        game.RunFrames(1);
    }
    bool VideoShown(const char* name) { return game.Find(name) != nullptr; }
    std::string CoinLabel(const char* name) {
        return game.Find("VideoSet")
            ->GetNode()
            .FindChild(name)
            ->Object()
            .Get<kb::Text>()
            ->GetText();
    }
    TestGame game;
};

}  // namespace kickback::adtest
