// What the "Game" scene shows, rendered headless.
#include <gtest/gtest.h>

#include <set>

#include "platform/render/renderer.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

TEST(GameScenePicture, ShowsSkyGroundGunAndHud) {
    TestGame game({.draw = true});
    auto* renderer = game.Host().FindService<kb::Renderer>();
    ASSERT_TRUE(renderer && renderer->Ok());
    renderer->SetDrawing(false);  // only the captured frame is drawn
    game.RunSeconds(4.5f);        // the intro has zoomed out
    kb::Bitmap shot = renderer->Capture();
    ASSERT_FALSE(shot.Empty());

    auto colour = [&](float fx, float fy) {
        const uint8_t* p = shot.At(static_cast<int>(fx * (shot.width - 1)),
                                   static_cast<int>(fy * (shot.height - 1)));
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto top = colour(0.95f, 0.35f), bottom = colour(0.95f, 0.92f);
    EXPECT_GT(top[2], top[0]);        // the sky is blue-ish
    EXPECT_GT(bottom[0], bottom[2]);  // the earth is brown-ish
    std::set<uint32_t> distinct;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
        distinct.insert(shot.rgba[i] << 16 | shot.rgba[i + 1] << 8 | shot.rgba[i + 2]);
    EXPECT_GT(distinct.size(), 200u);  // gun, texts and shading, not a few flat fills
}

}  // namespace
}  // namespace kickback
