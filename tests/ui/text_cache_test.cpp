// The text pictures' cache: bounded by the memory its pictures take, least recently used out.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/backend_ttf.hpp"

namespace {

// Restores the cache's budget whatever a test set.
class TextCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kb::fonts::Available());
        saved_ = kb::fonts::CacheBudget();
    }
    void TearDown() override { kb::fonts::SetCacheBudget(saved_); }

private:
    size_t saved_ = 0;
};

TEST_F(TextCache, NeverHoldsMoreBytesThanItsBudget) {
    const kb::fonts::TextStyle style{64, true, 0};
    const size_t one = kb::fonts::Render("12345m", style)->bitmap.rgba.size();
    // Room for about ten score pictures: a run's rising score must not pile up pictures.
    kb::fonts::SetCacheBudget(one * 10);
    for (int metres = 0; metres < 300; ++metres) {
        kb::fonts::Render(std::to_string(10000 + metres) + "m", style);
        ASSERT_LE(kb::fonts::CachedBytes(), kb::fonts::CacheBudget()) << metres;
    }
    EXPECT_GE(kb::fonts::CachedCount(), 5u) << "the budget is used, not left empty";
    EXPECT_LE(kb::fonts::CachedCount(), 10u);
}

TEST_F(TextCache, KeepsWhatIsDrawnEveryFrameAndRedrawsWhatWentTheSame) {
    const kb::fonts::TextStyle style{48, false, 0};
    kb::TexturePtr label = kb::fonts::Render("Armory", style);
    kb::TexturePtr gone = kb::fonts::Render("Once", style);
    const size_t one = label->bitmap.rgba.size();
    kb::fonts::SetCacheBudget(one * 12);
    for (int i = 0; i < 100; ++i) {
        // The label is drawn every frame while other texts come and go.
        EXPECT_EQ(kb::fonts::Render("Armory", style), label) << i;
        kb::fonts::Render("frame " + std::to_string(i), style);
    }
    kb::TexturePtr again = kb::fonts::Render("Once", style);
    EXPECT_NE(again, gone) << "pushed out by the texts that came after it";
    EXPECT_EQ(again->bitmap.width, gone->bitmap.width);
    EXPECT_EQ(again->bitmap.rgba, gone->bitmap.rgba);
}

TEST_F(TextCache, APictureLargerThanTheBudgetIsDrawnButNotKept) {
    kb::fonts::SetCacheBudget(1000);
    kb::TexturePtr big = kb::fonts::Render("A long title in large letters", {120, true, 0});
    ASSERT_TRUE(big);
    EXPECT_LE(kb::fonts::CachedBytes(), 1000u);
}

}  // namespace
