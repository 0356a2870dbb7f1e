/*
 * Attaches the offer's behaviour to a panel that is already laid out, finding its buttons by name,
 * then creates the object that holds the coin button and its label. The panel's children must
 * exist before this runs, since the search happens once.
 */
#include "game/scenes/ads_wiring.hpp"

#include <functional>

#include "game/ads/applovin_button.hpp"
#include "game/ads/watch_video.hpp"
#include "game/scenes/menu_build.hpp"
#include "platform/ui/text.hpp"

namespace kickback {

namespace {

kb::GameObject* FindBelow(kb::GameObject& root, const std::string& name) {
    for (kb::Node* child : root.GetNode().Children()) {
        // Depth first: a child is tested before its own children, and the first match wins. The
        // root itself is not tested.
        if (child->Object().Name() == name) return &child->Object();
        if (kb::GameObject* found = FindBelow(child->Object(), name)) return found;
    }
    return nullptr;
}

}  // namespace

void WireUpgradeScreenAds(kb::Host& host, kb::GameObject& panel, kb::GameObject& coinButton,
                          kb::Text& coinLabel) {
    auto& watch = panel.Add<WatchVideo>();
    // A button that is not found is skipped, and the rest is still wired.
    if (kb::GameObject* b = FindBelow(panel, "BtnWatch")) menu::Bind(*b, watch, "WathcVideo");
    if (kb::GameObject* b = FindBelow(panel, "BtnClose")) menu::Bind(*b, watch, "Close");

    auto& videos = host.Create("ApplovinButton").Add<ApplovinButton>();
    videos.VideoButtons.push_back(&coinButton);
    videos.TextButtons.push_back(&coinLabel);
}

}  // namespace kickback
