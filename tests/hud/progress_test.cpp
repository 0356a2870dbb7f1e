// The in-game progress display: the bar and label towards the next gun, and the unlock with
// its celebration, over a small scene with a world creator and a stand-in gun.
#include <gtest/gtest.h>

#include "game/art/art.hpp"
#include "game/data/distances.hpp"
#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/hud/ui_game_script.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/gun_marks.hpp"
#include "game/scenes/hud_content.hpp"
#include "game/world/creator_manager.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/test_game.hpp"

namespace kickback::hudtest {
namespace {

// The stage ends the scene's world creator gets.
std::vector<int32_t> gStages;

void BuildProgressScene(kb::Host& host) {
    host.Create("CreatorManager").Add<CreatorManager>().distances = gStages;
    host.Create("Gun").SetTag("Player");
    ui::Builder b(host);
    kb::GameObject& canvas = b.Canvas("Canvas");
    ProgressHud hud = BuildProgressHud(b, canvas);
    // The run manager shows the HUD once the gun exists.
    hud.root->SetActive(true);
}

struct ProgressGame {
    ProgressGame(std::vector<int32_t> stages, int mundo)
        : game(TestGameOptions{.record = Record(mundo), .scriptedAds = true}) {
        gStages = std::move(stages);
        game.Host().RegisterScene("Progress", BuildProgressScene);
        game.Host().LoadSceneNow("Progress");
        game.RunFrames(1);
    }
    static std::unique_ptr<GameData> Record(int mundo) {
        auto d = std::make_unique<GameData>();
        d->SetMundo(mundo);
        return d;
    }
    void MoveGunTo(float x) {
        game.FindWithTag("Player")->GetNode().SetPosition({x, 3, 0});
        game.RunFrames(1);
    }
    UiGameScript& Hud() { return *game.Find("UIGame")->Get<UiGameScript>(); }
    std::string Label() { return Hud().txtPercent->GetText(); }
    float Fill() { return Hud().imgBarra->fillAmount; }

    TestGame game;
};

TEST(Progress, NothingLeftToWinHidesTheDisplayAndTracksNothing) {
    ProgressGame g({500, 900}, 2);
    // Every gun won, and the flown gun's gold too.
    RecordGunRun(BesideSave(kGunMarksFile), 1, static_cast<float>(kMedalMetres[0][2]));
    g.game.Host().LoadSceneNow("Progress");
    g.game.RunFrames(1);
    EXPECT_FALSE(g.Hud().Tracking());
    EXPECT_EQ(g.Hud().MedalTarget(), std::nullopt);
    EXPECT_EQ(g.game.Find("UIProgreso"), nullptr);
    int saves = g.game.Saves();
    g.MoveGunTo(5000);
    EXPECT_EQ(g.game.Data().Mundo(), 2);
    EXPECT_EQ(g.game.Saves(), saves);
    EXPECT_EQ(g.game.Audio().CountPlayed("newgun"), 0);
    EXPECT_FALSE(CreatorManager::instance->cancelNewWord);
}

// Every gun won: the bar runs towards the flown gun's next medal, in its metres, and reaching it
// wins no gun and saves nothing (the medal is kept when the run ends).
TEST(Progress, OnceEveryGunIsWonTheBarRunsTowardsTheFlownGunsNextMedal) {
    const struct {
        Medal earned;
        int target;
    } cases[] = {{Medal::None, kMedalMetres[0][0]},
                 {Medal::Bronze, kMedalMetres[0][1]},
                 {Medal::Silver, kMedalMetres[0][2]}};
    for (const auto& c : cases) {
        SCOPED_TRACE(MedalName(c.earned));
        ProgressGame g({500, 900}, 2);
        if (c.earned != Medal::None) {
            const int reached = kMedalMetres[0][static_cast<size_t>(c.earned) - 1];
            RecordGunRun(BesideSave(kGunMarksFile), 1, static_cast<float>(reached));
        }
        g.game.Host().LoadSceneNow("Progress");
        g.game.RunFrames(1);
        EXPECT_FALSE(g.Hud().Tracking());
        ASSERT_EQ(g.Hud().MedalTarget(), c.target);
        ASSERT_NE(g.game.Find("UIProgreso"), nullptr);
        EXPECT_EQ(g.Hud().imgNextGun->overrideSprite,
                  art::IconMedal(static_cast<int>(c.earned) + 1));
        const float x = static_cast<float>(c.target) / kMetresPerUnit;
        g.MoveGunTo(x * 0.25f);
        EXPECT_EQ(g.Label(), "25%");
        EXPECT_FLOAT_EQ(g.Fill(), 0.25f);
        const int saves = g.game.Saves();
        g.MoveGunTo(x);
        EXPECT_EQ(g.Label(), "100%");
        EXPECT_EQ(g.game.Audio().CountPlayed("newgun"), 1);
        g.MoveGunTo(x * 0.5f);
        EXPECT_EQ(g.Label(), "100%") << "reached stays reached";
        EXPECT_EQ(g.game.Data().Mundo(), 2);
        EXPECT_EQ(g.game.Saves(), saves);
    }
}

TEST(Progress, ShowsTheSilhouetteOfTheGunToWin) {
    ProgressGame g({500, 900, 1400}, 2);
    EXPECT_TRUE(g.Hud().Tracking());
    EXPECT_EQ(g.Hud().imgNextGun->overrideSprite, g.Hud().sprNextGunsWhite[2]);
    EXPECT_EQ(g.Label(), "0%");
}

struct RatioCase {
    float x;
    const char* label;
    float fill;
};

class ProgressRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ProgressRatio, LabelAndBarFollowTheGunsRawPosition) {
    ProgressGame g({500, 900}, 1);
    g.MoveGunTo(GetParam().x);
    EXPECT_EQ(g.Label(), GetParam().label);
    EXPECT_FLOAT_EQ(g.Fill(), GetParam().fill);
    EXPECT_TRUE(g.Hud().Tracking());  // nothing below the target unlocks
    EXPECT_EQ(g.game.Data().Mundo(), 1);
}

INSTANTIATE_TEST_SUITE_P(Progress, ProgressRatio,
                         ::testing::Values(RatioCase{250, "50%", 0.5f}, RatioCase{0, "0%", 0},
                                           RatioCase{-40, "0%", 0}, RatioCase{285, "57%", 0.57f},
                                           RatioCase{498, "100%", 0.996f}));

TEST(Progress, BarGoesBackWhenTheGunDoes) {
    ProgressGame g({500, 900}, 1);
    g.MoveGunTo(400);
    EXPECT_EQ(g.Label(), "80%");
    g.MoveGunTo(100);
    EXPECT_EQ(g.Label(), "20%");
    EXPECT_FLOAT_EQ(g.Fill(), 0.2f);
}

TEST(Progress, ReachingTheTargetWinsTheGunSavesAtOnceAndFreezesTheWorld) {
    ProgressGame g({500, 900}, 1);
    int saves = g.game.Saves();
    g.MoveGunTo(500);
    EXPECT_FALSE(g.Hud().Tracking());
    EXPECT_EQ(g.game.Data().Mundo(), 2);
    EXPECT_EQ(g.game.Saves(), saves + 1);
    auto onDisk = LoadGameData(g.game.SavePath());
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->Mundo(), 2);
    EXPECT_EQ(g.game.Audio().CountPlayed("newgun"), 1);
    EXPECT_TRUE(CreatorManager::instance->cancelNewWord);
    EXPECT_EQ(g.Label(), "100%");
    EXPECT_FLOAT_EQ(g.Fill(), 1);

    // Whatever the gun does afterwards, even passing the next target, the run won its gun.
    for (float x : {120.0f, -30.0f, 950.0f, 2000.0f}) {
        g.MoveGunTo(x);
        EXPECT_EQ(g.Label(), "100%");
        EXPECT_FLOAT_EQ(g.Fill(), 1);
    }
    EXPECT_EQ(g.game.Data().Mundo(), 2);
    EXPECT_EQ(g.game.Saves(), saves + 1);
    EXPECT_EQ(g.game.Audio().CountPlayed("newgun"), 1);
}

TEST(Progress, CelebrationFillsTheSecondBarLightsTheOvalsAndShowsTheNewGun) {
    ProgressGame g({500, 900}, 1);
    UiGameScript& hud = g.Hud();
    ASSERT_GE(hud.ovalos.size(), 4u);
    g.MoveGunTo(600);  // the unlock frame, time 0: every routine has taken its first step
    EXPECT_TRUE(hud.txtNewGun->ActiveSelf());
    EXPECT_TRUE(hud.ovalos[0]->ActiveSelf());
    EXPECT_FALSE(hud.ovalos[1]->ActiveSelf());
    EXPECT_GT(hud.imgBarraComplete->fillAmount, 0);
    EXPECT_LT(hud.imgBarraComplete->fillAmount, 0.1f);
    EXPECT_EQ(hud.nextGun->CurrentState(), "uiGunSizeIn");
    EXPECT_EQ(hud.imgNextGun->overrideSprite, hud.sprNextGunsWhite[1]);

    // Each timed step is checked a few frames before its time as well as at it, so that a
    // shorter wait fails as surely as a longer one.
    g.game.RunSeconds(0.45f);
    EXPECT_FALSE(hud.ovalos[1]->ActiveSelf());
    EXPECT_EQ(hud.imgNextGun->overrideSprite, hud.sprNextGunsWhite[1]);
    EXPECT_EQ(hud.nextGun->CurrentState(), "uiGunSizeIn");
    g.game.RunSeconds(0.05f);  // 0.5 s
    EXPECT_TRUE(hud.ovalos[1]->ActiveSelf());
    // The picture changes to the coloured one of the gun just won, and the icon grows back.
    EXPECT_EQ(hud.imgNextGun->overrideSprite, hud.sprNextGuns[1]);
    EXPECT_EQ(hud.nextGun->CurrentState(), "uiGunSizeOut");

    // The second bar fills in about a second.
    g.game.RunSeconds(0.4f);  // 0.9 s
    EXPECT_GT(hud.imgBarraComplete->fillAmount, 0.85f);
    EXPECT_LT(hud.imgBarraComplete->fillAmount, 1);
    g.game.RunSeconds(0.2f);  // 1.1 s
    EXPECT_FLOAT_EQ(hud.imgBarraComplete->fillAmount, 1);
    EXPECT_TRUE(hud.ovalos[2]->ActiveSelf());

    // Oval k lights at k / 2 seconds.
    g.game.RunSeconds(0.35f);  // 1.45 s
    for (size_t k = 3; k < hud.ovalos.size(); ++k) {
        EXPECT_FALSE(hud.ovalos[k]->ActiveSelf()) << k << " lit before its time";
        g.game.RunSeconds(0.05f);
        EXPECT_TRUE(hud.ovalos[k]->ActiveSelf()) << k;
        g.game.RunSeconds(0.45f);
    }
    g.game.RunSeconds(0.1f);  // the last oval's half second is over too
    for (const auto& o : hud.ovalos)
        EXPECT_TRUE(o->ActiveSelf());  // they stay lit
    EXPECT_EQ(hud.OvalsLit(), static_cast<int>(hud.ovalos.size()));
}

TEST(Progress, WinningTheLastGunTurnsTheBarToTheMedalsFromTheNextRunOn) {
    ProgressGame g({500, 900}, 1);
    g.MoveGunTo(501);
    EXPECT_EQ(g.game.Data().Mundo(), 2);
    EXPECT_EQ(g.Hud().MedalTarget(), std::nullopt) << "this run tracked a gun";
    g.game.Host().LoadSceneNow("Progress");
    g.game.RunFrames(1);
    EXPECT_FALSE(g.Hud().Tracking());
    EXPECT_EQ(g.Hud().MedalTarget(), kMedalMetres[0][0]);
    EXPECT_NE(g.game.Find("UIProgreso"), nullptr);
}

}  // namespace
}  // namespace kickback::hudtest
