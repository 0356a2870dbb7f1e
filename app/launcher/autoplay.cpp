// Outside the simulation: the bot is a player, and its presses reach a run only as the presses a
// replay carries, so its Person mode may draw with the standard library's distributions
// (scripts/check-maths). The same seed plays the same Exact session on every platform.
#include "app/launcher/autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "game/data/gun_count.hpp"
#include "game/data/save_load.hpp"
#include "game/menus/transition.hpp"
#include "game/menus/ui_update_script.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/run/throw_preview.hpp"
#include "game/world/creator_manager.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/input/pointer.hpp"
#include "platform/maths/maths.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/text.hpp"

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
// A person who has not fired for this long looks again, judging afresh.
constexpr double kFreshLook = 1.0;
// The results count takes 0.85 s + 30 steps of 1/30 s, and the panel takes no press until it
// has run: collect once it has.
constexpr double kCountSeconds = 2.0;
// The aim window's edges in degrees: cos a > 0.45 and sin a > 0.25.
constexpr std::pair<float, float> kForwardUp{14.48f, 63.26f};

}  // namespace

int WholeMetres(float v) {
    // Rounded as the game shows it (halves away from zero), then held to int's range: a best
    // from an edited or damaged record may be any float.
    if (std::isnan(v)) return 0;
    const double r = std::round(static_cast<double>(v));
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

namespace {

int Whole(float v) {
    return WholeMetres(v);
}

int Difference(int a, int b) {
    return Saturated(int64_t{a} - b);
}

GameData* Record() {
    return SaveLoad::instance ? &SaveLoad::instance->gameData : nullptr;
}

bool SceneOpen() {
    return Transition::instance && !Transition::instance->InTransition();
}

// The bullets a player reads off the counter ("x3"); -1 when none is shown.
int BulletsShown() {
    const GameManager* gm = GameManager::instance.Get();
    const kb::Text* t = gm ? gm->txtBullets.Get() : nullptr;
    if (!t || !t->Object().ActiveInHierarchy()) return -1;
    const std::string& s = t->GetText();
    if (s.size() < 2 || s[0] != 'x') return -1;
    try {
        return std::stoi(s.substr(1));
    } catch (...) {
        return -1;
    }
}

float WrapDegrees(float d) {
    return std::remainder(d, 360.0f);
}

// Where a shot's tap lands: anywhere on the screen fires, and a thumb rests near the middle
// (without a screen, wherever the pointer is).
kb::Vec2 ThumbAt(kb::Host& host) {
    kb::Vec2 at = host.Input().pointerPixels;
    if (auto* r = host.FindService<kb::Renderer>()) {
        kb::IntSize s = r->OutputSize();
        at = {static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.6f};
    }
    return at;
}

}  // namespace

std::string FormatRunLine(const RunReport& r) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "run=%d gun=%d metres=%d coins=%d total_coins=%d best=%d guns=%d bullets=%d "
                  "worlds=%d end=%s bullets_left=%d seconds=%d",
                  r.run, r.gun, r.metres, r.coins, r.totalCoins, r.best, r.guns, r.bullets,
                  r.worlds,
                  r.limit  ? "limit"
                  : r.edge ? "edge"
                           : "rest",
                  r.bulletsLeft, r.seconds);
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

Autoplay::Autoplay(int runs, Printer print, BotMode mode, uint64_t seed, PersonLimits limits)
    : runsWanted_(runs), print_(std::move(print)), mode_(mode), limits_(limits), rng_(seed) {}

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
    // A run paused (the window lost the focus): a player comes back and presses RESUME, or
    // END RUN when it is the bot that paused to end it. The game's time stands still meanwhile,
    // so no pacing applies.
    if (host.Paused()) {
        if (kb::GameObject* button = host.Find(endingRun_ ? "BtnEndRun" : "BtnResume"))
            TapOn(host, *button);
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
        endingRun_ = false;
        farthestX_ = 0;
        lastShot_ = host.Time();
        gun_.Reset();
        slowSince_ = -1;
        panelSeen_ = -1;
        stageSeen_ = 1;
        stageStarts_.clear();
        looks_.clear();
        tapDueAt_.reset();
        personFired_ = false;
        if (mode_ == BotMode::Person) NextJudgement(host.Time());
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
        pending_.coins = Difference(d->Coins(), coinsBeforePayment_);
        pending_.seconds = static_cast<int>(now);
        reports_.push_back(pending_);
        Print(FormatRunLine(pending_));
        coinsSeen_ = d->Coins();
    }
    // Purchases show as a lower balance; nothing else lowers it on this screen.
    if (d->Coins() < coinsSeen_) {
        coinsSpent_ += int64_t{coinsSeen_} - d->Coins();
        Progress(now);
    }
    coinsSeen_ = d->Coins();
    if (!Paced(now, MenuGap())) return;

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
    if (!d || !SceneOpen() || !Paced(host.Time(), MenuGap())) return;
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
        if (now - panelSeen_ >= kCountSeconds && SceneOpen() && Paced(now, MenuGap() * 2))
            TapOn(host, *collect);
        return;
    }
    if (!gun_ || !gun_->ActiveInHierarchy()) gun_ = host.FindWithTag("Player");
    kb::GameObject* gun = gun_.Get();
    if (!gun) return;
    if (auto* player = gun->Get<PlayerScript>()) bulletsLeft_ = player->totBullets;
    if (now - sceneStart_ > kRunLimitSeconds) {
        // The back key brings the pause panel up; its END RUN is pressed next (BeforeFrame).
        endingRun_ = true;
        Progress(now);
        if (Paced(now, MenuGap())) {
            host.Input().backPressed = true;
            lastTap_ = now;
        }
        return;
    }
    if (mode_ == BotMode::Person)
        AimAsPerson(host, *gun);
    else
        Aim(host, *gun);
}

bool Autoplay::WouldFire(double now, bool firstShot, float aimDegrees, float speed, float margin) {
    // The recoil pushes along the gun's own +x: fire when that points forwards and up.
    float sy, cx;
    kb::SinCos(aimDegrees * kb::kDegToRad, sy, cx);
    if (firstShot) return now - sceneStart_ > kFirstShotAfter && SceneOpen() && sy > 0.72f;
    bool fire = cx > 0.45f && sy > 0.25f;
    if (margin > 0) {
        // Only well inside that window (its edges are at about 14.5 and 63.3 degrees).
        const float d = WrapDegrees(aimDegrees);
        fire = fire && d > kForwardUp.first + margin && d < kForwardUp.second - margin;
    }
    if (speed < kSlowSpeed) {
        if (slowSince_ < 0) slowSince_ = now;
        fire = fire || now - slowSince_ > kRestlessAfter;
    } else {
        slowSince_ = -1;
    }
    return fire;
}

void Autoplay::AimAsPerson(kb::Host& host, kb::GameObject& gun) {
    const double now = host.Time();
    const kb::Pose drawn = gun.GetNode().DrawnPose();
    const kb::Vec2 at{drawn.position.x, drawn.position.y};
    if (at.x > farthestX_ + 1.0f) {
        farthestX_ = at.x;
        Progress(now);
    }
    WatchWorlds();

    // A tap decided on earlier lands now.
    if (tapDueAt_) {
        if (now < *tapDueAt_) return;
        tapDueAt_.reset();
        Tap(host, ThumbAt(host));
        lastShot_ = now;
        slowSince_ = -1;
        NextJudgement(now);
        return;
    }

    // A glance: the aim as the eye takes it. Along the drawn throw's arrow when there is one (it
    // points the way the gun will go), else from the gun's own outline, whose muzzle has to be
    // turned round to give the throw: a slip of the mind leaves it as it is.
    const kb::SpriteRenderer* arrow = nullptr;
    // Headless no frame is drawn: the arrow is brought to what a drawn frame would show.
    if (auto* preview = gun.Get<ThrowPreview>()) preview->CatchUp();
    if (kb::Node* a = gun.GetNode().FindChild("ThrowArrow")) {
        const auto* r = a->Object().Get<kb::SpriteRenderer>();
        if (r && a->Object().ActiveInHierarchy() && r->Visible()) arrow = r;
    }
    // A judgement that has not led to a shot for a while is made afresh, with a fresh look.
    if (now - judgedAt_ > kFreshLook) NextJudgement(now);
    float seen = drawn.rotation;
    float spread = limits_.aimFromGun;
    if (arrow) {
        // The throw's arrow points the way the recoil pushes.
        seen = arrow->GetNode().DrawnPose().rotation;
        spread = limits_.aimFromThrow;
    } else if (slip_ && personFired_) {
        seen += 180.0f;
    }
    // The eye's error is mostly one misreading that holds for the whole shot it judges, with a
    // little unsteadiness from glance to glance: glances 60 times a second, each wrong anew,
    // would sooner or later see every angle good and every spin slow.
    std::normal_distribution<float> unsteady(0.0f, limits_.glanceNoise);
    // Unwrapped against the last glance, so that turning past 180 degrees reads as turning on.
    float aim = seen + misread_ * spread + unsteady(rng_);
    if (!looks_.empty()) aim = looks_.back().aim + WrapDegrees(aim - looks_.back().aim);
    looks_.push_back({now, aim, at});
    while (looks_.size() > 2 && looks_.front().time < now - limits_.spinWindow)
        looks_.pop_front();

    const int bullets = BulletsShown();
    if (bullets <= 0 || !Paced(now, kShotGap) || looks_.size() < 2) return;
    const Look& then = looks_.front();
    const float span = static_cast<float>(now - then.time);
    if (span <= 0) return;
    const float spin = (aim - then.aim) / span;
    const float speed = (at - then.position).Length() / span;
    if (!personFired_ && (at - looks_.front().position).Length() > 0.05f) personFired_ = true;

    // Judged for the moment the tap will land, a reaction time from now.
    const double reaction = 0.5 * (limits_.reactionMin + limits_.reactionMax);
    // The drawn arrow already shows the throw a reaction time ahead: it is not led again.
    const float expected = arrow && ThrowPreview::kLeadSeconds > 0
                               ? aim
                               : aim + spin * static_cast<float>(reaction) * foresight_;
    if (!WouldFire(now, !personFired_, expected, speed, limits_.aimMargin)) return;
    std::uniform_real_distribution<double> react(limits_.reactionMin, limits_.reactionMax);
    std::normal_distribution<double> finger(0.0, limits_.tapTiming);
    tapDueAt_ = now + std::max(0.0, react(rng_) + finger(rng_));
}

void Autoplay::NextJudgement(double now) {
    judgedAt_ = now;
    std::uniform_real_distribution<float> lead(limits_.foresightMin, limits_.foresightMax);
    foresight_ = lead(rng_);
    slip_ = std::bernoulli_distribution(limits_.turnRoundSlip)(rng_);
    misread_ = std::normal_distribution<float>(0.0f, 1.0f)(rng_);
}

double Autoplay::MenuGap() const {
    return mode_ == BotMode::Person ? limits_.menuGap : kMenuGap;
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

    const kb::Rigidbody* body = player->myBody.Get();
    const float speed = body ? body->Velocity().Length() : 0.0f;
    const bool fire = WouldFire(now, player->primerTiro, gun.GetNode().Rotation(), speed);
    if (!fire) return;
    Tap(host, ThumbAt(host));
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
    // The camera switches the gun off once it falls behind the left edge; at rest it stays on.
    const kb::GameObject* gun = gm ? gm->Gun().Get() : nullptr;
    pending_.edge = gun && !gun->ActiveSelf();
    pending_.limit = endingRun_;
    pending_.bulletsLeft = bulletsLeft_;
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
