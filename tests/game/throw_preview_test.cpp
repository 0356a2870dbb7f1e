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

struct Preview {
    explicit Preview(GameRun& r) {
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

// The dots stand where the gun's centre then flies when the shot is fired, whatever its speed
// and whichever way it points; forwards and backwards differ in shape as well as colour.
TEST(ThrowPreview, TheDotsAreThePathTheShotThrowsTheGunAlong) {
    const struct {
        float rotation;
        kb::Vec2 velocity;
    } cases[] = {{40, {0, 0}}, {-30, {25, 8}}, {150, {30, -5}}, {200, {-10, 12}}, {90, {5, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation));
        GameRun r;
        r.game.Tap();  // the first shot, out of the way
        r.Player().totBullets = 3;
        // High in an empty sky, with the gun's own mass, damping and gravity.
        r.Launch(c.velocity);
        r.Gun().GetNode().SetPosition({30, 60, 0});
        r.Gun().GetNode().SetRotation(c.rotation);
        r.Body().SetGravityScale(2.5f);
        r.Body().SetDrag(0.05f);
        r.Body().SetAngularVelocity(0);
        r.Body().SetVelocity(c.velocity);
        r.game.RunFrames(1);
        Preview p(r);
        ASSERT_TRUE(p.Visible());
        const float rotation = r.Gun().GetNode().Rotation();
        const bool forward = std::cos(rotation * kb::kDegToRad) >= 0;
        EXPECT_EQ(p.arrow->sprite, art::ThrowArrow(forward));
        EXPECT_NEAR(std::remainder(p.arrow->GetNode().Rotation() - rotation, 360.0f), 0, 1e-3f);
        std::vector<kb::Vec2> drawn;
        for (const kb::SpriteRenderer* d : p.dots) {
            EXPECT_EQ(d->sprite, forward ? art::ThrowMark() : art::ThrowMiss());
            kb::Vec3 at = d->GetNode().Position();
            drawn.push_back({at.x, at.y});
        }
        r.Player().Shoot(true);
        for (size_t i = 0; i < drawn.size(); ++i) {
            r.game.RunFrames(ThrowPreview::kStepsPerDot);
            const kb::Vec2 flown = r.Body().CenterOfMass();
            EXPECT_NEAR(flown.x, drawn[i].x, 0.02f) << "dot " << i;
            EXPECT_NEAR(flown.y, drawn[i].y, 0.02f) << "dot " << i;
        }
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
    const Preview a(drawn), b(headless);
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
}

}  // namespace
}  // namespace kickback
