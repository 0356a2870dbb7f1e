// The sync of node poses into Box2D reads only what moved since the last sync, and still moves
// every body whose node (or an ancestor) moved.
#include <functional>

#include "physics_fixture.hpp"

namespace kb::test {
namespace {

class SyncTest : public PhysicsTest {
protected:
    // A row of static shapes under one parent, and one dynamic ball of its own.
    void SetUp() override {
        GameObject& row = host.Create("row");
        rowNode = &row.GetNode();
        for (int i = 0; i < 20; ++i) {
            GameObject& g = host.Create("piece", rowNode);
            g.GetNode().SetLocalPosition({static_cast<float>(i) * 2, 0, 0});
            g.Add<BoxCollider>(Vec2{1, 1});
        }
        first = rowNode->Children().front();
        Run(1);
        synced = world.PosesSynced();
    }

    uint64_t ReadSince() {
        uint64_t before = synced;
        synced = world.PosesSynced();
        return synced - before;
    }

    Node* rowNode = nullptr;
    Node* first = nullptr;
    uint64_t synced = 0;
};

TEST_F(SyncTest, ReadsOnlyTheNodesThatMoved) {
    struct Case {
        const char* what;
        std::function<void()> change;
        uint64_t read;
    };
    const Case cases[] = {
        {"nothing moved", [] {}, 0},
        {"one piece moved",
         [&] {
             first->SetLocalPosition({-5, 0, 0});
         },
         1},
        {"the parent moved: every piece under it",
         [&] {
             rowNode->SetLocalPosition({0, 1, 0});
         },
         20},
        {"the parent turned", [&] { rowNode->SetLocalRotation(10); }, 20},
        {"the same piece moved twice",
         [&] {
             first->SetLocalPosition({-6, 0, 0});
             first->SetLocalPosition({-7, 0, 0});
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Run(1);
        EXPECT_EQ(ReadSince(), c.read);
    }
}

TEST_F(SyncTest, ARayCastWithNothingMovedReadsNothingAndSeesWhatDid) {
    EXPECT_TRUE(world.Raycast({0, 5}, {0, -1}, LayerMask::kEverything));
    EXPECT_EQ(ReadSince(), 0u);
    // The parent moves away from under the ray, then elsewhere: the cast sees each at once.
    rowNode->SetLocalPosition({0, 100, 0});
    EXPECT_FALSE(world.Raycast({0, 5}, {0, -1}, LayerMask::kEverything, 10));
    EXPECT_EQ(ReadSince(), 20u);
    EXPECT_FALSE(world.Raycast({0, 5}, {0, -1}, LayerMask::kEverything, 10));
    EXPECT_EQ(ReadSince(), 0u);
    rowNode->SetLocalPosition({-3, 0, 0});
    auto hit = world.Raycast({-3, 5}, {0, -1}, LayerMask::kEverything, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-4f);
}

TEST_F(SyncTest, ABodyUnderAMovedParentFollowsItAndIsReadOnce) {
    GameObject& holder = host.Create("holder");
    GameObject& ball = Ball("ball", {0, 50});
    ball.Get<Rigidbody>()->SetGravityScale(0);
    ball.GetNode().SetParent(&holder.GetNode());
    Run(1);
    ReadSince();
    holder.GetNode().SetLocalPosition({30, 0, 0});
    Run(1);
    EXPECT_EQ(ReadSince(), 1u);
    EXPECT_NEAR(ball.Get<Rigidbody>()->Position().x, 30, 1e-4f);
    EXPECT_NEAR(ball.GetNode().Position().x, 30, 1e-4f);
}

}  // namespace
}  // namespace kb::test
