// The throw drawn before the shot: it shows where the shot would send the gun, and only when a
// shot can be fired.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/art/art.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/throw_preview.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "tests/support/game_run.hpp"

namespace kickback {
namespace {

// The preview as a player reads it: brought up to what a drawn frame shows (these games draw
// nothing), unless `read` is false.
struct Preview {
    explicit Preview(GameRun& r, bool read = true) {
        if (auto* preview = r.Gun().Get<ThrowPreview>(); preview && read) preview->CatchUp();
        for (kb::Node* c : r.Gun().GetNode().Children()) {
            if (c->Object().Name() == "ThrowDot")
                dots.push_back(c->Object().Get<kb::SpriteRenderer>());
            if (c->Object().Name() == "ThrowArrow") arrow = c->Object().Get<kb::SpriteRenderer>();
        }
    }
    bool Visible() const {
        for (const kb::SpriteRenderer* d : dots)
            if (d->visible != arrow->visible) ADD_FAILURE() << "the dots and the arrow disagree";
        return arrow->visible;
    }
    std::vector<kb::SpriteRenderer*> dots;
    kb::SpriteRenderer* arrow = nullptr;
};

TEST(ThrowPreview, ShowsOnlyWhileTheGunFliesWithABulletToFire) {
    GameRun r;
    Preview p(r);
    ASSERT_EQ(p.dots.size(), static_cast<size_t>(ThrowPreview::kDots));
    ASSERT_NE(p.arrow, nullptr);

    r.game.RunSeconds(1.0f);  // past the scene's opening cover
    EXPECT_FALSE(p.Visible()) << "hanging at the spawn point, aiming";
    r.game.Tap();
    EXPECT_FALSE(r.Player().primerTiro);
    EXPECT_TRUE(p.Visible()) << "flying, two bullets left";
    r.Launch({0, 0});
    r.Player().totBullets = 1;
    r.game.Tap();
    EXPECT_EQ(r.Player().totBullets, 0);
    EXPECT_FALSE(p.Visible()) << "the last bullet fired";
    r.Player().totBullets = 2;
    r.game.RunFrames(1);
    EXPECT_TRUE(p.Visible());
    // Behind the view's left edge the run ends with the gun still enabled and bullets left: the
    // preview must not hang on over the results panel.
    GameManager::instance->GameOver();
    r.game.RunFrames(1);
    EXPECT_FALSE(p.Visible()) << "the run over, bullets left";
    r.Player().SetEnabled(false);  // as the stop detection leaves it once the run has ended
    r.game.RunFrames(1);
    EXPECT_FALSE(p.Visible());
}

// The throw shown is the one a tap makes a reaction time later: the arrow points the way the gun
// will then point, and the dots stand where the gun's centre then flies from where that shot
// leaves it, whatever its speed, spin and way; forwards and backwards differ in shape as well as
// colour.
TEST(ThrowPreview, ShowsTheThrowOfAShotFiredAReactionTimeAhead) {
    const struct {
        float rotation;
        kb::Vec2 velocity;
        float spin;
    } cases[] = {{40, {0, 0}, 0},
                 {-30, {25, 8}, -300},
                 {150, {30, -5}, 120},
                 {200, {-10, 12}, -60},
                 {90, {5, 0}, -700}};
    const int lead = ThrowPreview::LeadSteps(1.0f / 60.0f);
    ASSERT_GT(lead, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation));
        GameRun r;
        r.game.Tap();  // the first shot, out of the way
        r.Player().totBullets = 3;
        // High in an empty sky, with the gun's own mass, damping, spin and gravity.
        r.Launch(c.velocity);
        r.Gun().GetNode().SetPosition({30, 60, 0});
        r.Gun().GetNode().SetRotation(c.rotation);
        r.Body().SetGravityScale(2.5f);
        r.Body().SetDrag(0.05f);
        r.Body().SetAngularVelocity(c.spin);
        r.Body().SetVelocity(c.velocity);
        r.game.RunFrames(1);
        Preview p(r);
        ASSERT_TRUE(p.Visible());
        const float shownTurn = p.arrow->GetNode().Rotation();
        const kb::Sprite shownArrow = p.arrow->sprite;
        const kb::Vec2 from = r.Body().CenterOfMass();
        std::vector<kb::Vec2> drawn;
        std::vector<kb::Sprite> looks;
        for (const kb::SpriteRenderer* d : p.dots) {
            kb::Vec3 at = d->GetNode().Position();
            drawn.push_back(kb::Vec2{at.x, at.y} - from);
            looks.push_back(d->sprite);
        }
        r.game.RunFrames(lead);
        const float rotation = r.Gun().GetNode().Rotation();
        EXPECT_NEAR(std::remainder(shownTurn - rotation, 360.0f), 0, 0.05f);
        const bool forward = std::cos(rotation * kb::kDegToRad) >= 0;
        EXPECT_EQ(shownArrow, art::ThrowArrow(forward));
        for (const kb::Sprite& look : looks)
            EXPECT_EQ(look, forward ? art::ThrowMark() : art::ThrowMiss());
        if (c.spin != 0) {
            EXPECT_GT(std::abs(std::remainder(rotation - c.rotation, 360.0f)), 5);
        }
        r.Player().Shoot(true);
        const kb::Vec2 shotFrom = r.Body().CenterOfMass();
        for (size_t i = 0; i < drawn.size(); ++i) {
            r.game.RunFrames(ThrowPreview::kStepsPerDot);
            const kb::Vec2 flown = r.Body().CenterOfMass() - shotFrom;
            EXPECT_NEAR(flown.x, drawn[i].x, 0.1f) << "dot " << i;
            EXPECT_NEAR(flown.y, drawn[i].y, 0.1f) << "dot " << i;
        }
    }
}

// Tumbling onto the ground the gun is tripped and turned, and on low ground it is set spinning
// the other way: the arrow shows where it will point all the same.
TEST(ThrowPreview, LooksAheadOverTheGroundAndTheSpinRules) {
    const struct {
        float height;
        kb::Vec2 velocity;
        float spin;
    } cases[] = {{2.5f, {24, -15}, -450}, {4.5f, {6, -20}, -600}, {1.0f, {10, -5}, -200}};
    const int lead = ThrowPreview::LeadSteps(1.0f / 60.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        GameRun r;
        r.game.Tap();
        r.game.RunFrames(1);  // the first shot's push spent
        r.Player().totBullets = 3;
        r.Launch(c.velocity);
        r.Gun().GetNode().SetPosition({-3.5f, c.height, 0});
        r.Gun().GetNode().SetRotation(20);
        r.Body().SetGravityScale(2.5f);
        r.Body().SetAngularVelocity(c.spin);
        r.Body().SetVelocity(c.velocity);
        r.game.RunFrames(1);
        Preview p(r);
        ASSERT_TRUE(p.Visible());
        const float shown = p.arrow->GetNode().Rotation();
        // Where the spin it was thrown with would have turned it by itself.
        const float free = 20 + c.spin * static_cast<float>(lead + 1) / 60.0f;
        r.game.RunFrames(lead);
        const float rotation = r.Gun().GetNode().Rotation();
        EXPECT_NEAR(std::remainder(shown - rotation, 360.0f), 0, 2.0f);
        EXPECT_GT(std::abs(std::remainder(free - rotation, 360.0f)), 30.0f)
            << "the ground mattered";
    }
}

// Headless, with no frame drawn, the path waits for a picture: a screenshot taken then shows the
// dots where a game drawing every frame has them, and taking none leaves the run as it was.
TEST(ThrowPreview, AScreenshotWithoutDrawnFramesShowsTheSamePath) {
    GameRun drawn(TestGameOptions{.draw = true});
    GameRun headless(TestGameOptions{.draw = true});
    auto* renderer = headless.game.Host().FindService<kb::Renderer>();
    ASSERT_NE(renderer, nullptr);
    renderer->SetDrawing(false);
    for (GameRun* r : {&drawn, &headless}) {
        r->game.Tap();
        r->game.RunFrames(20);
        r->game.Tap();  // the second shot, while the first throw still rises
        r->game.RunFrames(5);
    }
    const Preview a(drawn), b(headless, false);
    ASSERT_TRUE(a.Visible());
    ASSERT_TRUE(b.Visible());
    EXPECT_EQ(headless.Body().Position(), drawn.Body().Position());
    ASSERT_FALSE(renderer->Capture().Empty());
    for (size_t i = 0; i < a.dots.size(); ++i) {
        SCOPED_TRACE("dot " + std::to_string(i));
        EXPECT_EQ(b.dots[i]->GetNode().Position(), a.dots[i]->GetNode().Position());
        EXPECT_EQ(b.dots[i]->GetNode().Rotation(), a.dots[i]->GetNode().Rotation());
        EXPECT_EQ(b.dots[i]->sprite, a.dots[i]->sprite);
    }
    EXPECT_EQ(b.arrow->sprite, a.arrow->sprite);
    EXPECT_EQ(b.arrow->GetNode().Position(), a.arrow->GetNode().Position());
    EXPECT_EQ(b.arrow->GetNode().Rotation(), a.arrow->GetNode().Rotation());
}

}  // namespace
}  // namespace kickback
