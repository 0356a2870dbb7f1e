// The objects kept across scene loads. Every scene builds them, so that the game can start in
// any scene; the first copies register and stay, the copies of every later load remove
// themselves on creation.
#include "game/ads/applovin_ads.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/data/save_load.hpp"
#include "game/run/global_vars.hpp"
#include "game/scenes/setup.hpp"

namespace kickback {

void BuildPersistentObjects(kb::Host& host) {
    // The sound manager first: the save owner's first frame mutes it from the stored switches.
    host.Create("SoundManager").Add<SoundManager>();
    host.Create("SaveLoad").Add<SaveLoad>();
    host.Create("GlobalVars").Add<GlobalVars>();
    host.Create("ApplovinAds").Add<ApplovinAds>();
}

}  // namespace kickback
