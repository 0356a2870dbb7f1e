/*
 * Binds the panel's two buttons to its methods and hides the panel on either press. The video
 * button's coins are not added here: ShowReward only records them as pending, and nothing is
 * recorded without a ready video.
 */
#include "game/ads/watch_video.hpp"

#include "game/ads/applovin_ads.hpp"
#include "game/audio/sound_manager.hpp"

namespace kickback {

void WatchVideo::OnCreate() {
    Operation("Close", [this] { Close(); });
    Operation("WathcVideo", [this] { WathcVideo(); });
}

void WatchVideo::Close() {
    if (SoundManager::instance) SoundManager::instance->Touch();
    Object().SetActive(false);
}

void WatchVideo::WathcVideo() {
    if (ApplovinAds::instance) ApplovinAds::instance->ShowReward(RewardKind::Coins, kCoins);
    if (SoundManager::instance) SoundManager::instance->Touch();
    // Hidden whether or not a video could be shown.
    Object().SetActive(false);
}

}  // namespace kickback
