// A scene opens under its cover (0.4 s): until it lifts, a press does nothing, in a run as on
// the menus. A double tap on PLAY must not fire the run's first shot.
#include <gtest/gtest.h>

#include "game/run/player_script.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace kickback {
namespace {

PlayerScript* Gun(TestGame& game) {
    kb::GameObject* g = game.FindWithTag("Player");
    return g ? g->Get<PlayerScript>() : nullptr;
}

bool GunFired(TestGame& game) {
    PlayerScript* p = Gun(game);
    return p && (!p->primerTiro || p->totBullets != 3);
}

TEST(OpeningCover, APressUnderItDoesNothingInARunAsOnTheMenus) {
    struct Case {
        const char* scene;
        const char* pressed;  // an element to tap where it is drawn, or null for anywhere
        bool (*happened)(TestGame&);
    };
    const Case cases[] = {
        {"Game", nullptr, GunFired},
        {"Update", "BtnSettings",
         [](TestGame& g) {
             kb::GameObject* s = g.Find("MenuSettings");
             return s != nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        TestGameOptions o;
        o.scene = c.scene;
        o.draw = true;  // taps go through the canvas's scaling to window pixels
        TestGame game(std::move(o));
        game.Host().FindService<kb::Renderer>()->SetDrawing(false);
        auto press = [&] {
            kb::Vec2 at{640, 360};
            if (c.pressed) {
                kb::GameObject* o = game.Find(c.pressed);
                ASSERT_NE(o, nullptr);
                at = *kb::Canvas::ScreenCentreOf(*o);
            }
            kb::pointer::Press(game.Host().Input(), at);
            game.RunFrames(1);
            kb::pointer::Release(game.Host().Input(), at);
            game.RunFrames(1);
        };
        // Presses at 0.05 s, 0.2 s and just before the cover lifts at 0.4 s.
        for (int frame : {3, 12, 22}) {
            game.RunFrames(frame - static_cast<int>(game.Host().FrameCount()));
            press();
            EXPECT_FALSE(c.happened(game)) << "pressed in frame " << frame;
        }
        ASSERT_TRUE(game.RunUntilUncovered());
        EXPECT_GE(game.Host().Time(), 0.4 - 1e-6);
        press();
        EXPECT_TRUE(c.happened(game)) << "the first press after the cover";
    }
}

TEST(OpeningCover, TheSecondTapOfADoubleTapOnPlayDoesNotFireTheFirstShot) {
    // The second tap lands on the menu's closing cover, or on the run's opening one.
    for (float gap : {0.15f, 0.45f, 0.55f, 0.7f, 0.85f}) {
        SCOPED_TRACE(gap);
        Menu m("Update", nullptr, 1, true);
        kb::Vec2 play = *kb::Canvas::ScreenCentreOf(m.Obj("BtnPlay"));
        m.Tap("BtnPlay");
        double asked = m.game.Host().Time();
        while (m.game.Host().Time() < asked + gap - 1e-6)
            m.game.RunFrames(1);
        kb::pointer::Press(m.game.Host().Input(), play);
        m.game.RunFrames(1);
        kb::pointer::Release(m.game.Host().Input(), play);
        m.game.RunSeconds(1.0f);
        ASSERT_EQ(m.game.Host().SceneName(), "Game");
        ASSERT_NE(Gun(m.game), nullptr);
        EXPECT_FALSE(GunFired(m.game));
    }
}

}  // namespace
}  // namespace kickback
