// Draws the README's pictures: each from a seeded headless game, so that they come out the same
// every time and none goes stale when the game changes. scripts/pictures runs it.
//
//   kickback-pictures OUTDIR [FILE...]   draws every picture of the table (or the named ones)
//   kickback-pictures --list              the table: file, size and caption, one a line
//
// and, to hold every screen against a phone's limits (scripts/touch-areas, tests/CMakeLists):
//
//   --size WxH          every picture at this window size instead of its own
//   --insets L,T,R,B    with these safe-area insets (a phone's notch), window pixels
//   --survey FILE       write every reachable button's touch area and every text's size, per
//                       picture, one a line (tab-separated: picture, kind, name, width, height)
//   --check             fail when a button or a text reaches into the insets' bands or two
//                       buttons' touch areas overlap, and say where
//   --min-touch N       with --check: also when a touch area is under N pixels either way
//   --min-text N        with --check: also when a text is drawn under N pixels
//
// A new picture is one more row of kShots: its file, its window size, the record it starts from,
// and what to play before the frame that becomes the picture. The README names its pictures by
// the same files (scripts/pictures refuses one the table does not make).
// Drawing only: the README's pictures; the distance between two points of a drawn line. The C
// library's maths may be used (scripts/check-maths).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/ads/applovin_ads.hpp"
#include "game/ads/watch_video.hpp"
#include "game/board/board_client.hpp"
#include "game/camera/camera_script.hpp"
#include "game/data/distances.hpp"
#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/data/world_count.hpp"
#include "game/menus/ui_update_script.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/gun_marks.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/run/throw_preview.hpp"
#include "game/scenes/setup.hpp"
#include "game/world/creator_manager.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/audio/null_backend.hpp"
#include "platform/files/files.hpp"
#include "platform/host/host.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderer.hpp"
#include "platform/system/system.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/survey.hpp"

namespace kickback {
namespace {

std::filesystem::path TempFolderOrExit() {
    std::string why;
    std::string folder = kb::TempFolder(why);
    if (folder.empty()) {
        std::fprintf(stderr, "kickback-pictures: %s\n", why.c_str());
        std::exit(2);
    }
    return folder;
}

// A daily board of made-up players for the pictures, answering at once: the top ten, the
// player twelfth of 340, and `best` as the day's best run.
struct CannedBoard final : kb::HttpClient {
    std::vector<uint8_t> best;
    std::vector<std::pair<std::function<void(kb::HttpResponse)>, kb::HttpResponse>> answers;

    static std::string Rows(int from, int to, int you) {
        static const char* const kNames[] = {
            "Swift Otter 417", "Calm Heron 208",  "Brave Lynx 961",  "Lucky Puffin 333",
            "Noble Moose 720", "Zippy Gecko 145", "Misty Raven 586", "Bold Walrus 402",
            "Keen Falcon 819", "Jolly Koala 274", "Sunny Wren 630",  "Dapper Fox 157",
            "Quiet Ibis 998"};
        std::string s;
        for (int r = from; r <= to; ++r) {
            if (!s.empty()) s += ", ";
            s += "{\"rank\": " + std::to_string(r) + ", \"name\": \"" + kNames[r - 1] +
                 "\", \"metres\": " + std::to_string(1900 - r * r * 8 - r * 20) +
                 (r == you ? ", \"you\": true}" : "}");
        }
        return s;
    }

    void Send(kb::HttpRequest r, std::function<void(kb::HttpResponse)> done) override {
        kb::HttpResponse a;
        a.status = 200;
        if (r.url.ends_with("/runs")) {
            a.body = R"({"metres": 1156, "rank": 12, "of": 340})";
        } else if (r.url.find("/top?") != std::string::npos) {
            a.body = "{\"of\": 340, \"entries\": [" + Rows(1, 10, 0) + "]}";
        } else if (r.url.find("/around/") != std::string::npos) {
            a.body = "{\"of\": 340, \"rank\": 12, \"entries\": [" + Rows(11, 13, 12) + "]}";
        } else if (r.url.ends_with("/best.kbrun") && !best.empty()) {
            a.body.assign(best.begin(), best.end());
        } else {
            a.status = 404;
        }
        answers.emplace_back(std::move(done), std::move(a));
    }
    void Poll() override {
        auto now = std::move(answers);
        answers.clear();
        for (auto& [done, a] : now)
            done(std::move(a));
    }
    int InFlight() const override { return static_cast<int>(answers.size()); }
};
CannedBoard* gBoard = nullptr;  // the running game's, while a board picture is drawn

// One headless game in a data folder of its own, played frame by frame.
class Game {
public:
    Game(const std::string& scene, int width, int height, uint64_t seed, const GameData& record,
         bool board = false, std::optional<kb::Insets> insets = std::nullopt)
        : folder_(TempFolderOrExit() /
                  ("kickback-pictures-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(folder_);
        kb::SetPersistentDataPath(folder_.string());
        SaveGameData(kb::PersistentDataPath() + std::string(kSaveFileName), record);
        host_ = std::make_unique<kb::Host>(kb::HostConfig{.seed = seed});
        GameSetup setup;
        setup.headless = true;
        setup.width = width;
        setup.height = height;
        setup.insets = insets;
        setup.audio = std::make_shared<kb::NullAudioBackend>();
        setup.adSeed = seed;
        if (board) {
            setup.boardUrl = "http://board.example.com";
            setup.makeHttp = [] {
                auto b = std::make_unique<CannedBoard>();
                gBoard = b.get();
                return b;
            };
        }
        InstallGame(*host_, setup);
        // Only the frame that becomes the picture is drawn.
        if (auto* r = host_->FindService<kb::Renderer>()) r->SetDrawing(false);
        host_->LoadSceneNow(scene);
    }
    ~Game() {
        host_.reset();
        gBoard = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    kb::Host& Host() { return *host_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            host_->RunFrame(kb::kLogicFrameSeconds);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / kb::kLogicFrameSeconds + 0.5f)); }
    // Until `done` holds, for at most `limit` seconds; false when it never did.
    bool Until(const std::function<bool()>& done, float limit = 30) {
        for (int i = 0; i < static_cast<int>(limit / kb::kLogicFrameSeconds) && !done(); ++i)
            Frames(1);
        return done();
    }
    // A press and a release at a window pixel, as a finger's tap.
    void TapAt(kb::Vec2 pixels) {
        host_->Input().pointerPixels = pixels;
        host_->Input().pointerDown = true;
        Frames(1);
    }
    // Taps the element at a path of names ("Card6/BtnInfo"); false when it is not on screen.
    bool Tap(const std::string& path) {
        kb::GameObject* o = host_->FindPath(path);
        auto at = o ? kb::Canvas::ScreenCentreOf(*o) : std::nullopt;
        if (!at) return false;
        TapAt(*at);
        return true;
    }
    void Back() {
        host_->Input().backPressed = true;
        Frames(1);
    }
    kb::GameObject* Gun() { return host_->FindWithTag("Player"); }

    // Carries the gun through the air to world x at `height`, level and turning, as a long
    // flight would, without waiting the minutes a real one takes to get there.
    void FlyTo(float x, float speed = 150, float height = 6, float spin = 0) {
        kb::GameObject* gun = Gun();
        if (!gun) return;
        auto* player = gun->Get<PlayerScript>();
        auto* body = gun->Get<kb::Rigidbody>();
        if (player->primerTiro) {
            player->primerTiro = false;
            if (auto* cam = host_->Find("Main Camera")) cam->Get<CameraScript>()->EndIntro();
            body->SetGravityScale(0);
            body->SetDrag(0);
        }
        while (gun->GetNode().Position().x < x) {
            player->totBullets = 3;
            gun->GetNode().SetPosition({gun->GetNode().Position().x, height, 0});
            body->SetVelocity({speed, 0});
            body->SetAngularVelocity(spin);
            Frames(1);
        }
    }
    // Holds the gun where it is, tumbling, while the colours and the view settle.
    void Hover(float seconds, float height, float spin = 200) {
        kb::GameObject* gun = Gun();
        if (!gun) return;
        auto* body = gun->Get<kb::Rigidbody>();
        for (int i = 0; i < static_cast<int>(seconds / kb::kLogicFrameSeconds); ++i) {
            gun->Get<PlayerScript>()->totBullets = 3;
            gun->GetNode().SetPosition({gun->GetNode().Position().x, height, 0});
            body->SetVelocity({0, 0});
            body->SetAngularVelocity(spin);
            Frames(1);
        }
    }
    // Flies the gun out to this many metres and ends the run there, as coming to rest would.
    void EndRunAt(float metres) {
        FlyTo(metres / kMetresPerUnit, 60, 4, 300);
        if (kb::GameObject* gun = Gun()) {
            gun->Get<kb::Rigidbody>()->SetVelocity({0, 0});
            gun->Get<kb::Rigidbody>()->SetGravityScale(2.5f);
        }
        GameManager::instance->GameOver();
    }
    kb::LocalAdSdk* Ads() { return dynamic_cast<kb::LocalAdSdk*>(kb::FindAdSdk(*host_)); }
    bool RewardedReady() {
        kb::LocalAdSdk* ads = Ads();
        return ads && ApplovinAds::instance &&
               ads->IsRewardedAdReady(ApplovinAds::instance->RewardedUnit());
    }

    bool Save(const std::string& file) {
        auto* r = host_->FindService<kb::Renderer>();
        if (!r) return false;
        r->Render();
        return r->SaveScreenshot(file);
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<kb::Host> host_;
};

GameData Record(const std::function<void(GameData&)>& edit = {}) {
    GameData d;
    if (edit) edit(d);
    return d;
}

// A player some way into the game: a few guns won, a best, coins to spend.
GameData Played() {
    return Record([](GameData& d) {
        d.SetMundo(4);
        d.SetArma(4);
        for (int g = 0; g < 4; ++g)
            d.SetGuns(g, 1);
        d.SetBest(742);
        d.SetCoins(1380);
    });
}

struct Shot {
    std::string file;
    std::string caption;
    int width, height;
    const char* scene;
    std::function<GameData()> record;
    // Plays up to the frame that becomes the picture; false when what it shows never came.
    std::function<bool(Game&)> play;
    bool board = false;  // with a daily board of made-up players (CannedBoard)
};

bool World(Game& g, int w) {
    // A quarter of the way into its stage: the terrain is built some way ahead of the view, so
    // half way in its successor is already being laid. The first stage is shorter than that
    // reach (a new player's first goal): its picture is taken a little way into the run.
    const auto& d = CreatorManager::instance->distances;
    g.Seconds(1.0f);
    const float from = w == 1 ? 0.0f : static_cast<float>(d[static_cast<size_t>(w - 2)]);
    const float to = static_cast<float>(d[static_cast<size_t>(w - 1)]);
    g.FlyTo(w == 1 ? 12.0f : from + (to - from) * 0.25f);
    g.Hover(9.0f, 1.5f);
    return true;
}

// Presses at the given frames from now on until `done` holds (an hour of game time at most);
// false when it never did.
bool PressAt(Game& g, std::initializer_list<int> frames, const std::function<bool()>& done) {
    for (int f = 0; f < 60 * 60; ++f) {
        if (done()) return true;
        for (int t : frames)
            if (t == f) g.Host().Input().pointerDown = true;
        g.Frames(1);
    }
    return done();
}

bool InView(kb::Camera& cam, kb::Vec3 p) {
    kb::Vec3 v = cam.WorldToViewportPoint(p);
    return v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.8f;
}

// In flight after the first shot, tumbling low over the ground, at a moment when a tap would throw
// the gun forwards and up, or back: the arrow shows the throw a reaction time ahead, where the gun
// will point by then, so the moment chosen is one where that is well round from where it points
// now.
bool ThrowShown(Game& g, bool forward) {
    g.Seconds(1.6f);
    g.TapAt({640, 430});
    for (int i = 0; i < 600; ++i) {
        g.Frames(1);
        kb::GameObject* gun = g.Gun();
        if (!gun) return false;
        auto* preview = gun->Get<ThrowPreview>();
        if (!preview || !preview->Shown()) continue;
        preview->CatchUp();  // frames between pictures are not drawn
        gun->Get<PlayerScript>()->totBullets = 3;
        const float shown = preview->ThrowRotation();
        const float a = shown * kb::kDegToRad;
        const float ahead = std::abs(std::remainder(shown - gun->GetNode().Rotation(), 360.0f));
        const bool wanted =
            forward ? std::cos(a) > 0.6f && std::sin(a) > 0.3f : std::cos(a) < -0.6f;
        if (i > 30 && wanted && ahead > 70 && gun->GetNode().Position().y < 3) return true;
    }
    return false;
}

// A run: its opening, its flight and HUD, a gun won, the pause, the results panel, an ad.
std::vector<Shot> RunShots() {
    return {
        {"game-intro.png",
         "Game, intro, and the first run's hint that the gun flies away from where it points", 1280,
         720, "Game", [] { return Record(); },
         [](Game& g) {
             g.Seconds(1.6f);
             return true;
         }},
        {"game-flight.png",
         "Game, in flight: the throw a tap now makes, a reaction time ahead, forwards (green "
         "chevrons)",
         1280, 720, "Game", [] { return Record(); }, [](Game& g) { return ThrowShown(g, true); }},
        {"game-throw-back.png", "Game, in flight: a tap now would throw the gun back (red crosses)",
         1280, 720, "Game", [] { return Record(); }, [](Game& g) { return ThrowShown(g, false); }},
        {"game-hud.png", "Game, the bar towards the next gun", 1280, 720, "Game",
         [] { return Record(); },
         [](Game& g) {
             g.Seconds(1.0f);
             g.FlyTo(static_cast<float>(kStageEnds[0]) * 0.62f, 120, 4, 300);
             g.Hover(0.5f, 4, 300);
             return true;
         }},
        {"game-new-gun.png",
         "Game, a gun won: the second bar, the caption, the ovals, the gun in "
         "colour",
         1280, 720, "Game", [] { return Record(); },
         [](Game& g) {
             g.Seconds(1.0f);
             g.FlyTo(static_cast<float>(kStageEnds[0]) + 1, 120, 4, 300);
             g.FlyTo(static_cast<float>(kStageEnds[0]) + 60, 25, 4, 300);
             return SaveLoad::instance->gameData.Mundo() == 2;
         }},
        {"game-pause.png", "Game, paused (Esc, the back key, or the window out of sight)", 1280,
         720, "Game", [] { return Record(); },
         [](Game& g) {
             g.Seconds(1.6f);
             g.TapAt({640, 430});
             g.Seconds(1.0f);
             g.Back();
             return g.Host().Paused();
         }},
        {"results-count.png", "Game, the results panel counting metres into coins", 1280, 720,
         "Game", [] { return Record(); },
         [](Game& g) {
             g.Seconds(1.0f);
             g.EndRunAt(71);
             g.Seconds(0.25f + 0.85f + 0.3f);
             return g.Host().Find("GameOver") != nullptr;
         }},
        {"results-new-best.png", "Game, the results panel of a new best", 1280, 720, "Game",
         [] { return Record([](GameData& d) { d.SetBest(52); }); },
         [](Game& g) {
             g.Seconds(1.0f);
             g.EndRunAt(79);
             g.Seconds(0.25f + 0.5f);
             return g.Host().Find("NewBest") != nullptr;
         }},
        {"ad-card.png", "A video of the desktop's local ad network, counting down", 1280, 720,
         "Game", [] { return Record(); },
         [](Game& g) {
             if (!g.Until([&] { return g.RewardedReady(); })) return false;
             ApplovinAds::instance->ShowReward(RewardKind::Coins, WatchVideo::kCoins);
             g.Seconds(2.5f);
             return g.Ads()->CardShowing();
         }},
    };
}

// The main menu once the browser has a newer version ready.
bool NewVersion(Game& g) {
    g.Host().FindService<kb::SystemService>()->SetUpdateReady(true);
    g.Seconds(1.5f);
    return g.Host().Find("BtnNewVersion") != nullptr;
}

// The menus: the upgrade screen at three shapes, its panels, and the armory.
std::vector<Shot> MenuShots() {
    return {
        {"menu-watch-video.png", "Update, the watch-video offer (from the + beside the coins)",
         1280, 720, "Update", Played,
         [](Game& g) {
             if (!g.Until([&] { return g.RewardedReady(); })) return false;
             g.Seconds(0.5f);
             if (!g.Tap("BtnAddCoins")) return false;
             g.Seconds(0.4f);
             return g.Host().Find("MenuWatch") != nullptr;
         }},
        {"menu-update.png", "Update, the main menu (16:9)", 1280, 720, "Update", Played,
         [](Game& g) {
             g.Seconds(1.5f);
             return true;
         }},
        {"menu-upgrades.png",
         "Update, upgrade cards with their levels and values: shot power sold out (MAX), first "
         "shot too dear, box power pulsing as it is bought",
         1280, 720, "Update",
         [] {
             GameData d = Played();
             auto buy = [&d](UpgradeSlot slot, int times) {
                 for (int i = 0; i < times; ++i) {
                     d.SetCoins(1000000);
                     UiUpdateScript::ApplyPurchase(d, kPurchases[static_cast<size_t>(slot)]);
                 }
             };
             buy(UpgradeSlot::Bullets, 5);
             buy(UpgradeSlot::ShotPower, 20);
             buy(UpgradeSlot::FirstShotPower, 7);
             buy(UpgradeSlot::BoxPower, 3);
             d.SetCoins(640);
             return d;
         },
         [](Game& g) {
             g.Seconds(1.2f);
             if (!g.Tap("Update3/BtnBuy")) return false;
             g.Seconds(0.1f);
             return true;
         }},
        {"menu-update-4x3.png", "Update at 4:3", 1024, 768, "Update", Played,
         [](Game& g) {
             g.Seconds(1.5f);
             return true;
         }},
        {"menu-update-21x9.png", "Update at 21:9", 1680, 720, "Update", Played,
         [](Game& g) {
             g.Seconds(1.5f);
             return true;
         }},
        {"menu-new-version.png", "Update, a newer version ready in the browser: tap to restart",
         1280, 720, "Update", Played, NewVersion},
        {"menu-new-version-21x9.png", "Update at 21:9, with the new-version note", 1680, 720,
         "Update", Played, NewVersion},
        {"menu-settings.png", "Update, settings panel", 1280, 720, "Update", Played,
         [](Game& g) {
             g.Seconds(1.2f);
             if (!g.Tap("BtnSettings")) return false;
             g.Seconds(0.6f);
             return true;
         }},
        {"menu-shop.png", "Shop, the armory", 1280, 720, "Shop", Played,
         [](Game& g) {
             g.Seconds(1.5f);
             return true;
         }},
        {"menu-shop-info.png", "Shop, info panel of a locked gun", 1280, 720, "Shop", Played,
         [](Game& g) {
             g.Seconds(1.2f);
             if (!g.Tap("Card6/BtnInfo")) return false;
             g.Seconds(0.8f);
             return true;
         }},
        {"menu-shop-portrait.png", "Shop in a portrait window (letterboxed)", 720, 1280, "Shop",
         Played,
         [](Game& g) {
             g.Seconds(1.5f);
             return true;
         }},
    };
}

// Each world in flight, and the passage from one to the next.
std::vector<Shot> WorldShots() {
    std::vector<Shot> shots;
    static const char* const kWorlds[] = {"meadow", "desert", "snow",  "autumn", "volcano",
                                          "swamp",  "moon",   "candy", "crystal"};
    static_assert(std::size(kWorlds) == kWorldCount);
    for (int w = 1; w <= kWorldCount; ++w) {
        shots.push_back({"world-" + std::to_string(w) + ".png",
                         "Game, world " + std::to_string(w) + " (" + kWorlds[w - 1] + ")", 1280,
                         720, "Game",
                         // Every gun already won: no unlock on the way freezes the world.
                         [] { return Record([](GameData& d) { d.SetMundo(9); }); },
                         [w](Game& g) { return World(g, w); }});
    }
    shots.push_back({"world-change.png",
                     "Game, passing from world 1 into world 2: the end gate, the desert "
                     "beginning, the sky blending",
                     1280, 720, "Game",
                     // Every gun won: the passage without the celebration of gun 2 over it.
                     [] { return Record([](GameData& d) { d.SetMundo(9); }); },
                     [](Game& g) {
                         g.Seconds(1.0f);
                         g.FlyTo(static_cast<float>(kStageEnds[0]) + 35, 150, 2.5f);
                         return CreatorManager::instance->ChangeColor;
                     }});
    return shots;
}

// What the recorded runs bring: the ghost, the daily world's button, the last runs' chart and a
// replay's end.
std::vector<Shot> ReplayShots() {
    std::vector<Shot> shots;
    shots.push_back({"ghost-race.png", "Game, the ghost of the best run racing the gun", 1280, 720,
                     "Game", [] { return Record([](GameData& d) { d.SetUpdate(0, 6); }); },
                     [](Game& g) {
                         // A first run makes the best; the second starts slower, so its ghost
                         // leads.
                         PressAt(g, {40, 70, 100, 130, 160, 190},
                                 [&] { return RunDirector::Of(g.Host())->Recording().ended; });
                         g.Host().LoadSceneNow("Game");
                         int frame = 0;
                         return PressAt(g, {48, 84, 118, 150}, [&] {
                             kb::Camera* cam = kb::Camera::Main(g.Host());
                             kb::GameObject* ghost = g.Host().Find("Ghost");
                             kb::GameObject* gun = g.Gun();
                             if (++frame < 60 || !cam || !ghost || !gun) return false;
                             kb::Vec3 a = ghost->GetNode().Position(),
                                      b = gun->GetNode().Position();
                             return InView(*cam, a) && InView(*cam, b) &&
                                    std::hypot(a.x - b.x, a.y - b.y) > 2.5f;
                         });
                     }});
    // Every gun won, three of them with medals: the cards' medals and bests, and the info panel
    // of one with its three medals' distances.
    auto medalled = [] {
        return Record([](GameData& d) {
            d.SetMundo(kGunCount);
            d.SetArma(kGunCount);
            for (int g = 0; g < kGunCount; ++g)
                d.SetGuns(g, 1);
            d.SetBest(2310);
            d.SetCoins(52840);
        });
    };
    auto flyMedals = [](Game& g, const char* info) {
        const std::pair<int, float> runs[] = {{1, 912}, {2, 640}, {4, 700}, {8, 2310}, {9, 1720}};
        for (const auto& [gun, metres] : runs)
            RecordGunRun(BesideSave(kGunMarksFile), gun, metres);
        g.Host().LoadSceneNow("Shop");  // the cards read the marks as the scene opens
        g.Seconds(1.2f);
        if (info && !g.Tap(info)) return false;
        g.Seconds(0.8f);
        return true;
    };
    shots.push_back({"menu-shop-medals.png",
                     "Shop, every gun won: each card's best and highest medal", 1280, 720, "Shop",
                     medalled, [=](Game& g) { return flyMedals(g, nullptr); }});
    shots.push_back({"menu-shop-medals-info.png",
                     "Shop, a won gun's info panel: its best and its medals' distances", 1280, 720,
                     "Shop", medalled, [=](Game& g) { return flyMedals(g, "Card8/BtnInfo"); }});
    shots.push_back({"menu-daily.png", "Update, the DAILY button with the day's best", 1280, 720,
                     "Update", Played, [](Game& g) {
                         const std::optional<int32_t> day = ParseDay("2026-12-24");
                         RunDirector::Of(g.Host())->SetDailyDay(day);
                         if (!day || !RecordDailyRun(BesideSave(kDailyFile), *day, 312.2f))
                             return false;
                         g.Host().LoadSceneNow("Update");
                         g.Seconds(1.0f);
                         return true;
                     }});
    shots.push_back(
        {"results-history.png", "Game, the results panel with the last runs' chart", 1280, 720,
         "Game", [] { return Record(); },
         [](Game& g) {
             for (float m :
                  {38, 52, 47, 61, 58, 73, 66, 80, 77, 95, 88, 102, 97, 121, 110, 118, 133})
                 // Two were daily runs: their bars wear a dot.
                 if (!AppendHistory(BesideSave(kHistoryFile), {m, 1, m == 61 || m == 102}))
                     return false;
             g.Host().LoadSceneNow("Game");  // the panel reads the history as the run opens
             PressAt(g, {40, 75, 110},
                     [&] { return RunDirector::Of(g.Host())->Recording().ended; });
             g.Seconds(3.0f);  // the panel is up and its count is done
             return g.Host().Find("HistoryChart") != nullptr;
         }});
    shots.push_back({"world-change-high.png",
                     "Game, high over the swamp's end gate, passing into the moon: every layer "
                     "changes at the gate or before it, the sky without bands",
                     1280, 720, "Game", [] { return Record([](GameData& d) { d.SetMundo(9); }); },
                     [](Game& g) {
                         g.Seconds(1.0f);
                         g.FlyTo(static_cast<float>(kStageEnds[5]) + 30, 150, 22);
                         g.Hover(1.5f, 22, 150);
                         return CreatorManager::instance->nMundoSuelo == 7;
                     }});
    shots.push_back({"replay-end.png",
                     "Game, a replay watched in a window ends on its own panel: REPLAY AGAIN, "
                     "LEAVE",
                     1280, 720, "Game", [] { return Record(); },
                     [](Game& g) {
                         RunDirector& director = *RunDirector::Of(g.Host());
                         PressAt(g, {40, 75, 110}, [&] { return director.Recording().ended; });
                         director.PlanReplay(director.Recording());
                         g.Host().LoadSceneNow("Game");
                         const bool shown =
                             g.Until([&] { return g.Host().Find("ReplayEnd") != nullptr; }, 60);
                         g.Seconds(0.3f);
                         return shown;
                     }});
    return shots;
}

// The daily board: its panel, a daily run's place on the results panel, and a race against the
// day's best.
std::vector<Shot> BoardShots() {
    std::vector<Shot> shots;
    shots.push_back({"daily-board.png",
                     "Update, the DAILY panel: the day's loadout, the top ten and the player's "
                     "place",
                     1280, 720, "Update", Played,
                     [](Game& g) {
                         // A day of its own, so that the picture is the same every day.
                         RunDirector::Of(g.Host())->SetDailyDay(ParseDay("2026-12-24"));
                         g.Seconds(1.2f);
                         if (!g.Tap("BtnDaily")) return false;
                         g.Seconds(0.6f);
                         kb::GameObject* panel = g.Host().Find("DailyBoard");
                         return panel && panel->ActiveInHierarchy();
                     },
                     true});
    shots.push_back({"results-board.png", "Game, the results panel of a daily run: its place today",
                     1280, 720, "Update", Played,
                     [](Game& g) {
                         // Today's: the board takes today's and yesterday's runs only.
                         g.Seconds(0.5f);
                         RunDirector::Of(g.Host())->PlanDaily(g.Host(), UtcToday());
                         g.Host().LoadSceneNow("Game");
                         g.Seconds(1.0f);
                         g.EndRunAt(1156);
                         g.Seconds(3.0f);  // the count is done
                         kb::GameObject* line = g.Host().Find("TxtBoardLine");
                         return line && line->ActiveInHierarchy();
                     },
                     true});
    shots.push_back(
        {"race-one.png", "Game, RACE #1: the day's best run from the board as a named ghost", 1280,
         720, "Update", Played,
         [](Game& g) {
             // The day's best: a daily run flown first, handed to the board as its best.
             RunDirector& director = *RunDirector::Of(g.Host());
             director.SetDailyDay(ParseDay("2026-12-24"));
             g.Seconds(0.5f);
             director.PlanDaily(g.Host(), director.DailyDay());
             g.Host().LoadSceneNow("Game");
             PressAt(g, {40, 70, 100, 130, 160, 190},
                     [&] { return RunDirector::Of(g.Host())->Recording().ended; });
             if (!gBoard) return false;
             gBoard->best = EncodeRun(RunDirector::Of(g.Host())->Recording());
             // Raced with later presses, so that the ghost leads; a few tries find a frame
             // with both in view and apart.
             for (std::initializer_list<int> presses :
                  {std::initializer_list<int>{60, 100, 140}, {70, 115, 160}, {50, 95, 150}}) {
                 g.Host().LoadSceneNow("Update");
                 g.Seconds(1.2f);
                 if (!g.Tap("BtnDaily")) return false;
                 g.Seconds(0.6f);
                 if (!g.Tap("DailyBoard/Box/BtnRace")) return false;
                 g.Seconds(0.5f);
                 int frame = 0;
                 if (PressAt(g, presses,
                             [&] {
                                 kb::Camera* cam = kb::Camera::Main(g.Host());
                                 kb::GameObject* ghost = g.Host().Find("Ghost");
                                 kb::GameObject* gun = g.Gun();
                                 kb::GameObject* tag = g.Host().Find("GhostTag");
                                 if (RunDirector::Of(g.Host())->Recording().ended) return true;
                                 if (++frame < 60 || !cam || !ghost || !gun || !tag ||
                                     !tag->ActiveInHierarchy())
                                     return false;
                                 kb::Vec3 a = ghost->GetNode().Position(),
                                          b = gun->GetNode().Position();
                                 return InView(*cam, a) && InView(*cam, b) &&
                                        std::hypot(a.x - b.x, a.y - b.y) > 2.5f;
                             }) &&
                     !RunDirector::Of(g.Host())->Recording().ended)
                     return true;
             }
             return false;
         },
         true});
    return shots;
}

std::vector<Shot> Shots() {
    std::vector<Shot> shots;
    for (auto part : {RunShots, MenuShots, WorldShots, ReplayShots, BoardShots}) {
        std::vector<Shot> more = part();
        shots.insert(shots.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    }
    return shots;
}

}  // namespace
}  // namespace kickback

namespace kickback {
namespace {

struct PictureOptions {
    std::filesystem::path out;
    std::vector<std::string> wanted;
    std::optional<std::pair<int, int>> size;
    std::optional<kb::Insets> insets;
    std::string survey;
    bool check = false;
    kb::SurveyLimits limits;
};

// "A,B,…" as `count` numbers from 0 to 8192, or nothing.
std::optional<std::vector<float>> Numbers(const std::string& text, char sep, size_t count) {
    std::vector<float> v;
    size_t from = 0;
    while (v.size() < count) {
        const size_t end = std::min(text.find(sep, from), text.size());
        const std::string item = text.substr(from, end - from);
        char* stop = nullptr;
        const float f = std::strtof(item.c_str(), &stop);
        if (item.empty() || *stop != '\0' || !(f >= 0 && f <= 8192)) return std::nullopt;
        v.push_back(f);
        if (end == text.size()) break;
        from = end + 1;
    }
    if (v.size() != count || from > text.size()) return std::nullopt;
    return v;
}

std::optional<PictureOptions> Parse(const std::vector<std::string>& args, std::string& error) {
    PictureOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--check") {
            o.check = true;
        } else if (a == "--size" || a == "--insets" || a == "--survey" || a == "--min-touch" ||
                   a == "--min-text") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (a == "--survey") {
                o.survey = *v;
            } else if (a == "--size") {
                auto n = Numbers(*v, 'x', 2);
                if (!n || (*n)[0] < 64 || (*n)[1] < 64) {
                    error = "--size needs WxH, like 844x390";
                    return std::nullopt;
                }
                o.size = std::pair{static_cast<int>((*n)[0]), static_cast<int>((*n)[1])};
            } else if (a == "--insets") {
                auto n = Numbers(*v, ',', 4);
                if (!n) {
                    error = "--insets needs L,T,R,B in pixels, like 47,0,47,21";
                    return std::nullopt;
                }
                o.insets = kb::Insets{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
            } else {
                auto n = Numbers(*v, ',', 1);
                if (!n) {
                    error = a + " needs a number of pixels";
                    return std::nullopt;
                }
                (a == "--min-touch" ? o.limits.minTouch : o.limits.minText) = (*n)[0];
            }
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return std::nullopt;
        } else if (o.out.empty()) {
            o.out = a;
        } else {
            o.wanted.push_back(a);
        }
    }
    if (o.out.empty()) {
        error = "no OUTDIR";
        return std::nullopt;
    }
    return o;
}

// The survey's lines of one picture.
void WriteSurvey(std::FILE* f, const std::string& picture, const kb::Survey& s) {
    for (const kb::SurveyedButton& b : s.buttons)
        std::fprintf(f, "%s\tbutton\t%s\t%.1f\t%.1f\n", picture.c_str(), b.name.c_str(),
                     b.touch.Width(), b.touch.Height());
    for (const kb::SurveyedText& t : s.texts)
        std::fprintf(f, "%s\ttext\t%s\t\t%.1f\n", picture.c_str(), t.name.c_str(), t.height);
}

}  // namespace
}  // namespace kickback

int main(int argc, char** argv) {
    using namespace kickback;
    const std::vector<Shot> shots = Shots();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--list") {
        for (const Shot& s : shots)
            std::printf("%s %dx%d %s\n", s.file.c_str(), s.width, s.height, s.caption.c_str());
        return 0;
    }
    std::string error;
    const std::optional<PictureOptions> options = Parse(args, error);
    if (!options) {
        std::fprintf(
            stderr,
            "kickback-pictures: %s\nusage: kickback-pictures OUTDIR [FILE...] [--size WxH] "
            "[--insets L,T,R,B] [--survey FILE] [--check [--min-touch N] [--min-text N]]"
            " | --list\n",
            error.c_str());
        return 2;
    }
    const PictureOptions& o = *options;
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    std::FILE* survey = nullptr;
    if (!o.survey.empty() && !(survey = std::fopen(o.survey.c_str(), "w"))) {
        std::fprintf(stderr, "kickback-pictures: cannot write %s\n", o.survey.c_str());
        return 1;
    }
    int failed = 0, made = 0, faulty = 0;
    for (const std::string& w : o.wanted) {
        bool known = false;
        for (const Shot& s : shots)
            known = known || w == s.file;
        if (!known) {
            std::fprintf(stderr, "kickback-pictures: no picture %s in the table\n", w.c_str());
            ++failed;
        }
    }
    for (const Shot& s : shots) {
        if (!o.wanted.empty() &&
            std::find(o.wanted.begin(), o.wanted.end(), s.file) == o.wanted.end())
            continue;
        Game game(s.scene, o.size ? o.size->first : s.width, o.size ? o.size->second : s.height, 1,
                  s.record(), s.board, o.insets);
        const bool shown = s.play(game);
        const std::string file = (o.out / s.file).string();
        if (!shown || !game.Save(file)) {
            std::fprintf(stderr, "kickback-pictures: %s: %s\n", s.file.c_str(),
                         shown ? "could not be written" : "what it shows never came");
            ++failed;
            continue;
        }
        ++made;
        std::printf("%s\n", file.c_str());
        if (!survey && !o.check) continue;
        const kb::Survey seen = kb::SurveyScreen(game.Host());
        if (survey) WriteSurvey(survey, s.file, seen);
        if (!o.check) continue;
        const std::vector<std::string> faults = kb::SurveyFaults(seen, o.limits);
        for (const std::string& f : faults)
            std::fprintf(stderr, "kickback-pictures: %s: %s\n", s.file.c_str(), f.c_str());
        faulty += faults.empty() ? 0 : 1;
    }
    if (survey) std::fclose(survey);
    std::fprintf(stderr, "kickback-pictures: %d drawn, %d failed", made, failed);
    if (o.check) std::fprintf(stderr, ", %d with faults", faulty);
    std::fprintf(stderr, "\n");
    return failed || faulty ? 1 : 0;
}
