// The browser launcher: the game in a page. It waits for the stored save file, then hands the
// host's frames to the browser's animation callback.
//
// The page may also ask a few read-only questions (where a button is, what the record holds):
// the browser test drives the game through them, as a player would, by pressing what it sees.
//
// Opened as index.html#check-runs, the page starts no game and instead checks runs across
// platforms: it plays seeded bot runs headless and hands back their replay files, and replays
// files recorded elsewhere (web/test/runs.test.mjs: the desktop replays the page's runs, the page
// the desktop's).
#include <emscripten.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/launcher/autoplay.hpp"
#include "app/launcher/playback.hpp"
#include "game/board/board_client.hpp"
#include "game/data/bytes.hpp"
#include "game/data/save_load.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/run_director.hpp"
#include "game/replay/run_file.hpp"
#include "game/run/game_manager.hpp"
#include "game/scenes/setup.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/files/files.hpp"
#include "platform/host/draw_scale.hpp"
#include "platform/host/frame_pacer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/survey.hpp"
#include "platform/web/backend_web.hpp"

namespace {

// The data folder: the browser's persistent storage is mounted here.
constexpr const char* kDataFolder = "/kickback";

struct WebGame {
    std::unique_ptr<kb::Host> host;
    int savesSynced = 0;
    double workMs = 0;  // time spent inside the last frame
    uint64_t frames = 0;
    bool storageOk = false;
    bool inRun = false;  // as the page was last told
    kb::FramePacer pacer;
    // The drawing buffer's pixels per CSS pixel (the page applies it: Module.kbDrawScale).
    kb::DrawScale scale{1};
    double lastFrameAt = -1;  // when the last frame began (ms), as the scale counts real time
};

WebGame& Game() {
    static WebGame game;
    return game;
}

uint64_t PageSeed() {
    return static_cast<uint64_t>(emscripten_get_now() * 1000.0) ^
           (static_cast<uint64_t>(emscripten_random() * 4294967296.0) << 20);
}

double DeviceRatio() {
    // clang-format off
    return EM_ASM_DOUBLE({ return Module.kbDeviceRatio ? Module.kbDeviceRatio() : 1; });
    // clang-format on
}

// Sharp where the device can afford it: the game's work on this frame against the display's
// frame time (60 Hz's at the longest: a display that falls behind is no reason to allow more),
// and once a second the device's own ratio (another screen, a zoom).
void FollowDrawScale(WebGame& g, double startMs) {
    double period = g.pacer.DisplayPeriod();
    if (!(period > 0) || period > kb::kLogicFrameSeconds) period = kb::kLogicFrameSeconds;
    // Real time between frames (the frame clock counts a long gap as one ordinary frame).
    const double since = g.lastFrameAt >= 0 ? (startMs - g.lastFrameAt) / 1000.0 : period;
    g.lastFrameAt = startMs;
    bool changed = g.scale.Frame(g.workMs / 1000.0, period, since);
    if (g.frames % 60 == 0) changed = g.scale.SetDeviceRatio(DeviceRatio()) || changed;
    if (!changed) return;
    // clang-format off
    EM_ASM({ if (Module.kbDrawScale) Module.kbDrawScale($0); }, g.scale.Scale());
    // clang-format on
}

// A page cannot close itself, so a quit request (Back on the main menu) goes unanswered: in a
// browser, leaving is the browser's own Back.
void Frame(float dt) {
    WebGame& g = Game();
    double start = emscripten_get_now();
    // The logic frames real time owes, then one picture, as on the desktop: a run is the same run
    // at any display rate and its replay repeats it frame for frame.
    const uint64_t logicBefore = g.host->FrameCount();
    g.pacer.DisplayFrame(*g.host, dt);
    const int logicFrames = static_cast<int>(g.host->FrameCount() - logicBefore);
    // Every save lands in memory first; write it through to the browser's storage in the same
    // frame, so that closing the tab right after a purchase or a run keeps it. (A save made
    // while the first scene was built goes through on the first frame.)
    if (kickback::SaveLoad::instance) {
        int saves = kickback::SaveLoad::instance->SaveCount();
        if (saves != g.savesSynced) {
            g.savesSynced = saves;
            kb::web::SyncPersistentFolder();
        }
    }
    g.workMs = emscripten_get_now() - start;
    ++g.frames;
    FollowDrawScale(g, start);
    // The run's gun where this picture shows it (NaN outside a run): how smooth the motion looks.
    double gunX = std::nan("");
    if (auto* run = kickback::GameManager::instance.Get())
        if (kb::GameObject* gun = run->Gun().Get()) gunX = gun->GetNode().DrawnPose().position.x;
    // The page keeps the browser's Back for the game while a run is on (see kb_web_back).
    const auto* run = kickback::GameManager::instance.Get();
    const bool inRun = run && !run->IsGameOver() && run->Gun();
    if (inRun != g.inRun) {
        g.inRun = inRun;
        // clang-format off
        EM_ASM({ if (Module.kbRunChanged) Module.kbRunChanged(!!$0); }, inRun ? 1 : 0);
        // clang-format on
    }
    // clang-format off
    EM_ASM({ if (Module.onFrame) Module.onFrame($0, $1, $2, $3, $4); }, g.workMs, logicFrames,
           g.host->DrawFraction(), gunX, g.host->LastPictureSeconds() * 1000.0);
    // clang-format on
}

void Start(bool storageOk) {
    WebGame& g = Game();
    g.storageOk = storageOk;
    // The device's own pixel ratio, unless the page was asked for one (?scale=N).
    // clang-format off
    const double pinned = EM_ASM_DOUBLE({ return Module.kbScalePinned ? Module.kbScalePinned() : 0; });
    // clang-format on
    g.scale = pinned > 0 ? kb::DrawScale::Pinned(pinned) : kb::DrawScale(DeviceRatio());
    kb::SetPersistentDataPath(kDataFolder);
    g.host = std::make_unique<kb::Host>(kb::HostConfig{.seed = PageSeed()});
    kickback::GameSetup setup;
    setup.headless = false;
    // The board this build was made for (KB_BOARD_URL); empty: none.
    setup.boardUrl = kickback::BuiltInBoardUrl();
    setup.width = kb::web::WindowWidth();
    setup.height = kb::web::WindowHeight();
    if (setup.width <= 0 || setup.height <= 0) {
        setup.width = 1280;
        setup.height = 720;
    }
    if (!kickback::InstallGame(*g.host, setup)) {
        std::fprintf(stderr, "kickback: the canvas could not be drawn on\n");
        return;
    }
    g.host->MeasureFrames(true);  // the page reads the frame times through Module.state()
    // The bands of a notch as the page has them now (env(safe-area-inset-*), or ?insets=); it
    // tells each change after this through kb_web_insets.
    if (auto* renderer = g.host->FindService<kb::Renderer>()) {
        // clang-format off
        auto side = [](int i) {
            return static_cast<float>(EM_ASM_DOUBLE({
                var v = window.kickbackPage && window.kickbackPage.insets;
                return v && v.length === 4 ? +v[$0] || 0 : 0;
            }, i));
        };
        // clang-format on
        renderer->SetDeviceInsets({side(0), side(1), side(2), side(3)});
    }
    if (!g.host->LoadSceneNow(kickback::kFirstScene)) {
        std::fprintf(stderr, "kickback: unknown scene: %s\n", kickback::kFirstScene);
        return;
    }
    kb::web::StartAudioOnFirstGesture();
    kb::web::RunFrames(Frame);
}

// The answers the page reads; kept here so that the pointer stays valid until the next call.
std::string& Answer() {
    static std::string answer;
    return answer;
}

std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

// The daily board as the game sees it: {"on":…, "line":…, "queued":…, "top":…, "you":…,
// "best":…, "ghost":…}: the results panel's line, the runs waiting to be sent, the entries and
// the player's rank shown on the DAILY panel (0 for none), whether the day's best run is here
// ("ready"), and the name over the ghost.
std::string BoardState(kb::Host& host) {
    const auto* board = kickback::BoardClient::Of(host);
    const auto* director = kickback::RunDirector::Of(host);
    if (!board || !board->On()) return "{\"on\":false}";
    const kickback::DayBoard& day = board->Day();
    const char* best = "none";
    switch (board->Best().state) {
        case kickback::BestFlight::State::Loading:
            best = "loading";
            break;
        case kickback::BestFlight::State::Ready:
            best = "ready";
            break;
        case kickback::BestFlight::State::Missing:
            best = "missing";
            break;
        case kickback::BestFlight::State::Failed:
            best = "failed";
            break;
        case kickback::BestFlight::State::None:
            break;
    }
    return "{\"on\":true,\"line\":\"" +
           Escaped(kickback::SubmissionLine(board->LastSubmission(), kickback::UtcToday())) +
           "\",\"queued\":" + std::to_string(board->Queued()) +
           ",\"top\":" + std::to_string(day.top.size()) +
           ",\"you\":" + std::to_string(day.you ? day.you->rank : 0) + ",\"best\":\"" + best +
           "\",\"ghost\":\"" + Escaped(director ? director->GhostName() : std::string()) + "\"}";
}

}  // namespace

// The browser's Back during a run: the page turns it into the game's back key, which opens the
// pause panel (and on the panel, resumes), instead of leaving the page.
extern "C" EMSCRIPTEN_KEEPALIVE void kb_web_back() {
    WebGame& g = Game();
    if (g.host) g.host->Input().backPressed = true;
}

// The bands the device keeps at the window's edges changed (a turn of the phone, a window moved
// to another screen): left, top, right, bottom in CSS pixels, from env(safe-area-inset-*) or the
// page's ?insets=.
extern "C" EMSCRIPTEN_KEEPALIVE void kb_web_insets(double left, double top, double right,
                                                   double bottom) {
    WebGame& g = Game();
    auto* renderer = g.host ? g.host->FindService<kb::Renderer>() : nullptr;
    if (!renderer) return;
    renderer->SetDeviceInsets({static_cast<float>(left), static_cast<float>(top),
                               static_cast<float>(right), static_cast<float>(bottom)});
}

// What a finger and an eye meet on the screen now, in CSS pixels from the canvas's corner (see
// platform/ui/survey.hpp): {"window":[w,h], "bands":[l,t,r,b], "safe":[l,t,r,b],
// "buttons":[{"name","picture":[l,t,r,b],"touch":[…]}…], "texts":[{"name","box":[…],"height"}…],
// "faults":[…]} with the faults against a thumb's 44 pixels and an eye's 12.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kb_web_survey() {
    Answer() = "null";
    WebGame& g = Game();
    if (!g.host) return Answer().c_str();
    const kb::Survey s = kb::SurveyScreen(*g.host);
    auto box = [](const kb::WindowBox& b) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "[%.2f,%.2f,%.2f,%.2f]", b.left, b.top, b.right, b.bottom);
        return std::string(buf);
    };
    char head[160];
    std::snprintf(head, sizeof head, "{\"window\":[%.2f,%.2f],\"bands\":[%.2f,%.2f,%.2f,%.2f],",
                  s.window.x, s.window.y, s.bands.left, s.bands.top, s.bands.right, s.bands.bottom);
    std::string out = head;
    out += "\"safe\":" + box(s.safe) + ",\"buttons\":[";
    for (size_t i = 0; i < s.buttons.size(); ++i)
        out += (i ? "," : "") + std::string("{\"name\":\"") + Escaped(s.buttons[i].name) +
               "\",\"picture\":" + box(s.buttons[i].picture) +
               ",\"touch\":" + box(s.buttons[i].touch) + "}";
    out += "],\"texts\":[";
    for (size_t i = 0; i < s.texts.size(); ++i)
        out += (i ? "," : "") + std::string("{\"name\":\"") + Escaped(s.texts[i].name) +
               "\",\"box\":" + box(s.texts[i].box) +
               ",\"height\":" + std::to_string(s.texts[i].height) + "}";
    out += "],\"faults\":[";
    const auto faults = kb::SurveyFaults(s, {.minTouch = 44, .minText = 12});
    for (size_t i = 0; i < faults.size(); ++i)
        out += (i ? ",\"" : "\"") + Escaped(faults[i]) + "\"";
    out += "]}";
    Answer() = out;
    return Answer().c_str();
}

// {"scene":…, "frames":…, "time":…, "score":…, "coins":…, "best":…, "saves":…, "workMs":…,
//  "storage":…, "music":…, "sound":…, "heapInUse":…, "stats":{…}, "board":{…}, "draw":{…}}; score
//  is the metres of the run on screen,
// -1 outside a run; heapInUse the bytes the allocator has handed out and not had back (the wasm
// memory itself only ever grows); stats are the frame times as the desktop's --stats reports them
// (kb::FrameStats::Json); draw the last picture's draw calls, triangles and drawables culled.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kb_web_state() {
    WebGame& g = Game();
    char buf[512];
    if (!g.host) {
        std::snprintf(buf, sizeof buf, "{\"frames\":0}");
    } else {
        auto* save = kickback::SaveLoad::instance.Get();
        auto* run = kickback::GameManager::instance.Get();
        std::snprintf(
            buf, sizeof buf,
            "{\"scene\":\"%s\",\"frames\":%llu,\"time\":%.3f,\"score\":%.3f,\"coins\":%d,"
            "\"best\":%.3f,"
            "\"saves\":%d,\"workMs\":%.3f,\"storage\":%s,\"music\":%s,\"sound\":%s}",
            Escaped(g.host->SceneName()).c_str(), static_cast<unsigned long long>(g.frames),
            g.host->Time(), run ? run->GetScore() : -1.0f, save ? save->gameData.Coins() : 0,
            save ? save->gameData.Best() : 0.0f, save ? save->SaveCount() : 0, g.workMs,
            g.storageOk ? "true" : "false", save && save->gameData.MusicOn() ? "true" : "false",
            save && save->gameData.SoundOn() ? "true" : "false");
    }
    Answer() = buf;
    if (g.host) {
        Answer().insert(Answer().size() - 1,
                        ",\"heapInUse\":" + std::to_string(mallinfo().uordblks) +
                            ",\"stats\":" + g.host->FrameTimes().Json());
        Answer().insert(Answer().size() - 1, ",\"board\":" + BoardState(*g.host));
        if (const auto* renderer = g.host->FindService<kb::Renderer>()) {
            const kb::DrawStats& d = renderer->LastStats();
            Answer().insert(Answer().size() - 1,
                            ",\"draw\":{\"calls\":" + std::to_string(d.drawCalls) +
                                ",\"triangles\":" + std::to_string(d.triangles) +
                                ",\"culled\":" + std::to_string(d.culled) + "}");
        }
    }
    return Answer().c_str();
}

// Where the button named `what`, or bound to the operation `what` ("AdCardClose": the close
// button of an advertisement card on screen), is on the canvas, in CSS
// pixels from the canvas's corner (black bars and the screen's pixel ratio included), when it is
// shown: {"x":…, "y":…, "enabled":…}; otherwise null. The page adds where the canvas lies.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kb_web_locate(const char* what) {
    Answer() = "null";
    WebGame& g = Game();
    if (!g.host || !what) return Answer().c_str();
    const std::string wanted = what;
    const auto* renderer = g.host->FindService<kb::Renderer>();
    // The advertisement card's close button, while a card is on screen (as the bot finds it).
    if (wanted == "AdCardClose") {
        auto* ads = dynamic_cast<kb::LocalAdSdk*>(kb::FindAdSdk(*g.host));
        if (!ads || !ads->CardShowing()) return Answer().c_str();
        kb::Vec2 at = ads->CloseButtonPixels();
        if (renderer) at = renderer->ViewToWindow(at);
        char buf[96];
        std::snprintf(buf, sizeof buf, "{\"x\":%.1f,\"y\":%.1f,\"enabled\":true}", at.x, at.y);
        Answer() = buf;
        return Answer().c_str();
    }
    auto matches = [&](const kb::GameObject& obj) {
        const auto* button = obj.Get<kb::Button>();
        if (!button) return false;
        if (obj.Name() == wanted) return true;
        for (const auto& binding : button->onClick)
            if (binding.operation == wanted) return true;
        return false;
    };
    for (const auto& obj : g.host->Objects()) {
        const kb::Canvas* canvas = obj->ActiveInHierarchy() ? obj->Get<kb::Canvas>() : nullptr;
        if (!canvas) continue;
        bool found = false;
        canvas->Walk(canvas->ScreenSize(), [&](const kb::Canvas::Visit& v) {
            if (found || !matches(*v.object)) return;
            kb::Vec2 centre = v.toPixels.Apply((v.rect.min + v.rect.max) * 0.5f);
            if (renderer) centre = renderer->ViewToWindow(centre);
            const bool enabled = v.object->Get<kb::Button>()->interactable;
            char buf[96];
            std::snprintf(buf, sizeof buf, "{\"x\":%.1f,\"y\":%.1f,\"enabled\":%s}", centre.x,
                          centre.y, enabled ? "true" : "false");
            Answer() = buf;
            found = true;
        });
        if (found) break;
    }
    return Answer().c_str();
}

// ---- runs checked across platforms (index.html#check-runs) -----------------------------------

namespace {

bool CheckingRuns() {
    // clang-format off
    return EM_ASM_INT({ return location.hash === '#check-runs' ? 1 : 0; }) != 0;
    // clang-format on
}

std::string PoseJson(const kickback::RunPose& p) {
    char buf[160];
    // %a: the exact bits, so that the test compares them and not a rounding of them.
    std::snprintf(buf, sizeof buf, "{\"x\":\"%a\",\"y\":\"%a\",\"angle\":\"%a\"}",
                  static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.angle));
    return buf;
}

std::string RunJson(const kickback::RunRecord& run) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "\"frames\":%u,\"metres\":\"%a\",\"pose\":", run.frames,
                  static_cast<double>(run.score));
    return buf + PoseJson(run.finalPose);
}

}  // namespace

// One bot run, headless, as `kickback --headless --autoplay 1 --seed SEED --data-dir DIR` plays it
// on the desktop, from the record the page's earlier runs left (a fresh one at first): {"line":…,
// "frames":…, "metres":…, "pose":{…}, "file":base64url of its replay file}, or {"error":…}. Only in
// a page that checks runs: the game's objects belong to one host at a time.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kb_web_bot_run(double seedValue) {
    Answer() = "{\"error\":\"not a page that checks runs (index.html#check-runs)\"}";
    if (Game().host || !CheckingRuns() || !(seedValue >= 0)) return Answer().c_str();
    const uint64_t seed = static_cast<uint64_t>(seedValue);
    // One record for the page's runs, carried from run to run as a player's is.
    const std::string folder = "/check-runs/record";
    if (!kb::EnsureFolder(folder).empty()) return Answer().c_str();
    kb::SetPersistentDataPath(folder);
    std::string line, stuck;
    {
        kb::Host host(kb::HostConfig{.seed = seed});
        kickback::GameSetup setup;
        setup.headless = true;
        setup.adSeed = kickback::AdSeedOf(seed);
        kickback::InstallGame(host, setup);
        if (auto* renderer = host.FindService<kb::Renderer>()) renderer->SetDrawing(false);
        host.LoadSceneNow(kickback::kFirstScene);
        kickback::Autoplay bot(
            1,
            [&line](const std::string& l) {
                if (line.empty()) line = l;  // the run's line, not the summary
            },
            kickback::BotMode::Exact, kickback::BotSeedOf(seed));
        for (;;) {
            bot.BeforeFrame(host);
            if (bot.Finished()) break;
            if (bot.Stuck()) {
                stuck = bot.StuckReason();
                break;
            }
            host.RunFrame(1.0f / 60.0f);
        }
    }
    kickback::RunDecode d = kickback::ReadRunFile(kickback::BesideSave(kickback::kLastRunFile));
    if (!stuck.empty() || !d.run) {
        Answer() = "{\"error\":\"" + Escaped(stuck.empty() ? d.error : stuck) + "\"}";
        return Answer().c_str();
    }
    Answer() = "{\"line\":\"" + Escaped(line) + "\"," + RunJson(*d.run) + ",\"file\":\"" +
               kickback::Base64UrlEncode(kickback::EncodeRun(*d.run)) + "\"}";
    return Answer().c_str();
}

// Replays a recorded run (the file's bytes), headless: {"matched":…, "recorded":{frames, metres,
// pose}, "replayed":{…}}, or {"error":…} for a file that cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kb_web_replay(const uint8_t* bytes, int length) {
    Answer() = "{\"error\":\"not a page that checks runs (index.html#check-runs)\"}";
    if (Game().host || !CheckingRuns() || !bytes || length < 0) return Answer().c_str();
    kickback::RunDecode d = kickback::DecodeRun({bytes, static_cast<size_t>(length)});
    if (!d.run) {
        Answer() = "{\"error\":\"" + Escaped(d.error) + "\"}";
        return Answer().c_str();
    }
    kickback::PlayBackResult r = kickback::PlayBack(*d.run);
    if (!r.outcome) {
        Answer() = "{\"matched\":false,\"recorded\":{" + RunJson(*d.run) +
                   "},\"stoppedAfter\":" + std::to_string(r.framesRun) + "}";
        return Answer().c_str();
    }
    Answer() = std::string("{\"matched\":") + (r.outcome->matched ? "true" : "false") +
               ",\"recorded\":{" + RunJson(*d.run) + "},\"replayed\":{" +
               RunJson(r.outcome->replayed) + "}}";
    return Answer().c_str();
}

int main() {
    // A page that checks runs plays no game of its own.
    if (CheckingRuns()) return 0;
    // The game starts only once the stored save file is back: reading it earlier would find
    // nothing and start a new player over the old one.
    kb::web::MountPersistentFolder(kDataFolder, Start);
    return 0;
}
