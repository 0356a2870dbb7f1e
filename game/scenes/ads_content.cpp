/*
 * Builds the video offer as a dimmed backdrop with a card on top, holding the title, the reward
 * and two buttons. Both buttons call the WatchVideo added to the panel at the start, so it has to
 * exist before they are built. The finished panel is handed back switched off, for the caller to
 * open.
 */
#include "game/scenes/ads_content.hpp"

#include "game/ads/watch_video.hpp"
#include "game/art/art.hpp"
#include "game/scenes/hud_content.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace kickback {

kb::GameObject& BuildWatchVideoPanel(ui::Builder& b, kb::GameObject& canvas) {
    kb::GameObject& panel = b.Panel(canvas, "MenuWatch");
    auto& watch = panel.Add<WatchVideo>();

    // The screen beneath takes no presses while the offer is open.
    kb::GameObject& dim = b.Bar(panel, "Dim", {0.5f, 0.5f}, {0, 0}, {1920 * 2, 1080 * 2},
                                kb::Color::Rgb(0x0b1830, 0.6f));
    // The backdrop is twice 1920 by 1080 and centred, so it still reaches the edges of a view
    // wider or taller than 16:9.
    dim.Get<kb::Image>()->raycastTarget = true;
    dim.Get<kb::Image>()->cornerRadius = 0;

    kb::GameObject& card =
        b.Bar(panel, "Card", {0.5f, 0.5f}, {0, 0}, {820, 600}, kb::Color::Rgb(0x1d2b44, 0.97f));
    card.Get<kb::Image>()->cornerRadius = 48;
    // The card takes presses too, so one that lands between its buttons stops here.
    card.Get<kb::Image>()->raycastTarget = true;

    b.Label(card, "TxtTitle", "FREE COINS", {0.5f, 1}, {0, -80}, 72).Get<kb::Text>()->color =
        kb::Color::Rgb(0xffd23f);
    b.Icon(card, "CoinIcon", art::IconCoin(), {0.5f, 1}, {-120, -225}, {130, 130});
    std::string amount = "+";  // appended, not "+" + …: g++ 12 warns falsely on that form
    // The figure comes from the same constant WatchVideo exposes, so changing kCoins changes the
    // label as well.
    amount += std::to_string(WatchVideo::kCoins);
    b.Label(card, "TxtAmount", amount, {0.5f, 1}, {-35, -225}, 110, kb::TextAlign::Left);
    b.Label(card, "TxtOffer", "Watch a short video", {0.5f, 1}, {0, -345}, 44);

    // The button's own text is empty because an icon and a separate label are placed side by side
    // inside it.
    kb::GameObject& watchBtn = BuildButton(b, card, "BtnWatch", "", {0.5f, 0}, {0, 110}, {420, 130},
                                           kb::Color::Rgb(0xf08c00), watch, "WathcVideo");
    b.Icon(watchBtn, "VideoIcon", art::IconVideo(), {0.5f, 0.5f}, {-120, 0}, {84, 84});
    b.Label(watchBtn, "BtnWatchLabel", "WATCH", {0.5f, 0.5f}, {45, 0}, 56);

    kb::GameObject& close = BuildButton(b, card, "BtnClose", "X", {1, 1}, {-20, -20}, {96, 96},
                                        kb::Color::Rgb(0xe03131), watch, "Close");
    // Half of the button's 96 units, which makes it a circle.
    close.Get<kb::Image>()->cornerRadius = 48;

    panel.SetActive(false);
    return panel;
}

}  // namespace kickback
