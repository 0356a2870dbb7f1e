// The world creator and the nine builders, with templates that only say who built them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "game/world/crear_suelo.hpp"
#include "game/world/creator_manager.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace kickback {
namespace {

// Checks how requests for ground, middle and back pieces at growing x carry the world from stage
// to stage, which template each one builds, and how the background colours follow. Creator
// assembles a host, a manager and its builders; template names carry world and role, so the name
// of the newest object tells who answered. Ask sends one request, and the order of requests
// matters, because each may change the transition states the next one meets. The later tests call
// the builders directly, then drive a piece's own trigger and the clearing away of switched-off
// pieces.
kb::Template Named(std::string name) {
    // Each built root carries a CrearSuelo because the builder tests read lastFloor from it.
    return {name, [](kb::GameObject& root) { root.Add<CrearSuelo>(); }};
}

// Every template is named after its world and role: "w3 ground 1", "w1 ground-start",
// "w2 middle-end", "w9 back 0" and so on.
CreatorMundo& MakeBuilder(kb::Host& host, int w, int grounds = 2, int middles = 4, int backs = 3) {
    auto& b = host.Create("Mundo" + std::to_string(w)).Add<CreatorMundo>();
    b.opensWithStartGround = w == 1;
    // Appended rather than added to a literal: g++ 12 warns falsely about `"w" + std::string` once
    // inlined into a loop.
    std::string p = "w";
    p += std::to_string(w);
    p += ' ';
    for (int i = 0; i < grounds; ++i)
        b.pfSuelo.push_back(Named(p + "ground " + std::to_string(i)));
    b.pfSueloStart = Named(p + "ground-start");
    b.pfSueloEnd = Named(p + "ground-end");
    for (int i = 0; i < middles; ++i)
        b.pfMedio.push_back(Named(p + "middle " + std::to_string(i)));
    b.pfMedioStart = Named(p + "middle-start");
    b.pfMedioEnd = Named(p + "middle-end");
    for (int i = 0; i < backs; ++i)
        b.pfAtras.push_back(Named(p + "back " + std::to_string(i)));
    b.pfAtrasStart = Named(p + "back-start");
    return b;
}

// Steps of 0.1 keep the stage colours apart and make blends easy to check: from Grey(0) to Grey(1)
// every channel travels exactly 0.1.
kb::Color Grey(int i) {
    float v = static_cast<float>(i) / 10.0f;
    return {v, v, v, 1};
}
// Only green carries the index, so overlay checks read g where the background checks read r.
kb::Color Tint(int i) {
    return {1, static_cast<float>(i) / 10.0f, 0, 1};
}

struct Creator {
    explicit Creator(std::vector<int32_t> distances, int grounds = 2, int middles = 4) {
        auto& bg = host.Create("Bg").Add<kb::SpriteRenderer>();
        auto& overlay = host.Create("BgDegradado").Add<kb::SpriteRenderer>();
        cm = &host.Create("CreatorManager").Add<CreatorManager>();
        cm->distances = std::move(distances);
        // Nine colours are supplied however many distances there are; with eighteen stages, stage
        // 10 takes colour 0 again.
        for (int i = 0; i < 9; ++i) {
            cm->coloresBg.push_back(Grey(i));
            cm->coloresDegradez.push_back(Tint(i));
        }
        // Worlds count from 1 but the array from 0, so world w sits at index w - 1.
        for (int w = 1; w <= kWorldCount; ++w)
            cm->mundos[static_cast<size_t>(w - 1)] = &MakeBuilder(host, w, grounds, middles);
        cm->bg = &bg;
        cm->bgDegradado = &overlay;
        // Everything above must be filled in before this frame: right after it the tests read
        // values that nothing here sets, such as wordSize and the starting background colour.
        host.RunFrame(0);  // creation and first frame
    }
    // The instance is static and would otherwise outlast this host. A destructor's body runs
    // before the members are destroyed, so it is cleared while the manager still exists.
    ~Creator() { CreatorManager::instance.Reset(); }

    // Asks for a piece of `kind` starting at x and returns the name of what was built ("" for
    // nothing).
    std::string Ask(int32_t kind, float x) {
        // The count tells "nothing built" apart from an older object that happens to be last in
        // the list.
        size_t before = host.ObjectCount();
        cm->CrearMundo(kind, {x, 0, 0}, nullptr);
        if (host.ObjectCount() == before) return "";
        return host.Objects().back()->Name();
    }
    // The world that built a name such as "w3 ground 1".
    static int World(const std::string& name) { return name.size() > 1 ? name[1] - '0' : 0; }
    // Skips the three characters of "w3 " and cuts at the next space: "w3 ground 1" gives
    // "ground", while "w1 ground-end" has no further space and stays "ground-end". A name shorter
    // than three characters makes substr throw, so pass only the name of something that was built.
    static std::string Role(const std::string& name) {
        std::string r = name.substr(3);
        return r.substr(0, r.find(' '));
    }

    kb::Host host;
    CreatorManager* cm;
};

TEST(CreatorManager, ARequestExactlyAtTheStageEndStartsNoChangeTheFirstBeyondItDoes) {
    Creator c({100, 200});
    EXPECT_EQ(c.Role(c.Ask(kPieceGround, 100.0f)), "ground");
    EXPECT_EQ(c.cm->transition1, kStateOrdinary);
    // The check comes before the dispatch: the crossing request lays the end piece itself.
    EXPECT_EQ(c.Ask(kPieceGround, 100.01f), "w1 ground-end");
    // The ground's stage number moves on as the end piece is laid, so the start piece now pending
    // belongs to world 2.
    EXPECT_EQ(c.cm->nMundoSuelo, 2);
    EXPECT_EQ(c.cm->transition1, kStateStart);
    EXPECT_TRUE(c.cm->ChangeColor);
    // World 2 has no start ground piece: its stage opens with an ordinary one.
    std::string opener = c.Ask(kPieceGround, 120);
    EXPECT_EQ(c.World(opener), 2);
    EXPECT_EQ(c.Role(opener), "ground");
    EXPECT_EQ(c.cm->transition1, kStateOrdinary);
}

// The layers behind the ground drift with the camera: each passes into the next world at its
// own lead before the end of the ground's stage, the ground at the end itself (its gate).
TEST(CreatorManager, EachLayerPassesAtItsOwnLeadBeforeTheGroundsGate) {
    Creator c({200, 400});
    c.cm->leadMedio = 30;
    c.cm->leadAtras = 60;
    EXPECT_EQ(c.World(c.Ask(kPieceBack, 140)), 1);
    // The far layer has no end piece: it opens the next world with a piece out of the last.
    EXPECT_EQ(c.Ask(kPieceBack, 140.5f), "w2 back-start");
    EXPECT_EQ(c.cm->nMundoAtras, 2);
    EXPECT_EQ(c.Role(c.Ask(kPieceBack, 141)), "back");
    EXPECT_EQ(c.cm->transition3, kStateOrdinary);
    EXPECT_TRUE(c.cm->ChangeUnderWay());
    EXPECT_EQ(c.World(c.Ask(kPieceMiddle, 170)), 1);
    EXPECT_EQ(c.Ask(kPieceMiddle, 170.5f), "w1 middle-end");
    EXPECT_EQ(c.Ask(kPieceMiddle, 175), "w2 middle-start");
    EXPECT_EQ(c.cm->nMundoMedio, 2);
    // The ground and its colours are still the first world's until the stage's end.
    EXPECT_EQ(c.World(c.Ask(kPieceGround, 199)), 1);
    EXPECT_EQ(c.cm->nMundoSuelo, 1);
    EXPECT_FALSE(c.cm->ChangeColor);
    // A layer that has passed waits for the ground, however far it runs ahead.
    EXPECT_EQ(c.World(c.Ask(kPieceBack, 450)), 2);
    EXPECT_EQ(c.World(c.Ask(kPieceMiddle, 450)), 2);
    EXPECT_EQ(c.Ask(kPieceGround, 200.5f), "w1 ground-end");
    EXPECT_EQ(c.cm->nMundoSuelo, 2);
    EXPECT_TRUE(c.cm->ChangeColor);
    c.Ask(kPieceGround, 210);
    EXPECT_FALSE(c.cm->ChangeUnderWay());

    // A lead takes at most its share of the stage: a short stage does not show the next world
    // from its start.
    Creator d({100, 200});
    d.cm->leadAtras = 80;
    const float from = 100 - CreatorManager::kLeadShare * 100;
    EXPECT_EQ(d.World(d.Ask(kPieceBack, from)), 1);
    EXPECT_EQ(d.Ask(kPieceBack, from + 0.5f), "w2 back-start");
}

TEST(CreatorManager, ALayerLeftBehindCatchesUpAndTheGroundWaitsForIt) {
    Creator c({100, 200, 300});
    EXPECT_EQ(c.Ask(kPieceGround, 150), "w1 ground-end");  // no lead: the ground passes first
    ASSERT_EQ(c.cm->transition1, kStateStart);
    EXPECT_EQ(c.World(c.Ask(kPieceGround, 1000)), 2);  // its opening piece
    // Far beyond stage 2's end, but the middle and far layers are still in stage 1: the ground
    // does not move on without them.
    EXPECT_EQ(c.World(c.Ask(kPieceGround, 1001)), 2);
    EXPECT_EQ(c.cm->nMundoSuelo, 2);
    // They catch up at their next requests, wherever they are.
    EXPECT_EQ(c.Ask(kPieceMiddle, 20), "w1 middle-end");
    EXPECT_EQ(c.Ask(kPieceBack, 20), "w2 back-start");
    EXPECT_EQ(c.Ask(kPieceGround, 1002), "w2 ground-end");
    // The middle layer lays its opening piece before it passes on again.
    EXPECT_EQ(c.Ask(kPieceMiddle, 1003), "w2 middle-start");
    EXPECT_EQ(c.Ask(kPieceMiddle, 1004), "w2 middle-end");
}

// Walks the three layers through one stage change at x.
void PassStage(Creator& c, float x) {
    c.Ask(kPieceGround, x);  // end piece
    c.Ask(kPieceMiddle, x);  // end piece
    c.Ask(kPieceBack, x);    // the far layer's opening piece
    c.Ask(kPieceGround, x);  // start
    c.Ask(kPieceMiddle, x);  // start
}

TEST(CreatorManager, NineEntriesCycleBackToStageOneWithTheOriginAdvanced) {
    Creator c({10, 20, 30, 40, 50, 60, 70, 80, 90});
    EXPECT_EQ(c.cm->wordSize, 90);
    for (int stage = 1; stage <= 8; ++stage)
        PassStage(c, stage * 10.0f + 5);
    EXPECT_EQ(c.cm->nMundoSuelo, 9);
    EXPECT_EQ(c.World(c.Ask(kPieceGround, 88)), 9);
    EXPECT_EQ(c.Ask(kPieceGround, 95), "w9 ground-end");
    EXPECT_EQ(c.cm->nMundoSuelo, 1);
    EXPECT_FLOAT_EQ(c.cm->offsetX, 90);
    EXPECT_EQ(c.cm->targetBgColor, Grey(0));
    EXPECT_EQ(c.cm->targetDegradezColor, Tint(0));
    EXPECT_EQ(c.Ask(kPieceMiddle, 96), "w9 middle-end");
    EXPECT_EQ(c.cm->nMundoMedio, 1);
    EXPECT_FLOAT_EQ(c.cm->offsetX, 90);  // the middle layer leaves the origin alone
    // World 1 opens the new cycle with its start piece; boundaries repeat every 90 units.
    EXPECT_EQ(c.Ask(kPieceGround, 97), "w1 ground-start");
    c.Ask(kPieceMiddle, 97);
    EXPECT_EQ(c.Ask(kPieceBack, 97), "w1 back-start");
    EXPECT_EQ(c.Role(c.Ask(kPieceGround, 100)), "ground");  // 100 - 90 = 10: not beyond
    EXPECT_EQ(c.Ask(kPieceGround, 100.5f), "w1 ground-end");
}

TEST(CreatorManager, EighteenEntriesUseTheNineWorldsTwice) {
    std::vector<int32_t> d;
    for (int i = 1; i <= 18; ++i)
        d.push_back(i * 10);
    Creator c(d);
    // With eighteen distances the ninth change does not wrap the number: it goes on to 10, while
    // the world and the colours start over at their first entries.
    for (int stage = 1; stage <= 9; ++stage)
        PassStage(c, stage * 10.0f + 5);
    EXPECT_EQ(c.cm->nMundoSuelo, 10);
    EXPECT_EQ(c.cm->targetBgColor, Grey(0));
    EXPECT_EQ(c.World(c.Ask(kPieceGround, 99)), 1);
    for (int stage = 10; stage <= 17; ++stage)
        PassStage(c, stage * 10.0f + 5);
    EXPECT_EQ(c.cm->nMundoSuelo, 18);
    EXPECT_EQ(c.cm->targetBgColor, Grey(8));
    EXPECT_EQ(c.cm->targetDegradezColor, Tint(8));
    // Stage 18 is the ninth stage of the second round, hence world 9 and colour index 8.
    EXPECT_EQ(c.World(c.Ask(kPieceGround, 179)), 9);
    EXPECT_EQ(c.World(c.Ask(kPieceMiddle, 179)), 9);
}

TEST(CreatorManager, CancelNewWordFreezesTheWorldButLetsAChangeUnderWayFinish) {
    Creator c({100, 200});
    c.cm->cancelNewWord = true;
    for (float x : {150.0f, 500.0f, 5000.0f}) {
        EXPECT_EQ(c.World(c.Ask(kPieceGround, x)), 1);
        EXPECT_EQ(c.World(c.Ask(kPieceMiddle, x)), 1);
        EXPECT_EQ(c.World(c.Ask(kPieceBack, x)), 1);
    }
    EXPECT_EQ(c.cm->nMundoSuelo, 1);

    Creator d({100, 200});
    EXPECT_EQ(d.Ask(kPieceBack, 150), "w2 back-start");  // the change starts
    d.cm->cancelNewWord = true;
    EXPECT_EQ(d.Ask(kPieceGround, 151), "w1 ground-end");
    EXPECT_EQ(d.Ask(kPieceMiddle, 151), "w1 middle-end");
    EXPECT_EQ(d.cm->nMundoSuelo, 2);
    EXPECT_EQ(d.World(d.Ask(kPieceGround, 900)), 2);
    EXPECT_EQ(d.World(d.Ask(kPieceGround, 901)), 2);
}

TEST(CreatorManager, TheBlendEndsWhenThePlainBackgroundReachesItsTarget) {
    Creator c({100, 200});
    EXPECT_EQ(c.cm->bg->color, Grey(0));
    EXPECT_EQ(c.cm->bgDegradado->color, Tint(0));
    c.Ask(kPieceGround, 150);
    ASSERT_TRUE(c.cm->ChangeColor);
    c.host.RunFrame(1.0f / 60);
    // 2 % of the way per frame.
    EXPECT_NEAR(c.cm->bg->color.r, 0.1f * 0.02f, 1e-6f);
    EXPECT_NEAR(c.cm->bgDegradado->color.g, 0.1f * 0.02f, 1e-6f);
    int frames = 1;
    // The cap keeps a blend that never finishes from hanging the test.
    while (c.cm->ChangeColor && frames < 5000) {
        c.host.RunFrame(1.0f / 60);
        ++frames;
    }
    EXPECT_FALSE(c.cm->ChangeColor);
    EXPECT_EQ(c.cm->currentBgColor, Grey(1));
    // The overlay is not snapped: it stops where the background's blend left it.
    EXPECT_NE(c.cm->currentDegradadoColor, Tint(1));
    EXPECT_NEAR(c.cm->currentDegradadoColor.g, 0.1f, 1e-4f);
    // The gap shrinks by a factor of 0.98 per frame, so from 0.1 it is still about 0.00003 after
    // 400 frames; the blend ends only once the gap is smaller than that.
    EXPECT_GT(frames, 400);  // 2 % a frame: hundreds of frames, not a jump
}

TEST(CreatorManager, ANewChangeDuringABlendRetargetsIt) {
    Creator c({100, 200, 300});
    PassStage(c, 150);
    // Thirty frames cover 1 - 0.98^30, about 45 % of the way, so the background stands near 0.045
    // when the next change arrives.
    for (int i = 0; i < 30; ++i)
        c.host.RunFrame(1.0f / 60);
    PassStage(c, 250);
    EXPECT_TRUE(c.cm->ChangeColor);
    EXPECT_EQ(c.cm->targetBgColor, Grey(2));
    kb::Color before = c.cm->currentBgColor;
    c.host.RunFrame(1.0f / 60);
    // The blend goes on from the colour it had reached, without first finishing at Grey(1): the
    // next step is 2 % of the distance left to 0.2.
    EXPECT_NEAR(c.cm->currentBgColor.r, before.r + (0.2f - before.r) * 0.02f, 1e-6f);
}

TEST(CreatorManager, AStageNumberOutsideOneToEighteenBuildsNothing) {
    std::vector<int32_t> d(19);
    for (int i = 0; i < 19; ++i)
        d[static_cast<size_t>(i)] = (i + 1) * 10;
    Creator c(d);
    c.cm->nMundoSuelo = 19;
    c.cm->nMundoMedio = 19;
    c.cm->nMundoAtras = 19;
    EXPECT_EQ(c.Ask(kPieceGround, 1), "");
    EXPECT_EQ(c.Ask(kPieceMiddle, 1), "");
    EXPECT_EQ(c.Ask(kPieceBack, 1), "");
}

// ---- builders ---------------------------------------------------------------------------------

TEST(CreatorMundo, BackRequestsDrawFromTheWholeArrayButAStageOpensWithItsStartPiece) {
    Creator c({100000});
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(c.Ask(kPieceBack, 1));
    EXPECT_EQ(seen, (std::set<std::string>{"w1 back 0", "w1 back 1", "w1 back 2"}));
    auto* b = c.cm->mundos[1].Get();
    auto built = [&](int32_t state) {
        size_t before = c.host.ObjectCount();
        b->CrearSuelo(kPieceBack, {}, nullptr, state);
        EXPECT_EQ(c.host.ObjectCount(), before + 1);
        return c.host.Objects().back()->Name();
    };
    EXPECT_EQ(c.Role(built(kStateOrdinary)), "back");
    EXPECT_EQ(c.Role(built(kStateEnd)), "back");
    EXPECT_EQ(built(kStateStart), "w2 back-start");
    // A builder without a start piece opens with an ordinary one.
    b->pfAtrasStart = {};
    EXPECT_EQ(c.Role(built(kStateStart)), "back");
}

TEST(CreatorMundo, TheLastOrdinaryMiddlePieceIsNeverChosen) {
    struct Case {
        int middles;
        std::set<std::string> expected;
    };
    // Draws stop short of the last index: four pieces give 0 to 2, two give only 0. A single piece
    // is the exception and is still built, since leaving it out would leave nothing to choose.
    for (const Case& k : {Case{4, {"w1 middle 0", "w1 middle 1", "w1 middle 2"}},
                          Case{2, {"w1 middle 0"}}, Case{1, {"w1 middle 0"}}}) {
        Creator c({100000}, 2, k.middles);
        std::set<std::string> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(c.Ask(kPieceMiddle, 1));
        EXPECT_EQ(seen, k.expected) << k.middles << " middle pieces";
    }
    // The ground draws from its whole array.
    Creator g({100000}, 3, 4);
    std::set<std::string> grounds;
    for (int i = 0; i < 200; ++i)
        grounds.insert(g.Ask(kPieceGround, 1));
    EXPECT_EQ(grounds.size(), 3u);
}

TEST(CreatorMundo, OnlyWorldOneOpensAStageWithItsStartGroundPiece) {
    Creator c({100000});
    kb::Host& h = c.host;
    // Reads the newest object's name without checking that anything was built, so the requests for
    // unknown kinds below compare object counts instead.
    auto built = [&](CreatorMundo& b) {
        b.CrearSuelo(kPieceGround, {}, nullptr, kStateStart);
        return h.Objects().back()->Name();
    };
    EXPECT_EQ(built(*c.cm->mundos[0]), "w1 ground-start");
    for (size_t w = 1; w < c.cm->mundos.size(); ++w) {
        std::string name = built(*c.cm->mundos[w]);
        EXPECT_EQ(Creator::Role(name), "ground") << name;
    }
    // Any other kind builds nothing.
    size_t before = h.ObjectCount();
    c.cm->mundos[0]->CrearSuelo(4, {}, nullptr, kStateOrdinary);
    c.cm->mundos[0]->CrearSuelo(0, {}, nullptr, kStateOrdinary);
    EXPECT_EQ(h.ObjectCount(), before);
}

TEST(CreatorMundo, EveryNewPieceIsTheNewestOfItsLayerAtItsPlaceUnderItsParent) {
    Creator c({100000});
    kb::GameObject& parent = c.host.Create("Layer");
    // The parent stands away from the origin so that a mix-up of world and local positions shows:
    // (30, -1) taken as local would end up at (35, 1).
    parent.GetNode().SetPosition({5, 2, 0});
    for (auto [kind, state] : {std::pair{kPieceGround, kStateEnd},
                               {kPieceGround, kStateStart},
                               {kPieceMiddle, kStateStart},
                               {kPieceMiddle, kStateEnd},
                               {kPieceBack, kStateStart},
                               {kPieceGround, kStateOrdinary}}) {
        c.cm->mundos[0]->CrearSuelo(kind, {30, -1, 0}, &parent.GetNode(), state);
        kb::GameObject& piece = *c.host.Objects().back();
        EXPECT_TRUE(piece.Get<CrearSuelo>()->lastFloor) << piece.Name();
        EXPECT_EQ(piece.GetNode().Parent(), &parent.GetNode());
        EXPECT_EQ(piece.GetNode().Position(), (kb::Vec3{30, -1, 0}));
        EXPECT_EQ(piece.GetNode().Rotation(), 0);
    }
}

// ---- the piece trigger -------------------------------------------------------------------------

struct Trigger {
    explicit Trigger(Creator& c) : c(c) {
        kb::GameObject& layer = c.host.Create("Layer");
        piece = &c.host.Create("Piece", &layer.GetNode());
        spawner = &c.host.Create("Spawner", &piece->GetNode());
        piece->GetNode().SetPosition({40, -2, 0});
        spawner->GetNode().SetLocalPosition({20, 0, 0});
        t = &piece->Add<CrearSuelo>();
        t->Spawner = spawner;
        t->nSuelo = kPieceGround;
        t->lastFloor = true;
        parent = &layer.GetNode();
    }
    Creator& c;
    kb::GameObject* piece;
    kb::GameObject* spawner;
    kb::Node* parent;
    CrearSuelo* t;
};

TEST(CrearSuelo, APieceAsksForItsSuccessorAtMostOnceAtItsJoint) {
    Creator c({100000});
    Trigger tr(c);
    size_t before = c.host.ObjectCount();
    tr.t->Reached("CrearSuelo");
    ASSERT_EQ(c.host.ObjectCount(), before + 1);
    kb::GameObject& next = *c.host.Objects().back();
    EXPECT_EQ(next.GetNode().Position(), (kb::Vec3{60, -2, 0}));
    EXPECT_EQ(next.GetNode().Parent(), tr.parent);
    EXPECT_FALSE(tr.t->lastFloor);
    tr.t->Reached("CrearSuelo");
    EXPECT_EQ(c.host.ObjectCount(), before + 1);
    // Other tags do nothing.
    tr.t->lastFloor = true;
    tr.t->Reached("Player");
    EXPECT_TRUE(tr.t->lastFloor);
    EXPECT_TRUE(tr.piece->ActiveSelf());
}

TEST(CrearSuelo, TheRemovalMarkerSwitchesThePieceOffAndItGoesAtTheFramesEnd) {
    Creator c({100000});
    Trigger tr(c);
    kb::Ref<kb::GameObject> piece(tr.piece);
    tr.t->Reached("Remover");
    EXPECT_FALSE(tr.piece->ActiveSelf());
    EXPECT_TRUE(piece);
    c.host.RunFrame(1.0f / 60);
    EXPECT_FALSE(piece);
}

TEST(CreatorManager, ASwitchedOffPieceIsDestroyedAtTheFramesEndAndAnActiveOneKept) {
    Creator c({100000});
    kb::GameObject& off = c.host.Create("Piece");
    off.SetActive(false);
    kb::GameObject& on = c.host.Create("Piece");
    c.cm->Retire(off);
    c.cm->Retire(on);  // switched back on before it was retired: still in view, kept
    kb::Ref<kb::GameObject> offRef(&off), onRef(&on);
    EXPECT_TRUE(offRef);  // valid until the frame ends
    c.host.RunFrame(1.0f / 60);
    EXPECT_FALSE(offRef);
    EXPECT_TRUE(onRef);
}

}  // namespace
}  // namespace kickback
