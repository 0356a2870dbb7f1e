// The objects kept across scene loads. Every scene builds them, so that the game can start in
// any scene; the first copies register and stay, the copies of every later load remove
// themselves on creation.
#include "game/ads/applovin_ads.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/data/save_load.hpp"
#include "game/data/save_notice.hpp"
#include "game/run/global_vars.hpp"
#include "game/scenes/setup.hpp"
#include "game/scenes/ui_build.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

namespace {

void BuildSaveNotice(kb::Host& host) {
    // Its own canvas above every scene's (and the transition's cover), so that it shows on every
    // screen; nothing in it catches the pointer. A thin strip on the bottom edge, below the
    // menus' buttons and the run's ground, where it hides nothing a player needs.
    ui::Builder b(host);
    kb::GameObject& canvas = b.Canvas("SaveNotice", 200);
    auto& notice = canvas.Add<SaveNotice>();
    const kb::Vec2 size{1400, 56};
    kb::GameObject& panel = b.Bar(canvas, "SaveNoticePanel", {0.5f, 0}, {0, 4 + size.y * 0.5f},
                                  size, kb::Color::Rgb(0x1d2b44, 0.8f));
    kb::GameObject& label = b.Label(panel, "TxtSaveNotice", "", {0.5f, 0.5f}, {0, 0}, 32);
    label.Get<kb::UiRect>()->sizeDelta = {size.x - 40, size.y};
    label.Get<kb::Text>()->color = kb::Color::Rgb(0xffd23f);
    // A reason may name a long folder: the line shrinks to stay inside the strip.
    label.Get<kb::Text>()->bestFit = true;
    label.Get<kb::Text>()->minFontSize = 24;
    panel.SetActive(false);  // until a save fails
    notice.panel = &panel;
    notice.txtNotice = label.Get<kb::Text>();
}

}  // namespace

void BuildPersistentObjects(kb::Host& host) {
    // The sound manager first: the save owner's first frame mutes it from the stored switches.
    host.Create("SoundManager").Add<SoundManager>();
    host.Create("SaveLoad").Add<SaveLoad>();
    host.Create("GlobalVars").Add<GlobalVars>();
    host.Create("ApplovinAds").Add<ApplovinAds>();
    BuildSaveNotice(host);
}

}  // namespace kickback
