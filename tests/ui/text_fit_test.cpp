// Texts that shrink to fit their boxes: the largest size that fits, never above the set size,
// never below the floor, and nothing changes for a text that fits or did not ask.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/backend_ttf.hpp"
#include "platform/ui/text.hpp"

namespace {

TEST(TextFit, ShrinksToTheLargestSizeThatFitsItsBox) {
    ASSERT_TRUE(kb::fonts::Available());
    struct Case {
        std::string text;
        float boxWidth;
        float scale;
    };
    const Case cases[] = {
        {"2147483647", 220, 1.0f}, {"2147483647", 220, 0.62f}, {"99999999m", 330, 1.7f},
        {"100000000m", 300, 0.5f}, {"x3", 220, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.boxWidth) + " at " +
                     std::to_string(c.scale));
        kb::Text t(c.text);
        t.fontSize = 60;
        t.bold = true;
        t.outlineWidth = 3.6f;
        t.bestFit = true;
        t.minFontSize = 10;
        const kb::UiBox box{{0, 0}, {c.boxWidth, 84}};
        const float size = t.FontSizeIn(box, c.scale);
        EXPECT_LE(size, 60.0f);
        EXPECT_LE(t.MeasuredSizeIn(box, c.scale).x, c.boxWidth - 2 * t.outlineWidth + 1e-3f);
        if (t.MeasuredSize(c.scale).x <= c.boxWidth - 2 * t.outlineWidth) {
            EXPECT_EQ(size, 60.0f) << "a text that fits keeps its size";
        } else {
            // Largest that fits: two window pixels more would not.
            kb::Text bigger(c.text);
            bigger.bold = true;
            bigger.fontSize = size + 2.0f / c.scale;
            EXPECT_GT(bigger.MeasuredSize(c.scale).x, c.boxWidth - 2 * t.outlineWidth);
        }
        t.bestFit = false;
        EXPECT_EQ(t.FontSizeIn(box, c.scale), 60.0f) << "only when asked";
    }
}

TEST(TextFit, StopsAtItsFloor) {
    kb::Text t(std::string(200, '8'));
    t.fontSize = 60;
    t.bestFit = true;
    t.minFontSize = 20;
    EXPECT_EQ(t.FontSizeIn({{0, 0}, {100, 84}}, 1.0f), 20.0f);
}

// A text asked again and again where it is drawn answers from its last fit; any change to what
// the fit depends on must give the answer a fresh text would.
TEST(TextFit, AnsweringAgainFollowsEveryChangeToTheTextAndItsBox) {
    ASSERT_TRUE(kb::fonts::Available());
    kb::Text t("123456m");
    t.fontSize = 60;
    t.bestFit = true;
    t.minFontSize = 10;
    const kb::UiBox box{{0, 0}, {200, 84}}, wider{{0, 0}, {400, 84}};
    auto fresh = [](const kb::Text& like, const kb::UiBox& b, float scale) {
        kb::Text n(like.GetText());
        n.fontSize = like.fontSize;
        n.bold = like.bold;
        n.outlineWidth = like.outlineWidth;
        n.bestFit = like.bestFit;
        n.minFontSize = like.minFontSize;
        return n.MeasuredSizeIn(b, scale);
    };
    struct Case {
        const char* what;
        std::function<void(kb::Text&)> change;
        kb::UiBox box;
        float scale;
    };
    // Each row changes one thing from the row before it: a cache that ignored that one thing
    // would answer with the row before's fit.
    const kb::UiBox narrow{{0, 0}, {40, 84}};
    const Case cases[] = {
        {"nothing", [](kb::Text&) {}, box, 1.0f},
        {"the text", [](kb::Text& x) { x.SetText("1234567890m"); }, box, 1.0f},
        {"the box", [](kb::Text&) {}, wider, 1.0f},
        {"the canvas scale", [](kb::Text&) {}, wider, 1.5f},
        {"the weight", [](kb::Text& x) { x.bold = true; }, wider, 1.5f},
        {"the outline", [](kb::Text& x) { x.outlineWidth = 20; }, wider, 1.5f},
        {"the size", [](kb::Text& x) { x.fontSize = 30; }, wider, 1.5f},
        {"a narrow box", [](kb::Text&) {}, narrow, 1.0f},
        {"the floor", [](kb::Text& x) { x.minFontSize = 29; }, narrow, 1.0f},
        {"shrinking off", [](kb::Text& x) { x.bestFit = false; }, narrow, 1.0f},
    };
    kb::Vec2 before{-1, -1};
    for (const Case& c : cases) {
        c.change(t);
        const kb::Vec2 got = t.MeasuredSizeIn(c.box, c.scale);
        const kb::Vec2 want = fresh(t, c.box, c.scale);
        EXPECT_EQ(got.x, want.x) << c.what;
        EXPECT_EQ(got.y, want.y) << c.what;
        // A row whose change leaves the fit as it was shows nothing about the cache.
        EXPECT_TRUE(want.x != before.x || want.y != before.y) << c.what << " changes no fit";
        before = want;
    }
}

}  // namespace
