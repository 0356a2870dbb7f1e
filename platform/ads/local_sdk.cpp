/*
 * Models every request as a timer or a state change that BeginFrame later completes. Each ad unit
 * has a slot that goes from Idle through Loading to Ready and back to Idle, either when its load
 * fails or when its ad is shown. Both kinds of ad share the single card_ record, so one card at
 * most is up. Outcomes are posted rather than raised on the spot, and BeginFrame delivers them
 * after it has advanced the timers. A valid key and a finished initialisation must come first,
 * because loads before that are dropped without an event.
 */
#include "platform/ads/local_sdk.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/press_dispatcher.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kb {

namespace {

// Above every canvas a game builds.
constexpr int kCardLayer = 32000;

const Color kBackdrop = Color::Rgb(0x0d1424, 0.97f);
const Color kFrame = Color::Rgb(0x24335c);
const Color kAccent = Color::Rgb(0xffc93c);
const Color kInk = Color::Rgb(0xffffff);

// Both anchors sit on one point, so the element keeps the given size instead of stretching with
// its parent. Positions are offsets from that point, with y growing upwards.
GameObject& Element(Host& host, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos,
                    Vec2 size) {
    GameObject& o = host.Create(name, &parent.GetNode());
    auto& r = o.Add<UiRect>();
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
}

Text& Label(Host& host, GameObject& parent, const char* name, Vec2 pos, float size,
            const char* text) {
    // The box is 1.4 times the font size high, so a 40 unit label gets 56 units of height.
    GameObject& o = Element(host, parent, name, {0.5f, 0.5f}, pos, {1000, size * 1.4f});
    auto& t = o.Add<Text>(text);
    t.fontSize = size;
    t.bold = true;
    t.color = kInk;
    return t;
}

std::string WholeSeconds(float s) {
    // Rounds up, so the display reaches 0 only when the time is over: 4.2 shows 5. The small
    // subtraction absorbs float error, so 5.00001 shows 5 and not 6.
    return std::to_string(static_cast<int>(std::ceil(std::max(0.0f, s) - 1e-4f)));
}

}  // namespace

// The card's own behaviour: its buttons call it, and it takes the back key while the card is the
// overlay on top.
class AdCardControls : public Behaviour {
public:
    explicit AdCardControls(LocalAdSdk& sdk) : sdk_(&sdk) {
        // These operation names are the strings BuildCard puts in the buttons' onClick lists;
        // change both places together.
        Operation("Close", [this] { sdk_->Close(); });
        Operation("Click", [this] { sdk_->Clicked(); });
    }
    // The card object survives closing, so CardShowing is tested before the back key is looked at.
    void FrameTick() override {
        if (sdk_->CardShowing() && PressDispatcher::Of(GetHost()).BackPressed(&Object()))
            sdk_->Close();
    }

private:
    LocalAdSdk* sdk_;  // a service: it outlives the card
};

// The host is kept because BuildCard runs inside a show call, which receives no Host argument.
LocalAdSdk::LocalAdSdk(Host& host, LocalAdSdkConfig config)
    : host_(&host), config_(config), random_(config.seed) {}

// Checks the form alone, so any 86 characters from the permitted set pass.
bool LocalAdSdk::IsValidSdkKey(const std::string& key) {
    if (key.size() != 86) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

void LocalAdSdk::InitializeSdk() {
    // A malformed key is refused silently: no event follows and IsInitialized stays false. A later
    // call with a valid key can still succeed, while repeated calls neither restart the timer nor
    // raise the event twice.
    if (initializing_ || initialized_ || !IsValidSdkKey(key_)) return;
    initializing_ = true;
    initDue_ = now_ + random_.Range(config_.initMin, config_.initMax);
}

// ---- loads ----------------------------------------------------------------------------------

void LocalAdSdk::StartLoad(std::map<std::string, Slot>& slots, const std::string& unit) {
    // Nothing loads before initialisation, and an ad already loading or loaded is not asked
    // for twice (a real network answers such requests with nothing new either).
    if (!initialized_) return;
    // The first request for a unit creates its slot, in state Idle.
    Slot& s = slots[unit];
    if (s.state != State::Idle) return;
    s.state = State::Loading;
    // now_ is the time of the latest BeginFrame, so a load requested between frames counts from
    // the start of that frame.
    s.due = now_ + random_.Range(config_.loadMin, config_.loadMax);
    // The outcome is drawn now but revealed when the load is due. With a failChance of 0.25 a draw
    // of 0.1 fails and 0.6 succeeds. The order of the draws matters: swapping them changes what a
    // given seed produces.
    s.fails = random_.Value() < config_.failChance;
    ++loadsStarted_;
}

void LocalAdSdk::LoadInterstitial(const std::string& adUnitId) {
    StartLoad(interstitials_, adUnitId);
}

void LocalAdSdk::LoadRewardedAd(const std::string& adUnitId) {
    StartLoad(rewarded_, adUnitId);
}

// False under any card, since a show would then be refused with kAlreadyShowing. The slot itself
// stays Ready and is reported again once the card closes.
bool LocalAdSdk::IsInterstitialReady(const std::string& adUnitId) const {
    auto it = interstitials_.find(adUnitId);
    return !CardShowing() && it != interstitials_.end() && it->second.state == State::Ready;
}

// A loaded video stays ready while another ad is on screen, as a real network's does: a video
// button checked under an interstitial card must find it, or it would stay hidden until the next
// load, which never comes while the video waits unused.
bool LocalAdSdk::IsRewardedAdReady(const std::string& adUnitId) const {
    auto it = rewarded_.find(adUnitId);
    return it != rewarded_.end() && it->second.state == State::Ready;
}

// Finishes the loads that are due. It only posts, so no handler runs while the map is being
// walked, and loads ending in the same frame report in order of unit id.
void LocalAdSdk::Advance(Kind kind, std::map<std::string, Slot>& slots) {
    for (auto& [unit, s] : slots) {
        if (s.state != State::Loading || now_ < s.due) continue;
        std::string u = unit;
        if (s.fails) {
            // Idle again before the event goes out, so a handler may retry the load at once.
            s.state = State::Idle;
            ++loadsFailed_;
            // Mostly "no fill", sometimes a dropped connection.
            int code = random_.Value() < 0.7f ? ad_error::kNoFill : ad_error::kNetwork;
            if (kind == Kind::Interstitial)
                Post([this, u, code] { OnInterstitialLoadFailedEvent.Raise(u, code); });
            else
                Post([this, u, code] { OnRewardedAdLoadFailedEvent.Raise(u, code); });
        } else {
            s.state = State::Ready;
            if (kind == Kind::Interstitial)
                Post([this, u] { OnInterstitialLoadedEvent.Raise(u); });
            else
                Post([this, u] { OnRewardedAdLoadedEvent.Raise(u); });
        }
    }
}

// ---- shows ----------------------------------------------------------------------------------

void LocalAdSdk::Show(Kind kind, std::map<std::string, Slot>& slots, const std::string& unit) {
    auto it = slots.find(unit);
    bool ready = it != slots.end() && it->second.state == State::Ready;
    // A refused show leaves the slot untouched, so an ad that was loaded remains available for a
    // later try. When a card is up, that code wins even if the unit has nothing loaded.
    if (CardShowing() || !ready) {
        int code = CardShowing() ? ad_error::kAlreadyShowing : ad_error::kNotReady;
        if (kind == Kind::Interstitial)
            Post([this, unit, code] { OnInterstitialAdFailedToDisplayEvent.Raise(unit, code); });
        else
            Post([this, unit, code] { OnRewardedAdFailedToDisplayEvent.Raise(unit, code); });
        return;
    }
    // Idle also lets the game load the next ad while this one is still on screen.
    it->second.state = State::Idle;  // a shown ad is used up
    card_ = {kind, unit, now_,
             kind == Kind::Rewarded ? config_.rewardedSeconds : config_.interstitialSeconds, false};
    if (kind == Kind::Rewarded) Post([this, unit] { OnRewardedAdDisplayedEvent.Raise(unit); });
    BuildCard();
    // Fills in the texts at once; a reused card would otherwise show those of the previous ad
    // until the next frame.
    UpdateCard();
}

void LocalAdSdk::ShowInterstitial(const std::string& adUnitId) {
    Show(Kind::Interstitial, interstitials_, adUnitId);
}

void LocalAdSdk::ShowRewardedAd(const std::string& adUnitId) {
    Show(Kind::Rewarded, rewarded_, adUnitId);
}

// Closing is possible at any moment, and before the countdown ends it simply means that no reward
// event was posted. With no card up, nothing is posted.
void LocalAdSdk::Close() {
    // Copied before the reset below, which clears both values.
    Kind kind = card_.kind;
    std::string unit = card_.unit;
    card_ = {};
    if (cardRoot_) cardRoot_->SetActive(false);
    if (kind == Kind::Interstitial)
        Post([this, unit] { OnInterstitialHiddenEvent.Raise(unit); });
    else if (kind == Kind::Rewarded)
        Post([this, unit] { OnRewardedAdHiddenEvent.Raise(unit); });
}

float LocalAdSdk::CardSecondsLeft() const {
    if (!CardShowing()) return 0;
    // The times are subtracted as doubles and only the small difference becomes a float, which
    // keeps the countdown precise in long sessions.
    return std::max(0.0f, card_.seconds - static_cast<float>(now_ - card_.shownAt));
}

// ---- the frame ------------------------------------------------------------------------------

void LocalAdSdk::BeginFrame(Host& host) {
    // Set first, because every due time and the card's countdown are measured against it.
    now_ = host.Time();
    if (initializing_ && now_ >= initDue_) {
        initializing_ = false;
        // Set before the event is delivered, so that a handler can start its first loads straight
        // away.
        initialized_ = true;
        Post([this] { OnSdkInitializedEvent.Raise(AdSdkConfiguration{false, "ZZ"}); });
    }
    Advance(Kind::Interstitial, interstitials_);
    Advance(Kind::Rewarded, rewarded_);
    if (CardShowing()) {
        // The rewarded flag makes the grant happen once. A 10 second card shown at 12.0 grants in
        // the first frame at or after 22.0, and it stays open until closed, so the reward event
        // comes before the hidden one.
        if (card_.kind == Kind::Rewarded && !card_.rewarded && CardSecondsLeft() <= 0) {
            card_.rewarded = true;
            std::string unit = card_.unit;
            Post([this, unit] {
                OnRewardedAdReceivedRewardEvent.Raise(unit, AdReward{"coins", 1});
            });
        }
        UpdateCard();
    }
    // Comes last so that whatever was posted above reaches the game in this same frame.
    DeliverPosted();
}

void LocalAdSdk::Clicked() {
    // The whole card is a button for both kinds, but only a rewarded ad has a click event.
    if (card_.kind != Kind::Rewarded) return;
    std::string unit = card_.unit;
    Post([this, unit] { OnRewardedAdClickedEvent.Raise(unit); });
}

// ---- the card -------------------------------------------------------------------------------

void LocalAdSdk::BuildCard() {
    // The objects are built and wired once; later shows only reactivate them.
    if (cardRoot_) {
        cardRoot_->SetActive(true);
        return;
    }
    Host& host = *host_;
    GameObject& root = host.Create("AdCard");
    root.Add<Canvas>().sortingOrder = kCardLayer;
    auto& controls = root.Add<AdCardControls>(*this);
    // A press anywhere on the card but the close button is a click on the ad.
    root.Add<Button>().onClick.push_back({&controls, "Click"});
    host.KeepAcrossLoads(root);
    cardRoot_ = &root;

    GameObject& backdrop = host.Create("AdCardBackdrop", &root.GetNode());
    auto& backdropRect = backdrop.Add<UiRect>();
    backdropRect.Stretch();
    backdropRect.reachesScreenEdges = true;  // over the whole window, the notch's bands too
    auto& bi = backdrop.Add<Image>();
    bi.color = kBackdrop;
    bi.capturesPointer = true;  // nothing under the card sees a press

    GameObject& frame = Element(host, root, "AdCardFrame", {0.5f, 0.5f}, {0, 0}, {1180, 640});
    auto& fi = frame.Add<Image>();
    fi.color = kFrame;
    fi.cornerRadius = 48;

    title_ = &Label(host, frame, "AdCardTitle", {0, 230}, 58, "");
    title_->color = kAccent;
    Label(host, frame, "AdCardHeadline", {0, 95}, 84, "Your game here");
    Label(host, frame, "AdCardNetwork", {0, -10}, 38, "Local test network - no ad is downloaded")
        .color = Color::Rgb(0xb8c6e8);
    countdown_ = &Label(host, frame, "AdCardCountdown", {0, -130}, 64, "");
    status_ = &Label(host, frame, "AdCardStatus", {0, -215}, 40, "");
    status_->color = Color::Rgb(0xb8c6e8);

    GameObject& track = Element(host, frame, "AdCardTrack", {0.5f, 0}, {0, 40}, {1000, 22});
    auto& ti = track.Add<Image>();
    ti.color = Color::Rgb(0x000000, 0.35f);
    ti.cornerRadius = 11;
    // Same anchor, position and size as the track, so a full bar covers it exactly.
    GameObject& fill = Element(host, frame, "AdCardProgress", {0.5f, 0}, {0, 40}, {1000, 22});
    auto& pi = fill.Add<Image>();
    pi.color = kAccent;
    pi.cornerRadius = 11;
    progress_ = &pi;

    // A generous margin round the close button, which is small and sits in a corner: an
    // invisible area 20 units wider on every side takes its presses.
    GameObject& area = Element(host, root, "AdCardCloseArea", {1, 1}, {-90, -90}, {150, 150});
    area.Add<Image>().color = Color::Rgb(0xffffff, 0);
    auto& cb = area.Add<Button>();
    cb.onClick.push_back({&controls, "Close"});
    cb.pressedScale = 1;
    GameObject& close = Element(host, area, "AdCardClose", {0.5f, 0.5f}, {0, 0}, {110, 110});
    auto& ci = close.Add<Image>();
    ci.color = Color::Rgb(0xffffff, 0.92f);
    ci.cornerRadius = 55;
    GameObject& cross = Element(host, close, "AdCardCross", {0.5f, 0.5f}, {0, 4}, {110, 110});
    auto& ct = cross.Add<Text>("X");
    ct.fontSize = 64;
    ct.bold = true;
    ct.color = kFrame;
    closeButton_ = &close;
}

void LocalAdSdk::UpdateCard() {
    if (!CardShowing() || !cardRoot_) return;
    bool rewarded = card_.kind == Kind::Rewarded;
    float left = CardSecondsLeft();
    if (title_) title_->SetText(rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT");
    if (countdown_) {
        if (left > 0)
            countdown_->SetText(rewarded ? "Reward in " + WholeSeconds(left) + " s"
                                         : "Ends in " + WholeSeconds(left) + " s");
        else
            countdown_->SetText(rewarded ? "Reward granted" : "Finished");
    }
    if (status_) {
        if (rewarded && left > 0)
            status_->SetText("Closing now forfeits the reward");
        else
            status_->SetText("Close with X to return to the game");
    }
    // The filled share is the time elapsed: 4 of 10 seconds left gives 0.6. A duration of 0 counts
    // as full and avoids dividing by zero.
    if (progress_) progress_->fillAmount = card_.seconds > 0 ? 1.0f - left / card_.seconds : 1.0f;
}

// Converts from canvas units, with y upwards, to pixels, with y downwards. At scale 2 in a window
// 1080 high, a centre of (900, 500) becomes (1800, 80). Before the first show there is no button
// and the result is a default Vec2.
Vec2 LocalAdSdk::CloseButtonPixels() const {
    if (!cardRoot_ || !closeButton_) return {};
    const Canvas* canvas = cardRoot_->Get<Canvas>();
    UiBox box = CanvasBoxOf(closeButton_->GetNode());
    Vec2 c = (box.min + box.max) * 0.5f;
    float s = canvas->Scale();
    return {c.x * s, static_cast<float>(canvas->ScreenSize().height) - c.y * s};
}

}  // namespace kb
