#include "app/launcher/autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "game/data/gun_count.hpp"
#include "game/data/save_load.hpp"
#include "game/menus/transition.hpp"
#include "game/menus/ui_update_script.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/world/creator_manager.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/host/numbers.hpp"
#include "platform/input/pointer.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"

namespace kickback {

namespace {

// A person's pace: a menu button every quarter of a second, and shots a little further apart
// than the recoil's own kick lasts.
constexpr double kMenuGap = 0.25;
constexpr double kShotGap = 0.35;
// The camera's intro plays before the first shot is worth taking.
constexpr double kFirstShotAfter = 1.0;
// A gun lying still with bullets left, but never pointing the right way (propped on a slope),
// is fired anyway after this long, as a player would.
constexpr double kRestlessAfter = 1.5;
constexpr float kSlowSpeed = 1.0f;
// The results count takes 0.85 s + 30 × 0.025 s; collect once it has run.
constexpr double kCountSeconds = 2.0;

int Whole(float v) {
    return std::stoi(kb::FormatWhole(v));
}

GameData* Record() {
    return SaveLoad::instance ? &SaveLoad::instance->gameData : nullptr;
}

bool SceneOpen() {
    return Transition::instance && !Transition::instance->InTransition();
}

}  // namespace

std::string FormatRunLine(const RunReport& r) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "run=%d gun=%d metres=%d coins=%d total_coins=%d best=%d guns=%d bullets=%d "
                  "worlds=%d",
                  r.run, r.gun, r.metres, r.coins, r.totalCoins, r.best, r.guns, r.bullets,
                  r.worlds);
    return line;
}

std::string FormatSummaryLine(const std::vector<RunReport>& runs, int best, int guns,
                              int64_t coinsSpent) {
    std::vector<int> metres;
    metres.reserve(runs.size());
    for (const RunReport& r : runs)
        metres.push_back(r.metres);
    std::sort(metres.begin(), metres.end());
    const int median = metres.empty() ? 0 : metres[(metres.size() - 1) / 2];
    char line[256];
    std::snprintf(line, sizeof line,
                  "runs=%zu median_metres=%d best=%d guns=%d/%d coins_spent=%lld", runs.size(),
                  median, best, guns, kGunCount, static_cast<long long>(coinsSpent));
    return line;
}

Autoplay::Autoplay(int runs, Printer print) : runsWanted_(runs), print_(std::move(print)) {}

void Autoplay::Print(const std::string& line) const {
    if (print_) print_(line);
}

void Autoplay::Tap(kb::Host& host, kb::Vec2 pixels) {
    kb::pointer::Press(host.Input(), pixels);
    releaseAt_ = pixels;
    lastTap_ = host.Time();
}

bool Autoplay::TapOn(kb::Host& host, const kb::GameObject& element) {
    auto at = kb::Canvas::ScreenCentreOf(element);
    if (!at) return false;
    Tap(host, *at);
    return true;
}

void Autoplay::BeforeFrame(kb::Host& host) {
    if (finished_ || stuck_) return;
    // A finger lifts the frame after it came down.
    if (releaseAt_) {
        kb::pointer::Release(host.Input(), *releaseAt_);
        releaseAt_.reset();
        return;
    }
    if (host.SceneLoads() != sceneLoads_) OnSceneEntered(host);
    const double now = host.Time();
    // An ad on screen takes every tap: watch it to its end, then close it, as a patient player.
    if (auto* ads = dynamic_cast<kb::LocalAdSdk*>(kb::FindAdSdk(host)); ads && ads->CardShowing()) {
        Progress(now);
        if (ads->CardSecondsLeft() <= 0 && Paced(now, kMenuGap))
            Tap(host, ads->CloseButtonPixels());
        return;
    }
    if (now - lastProgress_ > kStuckSeconds) {
        stuck_ = true;
        stuckReason_ = "nothing has moved on for " +
                       std::to_string(static_cast<int>(kStuckSeconds)) + " s in the scene " +
                       host.SceneName();
        return;
    }
    const std::string& scene = host.SceneName();
    if (scene == "Update") {
        OnMenu(host);
    } else if (scene == "Shop") {
        OnArmory(host);
    } else if (scene == "Game") {
        OnRun(host);
    }
}

void Autoplay::OnSceneEntered(kb::Host& host) {
    sceneLoads_ = host.SceneLoads();
    sceneStart_ = host.Time();
    Progress(host.Time());
    if (host.SceneName() == "Game") {
        inRun_ = true;
        runEnded_ = false;
        farthestX_ = 0;
        lastShot_ = host.Time();
        slowSince_ = -1;
        panelSeen_ = -1;
        stageSeen_ = 1;
        stageStarts_.clear();
        const GameData* d = Record();
        bulletsAtStart_ = d ? d->GetUpdate(UpgradeSlot::Bullets) : 0;
    } else {
        inRun_ = false;
    }
}

void Autoplay::OnMenu(kb::Host& host) {
    GameData* d = Record();
    if (!d || !SceneOpen()) return;
    const double now = host.Time();
    if (awaitingPayment_) {
        // Back from the results: what the record holds now is what the run paid.
        awaitingPayment_ = false;
        pending_.totalCoins = d->Coins();
        pending_.coins = d->Coins() - coinsBeforePayment_;
        reports_.push_back(pending_);
        Print(FormatRunLine(pending_));
        coinsSeen_ = d->Coins();
    }
    // Purchases show as a lower balance; nothing else lowers it on this screen.
    if (d->Coins() < coinsSeen_) {
        coinsSpent_ += coinsSeen_ - d->Coins();
        Progress(now);
    }
    coinsSeen_ = d->Coins();
    if (!Paced(now, kMenuGap)) return;

    kb::GameObject* screenObj = host.Find("UIUpdate");
    UiUpdateScript* screen = screenObj ? screenObj->Get<UiUpdateScript>() : nullptr;
    if (!screen) return;
    // Greedy: the cheapest upgrade the balance covers, the lower slot on a tie.
    int cheapest = -1;
    int cheapestPrice = std::numeric_limits<int>::max();
    for (size_t slot = 0; slot < screen->btnUpdate.size(); ++slot) {
        const kb::Button* b = screen->btnUpdate[slot].Get();
        if (!b || !b->interactable || !b->Object().ActiveInHierarchy()) continue;
        const int price = d->GetPrecio(static_cast<int>(slot));
        if (price < cheapestPrice) {
            cheapest = static_cast<int>(slot);
            cheapestPrice = price;
        }
    }
    if (cheapest >= 0) {
        TapOn(host, screen->btnUpdate[static_cast<size_t>(cheapest)]->Object());
        return;
    }
    if (RunsPlayed() >= runsWanted_) {
        Finish(host);
        return;
    }
    // The newest gun won, when it is not the one selected, is taken from the armory.
    const int newest = std::clamp(d->Mundo(), 1, kGunCount);
    const char* next = newest != d->Arma() ? "BtnArmory" : "BtnPlay";
    if (kb::GameObject* button = host.Find(next)) TapOn(host, *button);
}

void Autoplay::OnArmory(kb::Host& host) {
    const GameData* d = Record();
    if (!d || !SceneOpen() || !Paced(host.Time(), kMenuGap)) return;
    const int newest = std::clamp(d->Mundo(), 1, kGunCount);
    if (kb::GameObject* card = host.Find("Card" + std::to_string(newest))) TapOn(host, *card);
}

void Autoplay::OnRun(kb::Host& host) {
    GameManager* gm = GameManager::instance.Get();
    if (!gm) return;
    const double now = host.Time();
    if (gm->IsGameOver()) {
        if (!runEnded_) EndRun(host);
        // The results panel: let the count run, then collect where the button is drawn.
        kb::GameObject* collect = host.Find("BtnCollect");
        if (!collect) return;
        if (panelSeen_ < 0) panelSeen_ = now;
        if (now - panelSeen_ >= kCountSeconds && SceneOpen() && Paced(now, kMenuGap * 2))
            TapOn(host, *collect);
        return;
    }
    kb::GameObject* gun = host.FindWithTag("Player");
    if (gun) Aim(host, *gun);
}

void Autoplay::Aim(kb::Host& host, kb::GameObject& gun) {
    auto* player = gun.Get<PlayerScript>();
    if (!player) return;
    const double now = host.Time();
    const float x = gun.GetNode().Position().x;
    if (x > farthestX_ + 1.0f) {
        farthestX_ = x;
        Progress(now);
    }
    WatchWorlds();
    if (player->totBullets <= 0 || !Paced(now, kShotGap)) return;

    // The recoil pushes along the gun's own +x: fire when that points forwards and up.
    const float a = gun.GetNode().Rotation() * kb::kDegToRad;
    const float cx = std::cos(a), sy = std::sin(a);
    bool fire = false;
    if (player->primerTiro) {
        fire = now - sceneStart_ > kFirstShotAfter && SceneOpen() && sy > 0.72f;
    } else {
        fire = cx > 0.45f && sy > 0.25f;
        const kb::Rigidbody* body = player->myBody.Get();
        const float speed = body ? body->Velocity().Length() : 0.0f;
        if (speed < kSlowSpeed) {
            if (slowSince_ < 0) slowSince_ = now;
            fire = fire || now - slowSince_ > kRestlessAfter;
        } else {
            slowSince_ = -1;
        }
    }
    if (!fire) return;
    // Anywhere on the screen fires; a thumb rests near the middle.
    kb::Vec2 at = host.Input().pointerPixels;
    if (auto* r = host.FindService<kb::Renderer>()) {
        kb::IntSize s = r->OutputSize();
        at = {static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.6f};
    }
    Tap(host, at);
    lastShot_ = now;
    slowSince_ = -1;
}

void Autoplay::WatchWorlds() {
    // The ground layer's stage moves on ahead of the gun, where the creation marker is; the new
    // world begins where the old stage ended, measured from the cycle's origin.
    const CreatorManager* creator = CreatorManager::instance.Get();
    if (!creator || creator->nMundoSuelo == stageSeen_) return;
    stageSeen_ = creator->nMundoSuelo;
    // Stage s ends at distances[s - 1]; after the last one the cycle starts again at its origin.
    const int32_t ended = stageSeen_ - 2;
    const bool wrapped = ended < 0 || ended >= static_cast<int32_t>(creator->distances.size());
    const float end =
        wrapped ? 0.0f : static_cast<float>(creator->distances[static_cast<size_t>(ended)]);
    stageStarts_.push_back(creator->offsetX + end);
}

void Autoplay::EndRun(kb::Host& host) {
    runEnded_ = true;
    Progress(host.Time());
    const GameData* d = Record();
    GameManager* gm = GameManager::instance.Get();
    pending_ = {};
    pending_.run = RunsPlayed() + 1;
    pending_.gun = d ? d->Arma() : 0;
    pending_.metres = gm ? Whole(gm->GetScore()) : 0;
    pending_.best = d ? Whole(d->Best()) : 0;
    pending_.guns = d ? d->Mundo() : 0;
    pending_.bullets = bulletsAtStart_;
    pending_.worlds =
        1 + static_cast<int>(std::count_if(stageStarts_.begin(), stageStarts_.end(),
                                           [this](float start) { return farthestX_ >= start; }));
    coinsBeforePayment_ = d ? d->Coins() : 0;
    awaitingPayment_ = true;
}

void Autoplay::Finish(kb::Host& /*host*/) {
    finished_ = true;
    const GameData* d = Record();
    Print(FormatSummaryLine(reports_, d ? Whole(d->Best()) : 0, d ? d->Mundo() : 0, coinsSpent_));
}

}  // namespace kickback
