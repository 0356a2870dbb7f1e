// The nine worlds in the running game: real terrain pieces, the chain they make in flight, the
// scenery and the gun's contacts with the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "game/audio/sound_manager.hpp"
#include "game/camera/camera_script.hpp"
#include "game/data/distances.hpp"
#include "game/data/save_load.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/scenes/layers.hpp"
#include "game/scenes/world_templates.hpp"
#include "game/world/crear_suelo.hpp"
#include "game/world/creator_manager.hpp"
#include "game/world/particulas_manager.hpp"
#include "game/world/scenery.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/particles.hpp"
#include "tests/support/game_run.hpp"

namespace kickback {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// ---- the pieces themselves ----------------------------------------------------------------------

TEST(WorldPieces, EveryWorldHasItsPiecesAndEveryPieceJoinsWithoutAStep) {
    kb::Host host;
    host.AddService<kb::PhysicsWorld>();
    for (int w = 1; w <= 9; ++w) {
        auto& b = host.Create("Mundo").Add<CreatorMundo>();
        FillBuilder(b, w);
        EXPECT_GE(b.pfSuelo.size(), 5u) << w;
        EXPECT_GE(b.pfMedio.size(), 5u) << w;  // four that can be drawn: the last never is
        EXPECT_GE(b.pfAtras.size(), 3u) << w;
        EXPECT_TRUE(b.pfSueloEnd && b.pfMedioStart && b.pfMedioEnd) << w;
        EXPECT_EQ(static_cast<bool>(b.pfSueloStart), w == 1) << w;
        EXPECT_EQ(b.opensWithStartGround, w == 1) << w;

        std::vector<std::pair<kb::Template, int32_t>> all;
        for (auto& t : b.pfSuelo)
            all.push_back({t, kPieceGround});
        for (auto& t : b.pfMedio)
            all.push_back({t, kPieceMiddle});
        for (auto& t : b.pfAtras)
            all.push_back({t, kPieceBack});
        all.push_back({b.pfSueloEnd, kPieceGround});
        all.push_back({b.pfMedioStart, kPieceMiddle});
        all.push_back({b.pfMedioEnd, kPieceMiddle});
        if (b.pfSueloStart) all.push_back({b.pfSueloStart, kPieceGround});
        std::set<size_t> widths;
        for (auto& [t, kind] : all) {
            kb::GameObject& p = host.Spawn(t, {100, -2, 0}, 0);
            auto* trigger = p.Get<CrearSuelo>();
            ASSERT_TRUE(trigger) << t.name;
            EXPECT_EQ(trigger->nSuelo, kind) << t.name;
            ASSERT_TRUE(trigger->Spawner) << t.name;
            kb::Vec3 joint = trigger->Spawner->GetNode().Position();
            EXPECT_FLOAT_EQ(joint.y, -2) << t.name << ": the next piece starts at the same height";
            EXPECT_GT(joint.x, 115) << t.name;
            // The trigger strip ends at the joint and reaches the markers' band around y 0.
            kb::Vec2 at = trigger->stripCenter, size = trigger->stripSize;
            EXPECT_FLOAT_EQ(100 + at.x + size.x / 2, joint.x) << t.name;
            EXPECT_LT(-2 + at.y - size.y / 2, -5) << t.name;
            EXPECT_GT(-2 + at.y + size.y / 2, 5) << t.name;
            // No strip is a collider: each layer compares its strips with the markers itself.
            EXPECT_FALSE(p.Get<kb::BoxCollider>()) << t.name;
            EXPECT_EQ(p.Layer(), layers::kScenery) << t.name;
            if (kind == kPieceGround) {
                std::string tag = "suelo" + std::to_string(w);
                EXPECT_EQ(p.Tag(), tag);
                kb::Node* solid = p.GetNode().FindChild("Superficie");
                ASSERT_TRUE(solid) << t.name;
                EXPECT_EQ(solid->Object().Tag(), tag);
                EXPECT_EQ(solid->Object().Layer(), layers::kGround);
                auto parts = solid->Object().GetAll<kb::PolygonCollider>();
                ASSERT_FALSE(parts.empty()) << t.name;
                for (auto* c : parts)
                    EXPECT_GE(c->Friction(), 0.9f) << t.name << ": earth, sand or snow, not ice";
                widths.insert(static_cast<size_t>(std::lround((joint.x - 100) * 10)));
            }
            host.Destroy(p);
        }
        EXPECT_GE(widths.size(), 3u) << "world " << w << " pieces of varied shape";
        host.RunFrame(0);
    }
}

// The surface of every ground piece stays in the band the camera and the gun's rules expect:
// above the view's bottom, below the pennant's ray start and near the "low ground" line.
TEST(WorldPieces, GroundSurfacesStayInTheBandAndTheirSolidPartsFillThem) {
    for (int w = 1; w <= 9; ++w) {
        kb::Host host;
        auto& b = host.Create("Mundo").Add<CreatorMundo>();
        FillBuilder(b, w);
        std::vector<kb::Template> grounds = b.pfSuelo;
        grounds.push_back(b.pfSueloEnd);
        for (auto& t : grounds) {
            kb::GameObject& p = host.Spawn(t, {0, kJointY, 0}, 0);
            kb::Node* solid = p.GetNode().FindChild("Superficie");
            ASSERT_TRUE(solid);
            float top = -1e9f, low = 1e9f;
            for (auto* c : solid->Object().GetAll<kb::PolygonCollider>()) {
                ASSERT_LE(c->Points().size(), 8u) << t.name;
                for (kb::Vec2 q : c->Points()) {
                    if (q.y <= kPieceBottom + 1e-4f) continue;
                    top = std::max(top, q.y + kJointY);
                    low = std::min(low, q.y + kJointY);
                }
            }
            EXPECT_LT(top, -0.3f) << t.name << ": the pennant's ray starts at y 0";
            EXPECT_GT(low, -5.5f) << t.name << ": the view's bottom is at -7.37";
            EXPECT_LT(top, 3.25f - 0.5f) << t.name;
        }
    }
    Surface first = FirstGroundSurface();
    EXPECT_LT(kFirstPieceStart, -3.47f - 81.7f) << "covers the widest view at the start";
    EXPECT_GT(kFirstPieceStart + first.back().x, -3.47f + 80.0f);
}

TEST(WorldPieces, SolidPartsAreConvexAndFillTheGroundUnderTheSurfaceExactly) {
    auto area = [](const std::vector<kb::Vec2>& p) {
        float a = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            kb::Vec2 u = p[i], v = p[(i + 1) % p.size()];
            a += u.x * v.y - v.x * u.y;
        }
        return a / 2;
    };
    const Surface dipAndKick{{0, 0},  {2, -1},    {4, -1.5f}, {6, -1}, {8, 0},     {9, 0.5f},
                             {10, 1}, {11, 1.2f}, {11.2f, 0}, {14, 0}, {15, 0.3f}, {16, 0}};
    Surface under = dipAndKick;
    under.push_back({16, -10});
    under.push_back({0, -10});
    float total = 0;
    for (auto& part : SolidParts(dipAndKick, -10)) {
        ASSERT_LE(part.size(), 8u);
        EXPECT_GT(area(part), 0) << "counter-clockwise";
        for (size_t i = 0; i < part.size(); ++i) {
            kb::Vec2 a = part[i], b = part[(i + 1) % part.size()], c = part[(i + 2) % part.size()];
            EXPECT_GE((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x), -1e-4f)
                << "convex at corner " << i;
        }
        total += area(part);
    }
    EXPECT_NEAR(total, -area(under), 1e-3f);  // `under` runs clockwise
}

// ---- the chain in flight --------------------------------------------------------------------

TEST(WorldChain, FlightGrowsEachLayerAheadWithoutGapsAndSwitchesOffWhatIsBehind) {
    // Every gun already won: no unlock on the way freezes the world (the progress display's
    // rule), so the flight passes through every stage.
    GameRun r({.record = RecordWith([](GameData& d) { d.SetMundo(9); })});
    // The middle of the fifth stage, far enough from both its ends that the whole view and the
    // terrain built ahead of it are world 5's.
    const float middle = 0.5f * static_cast<float>(kStageEnds[3] + kStageEnds[4]);
    r.FlyTo(middle);
    kb::Camera* cam = kb::Camera::Main(r.game.Host());
    float cx = cam->GetNode().Position().x;
    for (int32_t kind : {kPieceGround, kPieceMiddle, kPieceBack}) {
        auto pieces = r.Pieces(kind);
        ASSERT_GE(pieces.size(), 3u) << kind;
        for (size_t i = 1; i < pieces.size(); ++i) {
            kb::Vec3 joint = pieces[i - 1]->Get<CrearSuelo>()->Spawner->GetNode().Position();
            kb::Vec3 next = pieces[i]->GetNode().Position();
            EXPECT_NEAR(joint.x, next.x, 1e-3f) << "layer " << kind << " piece " << i;
            EXPECT_NEAR(joint.y, next.y, 1e-3f) << "layer " << kind << " piece " << i;
        }
        // Ahead of the widest view and behind it, but not kept for long.
        kb::Vec3 end = pieces.back()->Get<CrearSuelo>()->Spawner->GetNode().Position();
        EXPECT_GT(end.x, cx + 35 * 21.0f / 9) << kind;
        EXPECT_LT(pieces.front()->GetNode().Position().x, cx - 7.37f * 21.0f / 9) << kind;
        EXPECT_LT(pieces.size(), 20u) << kind;
        EXPECT_EQ(std::count_if(pieces.begin(), pieces.end(),
                                [](kb::GameObject* p) { return p->Get<CrearSuelo>()->lastFloor; }),
                  1)
            << "one newest piece in layer " << kind;
    }
    // The ground under the whole view is solid: a ray down anywhere in it meets a ground tag.
    for (float dx = -40; dx <= 40; dx += 0.5f) {
        auto hit = r.World().Raycast({cx + dx, 0}, {0, -1}, layers::Mask(layers::kGround));
        ASSERT_TRUE(hit) << "gap at " << cx + dx;
        EXPECT_EQ(GroundColourIndex(hit->collider->Object().Tag()), 4) << cx + dx;
    }
    // What the flight left behind is bounded, however far it went.
    size_t objects = r.game.Host().ObjectCount();
    r.FlyTo(4000);
    EXPECT_LT(r.game.Host().ObjectCount(), objects + 60);
}

TEST(WorldChain, TheRunPassesIntoTheSecondWorldAtTheFirstStageEnd) {
    GameRun r;
    int32_t end = CreatorManager::instance->distances[0];
    r.FlyTo(static_cast<float>(end) - 120);
    EXPECT_EQ(CreatorManager::instance->nMundoSuelo, 1);
    r.FlyTo(static_cast<float>(end) + 40);
    EXPECT_EQ(CreatorManager::instance->nMundoSuelo, 2);
    bool endPiece = false, world2 = false;
    for (kb::GameObject* p : r.Pieces(kPieceGround)) {
        endPiece |= p->Name() == "Suelo1_90";
        world2 |= p->Tag() == "suelo2";
    }
    EXPECT_TRUE(endPiece);
    EXPECT_TRUE(world2);
    EXPECT_TRUE(CreatorManager::instance->ChangeColor);
}

// Where one world gives way to the next, nothing of the old world's scenery (the middle layer's
// hills and props, the far layer and its clouds) is ever drawn over the new world's ground: the
// layers that drift with the camera pass into the next world early enough. Flown low and high
// (the camera zoomed out), through four changes.
TEST(WorldChain, NoWorldsSceneryIsEverDrawnOverTheNextWorldsGround) {
    struct Span {
        float from, to;
    };
    // The world a piece belongs to and the part of it that is that world's, from its name
    // ("Medio3_90": world 3's last middle piece, whose first 45 % carries its props).
    auto oldWorldPart = [](kb::GameObject& piece, int& world) -> std::optional<Span> {
        const std::string& n = piece.Name();
        const float x = piece.GetNode().Position().x;
        const float w = piece.Get<CrearSuelo>()->Spawner->GetNode().Position().x - x;
        // The scene's first pieces: world 1's but for the passing over their ends.
        world = 1;
        if (n == "SueloInicio") return Span{x, x + w};
        if (n == "MedioInicio") return Span{x, x + w - kFirstMiddlePass * 0.55f};
        if (n == "AtrasInicio") return Span{x, x + w - kFirstBackPass * 0.5f};
        const size_t cut = n.find('_');
        if (cut == std::string::npos || cut < 2) return std::nullopt;
        const int index = std::stoi(n.substr(cut + 1));
        world = n[cut - 1] - '0';
        if (n.rfind("Medio", 0) == 0 && index == 90) return Span{x, x + w * 0.45f};
        // A far layer's first piece of a world passes out of the one before: its first half is
        // the old world's.
        if (n.rfind("Atras", 0) == 0 && index == 80) {
            world = world == 1 ? 9 : world - 1;
            return Span{x, x + w * 0.5f};
        }
        return Span{x, x + w};
    };
    for (float height : {8.0f, 22.0f}) {
        SCOPED_TRACE(height);
        GameRun r({.record = RecordWith([](GameData& d) { d.SetMundo(9); })});
        r.FlyTo(static_cast<float>(kStageEnds[0]) + 60, height);
        int frames = 0;
        float widest = 0;
        while (r.Gun().GetNode().Position().x < static_cast<float>(kStageEnds[4]) + 60) {
            r.FlyTo(r.Gun().GetNode().Position().x + 2, height);
            kb::Camera* cam = kb::Camera::Main(r.game.Host());
            const float cx = cam->GetNode().Position().x;
            const float half = cam->orthographicSize * cam->Aspect();
            widest = std::max(widest, half);
            std::vector<std::pair<int, Span>> ground;
            for (kb::GameObject* p : r.Pieces(kPieceGround)) {
                const float x = p->GetNode().Position().x;
                ground.push_back({GroundColourIndex(p->Tag()) + 1,
                                  {x, p->Get<CrearSuelo>()->Spawner->GetNode().Position().x}});
            }
            for (int32_t kind : {kPieceMiddle, kPieceBack}) {
                for (kb::GameObject* p : r.Pieces(kind)) {
                    int world = 0;
                    std::optional<Span> old = oldWorldPart(*p, world);
                    ASSERT_TRUE(old) << p->Name();
                    const int next = world % 9 + 1;
                    for (const auto& [w, g] : ground) {
                        if (w != next) continue;
                        const float a = std::max({old->from, g.from, cx - half});
                        const float b = std::min({old->to, g.to, cx + half});
                        ASSERT_LE(b, a)
                            << p->Name() << " over world " << w << "'s ground at x " << a << ".."
                            << b << " (camera " << cx << ", half view " << half << ")";
                    }
                }
            }
            ++frames;
        }
        EXPECT_GT(frames, 500);
        if (height > 20) {
            EXPECT_GT(widest, 30) << "the high flight is seen zoomed out";
        }
    }
}

// ---- the ground-hit ray and the contacts ------------------------------------------------------

TEST(GroundContact, TheShotsRayMeetsTheSolidGroundNeverATriggerStripOrAMarker) {
    GameRun r;
    r.FlyTo(600, 10, 60);
    r.Body().SetVelocity({0, 0});
    // Straight above the newest ground piece's trigger strip, inside the creation marker.
    auto pieces = r.Pieces(kPieceGround);
    kb::GameObject* piece = pieces.back();
    kb::Vec3 joint = piece->Get<CrearSuelo>()->Spawner->GetNode().Position();
    for (float x : {joint.x - 2.0f, r.game.Find("CrearSuelo")->GetNode().Position().x}) {
        r.Gun().GetNode().SetPosition({x, 10, 0});
        r.Gun().GetNode().SetRotation(90);  // muzzle straight down
        r.Player().totBullets = 3;
        auto expected = r.World().Raycast({x, 9}, {0, -1}, layers::Mask(layers::kGround));
        ASSERT_TRUE(expected);
        ASSERT_FALSE(expected->collider->IsTrigger());
        int before = r.CountNamed("ExploSuelo");
        r.Player().Shoot(true);
        kb::GameObject* boom = nullptr;
        for (auto& o : r.game.Host().Objects())
            if (o->Name() == "ExploSuelo" && !o->Destroyed()) boom = o.get();
        ASSERT_EQ(r.CountNamed("ExploSuelo"), before + 1);
        EXPECT_LT(boom->GetNode().Position().y, -0.3f) << "at x " << x;
        EXPECT_NEAR(boom->GetNode().Position().y, expected->point.y, 0.05f) << "at x " << x;
        r.game.RunFrames(1);
    }
}

TEST(GroundContact, TheRayIsCastFromLocalHeight25ButNotFrom25Point01) {
    for (auto [y, expected] : {std::pair{25.0f, 1}, {25.01f, 0}}) {
        GameRun r;
        r.Fly(y, {0, 0});
        r.Gun().GetNode().SetRotation(90);
        r.Player().Shoot(true);
        EXPECT_EQ(r.game.Audio().CountPlayed("explosion"), expected) << y;
        EXPECT_EQ(r.CountNamed("ExploSuelo"), expected) << y;
        EXPECT_EQ(r.CountNamed("ParticulaSueloExplosion"), expected) << y;
    }
}

TEST(GroundContact, TheBurstTakesTheColourOfThePieceHitWhereTheRayMeetsIt) {
    GameRun r;
    r.Fly(6, {0, 0});
    r.Gun().GetNode().SetRotation(90);
    r.Player().Shoot(true);
    kb::GameObject* burst = r.game.Find("ParticulaSueloExplosion");
    ASSERT_TRUE(burst);
    EXPECT_NEAR(burst->GetNode().Position().y, kJointY, 1e-3f);
    EXPECT_EQ(burst->Get<kb::ParticleSystem>()->startColor,
              ParticulasManager::instance->coloresSueloExplosion[0]);
    // No sound of its own: one explosion, no ground sound.
    EXPECT_EQ(r.game.Audio().CountPlayed("suelo1") + r.game.Audio().CountPlayed("suelo2"), 0);
}

TEST(GroundContact, TheBurstTakesTheStruckPiecesColourNotTheStageBeingBuilt) {
    GameRun r;
    ASSERT_EQ(CreatorManager::instance->nMundoSuelo, 1);  // the first stage is being built
    // A slab of world 5's ground under the gun, above the first stage's own ground.
    const float x = r.Gun().GetNode().Position().x;
    kb::GameObject& slab = r.game.Host().Create("World5Slab");
    slab.SetTag("suelo5");
    slab.SetLayer(layers::kGround);
    slab.GetNode().SetPosition({x, 2, 0});
    slab.Add<kb::BoxCollider>(kb::Vec2{6, 1});
    r.game.RunFrames(1);
    r.Fly(6, {0, 0});
    r.Gun().GetNode().SetRotation(90);  // muzzle straight down
    r.Player().Shoot(true);
    kb::GameObject* burst = r.game.Find("ParticulaSueloExplosion");
    ASSERT_TRUE(burst);
    EXPECT_NEAR(burst->GetNode().Position().y, 2.5f, 1e-3f);  // on the slab's top
    const auto& colours = ParticulasManager::instance->coloresSueloExplosion;
    ASSERT_NE(colours[4], colours[0]);
    EXPECT_EQ(burst->Get<kb::ParticleSystem>()->startColor, colours[4]);
}

TEST(GroundContact, ColourIndexByTag) {
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(GroundColourIndex("suelo" + std::to_string(i)), i - 1);
    for (const char* other : {"suelo0", "suelo10", "Suelo1", "box", "", "suelo"})
        EXPECT_EQ(GroundColourIndex(other), -1) << other;
}

TEST(GroundContact, DustAtEveryContactPointAndTheGroundSoundHeardOncePerHalfSecond) {
    GameRun r;
    kb::GameObject& ground = r.game.Host().Create("Ground9");
    ground.SetTag("suelo9");
    kb::Collision hit{&ground, nullptr, nullptr, {{1, 2}, {3, 4}, {5, 6}}, {}};
    r.Player().OnCollisionContact(hit);
    std::vector<kb::GameObject*> dust;
    for (auto& o : r.game.Host().Objects())
        if (o->Name() == "ParticulaSuelo" && !o->Destroyed()) dust.push_back(o.get());
    ASSERT_EQ(dust.size(), 3u);
    EXPECT_EQ(dust[1]->GetNode().Position(), (kb::Vec3{3, 4, 0}));
    EXPECT_EQ(dust[2]->Get<kb::ParticleSystem>()->startColor,
              ParticulasManager::instance->coloresSueloExplosion[8]);
    auto heard = [&] {
        return r.game.Audio().CountPlayed("suelo1") + r.game.Audio().CountPlayed("suelo2");
    };
    EXPECT_EQ(heard(), 1);  // asked three times, heard once
    r.game.RunSeconds(0.2f);
    r.Player().OnCollisionContact(hit);
    EXPECT_EQ(heard(), 1);
    r.game.RunSeconds(0.4f);
    r.Player().OnCollisionContact(hit);
    EXPECT_EQ(heard(), 2);
    // An untagged object gives nothing at all.
    kb::GameObject& rock = r.game.Host().Create("Rock");
    int before = r.CountNamed("ParticulaSuelo");
    r.Player().OnCollisionContact({&rock, nullptr, nullptr, {{0, 0}}, {}});
    EXPECT_EQ(r.CountNamed("ParticulaSuelo"), before);
}

TEST(GroundContact, ALandingOnRealTerrainRaisesDust) {
    GameRun r;
    r.game.Tap();  // launched into the air; it comes down on the first piece
    int dust = 0;
    for (int i = 0; i < 600 && dust == 0; ++i) {
        r.game.RunFrames(1);
        dust = r.CountNamed("ParticulaSuelo");
    }
    EXPECT_GT(dust, 0);
}

TEST(BoxPower, ABoxAtZeroBulletsPushesAlongXAndABoughtUpgradePushesHarder) {
    for (int power : {200, 205, 400}) {
        GameRun r({.record = RecordWith(
                       [power](GameData& d) { d.SetUpdate(UpgradeSlot::BoxPower, power); })});
        r.Fly(10, {-8, 0});  // moving left after a bounce
        r.Gun().GetNode().SetRotation(135);
        r.Player().totBullets = 0;
        kb::Vec2 v0 = r.Body().Velocity();
        r.game.Host().Spawn(r.game.Find("GameManager")->Get<GameManager>()->pfBoxMunicion,
                            r.Gun().GetNode().Position(), 0);
        r.game.RunFrames(2);  // the overlap, then the step that applies the push
        kb::Vec2 v1 = r.Body().Velocity();
        float expected = 1325 * 0.5f * (power / 200.0f) * kStep / r.Body().Mass();
        EXPECT_NEAR(v1.x - v0.x, expected, 0.05f) << power;
        EXPECT_NEAR(v1.y - v0.y, 0, 1e-3f) << power;
        EXPECT_EQ(r.Player().totBullets, 0);
    }
}

TEST(Boxes, BoxesBehindTheViewAreRemovedAndTheOnesAheadStay) {
    GameRun r;
    r.FlyTo(2000);
    GameManager& gm = *GameManager::instance;
    EXPECT_LE(gm.BoxesAlive(), 5u);
    kb::Camera* cam = kb::Camera::Main(r.game.Host());
    float left = cam->GetNode().Position().x - cam->orthographicSize * cam->Aspect();
    int ahead = 0;
    for (auto& o : r.game.Host().Objects()) {
        if (o->Tag() != "box" || o->Destroyed()) continue;
        EXPECT_GT(o->GetNode().Position().x, left - 2);
        ++ahead;
    }
    EXPECT_GE(ahead, 1);
}

// ---- scenery ---------------------------------------------------------------------------------

TEST(Pennant, NoPennantWithoutABest) {
    GameRun r;
    EXPECT_EQ(r.CountNamed("Banderin"), 0);
}

TEST(Pennant, StandsAtTheBestDistanceAndSettlesOnTheGroundOnce) {
    GameRun r({.record = RecordWith([](GameData& d) { d.SetBest(10); })});
    kb::GameObject* flag = r.game.Find("Banderin");
    ASSERT_TRUE(flag);
    EXPECT_FLOAT_EQ(flag->GetNode().Position().x, 13.4f);
    EXPECT_TRUE(flag->Get<Banderin>()->checkComplete);
    auto ground = r.World().Raycast({13.4f, 0}, {0, -1}, layers::Mask(layers::kGround));
    ASSERT_TRUE(ground);
    EXPECT_NEAR(flag->GetNode().Position().y, ground->point.y - 0.15f, 1e-4f);
    kb::Vec3 settled = flag->GetNode().Position();
    r.FlyTo(400);  // the ground under it is switched off: it stays
    EXPECT_EQ(flag->GetNode().Position(), settled);
}

TEST(Pennant, WaitsAtHeightZeroUntilTheGroundUnderItIsBuilt) {
    GameRun r({.record = RecordWith([](GameData& d) { d.SetBest(400); })});
    kb::GameObject* flag = r.game.Find("Banderin");
    ASSERT_TRUE(flag);
    EXPECT_FALSE(flag->Get<Banderin>()->checkComplete);
    EXPECT_EQ(flag->GetNode().Position(), (kb::Vec3{536, 0, 0}));
    r.FlyTo(480);
    EXPECT_TRUE(flag->Get<Banderin>()->checkComplete);
    EXPECT_LT(flag->GetNode().Position().y, -0.3f);
}

TEST(Pennant, CastsNoRayUntilTheGroundUnderItIsBuiltThenSettlesInThatFrame) {
    GameRun r({.record = RecordWith([](GameData& d) { d.SetBest(400); })});
    kb::GameObject* flag = r.game.Find("Banderin");
    ASSERT_TRUE(flag);
    const float x = flag->GetNode().Position().x;
    auto builtTo = [&] {
        float end = -1e9f;
        for (kb::GameObject* piece : r.Pieces(kPieceGround))
            end = std::max(end, piece->Get<CrearSuelo>()->Spawner->GetNode().Position().x);
        return end;
    };
    const uint64_t rays = r.World().RaysCast();
    r.Fly(12, {120, 0});
    for (int frame = 0; frame < 600 && !flag->Get<Banderin>()->checkComplete; ++frame) {
        r.Body().SetVelocity({120, 0});
        r.game.RunFrames(1);
        if (builtTo() < x) {
            EXPECT_FALSE(flag->Get<Banderin>()->checkComplete);
            ASSERT_EQ(r.World().RaysCast(), rays) << "a ray before the ground, frame " << frame;
        } else {
            EXPECT_TRUE(flag->Get<Banderin>()->checkComplete) << "not settled once built";
        }
    }
    EXPECT_TRUE(flag->Get<Banderin>()->checkComplete);
    EXPECT_EQ(r.World().RaysCast(), rays + 1);
}

TEST(Parallax, TheMovingLayersChainAndRetireTheirPiecesWithoutMovingAShapeInThePhysicsWorld) {
    GameRun r;
    r.FlyTo(300);
    const uint64_t synced = r.World().PosesSynced();
    const uint64_t frames = 240;  // 240 frames at 120 units a second: 480 units further
    r.FlyTo(780);
    kb::Camera* cam = kb::Camera::Main(r.game.Host());
    const float right = cam->GetNode().Position().x + cam->orthographicSize * cam->Aspect();
    const float camX = cam->GetNode().Position().x;
    for (int32_t kind : {kPieceMiddle, kPieceBack}) {
        std::vector<kb::GameObject*> pieces = r.Pieces(kind);
        ASSERT_FALSE(pieces.empty()) << kind;
        // Grown past the view's right edge, and what lies wholly behind the view switched off.
        kb::GameObject* newest = pieces.back();
        EXPECT_GT(newest->Get<CrearSuelo>()->Spawner->GetNode().Position().x, right) << kind;
        // The removal marker, 20 wide, trails the camera by 105; a strip is 6 wide.
        for (kb::GameObject* p : pieces)
            EXPECT_GT(p->Get<CrearSuelo>()->Spawner->GetNode().Position().x, camX - 105 - 16)
                << kind;
        EXPECT_FALSE(newest->Get<kb::Collider>()) << kind;
    }
    // Each step syncs a handful of bodies (the gun, boxes and shells; the markers have none),
    // nothing of the layers' pieces: a dozen of their strips would be re-placed on every step.
    EXPECT_LE(r.World().PosesSynced() - synced, 8 * frames);
}

TEST(Parallax, ALayersPieceHearsAMarkerOnceItsStripOverlapsIt) {
    kb::Host host;
    kb::GameObject& layer = host.Create("Layer");
    kb::GameObject& piece = host.Create("Piece", &layer.GetNode());
    auto& chain = piece.Add<CrearSuelo>();
    chain.nSuelo = kPieceMiddle;
    chain.stripCenter = {17, 5};  // x 14 to 20 of the world while the layer is at 0
    chain.stripSize = {6, 30};
    kb::GameObject& remover = host.Create("Remover");
    remover.SetTag("Remover");
    remover.Add<kb::BoxCollider>(kb::Vec2{20, 60});
    layer.Add<LayerChain>().markers = {&remover};
    struct Case {
        float layerX, markerX;
        bool off;
    };
    // The marker reaches x -10 to 10 around its node; the strip 14 to 20 plus the layer's x.
    for (Case c : {Case{0, -20, false}, Case{0, 3.9f, false}, Case{-10, 0, true}}) {
        piece.SetActive(true);
        layer.GetNode().SetPosition({c.layerX, 0, 0});
        remover.GetNode().SetPosition({c.markerX, 0, 0});
        host.RunFrame(1.0f / 60);
        host.RunFrame(1.0f / 60);
        EXPECT_EQ(!piece.ActiveSelf(), c.off) << c.layerX << " " << c.markerX;
    }
}

// A marker swept across a layer switches off each piece on the very step its box first overlaps
// the piece's strip, whatever the layer's place, scale and turn, the pieces' order, and pieces
// joining and leaving the layer during the sweep. The geometry sits on whole units and the marker
// on quarters, so that no overlap is a matter of rounding.
TEST(Parallax, ASweptMarkerSwitchesOffEachPieceOnTheStepItFirstOverlapsItsStrip) {
    struct Case {
        const char* name;
        float layerX, layerScale, layerTurn;
        std::vector<float> pieceX;  // local x of each piece; its strip is 6 wide, 4 to 10
        bool stripless;             // a child without a trigger among the pieces
    };
    const std::vector<Case> cases = {
        {"in order", 0, 1, 0, {0, 12, 30, 31, 34, 60, 61, 90}, false},
        {"far out", 20000, 1, 0, {0, 12, 30, 31, 34, 60, 61, 90}, false},
        {"scaled, mirrored", -40, -2, 0, {0, 12, 30, 31, 34, 60, 61, 90}, true},
        {"out of order", 5, 1, 0, {40, 12, 30, 0, 90, 61, 34}, false},
        {"turned", 3, 1, 180, {0, 12, 30, 31, 34, 60, 61, 90}, false},
    };
    for (const Case& c : cases) {
        kb::Host host;
        kb::GameObject& layer = host.Create("Layer");
        layer.GetNode().SetPosition({c.layerX, 0, 0});
        layer.GetNode().SetLocalScale({c.layerScale, 1, 1});
        layer.GetNode().SetLocalRotation(c.layerTurn);
        std::vector<kb::GameObject*> pieces;
        auto addPiece = [&](float x) {
            kb::GameObject& piece = host.Create(
                std::to_string(pieces.size()) + " at " + std::to_string(static_cast<int>(x)),
                &layer.GetNode());
            piece.GetNode().SetLocalPosition({x, 0, 0});
            auto& chain = piece.Add<CrearSuelo>();
            chain.nSuelo = kPieceMiddle;
            chain.stripCenter = {7, 0};
            chain.stripSize = {6, 30};
            pieces.push_back(&piece);
        };
        for (size_t i = 0; i < c.pieceX.size(); ++i) {
            addPiece(c.pieceX[i]);
            if (c.stripless && i == 2) host.Create("Stripless", &layer.GetNode());
        }
        kb::GameObject& remover = host.Create("Remover");
        remover.SetTag("Remover");
        layer.Add<LayerChain>().markers = {&remover};
        // The strip's world x, from its corners; the marker spans x - 10 to x + 10.
        auto strip = [](const kb::GameObject& piece) {
            const float a = piece.GetNode().TransformPoint({4, 0, 0}).x;
            const float b = piece.GetNode().TransformPoint({10, 0, 0}).x;
            return std::pair{std::min(a, b), std::max(a, b)};
        };
        float from = 1e9f, to = -1e9f;
        for (const kb::GameObject* p : pieces) {
            from = std::min(from, strip(*p).first - 20);
            to = std::max(to, strip(*p).second + 40);
        }
        const int steps = static_cast<int>((to - from) * 2);
        std::map<std::string, int> offAt, expected;  // the step by the piece's name
        kb::Ref<kb::GameObject> joined, left;
        for (int k = 0; k < steps; ++k) {
            const float x = from + k * 0.5f + 0.25f;
            if (k == steps / 3) {
                // One joins ahead of the marker, near the sweep's end, and one that the marker
                // has yet to reach leaves.
                const float at = layer.GetNode().InverseTransformPoint({to - 45, 0, 0}).x;
                addPiece(std::round(at) - 7);
                joined = pieces.back();
                auto ahead = std::find_if(pieces.begin(), pieces.end(), [&](kb::GameObject* p) {
                    return strip(*p).first > x + 20 && p != joined.Get();
                });
                ASSERT_NE(ahead, pieces.end()) << c.name;
                left = *ahead;
                host.Destroy(**ahead);
                pieces.erase(ahead);
            }
            remover.GetNode().SetPosition({x, 0, 0});
            for (const kb::GameObject* p : pieces) {
                auto [lo, hi] = strip(*p);
                if (!expected.count(p->Name()) && lo < x + 10 && x - 10 < hi)
                    expected[p->Name()] = k;
            }
            host.RunFrame(kStep);
            for (const kb::GameObject* p : pieces)
                if (!offAt.count(p->Name()) && !p->ActiveSelf()) offAt[p->Name()] = k;
        }
        EXPECT_FALSE(left) << c.name << ": destroyed";
        EXPECT_TRUE(joined && !joined->ActiveSelf()) << c.name << ": the newcomer was reached";
        EXPECT_EQ(offAt, expected) << c.name;
        EXPECT_EQ(offAt.size(), pieces.size()) << c.name;
    }
}

TEST(Parallax, ALayerMovesByItsFractionOfTheCamerasX) {
    for (float effect : {0.0f, 0.5f}) {
        kb::Host host;
        kb::GameObject& cam = host.Create("Cam");
        kb::GameObject& layer = host.Create("Layer");
        layer.GetNode().SetPosition({7, 3, 2});
        auto& p = layer.Add<ParallaxScript>();
        p.cam = &cam;
        p.parallaxEffect = effect;
        host.RunFrame(1.0f / 60);
        EXPECT_FLOAT_EQ(p.startpos, 7);
        cam.GetNode().SetPosition({100, 50, 0});
        host.RunFrame(1.0f / 60);
        EXPECT_FLOAT_EQ(layer.GetNode().Position().x, 7 + 100 * effect);
        EXPECT_FLOAT_EQ(layer.GetNode().Position().y, 3);
        EXPECT_FLOAT_EQ(layer.GetNode().Position().z, 2);
    }
}

// ---- the view's shake in flight -----------------------------------------------------------

TEST(Shake, TheWholeOffsetShowsInTheViewWhileTheCameraFollows) {
    GameRun r;
    r.game.RunSeconds(1.0f);  // the intro is zooming out
    r.game.Tap();             // first shot: the intro ends and the follow takes over
    r.game.RunSeconds(0.5f);
    kb::Node& camera = r.game.Find("Main Camera")->GetNode();
    kb::Camera& cam = *camera.Object().Get<kb::Camera>();
    float minY = 1, maxY = -1, minX = 1, maxX = -1;
    for (int shot = 0; shot < 2; ++shot) {
        r.game.Tap();
        for (int f = 0; f < 6; ++f) {
            // Where the follow put the camera and where the view really is.
            float followY = cam.orthographicSize - 7.37f;
            kb::Vec3 world = camera.Position();
            float dy = world.y - followY, dx = world.x - camera.LocalPosition().x;
            minY = std::min(minY, dy);
            maxY = std::max(maxY, dy);
            minX = std::min(minX, dx);
            maxX = std::max(maxX, dx);
            r.game.RunFrames(1);
        }
        r.game.RunSeconds(0.3f);
    }
    EXPECT_GE(minY, 0.15f * 0.2f - 1e-4f) << "only ever upwards";
    EXPECT_LE(maxY, 0.15f + 1e-4f);
    EXPECT_GT(maxY, 0.06f) << "the offset itself shows, not the change between two";
    EXPECT_GE(minX, -0.15f - 1e-4f);
    EXPECT_LE(maxX, 0.15f + 1e-4f);
    EXPECT_GT(maxX - minX, 0.05f);
    // And it ends where it began.
    EXPECT_EQ(r.game.Find("CamShake")->GetNode().Position(), (kb::Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace kickback
