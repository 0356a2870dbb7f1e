// The "Update" scene: the upgrade screen, the game's main menu and its first scene.
#include <string>

#include "game/ads/watch_video.hpp"
#include "game/art/art.hpp"
#include "game/art/menu_art.hpp"
#include "game/board/board_client.hpp"
#include "game/menus/board_panel.hpp"
#include "game/menus/escape_key.hpp"
#include "game/menus/menu_settings.hpp"
#include "game/menus/transition.hpp"
#include "game/menus/ui_update_script.hpp"
#include "game/menus/update_note.hpp"
#include "game/scenes/ads_wiring.hpp"
#include "game/scenes/board_build.hpp"
#include "game/scenes/menu_build.hpp"
#include "game/scenes/setup.hpp"
#include "platform/system/system.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

namespace {

// Purchases past which a slot shows "MAX" (a slot sells its limit + 1 times): 20 each. Bullets
// go from 3 to 23. An extra bullet is the surest step out in distance once the shots are strong
// (the physics caps a body at 2 units a step, 120 a second, so more power soon stops making a
// shot faster), and the last guns are won with twenty-odd bullets. The powers grow by 2.5 % a
// purchase (1.64 times their start after 20) and every price by 35 %, so the last purchases
// cost over 40 000 coins: a ladder that lasts as long as the guns do.
const std::vector<int32_t> kMaxUpdates = {19, 19, 19, 19};

struct SlotLook {
    const char* name;
    kb::Sprite icon;
};

kb::AnimationClip Bought() {
    // A purchase: the card swells once and its level and value pop, so the step shows.
    kb::AnimationClip c;
    c.duration = 0.4f;
    for (auto p : {kb::AnimProperty::ScaleX, kb::AnimProperty::ScaleY}) {
        c.tracks.push_back({"", p, {{0, 1}, {0.12f, 1.07f}, {0.4f, 1}}});
        for (const char* child : {"Level", "Value"})
            c.tracks.push_back({child, p, {{0, 1}, {0.1f, 1.45f}, {0.4f, 1}}});
    }
    return c;
}

// A card, top to bottom: its level of the limit, the icon, the name, the value it gives now (in
// gold) and the buy button with the price.
kb::GameObject& UpgradeCard(ui::Builder& b, kb::GameObject& parent, UiUpdateScript& screen,
                            const SlotLook& look, int slot, float x) {
    // 400 tall, their tops where they were at 440 (the new-version note keeps its gap over
    // them), so that on the least tall screen (a phone held sideways less its notch's bands:
    // 905 units) the DAILY button's whole touch area fits under them.
    kb::GameObject& card = b.Bar(parent, std::string("Update") + std::to_string(slot), {0.5f, 0.5f},
                                 {x, 70}, {320, 400}, menu::kPanel);
    card.Get<kb::Image>()->cornerRadius = 36;
    kb::GameObject& level =
        menu::Label(b, card, "Level", "LV 0/20", {0.5f, 0.5f}, {0, 164}, 32, 280);
    level.Get<kb::Text>()->color = menu::kCaption;
    b.Icon(card, "Icon", look.icon, {0.5f, 0.5f}, {0, 98}, {92, 92});
    menu::Label(b, card, "Name", look.name, {0.5f, 0.5f}, {0, 26}, 40, 296);
    kb::GameObject& value = menu::Label(b, card, "Value", "", {0.5f, 0.5f}, {0, -30}, 44, 296);
    value.Get<kb::Text>()->color = kb::Color::Rgb(0xffd23f);

    kb::GameObject& buy =
        menu::Button(b, card, "BtnBuy", {0.5f, 0.5f}, {0, -130}, {270, 112}, menu::kGreen, &screen,
                     kPurchases[static_cast<size_t>(slot)].operation);
    kb::GameObject& coin = b.Icon(buy, "Coin", art::IconCoin(), {0.5f, 0.5f}, {-82, 0}, {64, 64});
    kb::GameObject& price = menu::Label(b, buy, "TxtPrecio", "", {0.5f, 0.5f}, {30, 0}, 50, 170);
    card.Add<kb::Animator>().AddState("Bought", Bought());
    screen.btnUpdate.push_back(buy.Get<kb::Button>());
    screen.txtPrecio.push_back(price.Get<kb::Text>());
    screen.txtLevel.push_back(level.Get<kb::Text>());
    screen.txtValue.push_back(value.Get<kb::Text>());
    screen.imgCoin.push_back(&coin);
    screen.cardAnimator.push_back(card.Get<kb::Animator>());
    return card;
}

// The watch-video offer. The ad service gives it and the coin button their behaviour; until a
// video is ready the coin button stays hidden, so the offer cannot be opened.
kb::GameObject& WatchPanel(ui::Builder& b, kb::GameObject& canvas) {
    kb::GameObject& panel = b.Panel(canvas, "MenuWatch");
    kb::GameObject& dim = b.Bar(panel, "Dim", {0.5f, 0.5f}, {0, 0}, {6000, 4000}, menu::kDim);
    dim.Get<kb::Image>()->cornerRadius = 0;
    dim.Get<kb::Image>()->raycastTarget = true;
    kb::GameObject& box = b.Bar(panel, "Box", {0.5f, 0.5f}, {0, 0}, {820, 560}, menu::kPanelSolid);
    box.Get<kb::Image>()->cornerRadius = 40;
    box.Get<kb::Image>()->raycastTarget = true;
    menu::Label(b, box, "Title", "FREE COINS", {0.5f, 1}, {0, -80}, 72, 640);
    b.Icon(box, "Coin", art::IconCoin(), {0.5f, 0.5f}, {-110, 20}, {130, 130});
    menu::Label(b, box, "Amount", std::to_string(WatchVideo::kCoins), {0.5f, 0.5f}, {70, 20}, 90,
                260);
    kb::GameObject& watch = menu::Button(b, box, "BtnWatch", {0.5f, 0}, {0, 110}, {420, 120},
                                         menu::kGreen, nullptr, "");
    b.Icon(watch, "Video", art::IconVideo(), {0.5f, 0.5f}, {-130, 0}, {90, 90});
    menu::Label(b, watch, "Label", "WATCH", {0.5f, 0.5f}, {40, 0}, 54, 240);
    kb::GameObject& close =
        menu::Button(b, box, "BtnClose", {1, 1}, {-20, -20}, {110, 110}, menu::kRed, nullptr, "");
    b.Icon(close, "Glyph", art::GlyphClose(), {0.5f, 0.5f}, {0, 0}, {70, 70});
    panel.SetActive(false);
    return panel;
}

kb::AnimationClip ArmoryPulse() {
    // The armory button breathes while new guns wait in it.
    kb::AnimationClip c;
    c.duration = 0.9f;
    c.loop = true;
    std::vector<kb::Keyframe> keys{{0, 1}, {0.45f, 1.09f}, {0.9f, 1}};
    c.tracks.push_back({"", kb::AnimProperty::ScaleX, keys});
    c.tracks.push_back({"", kb::AnimProperty::ScaleY, keys});
    c.tracks.push_back({"Badge", kb::AnimProperty::Rotation, {{0, -8}, {0.45f, 8}, {0.9f, -8}}});
    return c;
}

}  // namespace

void BuildUpdateScene(kb::Host& host) {
    BuildPersistentObjects(host);
    menu::Backdrop(host);

    ui::Builder b(host);
    kb::GameObject& canvas = b.Canvas("Canvas");
    kb::GameObject& uiObj = b.Panel(canvas, "UIUpdate");
    auto& screen = uiObj.Add<UiUpdateScript>();

    // ---- top bar: best, title, coins, settings ------------------------------------------------
    b.Icon(uiObj, "BestIcon", art::IconStar(), {0, 1}, {85, -90}, {104, 104});
    kb::GameObject& best =
        menu::Label(b, uiObj, "TxtBest", "0m", {0, 1}, {150, -74}, 66, 330, kb::TextAlign::Left);
    kb::GameObject& bestCaption = menu::Label(b, uiObj, "BestCaption", "BEST", {0, 1}, {153, -128},
                                              32, 200, kb::TextAlign::Left);
    bestCaption.Get<kb::Text>()->color = menu::kCaption;

    menu::Label(b, uiObj, "Title", "KICKBACK", {0.5f, 1}, {0, -92}, 76, 470);

    kb::GameObject& gear = menu::Button(b, uiObj, "BtnSettings", {1, 1}, {-85, -90}, {116, 116},
                                        menu::kBlue, &screen, "Settings");
    b.Icon(gear, "Gear", art::IconGear(), {0.5f, 0.5f}, {0, 0}, {80, 80});

    kb::GameObject& coinBar =
        b.Bar(uiObj, "CoinBar", {1, 1}, {-370, -90}, {330, 96}, kb::Color::Rgb(0x000000, 0.35f));
    b.Icon(coinBar, "Coin", art::IconCoin(), {0, 0.5f}, {0, 0}, {104, 104});
    kb::GameObject& coins = menu::Label(b, coinBar, "TxtCoins", "0", {0.5f, 0.5f}, {0, 0}, 60, 220);
    kb::GameObject& addCoins = menu::Button(b, coinBar, "BtnAddCoins", {1, 0.5f}, {0, 0}, {84, 84},
                                            menu::kGreen, &screen, "AddCoins");
    b.Icon(addCoins, "Plus", art::GlyphPlus(), {0.5f, 0.5f}, {0, 0}, {52, 52});
    addCoins.SetActive(false);
    // Under the coins: what the start paid of a run the last session left unpaid.
    kb::GameObject& payout = b.Bar(uiObj, "PayoutNotice", {1, 1}, {-500, -178}, {610, 58},
                                   kb::Color::Rgb(0x000000, 0.45f));
    payout.Get<kb::Image>()->cornerRadius = 29;
    kb::GameObject& payoutText =
        menu::Label(b, payout, "TxtPayout", "", {0.5f, 0.5f}, {0, 0}, 34, 580);
    payoutText.Get<kb::Text>()->color = kb::Color::Rgb(0xffd23f);
    payout.SetActive(false);
    screen.payoutNotice = &payout;
    screen.txtPayout = payoutText.Get<kb::Text>();

    // Under the title: a newer version is installed (the browser's offline copy). A thin strip
    // to look at, in the gap over the cards that the widest windows leave (56 units at 21:9);
    // its touch area reaches up over the title to the top edge, so that a thumb hits it (186
    // units: 74 CSS pixels on a phone held sideways), and no further sideways than the coins
    // leave at 4:3. It waits while the payout notice holds the row.
    auto& updateNote = uiObj.Add<UpdateNote>();
    kb::GameObject& newVersion =
        menu::Button(b, uiObj, "BtnNewVersion", {0.5f, 1}, {0, -103}, {580, 186},
                     kb::Color::Rgb(0x000000, 0), &updateNote, "RestartForUpdate");
    kb::GameObject& strip =
        b.Bar(newVersion, "Strip", {0.5f, 0}, {0, 23}, {580, 46}, kb::Color::Rgb(0x000000, 0.45f));
    kb::GameObject& newVersionText =
        menu::Label(b, strip, "TxtNewVersion", UpdateNote::kText, {0.5f, 0.5f}, {0, 0}, 31, 560);
    newVersionText.Get<kb::Text>()->color = kb::Color::Rgb(0xffd23f);
    updateNote.note = &newVersion;
    updateNote.sharesPlaceWith = &payout;
    newVersion.SetActive(false);

    // ---- the four upgrades --------------------------------------------------------------------
    const SlotLook looks[kUpgradeSlotsSold] = {
        {"BULLETS", art::IconBullet()},
        {"SHOT POWER", art::IconUpgrade()},
        {"FIRST SHOT", art::IconStar()},
        {"BOX POWER", art::AmmoBox()},
    };
    kb::GameObject& cards = b.Panel(uiObj, "Updates");
    for (int slot = 0; slot < kUpgradeSlotsSold; ++slot) {
        kb::GameObject& card = UpgradeCard(b, cards, screen, looks[slot], slot,
                                           -525.0f + 350.0f * static_cast<float>(slot));
        // The bullets card's value is the bullets label the screen keeps up to date.
        if (slot == 0)
            screen.txtBullets = card.GetNode().FindChild("Value")->Object().Get<kb::Text>();
    }
    screen.maxUpdates = kMaxUpdates;

    // ---- the daily world: the same world for every player today, with the day's best ---------
    // Between the cards and PLAY: on the least tall screen the cards come down to 322 units
    // above the bottom and PLAY reaches up to 205, so the button's touch area (210 to 322, its
    // picture 224 to 308) keeps clear of both.
    kb::GameObject& daily = menu::Button(b, uiObj, "BtnDaily", {0.5f, 0}, {0, 266}, {460, 84},
                                         menu::kBlue, &screen, "OpenDaily");
    // The gun every player flies today.
    kb::GameObject& dailyGun =
        b.Icon(daily, "Gun", art::Gun(1).sprite, {0.5f, 0.5f}, {-175, 0}, {96, 60});
    dailyGun.Get<kb::Image>()->preserveAspect = true;
    screen.imgDailyGun = dailyGun.Get<kb::Image>();
    kb::GameObject& dailyText =
        menu::Label(b, daily, "TxtDaily", "DAILY", {0.5f, 0.5f}, {30, 0}, 44, 370);
    screen.txtDaily = dailyText.Get<kb::Text>();

    // ---- bottom row: armory, play, more games -------------------------------------------------
    kb::GameObject& play = menu::Button(b, uiObj, "BtnPlay", {0.5f, 0}, {0, 125}, {440, 160},
                                        menu::kGreen, &screen, "PlayGame");
    b.Icon(play, "Glyph", art::GlyphPlay(), {0.5f, 0.5f}, {-120, 0}, {84, 84});
    menu::Label(b, play, "Label", "PLAY", {0.5f, 0.5f}, {40, 0}, 84, 260);

    kb::GameObject& armory = menu::Button(b, uiObj, "BtnArmory", {0.5f, 0}, {-490, 125}, {380, 136},
                                          menu::kOrange, &screen, "ShopButton");
    // The gun the next run flies, whichever it is (set on the first frame).
    kb::GameObject& armoryGun =
        b.Icon(armory, "Gun", art::Gun(1).sprite, {0.5f, 0.5f}, {-120, 0}, {120, 80});
    armoryGun.Get<kb::Image>()->preserveAspect = true;
    screen.imgArmoryGun = armoryGun.Get<kb::Image>();
    for (int n = 1; n <= art::GunCount(); ++n)
        screen.sprGuns.push_back(art::Gun(n).sprite);
    menu::Label(b, armory, "Label", "ARMORY", {0.5f, 0.5f}, {55, 0}, 44, 240);
    kb::GameObject& badge =
        b.Bar(armory, "Badge", {1, 1}, {-14, -14}, {78, 78}, kb::Color::Rgb(0xe8413c));
    kb::GameObject& newGuns = menu::Label(b, badge, "TxtNewGuns", "", {0.5f, 0.5f}, {0, 0}, 46, 70);
    auto& armoryAnim = armory.Add<kb::Animator>();
    armoryAnim.AddState("BtnArmory", ArmoryPulse());

    kb::GameObject& more = menu::Button(b, uiObj, "BtnMoreGames", {0.5f, 0}, {490, 125}, {380, 136},
                                        menu::kPurple, &screen, "MoreGames");
    b.Icon(more, "Glyph", art::GlyphMoreGames(), {0.5f, 0.5f}, {-145, 0}, {60, 60});
    menu::Label(b, more, "Label", "MORE GAMES", {0.5f, 0.5f}, {40, 0}, 34, 260);
    // Where this build has no link to open (the desktop), the button says so by its look.
    if (auto* sys = host.FindService<kb::SystemService>())
        more.Get<kb::Button>()->interactable =
            !MoreGamesLink(sys->Platform(), MoreGamesHost()).empty();

    // ---- panels -------------------------------------------------------------------------------
    kb::GameObject& watch = WatchPanel(b, canvas);
    WireUpgradeScreenAds(host, watch, addCoins, *coins.Get<kb::Text>());
    MenuSettings& settings = menu::SettingsPanel(b, canvas);
    // The daily board's panel, where the game has a board to show: without one, DAILY plays the
    // day's run at once and the panel could never open.
    BoardPanel* board = nullptr;
    if (const BoardClient* client = BoardClient::Of(host); client && client->On()) {
        board = &menu::DailyBoardPanel(b, canvas);
        board->playDaily = [s = kb::Ref<UiUpdateScript>(&screen)] {
            if (s) s->PlayDaily();
        };
    }
    screen.boardPanel = board;

    screen.txtBest = best.Get<kb::Text>();
    screen.txtCoins = coins.Get<kb::Text>();
    screen.txtNewGuns = newGuns.Get<kb::Text>();
    screen.armoryAnimator = &armoryAnim;
    screen.menuSettings = &settings.Object();
    screen.menuWatch = &watch;

    // Esc closes the panel on top; on the main menu itself it has nothing to go back to.
    kb::Ref<kb::GameObject> settingsRef = &settings.Object();
    kb::Ref<MenuSettings> settingsScript = &settings;
    kb::Ref<kb::GameObject> watchRef = &watch;
    kb::Ref<BoardPanel> boardRef = board;
    auto& esc = uiObj.Add<EscapeKey>();
    esc.steps.push_back({[settingsRef] { return settingsRef && settingsRef->ActiveSelf(); },
                         [settingsScript] {
                             if (settingsScript) settingsScript->Close();
                         }});
    esc.steps.push_back({[boardRef] { return boardRef && boardRef->Object().ActiveSelf(); },
                         [boardRef] {
                             if (boardRef) boardRef->Close();
                         }});
    esc.steps.push_back({[watchRef] { return watchRef && watchRef->ActiveSelf(); },
                         [watchRef] {
                             if (watchRef) watchRef->SetActive(false);
                         }});

    menu::AddTransition(host);
}

}  // namespace kickback
