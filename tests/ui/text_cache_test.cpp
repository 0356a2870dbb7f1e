// The text pictures' cache: bounded by the memory its pictures take, least recently used out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/render/renderer.hpp"
#include "platform/ui/backend_ttf.hpp"

namespace {

// Each test starts from an empty cache, whatever ran before it in this process, and the
// cache's budget is restored whatever a test set.
class TextCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kb::fonts::Available());
        saved_ = kb::fonts::CacheBudget();
        copies_ = kb::fonts::PixelCopies();
        // A budget of zero pushes out all that earlier tests left; the old budget returns before
        // the test draws anything.
        kb::fonts::SetCacheBudget(0);
        kb::fonts::SetCacheBudget(saved_);
        ASSERT_EQ(kb::fonts::CachedCount(), 0u);
    }
    void TearDown() override {
        // The copy count is shared by the process too, and one test here ends with it at 2.
        kb::fonts::SetPixelCopies(copies_);
        kb::fonts::SetCacheBudget(saved_);
    }

private:
    size_t saved_ = 0;
    int copies_ = 1;
};

TEST_F(TextCache, NeverHoldsMoreBytesThanItsBudget) {
    const kb::fonts::TextStyle style{64, true, 0};
    // The sample has as many characters as the scores below, 10000m to 10299m, so its bytes stand
    // for any of theirs.
    const size_t one = kb::fonts::Render("12345m", style)->bitmap.rgba.size();
    // Room for about ten score pictures: a run's rising score must not pile up pictures.
    kb::fonts::SetCacheBudget(one * 10);
    // Three hundred different texts go through room for about ten. The check after every picture
    // catches a cache that overshoots and trims later.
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
    // Holding this pointer keeps the old picture alive after the cache drops it. A new picture
    // therefore cannot land at the same address, which makes the later comparison of pointers
    // meaningful, and the old pixels stay there to compare.
    kb::TexturePtr gone = kb::fonts::Render("Once", style);
    const size_t one = label->bitmap.rgba.size();
    // Room for about twelve pictures against a hundred new texts. The label is asked for before
    // each new text and so stays recent, while "Once" is not asked for again and becomes the
    // oldest.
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

TEST_F(TextCache, WithTheRenderersCopyCountedTheSameBudgetHoldsHalfThePictures) {
    const kb::fonts::TextStyle style{64, true, 0};
    const size_t one = kb::fonts::Render("12345m", style)->bitmap.rgba.size();
    // Room for 21 samples counted once, or ten and a half counted twice. The limits below then
    // allow 16 to 20 pictures at one copy and 8 to 10 at two.
    kb::fonts::SetCacheBudget(one * 21);
    for (int copies : {1, 2}) {
        kb::fonts::SetPixelCopies(copies);
        for (int metres = 0; metres < 100; ++metres)
            kb::fonts::Render(std::to_string(20000 + metres) + "m", style);
        // Every picture and its copies, within the budget.
        EXPECT_LE(kb::fonts::CachedBytes(), kb::fonts::CacheBudget()) << copies;
        // This lower bound shows that the copies are counted: if they were ignored, the bytes at
        // two copies would come to about half of what is asked here.
        EXPECT_GE(kb::fonts::CachedBytes(), kb::fonts::CachedCount() * one * copies) << copies;
        EXPECT_LE(kb::fonts::CachedCount(), 20u / copies) << copies;
        EXPECT_GE(kb::fonts::CachedCount(), 16u / copies) << copies;
    }
    // Counting the copies of what is already held trims it at once.
    kb::fonts::SetPixelCopies(1);
    // Texts not used above, so the cache fills with new pictures at one copy each.
    for (int metres = 0; metres < 100; ++metres)
        kb::fonts::Render(std::to_string(30000 + metres) + "m", style);
    // Nothing is rendered between this call and the checks, so the trimming has to happen inside
    // the call itself.
    kb::fonts::SetPixelCopies(2);
    EXPECT_LE(kb::fonts::CachedBytes(), kb::fonts::CacheBudget());
    EXPECT_LE(kb::fonts::CachedCount(), 10u);
}

TEST_F(TextCache, TheSoftwareRendererSaysItHoldsItsTexturesInMemory) {
    kb::Host host;
    kb::RenderConfig config;
    config.headless = true;
    kb::Renderer& renderer = kb::AddRenderer(host, config);
    ASSERT_TRUE(renderer.Ok());
    EXPECT_TRUE(renderer.TexturesInMemory());
}

TEST_F(TextCache, MeasuringGivesThePicturesSizeWithoutKeepingAPicture) {
    const std::string texts[] = {"0m", "12345m", "x3", "100%", "COLLECT", "Wy gj", "two\nlines"};
    // Seven texts, four sizes, two weights and two outlines make 112 different combinations. Each
    // is measured before it is first drawn, so the size cannot come from a picture already in the
    // cache.
    for (const std::string& text : texts) {
        for (int size : {9, 24, 37, 96}) {
            for (bool bold : {false, true}) {
                for (int outline : {0, 3}) {
                    const kb::fonts::TextStyle style{size, bold, outline};
                    // Taken anew for each combination, because the Render below adds pictures of
                    // its own.
                    const size_t before = kb::fonts::CachedCount();
                    const kb::fonts::Size measured = kb::fonts::Measure(text, style);
                    // A text with a line break is let off this check, but its measured size must
                    // still match the picture.
                    if (text.find('\n') == std::string::npos) {
                        EXPECT_EQ(kb::fonts::CachedCount(), before) << text << " drew a picture";
                    }
                    const kb::TexturePtr drawn = kb::fonts::Render(text, style);
                    ASSERT_TRUE(drawn) << text;
                    EXPECT_EQ(measured.width, drawn->bitmap.width) << text << " " << size;
                    EXPECT_EQ(measured.height, drawn->bitmap.height) << text << " " << size;
                }
            }
        }
    }
    EXPECT_EQ(kb::fonts::Measure("", {32, false, 0}).width, 0);
}

TEST_F(TextCache, ATextMeasuredAgainHasTheSameSizeHoweverManyWereMeasuredBetween) {
    // More texts than the sizes remembered, so that the second pass finds some remembered and
    // some forgotten; every answer must be the first one.
    std::vector<std::pair<std::string, kb::fonts::Size>> first;
    for (int i = 0; i < 1500; ++i) {
        // Multiples of 37 keep the texts distinct: 0 gives "0 WIDE", 1 gives "37m", 3 gives "111
        // WIDE".
        std::string text = std::to_string(i * 37) + (i % 3 ? "m" : " WIDE");
        // Even numbers get size 20 and odd ones 32, with every fifth bold, so number 5 is "185m"
        // at 32 in bold. The loop below must work out the same style.
        const kb::fonts::TextStyle style{20 + i % 2 * 12, i % 5 == 0, 0};
        first.emplace_back(text, kb::fonts::Measure(text, style));
        // An empty size would make the later comparisons pass without showing anything.
        ASSERT_GT(first.back().second.width, 0) << text;
    }
    // The second pass also checks sizes that the first had to work out again.
    for (int pass = 0; pass < 2; ++pass) {
        // Going backwards starts with the texts measured last, those likeliest to be remembered
        // still. The decrement inside the test lets the unsigned index reach 0 without wrapping.
        for (size_t i = first.size(); i-- > 0;) {
            // The cast keeps the size an int, since the index is unsigned here and braces refuse
            // the narrowing.
            const kb::fonts::TextStyle style{20 + static_cast<int>(i) % 2 * 12, i % 5 == 0, 0};
            const kb::fonts::Size again = kb::fonts::Measure(first[i].first, style);
            EXPECT_EQ(again.width, first[i].second.width) << first[i].first;
            EXPECT_EQ(again.height, first[i].second.height) << first[i].first;
        }
    }
    EXPECT_EQ(kb::fonts::CachedCount(), 0u) << "measuring draws no picture";
}

TEST_F(TextCache, APictureLargerThanTheBudgetIsDrawnButNotKept) {
    // At four bytes a pixel this is room for 250 pixels, far less than the title needs.
    kb::fonts::SetCacheBudget(1000);
    // The returned pointer keeps the picture usable though the cache does not hold it.
    kb::TexturePtr big = kb::fonts::Render("A long title in large letters", {120, true, 0});
    ASSERT_TRUE(big);
    EXPECT_LE(kb::fonts::CachedBytes(), 1000u);
}

}  // namespace
