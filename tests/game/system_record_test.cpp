// The headless device keeps what the game asked of it for tests to read, and no more than a
// bounded number of the latest asks: a long session fires thousands of shots.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/system.hpp"

namespace kb {
namespace {

TEST(SystemRecord, KeepsTheLatestVibrationsAndLinksWithinItsLimit) {
    SystemService sys(true);
    const int asks = static_cast<int>(SystemService::kRecordLimit) * 3 + 7;
    for (int i = 1; i <= asks; ++i) {
        sys.Vibrate(i);
        sys.OpenLink("https://example.com/" + std::to_string(i));
    }
    ASSERT_EQ(sys.Vibrations().size(), SystemService::kRecordLimit);
    EXPECT_EQ(sys.Vibrations().back(), asks);
    EXPECT_EQ(sys.Vibrations().front(), asks - static_cast<int>(SystemService::kRecordLimit) + 1);
    ASSERT_EQ(sys.OpenedLinks().size(), SystemService::kRecordLimit);
    EXPECT_EQ(sys.OpenedLinks().back(), "https://example.com/" + std::to_string(asks));
    // What is refused is not recorded at all.
    sys.Vibrate(0);
    sys.OpenLink("file:///etc/passwd");
    EXPECT_EQ(sys.Vibrations().back(), asks);
    EXPECT_EQ(sys.OpenedLinks().back(), "https://example.com/" + std::to_string(asks));
}

}  // namespace
}  // namespace kb
