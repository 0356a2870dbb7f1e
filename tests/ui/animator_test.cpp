/*
 * Checks keyframe sampling on its own, then the animator that plays clips on a small tree of
 * objects. Tracks write to nodes found by path, while events call named operations on the
 * animator's object, which Log records in order. Time moves either through host frames, as in the
 * game, or by calling Advance directly, which lets a test choose steps of any size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/image.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(AnimTrack, SamplesLinearlyAndHoldsTheEnds) {
    std::vector<kb::Keyframe> keys{{0, 1}, {0.5f, 3}, {1.5f, -1}};
    struct Case {
        float t, v;
    };
    // Between keys the value is a straight blend: 0.25 is halfway from 1 to 3 and gives 2, and 1.0
    // is halfway from 3 to -1 and gives 1. Times before the first key or after the last take that
    // key's value.
    for (auto c : {Case{-1, 1}, Case{0, 1}, Case{0.25f, 2}, Case{0.5f, 3}, Case{1.0f, 1},
                   Case{1.5f, -1}, Case{9, -1}})
        EXPECT_NEAR(kb::SampleTrack(keys, c.t), c.v, 1e-5f) << "t = " << c.t;
    // A track without keys samples as 0.
    EXPECT_EQ(kb::SampleTrack({}, 1), 0);
    EXPECT_EQ(kb::SampleTrack({{0.2f, 4}, {0.2f, 8}}, 0.2f), 4)
        << "a step keeps the first key at it";
    EXPECT_EQ(kb::SampleTrack({{0.2f, 4}, {0.2f, 8}}, 0.3f), 8);
}

// Records the operations that reach its object, in order.
class Log : public kb::Behaviour {
public:
    std::vector<std::string> calls;
    void OnAttached() override {
        for (const char* name : {"A", "B", "C", "End"})
            Operation(name, [this, name] { calls.push_back(name); });
    }
};

// Three nested objects, with the animator and the log both on the root. Track paths start below
// the root, so "" is the root itself and "Child/Icon" is the grandchild. The host owns the
// objects, and the raw pointers are good for as long as the scene lives.
struct AnimScene {
    AnimScene() {
        root = &host.Create("root");
        child = &host.Create("Child", &root->GetNode());
        grand = &host.Create("Icon", &child->GetNode());
        log = &root->Add<Log>();
        anim = &root->Add<kb::Animator>();
        host.RunFrame(0);
    }
    kb::Host host;
    kb::GameObject *root, *child, *grand;
    Log* log;
    kb::Animator* anim;
};

kb::AnimationClip EventClip(bool loop) {
    kb::AnimationClip c;
    c.duration = 1;
    c.loop = loop;
    // Out of order on purpose: they fire by time.
    c.events = {{0.5f, "B"}, {0.0f, "A"}, {0.9f, "C"}, {1.0f, "End"}};
    return c;
}

TEST(Animator, PlaysTracksOnNodesByPathAndHoldsTheLastFrame) {
    AnimScene s;
    kb::AnimationClip c;
    c.duration = 1;
    c.tracks = {{"", kb::AnimProperty::ScaleX, {{0, 0}, {1, 2}}},
                {"Child", kb::AnimProperty::PositionY, {{0, 10}, {1, 20}}},
                {"Child/Icon", kb::AnimProperty::Rotation, {{0, 0}, {1, 90}}},
                {"Missing/Path", kb::AnimProperty::Rotation, {{0, 0}, {1, 90}}}};
    s.anim->AddState("Grow", c);
    EXPECT_TRUE(s.anim->HasState("Grow"));
    EXPECT_FALSE(s.anim->Play("Nope"));
    EXPECT_EQ(s.anim->CurrentState(), "");
    ASSERT_TRUE(s.anim->Play("Grow"));
    EXPECT_EQ(s.root->GetNode().LocalScale().x, 0) << "the first frame shows at once";
    // Thirty frames are half of the one-second clip, so each track stands midway: scale 1, height
    // 15, rotation 45.
    for (int i = 0; i < 30; ++i)
        s.host.RunFrame(kFrame);
    EXPECT_NEAR(s.root->GetNode().LocalScale().x, 1, 1e-3f);
    EXPECT_NEAR(s.child->GetNode().LocalPosition().y, 15, 1e-2f);
    EXPECT_NEAR(s.grand->GetNode().LocalRotation(), 45, 0.1f);
    EXPECT_TRUE(s.anim->IsPlaying());
    // Ninety more frames bring the total to two seconds, well past the end, where the last keys
    // must hold and the state keeps its name.
    for (int i = 0; i < 90; ++i)
        s.host.RunFrame(kFrame);
    EXPECT_FALSE(s.anim->IsPlaying());
    EXPECT_EQ(s.anim->CurrentState(), "Grow");
    EXPECT_FLOAT_EQ(s.root->GetNode().LocalScale().x, 2);
    EXPECT_FLOAT_EQ(s.grand->GetNode().LocalRotation(), 90);
}

TEST(Animator, EventsFireOnceEachInOrderWhateverTheFrameSteps) {
    // A step of 5 passes all four events at once, and one of 0.3 jumps over some event times. The
    // many steps after the end show that nothing fires again.
    for (float step : {kFrame, 0.3f, 5.0f}) {
        SCOPED_TRACE(step);
        AnimScene s;
        s.anim->AddState("Once", EventClip(false));
        s.anim->Play("Once");
        for (int i = 0; i < 200; ++i)
            s.anim->Advance(step);
        EXPECT_EQ(s.log->calls, (std::vector<std::string>{"A", "B", "C", "End"}));
    }
}

TEST(Animator, LoopingFiresEveryCycleAlsoWhenOneStepSpansSeveral) {
    AnimScene s;
    s.anim->AddState("Loop", EventClip(true));
    s.anim->Play("Loop");
    s.anim->Advance(0.6f);  // A, B
    s.anim->Advance(2.0f);  // C End | A B C End | A B: 0.6 into the third cycle
    EXPECT_EQ(s.log->calls,
              (std::vector<std::string>{"A", "B", "C", "End", "A", "B", "C", "End", "A", "B"}));
    // The total of 2.6 seconds is reported as time within the current cycle, 0.6.
    EXPECT_NEAR(s.anim->StateTime(), 0.6f, 1e-4f);
    EXPECT_TRUE(s.anim->IsPlaying());
}

// An event whose operation plays another state: the rest of the old state's events do not fire.
class Switcher : public kb::Behaviour {
public:
    kb::Animator* anim = nullptr;
    void OnAttached() override {
        Operation("B", [this] { anim->Play("Other"); });
    }
};

TEST(Animator, AnEventThatPlaysAnotherStateEndsTheOldOne) {
    AnimScene s;
    // The operation reads this pointer only when "B" fires, so setting it after Add is early
    // enough. Log handles "B" on the same object too, which is why it still appears in the calls.
    s.root->Add<Switcher>().anim = s.anim;
    s.anim->AddState("First", EventClip(false));
    kb::AnimationClip other;
    other.duration = 1;
    other.events = {{0.1f, "End"}};
    s.anim->AddState("Other", other);
    s.anim->Play("First");
    // This step would reach every event of "First", yet "C" and "End" stay silent once "B" has
    // switched states. The rest of the step is not spent on "Other" either, or its "End" at 0.1
    // would already be logged.
    s.anim->Advance(2.0f);
    EXPECT_EQ(s.log->calls, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(s.anim->CurrentState(), "Other");
    s.anim->Advance(0.2f);
    EXPECT_EQ(s.log->calls, (std::vector<std::string>{"A", "B", "End"}));
}

TEST(Animator, AlphaAndActiveTracksAndTheGameClock) {
    AnimScene s;
    auto& img = s.child->Add<kb::Image>();
    auto& sr = s.grand->Add<kb::SpriteRenderer>();
    kb::AnimationClip c;
    c.duration = 0.5f;
    // The same property reaches an image on one node and a sprite on the other. Active falls from
    // 1 to 0 between 0.25 and 0.26, so it is still on after 15 frames and off after the 16th, at
    // about 0.267.
    c.tracks = {{"Child", kb::AnimProperty::Alpha, {{0, 1}, {0.5f, 0}}},
                {"Child/Icon", kb::AnimProperty::Alpha, {{0, 0}, {0.5f, 1}}},
                {"Child/Icon", kb::AnimProperty::Active, {{0, 1}, {0.25f, 1}, {0.26f, 0}}}};
    s.anim->AddState("Fade", c);
    s.anim->Play("Fade");
    for (int i = 0; i < 15; ++i)
        s.host.RunFrame(kFrame);  // a quarter second of game time
    EXPECT_NEAR(img.color.a, 0.5f, 0.02f);
    EXPECT_NEAR(sr.color.a, 0.5f, 0.02f);
    EXPECT_TRUE(s.grand->ActiveSelf());
    s.host.RunFrame(kFrame);
    EXPECT_FALSE(s.grand->ActiveSelf());
    // A disabled animator stands still.
    s.anim->SetEnabled(false);
    // The fade is only about half done here, so an animator that still ran would change the alpha
    // in the next frame.
    float a = img.color.a;
    s.host.RunFrame(kFrame);
    EXPECT_EQ(img.color.a, a);
}

}  // namespace
