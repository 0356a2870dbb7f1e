#include "game/scenes/hud_content.hpp"

#include "game/ads/applovin_button.hpp"
#include "game/art/art.hpp"
#include "game/hud/board_hud.hpp"
#include "game/hud/game_over_script.hpp"
#include "game/hud/history_chart.hpp"
#include "game/hud/pause_menu.hpp"
#include "game/hud/replay_end.hpp"
#include "game/hud/tap_to_fire.hpp"
#include "game/hud/ui_game_script.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

namespace {

// The progress strip sits in the top right corner: the percentage, the bar, and the next gun in
// its badge at the corner, with the celebration's caption and ovals under the bar. The gun hangs
// high and left of the middle once the intro has zoomed out, and the metres stand at the top
// centre, so the corner stays clear of both at every window shape (see the layout test).
constexpr float kBarY = -170;
constexpr kb::Vec2 kBarSize{540, 34};
constexpr float kBadgeX = -115;
constexpr float kBarX = kBadgeX - 75 - 28 - kBarSize.x / 2;
constexpr int kOvals = 5;

const kb::Color kBarBack = kb::Color::Rgb(0x000000, 0.35f);
const kb::Color kBarGold = kb::Color::Rgb(0xffd23f);
const kb::Color kBarDone = kb::Color::Rgb(0x5ee07a);
const kb::Color kPanel = kb::Color::Rgb(0x1d2b44);
const kb::Color kCollect = kb::Color::Rgb(0x37b24d);
const kb::Color kDouble = kb::Color::Rgb(0xf08c00);
const kb::Color kEndRun = kb::Color::Rgb(0xc0392b);

kb::AnimationClip GunSizeIn() {
    // Swells, then shrinks away: the silhouette leaves before the picture arrives.
    kb::AnimationClip c;
    c.duration = 0.5f;
    for (auto p : {kb::AnimProperty::ScaleX, kb::AnimProperty::ScaleY})
        c.tracks.push_back({"", p, {{0, 1}, {0.2f, 1.35f}, {0.5f, 0}}});
    return c;
}

kb::AnimationClip GunSizeOut() {
    // Pops back past full size and settles.
    kb::AnimationClip c;
    c.duration = 0.45f;
    for (auto p : {kb::AnimProperty::ScaleX, kb::AnimProperty::ScaleY})
        c.tracks.push_back({"", p, {{0, 0}, {0.25f, 1.45f}, {0.45f, 1}}});
    return c;
}

kb::AnimationClip BestPulse() {
    // Two beats, the second smaller: the counter swells as the gun passes the pennant.
    kb::AnimationClip c;
    c.duration = 0.7f;
    for (auto p : {kb::AnimProperty::ScaleX, kb::AnimProperty::ScaleY})
        c.tracks.push_back({"", p, {{0, 1}, {0.12f, 1.4f}, {0.3f, 1}, {0.42f, 1.2f}, {0.7f, 1}}});
    return c;
}

kb::AnimationClip ArrowBob() {
    kb::AnimationClip c;
    c.duration = 0.5f;
    c.loop = true;
    c.tracks.push_back({"", kb::AnimProperty::PositionY, {{0, 0}, {0.25f, -14}, {0.5f, 0}}});
    return c;
}

}  // namespace

kb::GameObject& BuildButton(ui::Builder& b, kb::GameObject& parent, const std::string& name,
                            const std::string& label, kb::Vec2 anchor, kb::Vec2 pos, kb::Vec2 size,
                            kb::Color color, kb::Behaviour& target, const std::string& operation) {
    kb::GameObject& o = b.Bar(parent, name, anchor, pos, size, color);
    auto& plate = *o.Get<kb::Image>();
    plate.cornerRadius = size.y * 0.3f;
    plate.raycastTarget = true;
    auto& button = o.Add<kb::Button>();
    button.onClick.push_back({&target, operation});
    if (!label.empty()) b.Label(o, name + "Label", label, {0.5f, 0.5f}, {0, 0}, size.y * 0.42f);
    return o;
}

ProgressHud BuildProgressHud(ui::Builder& b, kb::GameObject& canvas) {
    ProgressHud hud;
    kb::GameObject& uiGame = b.Panel(canvas, "UIGame");
    hud.root = &uiGame;
    kb::GameObject& progreso = b.Panel(uiGame, "UIProgreso");

    const kb::Vec2 corner{1, 1};
    kb::GameObject& back =
        b.Bar(progreso, "BgProcesoBarra", corner, {kBarX, kBarY}, kBarSize, kBarBack);
    kb::GameObject& fill = b.Bar(progreso, "BgProceso", corner, {kBarX, kBarY}, kBarSize, kBarGold);
    fill.Get<kb::Image>()->fillAmount = 0;
    kb::GameObject& done =
        b.Bar(progreso, "BarraComplete", corner, {kBarX, kBarY}, kBarSize, kBarDone);
    done.Get<kb::Image>()->fillAmount = 0;
    hud.barBack = back.Get<kb::Image>();
    hud.barFill = fill.Get<kb::Image>();

    kb::GameObject& percent =
        b.Label(progreso, "TxtPercent", "0%", corner, {kBarX - kBarSize.x / 2 - 24, kBarY}, 44,
                kb::TextAlign::Right);
    hud.percent = percent.Get<kb::Text>();

    // The next gun, in a round badge at the bar's right end.
    kb::GameObject& badge = b.Bar(progreso, "NextGunBadge", corner, {kBadgeX, kBarY}, {150, 150},
                                  kb::Color::Rgb(0x1d2b44, 0.55f));
    badge.Get<kb::Image>()->cornerRadius = 75;
    kb::GameObject& icon = b.Icon(badge, "NextGun", nullptr, {0.5f, 0.5f}, {0, 0}, {124, 124});
    auto& anim = icon.Add<kb::Animator>();
    anim.AddState("uiGunSizeIn", GunSizeIn());
    anim.AddState("uiGunSizeOut", GunSizeOut());

    kb::GameObject& caption =
        b.Label(progreso, "TxtNewGun", "NEW GUN!", corner, {kBarX, kBarY - 68}, 52);
    caption.Get<kb::Text>()->color = kBarDone;
    caption.SetActive(false);

    auto& script = uiGame.Add<UiGameScript>();
    for (int i = 0; i < kOvals; ++i) {
        float x = (static_cast<float>(i) - (kOvals - 1) * 0.5f) * 58.0f;
        kb::GameObject& o = b.Bar(progreso, "Ovalo" + std::to_string(i + 1), corner,
                                  {kBarX + x, kBarY - 125}, {42, 26}, kBarGold);
        o.SetActive(false);
        script.ovalos.push_back(&o);
    }
    script.txtPercent = hud.percent;
    script.imgBarra = hud.barFill;
    script.nextGun = &anim;
    script.imgBarraComplete = done.Get<kb::Image>();
    script.uiProgreso = &progreso;
    script.txtNewGun = &caption;
    script.imgNextGun = icon.Get<kb::Image>();
    for (int n = 1; n <= art::GunCount(); ++n) {
        script.sprNextGunsWhite.push_back(art::Gun(n).silhouette);
        script.sprNextGuns.push_back(art::Gun(n).sprite);
    }
    uiGame.SetActive(false);
    return hud;
}

kb::GameObject& BuildResultsPanel(ui::Builder& b, kb::GameObject& canvas) {
    kb::GameObject& results = b.Panel(canvas, "GameOver");
    kb::GameObject& dim = b.Bar(results, "Dim", {0.5f, 0.5f}, {0, 0}, {1920 * 2, 1080 * 2},
                                kb::Color::Rgb(0x0b1830, 0.55f));
    // The dimmed run beneath takes no presses while the panel is up.
    dim.Get<kb::Image>()->raycastTarget = true;
    dim.Get<kb::Image>()->cornerRadius = 0;

    // Centred in the room under the run's strip (metres, bullets, progress bar: about 220 units
    // from the top), which shows through the dim: on a 21:9 screen, with the least height, the
    // new-best badge would otherwise sit over the metres and the card over the progress bar. The
    // card's 660 units hold, from the top: the metres, the arrow, the coins and the double button,
    // the last runs, and COLLECT.
    kb::GameObject& card = b.Bar(results, "Card", {0.5f, 0.5f}, {0, -110}, {900, 660}, kPanel);
    card.Get<kb::Image>()->cornerRadius = 48;

    kb::GameObject& metros = b.Label(card, "TxtMetros", "0m", {0.5f, 1}, {0, -118}, 100);
    metros.Get<kb::UiRect>()->sizeDelta.x = 820;  // inside the card
    // On the card's top edge, over the metres it celebrates.
    kb::GameObject& newBest = b.Bar(card, "NewBest", {0.5f, 1}, {0, 0}, {760, 92}, kBarGold);
    newBest.Get<kb::Image>()->cornerRadius = 46;
    kb::GameObject& newBestText =
        b.Label(newBest, "TxtNewBest", "NEW BEST!", {0.5f, 0.5f}, {-130, 0}, 56);
    newBestText.Get<kb::Text>()->color = kPanel;
    kb::GameObject& oldBest =
        b.Label(newBest, "TxtOldBest", "was 0m", {0.5f, 0.5f}, {65, -2}, 40, kb::TextAlign::Left);
    oldBest.Get<kb::Text>()->color = kPanel;
    oldBest.Get<kb::UiRect>()->sizeDelta.x = 280;  // ends inside the badge, however long the best
    newBest.SetActive(false);
    kb::GameObject& flecha =
        b.Label(card, "Flecha", "\xE2\x96\xBC", {0.5f, 1}, {0, -200}, 50);  // ▼
    flecha.Get<kb::Text>()->color = kBarGold;
    flecha.Add<kb::Animator>().AddState("Bob", ArrowBob());
    flecha.Get<kb::Animator>()->Play("Bob");
    // The daily board's word on a daily run, in the arrow's place (game/hud/board_hud.hpp).
    kb::GameObject& boardLine = b.Label(card, "TxtBoardLine", "", {0.5f, 1}, {0, -200}, 44);
    boardLine.Get<kb::UiRect>()->sizeDelta.x = 820;
    boardLine.Get<kb::Text>()->color = kBarGold;
    auto& boardWord = results.Add<BoardLine>();
    boardWord.line = boardLine.Get<kb::Text>();
    boardWord.arrow = &flecha;

    kb::GameObject& coinRow = b.Panel(card, "CoinRow");
    b.Icon(coinRow, "CoinIcon", art::IconCoin(), {0.5f, 1}, {-260, -282}, {90, 90});
    kb::GameObject& monedas =
        b.Label(coinRow, "TxtMonedas", "0", {0.5f, 1}, {-195, -282}, 90, kb::TextAlign::Left);
    monedas.Get<kb::Text>()->color = kBarGold;
    // From beside the coin to short of the double button: a large balance of coins shrinks
    // rather than running under the button.
    monedas.Get<kb::UiRect>()->sizeDelta.x = 330;

    // The history chart, in the lower part of the card: the last runs as bars from a baseline.
    kb::GameObject& chart = b.Panel(card, "HistoryChart");
    // Bars of up to kChartHeight units and the best's star above them stand between the coins and
    // COLLECT.
    constexpr float kChartBase = 205, kChartHeight = 75, kBarWidth = 26, kBarStep = 34;
    auto& history = chart.Add<HistoryChart>();
    history.maxHeight = kChartHeight;
    b.Bar(chart, "Baseline", {0.5f, 0}, {0, kChartBase - 3}, {kBarStep * 20 + 10, 4},
          kb::Color::Rgb(0xffffff, 0.25f))
        .Get<kb::Image>()
        ->cornerRadius = 0;
    for (size_t i = 0; i < HistoryChart::kShown; ++i) {
        const float x = (static_cast<float>(i) - 9.5f) * kBarStep;
        kb::GameObject& bar = b.Bar(chart, "Bar" + std::to_string(i), {0.5f, 0}, {x, kChartBase},
                                    {kBarWidth, 10}, kb::Color::Rgb(0x5b7bb0));
        auto* rect = bar.Get<kb::UiRect>();
        rect->pivot = {0.5f, 0};
        bar.Get<kb::Image>()->cornerRadius = 6;
        history.bars.push_back(bar.Get<kb::Image>());
        // A daily run's bar wears a dot on its top, whatever its height.
        kb::GameObject& dot = b.Bar(bar, "Daily", {0.5f, 1}, {0, 14}, {16, 16}, kb::Color{});
        dot.Get<kb::Image>()->cornerRadius = 8;
        dot.SetActive(false);
    }
    kb::GameObject& star =
        b.Icon(chart, "BestMark", art::IconStar(), {0.5f, 0}, {0, kChartBase}, {30, 30});
    history.bestMark = &star;
    kb::GameObject& caption =
        b.Label(chart, "ChartCaption", "LAST RUNS", {0.5f, 0}, {0, kChartBase - 26}, 32);
    caption.Get<kb::Text>()->color = kb::Color::Rgb(0xffffff, 0.6f);
    caption.Get<kb::UiRect>()->sizeDelta.x = 400;
    caption.Get<kb::UiRect>()->anchoredPosition.x = -60;
    history.caption = caption.Get<kb::Text>();
    // This run's metres, under its bar (moved there when the chart is drawn); right of the
    // caption, so that the two never meet.
    kb::GameObject& current =
        b.Label(chart, "TxtRunMetres", "", {0.5f, 0}, {0, kChartBase - 26}, 32);
    current.Get<kb::Text>()->color = HistoryChart::kCurrent;
    current.Get<kb::UiRect>()->sizeDelta.x = 290;
    history.txtCurrent = current.Get<kb::Text>();

    auto& script = results.Add<GameOverScript>();
    kb::GameObject& collect = BuildButton(b, card, "BtnCollect", "COLLECT", {0.5f, 0}, {0, 90},
                                          {420, 115}, kCollect, script, "Collect");
    // Beside the coins it would double, so that hiding it leaves the panel whole.
    kb::GameObject& x2 = BuildButton(b, card, "BtnCollectX2", "", {0.5f, 1}, {285, -282},
                                     {230, 100}, kDouble, script, "CollectX2");
    b.Icon(x2, "VideoIcon", art::IconVideo(), {0.5f, 0.5f}, {-50, 0}, {68, 68});
    b.Label(x2, "BtnCollectX2Label", "x2", {0.5f, 0.5f}, {42, 0}, 54);

    script.txtMetros = metros.Get<kb::Text>();
    script.txtMonedas = monedas.Get<kb::Text>();
    script.flecha = &flecha;
    script.btnCollectX2 = &x2;
    script.btnCollect = collect.Get<kb::Button>();
    script.newBest = &newBest;
    script.txtOldBest = oldBest.Get<kb::Text>();

    // The double button is a video button: shown only while a rewarded video is ready.
    auto& videos = results.Add<ApplovinButton>();
    videos.VideoButtons.push_back(&x2);

    results.SetActive(false);
    return results;
}

kb::GameObject& BuildPausePanel(ui::Builder& b, kb::GameObject& canvas, PauseMenu& menu) {
    kb::GameObject& pause = b.Panel(canvas, "Pause");
    kb::GameObject& dim = b.Bar(pause, "Dim", {0.5f, 0.5f}, {0, 0}, {1920 * 2, 1080 * 2},
                                kb::Color::Rgb(0x0b1830, 0.7f));
    auto& backdrop = *dim.Get<kb::Image>();
    backdrop.cornerRadius = 0;
    backdrop.raycastTarget = true;
    // An overlay: no press reaches the run beneath, the gun's any-press-fires included.
    backdrop.capturesPointer = true;

    kb::GameObject& card = b.Bar(pause, "Card", {0.5f, 0.5f}, {0, 0}, {760, 560}, kPanel);
    card.Get<kb::Image>()->cornerRadius = 48;
    b.Label(card, "TxtPaused", "PAUSED", {0.5f, 1}, {0, -105}, 100);
    BuildButton(b, card, "BtnResume", "RESUME", {0.5f, 0.5f}, {0, -10}, {460, 130}, kCollect, menu,
                "Resume");
    BuildButton(b, card, "BtnEndRun", "END RUN", {0.5f, 0.5f}, {0, -175}, {460, 110}, kEndRun, menu,
                "EndRun");
    menu.panel = &pause;
    pause.SetActive(false);
    return pause;
}

void BuildReplayEnd(ui::Builder& b, kb::GameObject& results) {
    kb::GameObject& canvas = b.Canvas("ReplayEndCanvas", 50);
    auto& end = canvas.Add<ReplayEnd>();
    kb::GameObject& panel = b.Panel(canvas, "ReplayEnd");
    kb::GameObject& dim = b.Bar(panel, "Dim", {0.5f, 0.5f}, {0, 0}, {1920 * 2, 1080 * 2},
                                kb::Color::Rgb(0x0b1830, 0.7f));
    auto& backdrop = *dim.Get<kb::Image>();
    backdrop.cornerRadius = 0;
    backdrop.raycastTarget = true;
    // An overlay: a press that misses the buttons reaches nothing beneath (a cut recording's gun
    // still hangs there, paused).
    backdrop.capturesPointer = true;

    kb::GameObject& card = b.Bar(panel, "Card", {0.5f, 0.5f}, {0, -40}, {820, 560}, kPanel);
    card.Get<kb::Image>()->cornerRadius = 48;
    kb::GameObject& title = b.Label(card, "TxtReplay", "REPLAY", {0.5f, 1}, {0, -80}, 64);
    title.Get<kb::Text>()->color = kBarGold;
    kb::GameObject& result = b.Label(card, "TxtResult", "", {0.5f, 1}, {0, -175}, 80);
    result.Get<kb::UiRect>()->sizeDelta.x = 740;
    // Both at least 44 CSS pixels tall on the least tall phone screen (844x390).
    BuildButton(b, card, "BtnReplayAgain", "REPLAY AGAIN", {0.5f, 0}, {0, 220}, {520, 120},
                kCollect, end, "ReplayAgain");
    BuildButton(b, card, "BtnLeave", "LEAVE", {0.5f, 0}, {0, 85}, {520, 120}, kEndRun, end,
                "Leave");
    end.panel = &panel;
    end.txtResult = result.Get<kb::Text>();
    end.results = &results;
    panel.SetActive(false);
}

void AddBestPulse(kb::GameObject& metres) {
    metres.Add<kb::Animator>().AddState("BestPulse", BestPulse());
}

void BuildLoadoutBanner(ui::Builder& b, kb::GameObject& canvas) {
    // Low over the ground, clear of the hanging gun and of the run's strip at the top.
    kb::GameObject& holder = b.Panel(canvas, "Loadout");
    kb::GameObject& banner =
        b.Bar(holder, "LoadoutBanner", {0.5f, 0}, {0, 120}, {1040, 150}, kPanel);
    banner.Get<kb::Image>()->cornerRadius = 36;
    banner.Get<kb::Image>()->raycastTarget = false;
    kb::GameObject& gun = b.Icon(banner, "Gun", {}, {0.5f, 0.5f}, {-390, 0}, {190, 110});
    gun.Get<kb::Image>()->preserveAspect = true;
    kb::GameObject& title = b.Label(banner, "Title", "TODAY'S LOADOUT", {0.5f, 0.5f}, {90, 32}, 40);
    title.Get<kb::UiRect>()->sizeDelta = {760, 56};
    title.Get<kb::Text>()->color = kBarGold;
    kb::GameObject& text = b.Label(banner, "TxtLoadout", "", {0.5f, 0.5f}, {90, -30}, 40);
    text.Get<kb::UiRect>()->sizeDelta = {760, 56};
    auto& script = holder.Add<LoadoutBanner>();
    script.banner = &banner;
    script.text = text.Get<kb::Text>();
    script.gun = gun.Get<kb::Image>();
    banner.SetActive(false);
}

void BuildTapToFire(ui::Builder& b, kb::GameObject& canvas) {
    kb::GameObject& holder = b.Panel(canvas, "TapToFire");
    kb::GameObject& prompt =
        b.Label(holder, "TxtTapToFire", "TAP TO FIRE", {0, 0}, {0, 0}, 64, kb::TextAlign::Left);
    prompt.Get<kb::Text>()->color = kBarGold;
    // Under it, the one thing a new player cannot guess: the kick throws the gun the other way.
    kb::GameObject& hint = b.Label(prompt, "TxtKickHint", "IT FLIES AWAY FROM WHERE IT POINTS",
                                   {0, 0}, {4, -22}, 34, kb::TextAlign::Left);
    hint.Get<kb::UiRect>()->sizeDelta = {820, 48};
    holder.Add<TapToFire>().prompt = prompt.Get<kb::UiRect>();
}

}  // namespace kickback
