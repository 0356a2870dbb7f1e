// Texts that shrink to fit their boxes: the largest size that fits, never above the set size,
// never below the floor, and nothing changes for a text that fits or did not ask.
#include <gtest/gtest.h>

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

}  // namespace
