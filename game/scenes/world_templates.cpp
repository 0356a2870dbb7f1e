#include "game/scenes/world_templates.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "game/art/art.hpp"
#include "game/data/world_count.hpp"
#include "game/run/debris.hpp"
#include "game/scenes/layers.hpp"
#include "game/world/crear_suelo.hpp"
#include "game/world/creator_mundo.hpp"
#include "platform/maths/maths.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace kickback {

namespace {

using kb::Vec2;

float Square(float v) {
    return v * v;
}

constexpr float kMiddleHeightScale = 0.6f;

// Heavy objects on real ground: a landing gun must bite and tumble, not glide. Box2D mixes two
// frictions as the square root of their product, so with the guns' own 0.35..0.55 a ground of
// about 1.5 gives an earth-like 0.8. Bounce mixes as the larger of the two, so the ground's value
// only matters where it is livelier than the gun (the gummy candy and the hard crystal).
constexpr auto kMaterials = std::to_array<GroundMaterial>({
    {1.6f, 0.10f},  // meadow earth
    {2.4f, 0.00f},  // sand: a gun digs in and stops soonest
    {1.0f, 0.05f},  // packed snow: slides further than earth, but nothing like ice
    {1.5f, 0.10f},  // leaf litter over soil
    {1.2f, 0.30f},  // bare volcanic rock: harder, a little more bounce
    {2.6f, 0.00f},  // swamp mud: sticks
    {1.3f, 0.15f},  // moon dust over rock
    {1.8f, 0.40f},  // candy: sticky and gummy
    {0.9f, 0.35f},  // crystal: hard and smooth
});
static_assert(kMaterials.size() == kWorldCount);

// --- surface makers: every line starts at (0, 0) and ends at (w, 0) ---

Surface Flat(float w) {
    return {{0, 0}, {w * 0.5f, 0}, {w, 0}};
}

// n smooth bumps of height h (negative: dips).
Surface Bumps(float w, float h, int n, int steps = 24) {
    Surface s;
    for (int i = 0; i <= steps; ++i) {
        float x = w * i / steps;
        s.push_back({x, h * 0.5f * (1 - kb::Cos(2 * kb::kPi * n * x / w))});
    }
    return s;
}

// A run-up, a ramp curving up to a lip of height h, a short drop and a landing.
Surface Kicker(float w, float h) {
    Surface s{{0, 0}, {w * 0.3f, 0}};
    float a = w * 0.3f, b = w * 0.62f;
    for (int i = 1; i <= 8; ++i) {
        float t = static_cast<float>(i) / 8;
        s.push_back({a + (b - a) * t, h * t * t});
    }
    s.push_back({b + 0.5f, 0});
    s.push_back({w, 0});
    return s;
}

// A raised flat top of height h between two smooth ramps.
Surface Mesa(float w, float h) {
    Surface s;
    const int ramp = 8;
    for (int i = 0; i <= ramp; ++i) {
        float t = static_cast<float>(i) / ramp;
        s.push_back({w * 0.3f * t, h * 0.5f * (1 - kb::Cos(kb::kPi * t))});
    }
    for (int i = 0; i <= ramp; ++i) {
        float t = static_cast<float>(i) / ramp;
        s.push_back({w * 0.7f + w * 0.3f * t, h * 0.5f * (1 + kb::Cos(kb::kPi * t))});
    }
    return s;
}

// A bowl of depth d with raised rims.
Surface Crater(float w, float d) {
    Surface s;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        float x = w * i / steps, t = x / w;
        const float sine = kb::Sin(kb::kPi * t);
        float y = 0.5f * sine - d * Square(Square(sine));
        s.push_back({x, y});
    }
    s.front().y = s.back().y = 0;
    return s;
}

// A dip followed by a hill (the ground falls away, then throws the gun up again).
Surface Wave(float w, float d, float h) {
    Surface s;
    const int steps = 28;
    for (int i = 0; i <= steps; ++i) {
        float x = w * i / steps, t = x / w;
        float y = t < 0.5f ? -d * kb::Sin(2 * kb::kPi * t) : -h * kb::Sin(2 * kb::kPi * t);
        s.push_back({x, y});
    }
    s.front().y = s.back().y = 0;
    return s;
}

// Peaks for the far layers: a skyline through the given (x, height) points, joined straight.
Surface Peaks(std::initializer_list<Vec2> points, float w) {
    Surface s{{0, 0}};
    for (Vec2 p : points)
        s.push_back(p);
    s.push_back({w, 0});
    return s;
}

// Rounded hills for the middle and far layers, 0 at both joints.
Surface Hills(float w, std::initializer_list<float> heights, int steps = 30) {
    std::vector<float> hs(heights);
    Surface s;
    for (int i = 0; i <= steps; ++i) {
        float x = w * i / steps, t = x / w;
        float y = 0;
        for (size_t k = 0; k < hs.size(); ++k)
            y += hs[k] * Square(kb::Sin(kb::kPi * t * static_cast<float>(k + 1)));
        s.push_back({x, y});
    }
    s.front().y = s.back().y = 0;
    return s;
}

// The middle layer's first piece of a stage rises out of a clearing; the last sinks into one.
Surface RiseFromClearing(float w, float h) {
    Surface s{{0, 0}, {w * 0.35f, 0}};
    for (int i = 1; i <= 12; ++i) {
        float t = static_cast<float>(i) / 12;
        s.push_back({w * 0.35f + w * 0.65f * t, h * Square(kb::Sin(kb::kPi * t))});
    }
    s.back().y = 0;
    return s;
}
Surface SinkIntoClearing(float w, float h) {
    Surface s;
    for (int i = 0; i <= 12; ++i) {
        float t = static_cast<float>(i) / 12;
        s.push_back({w * 0.65f * t, h * Square(kb::Sin(kb::kPi * t))});
    }
    s.front().y = 0;
    s.push_back({w, 0});
    return s;
}

struct WorldShapes {
    std::vector<Surface> ground;  // at least five, varied
    std::vector<Surface> middle;  // at least four; the last is never drawn
    std::vector<Surface> back;    // at least three
};

// Each world's own land: dunes roll long and low, snow fields undulate, the volcano is steep and
// broken, the moon is pitted with craters.
WorldShapes MakeShapesOf(int world) {
    switch (world) {
        case 1:
            return {{Flat(20), Bumps(24, 1.2f, 1), Bumps(22, -2.2f, 1), Kicker(22, 1.3f),
                     Mesa(26, 1.0f), Bumps(30, 0.6f, 3)},
                    {Hills(28, {3.0f, 0.8f}), Hills(32, {2.0f, 1.2f}), Hills(26, {3.6f}),
                     Hills(30, {1.5f, 0.0f, 1.0f}), Hills(24, {2.5f})},
                    {Hills(40, {6.0f, 1.5f}), Hills(36, {4.5f}), Hills(44, {3.0f, 2.5f})}};
        case 2:
            return {{Bumps(30, 1.3f, 1), Bumps(36, 0.9f, 2), Flat(22), Kicker(24, 1.1f),
                     Bumps(28, -1.6f, 1), Wave(32, 1.4f, 1.0f)},
                    {Hills(34, {2.4f}), Hills(30, {1.6f, 0.6f}), Hills(36, {2.8f, 0.4f}),
                     Hills(28, {1.2f}), Hills(32, {2.0f})},
                    {Hills(48, {4.0f}), Hills(42, {2.5f, 1.0f}), Hills(50, {5.0f, 0.5f})}};
        case 3:
            return {{Bumps(24, 0.8f, 2), Flat(20), Bumps(26, -1.8f, 1), Kicker(24, 1.4f),
                     Bumps(28, 1.1f, 1), Mesa(24, 0.8f)},
                    {Hills(26, {3.2f}), Hills(30, {2.2f, 1.0f}), Hills(28, {4.0f}),
                     Hills(24, {2.6f}), Hills(30, {3.0f})},
                    {Peaks({{8, 6}, {13, 4}, {20, 9}, {27, 3.5f}, {33, 6.5f}}, 40),
                     Peaks({{10, 8}, {18, 4.5f}, {26, 7}}, 36),
                     Peaks({{7, 4}, {15, 10}, {24, 5}, {31, 7.5f}}, 42)}};
        case 4:
            return {{Bumps(22, 1.0f, 1), Flat(18), Wave(28, 1.8f, 1.0f), Kicker(22, 1.2f),
                     Bumps(30, 0.7f, 2), Bumps(24, -2.0f, 1)},
                    {Hills(28, {3.4f, 0.6f}), Hills(26, {2.6f}), Hills(32, {2.0f, 1.6f}),
                     Hills(28, {3.0f}), Hills(26, {2.2f})},
                    {Hills(40, {5.0f, 1.0f}), Hills(38, {3.5f, 2.0f}), Hills(42, {4.0f})}};
        case 5:
            return {{Kicker(20, 1.5f), Mesa(22, 1.3f), Bumps(20, -2.4f, 1), Flat(18),
                     Kicker(24, 1.1f), Wave(26, 2.2f, 1.2f)},
                    {Peaks({{8, 2.5f}, {12, 4.5f}, {16, 2.0f}, {22, 3.0f}}, 28),
                     Peaks({{10, 3.5f}, {18, 1.5f}, {24, 4.0f}}, 30), Hills(26, {3.0f}),
                     Peaks({{6, 2.0f}, {14, 5.0f}, {20, 2.5f}}, 26), Hills(24, {2.0f})},
                    {Peaks({{12, 5}, {17, 10}, {20, 10}, {26, 4}}, 38),
                     Peaks({{10, 7}, {14, 11}, {17, 11}, {24, 6}, {32, 3}}, 40),
                     Peaks({{9, 3}, {18, 7}, {28, 4}}, 36)}};
        case 6:
            return {{Flat(24), Bumps(26, -1.4f, 1), Bumps(28, 0.6f, 2), Mesa(24, 0.7f),
                     Kicker(22, 0.9f), Bumps(30, -0.8f, 2)},
                    {Hills(30, {1.8f}), Hills(28, {1.2f, 0.8f}), Hills(34, {2.2f}),
                     Hills(26, {1.5f}), Hills(30, {1.0f})},
                    {Hills(44, {2.5f, 0.8f}), Hills(40, {2.0f}), Hills(48, {3.0f, 0.5f})}};
        case 7:
            return {{Crater(26, 2.2f), Flat(20), Crater(32, 1.4f), Kicker(22, 1.2f),
                     Bumps(24, 0.8f, 1), Crater(22, 2.6f)},
                    {Hills(30, {2.0f, 0.5f}), Hills(28, {1.4f}),
                     Peaks({{8, 1.5f}, {14, 3.0f}, {20, 1.2f}}, 28), Hills(32, {2.6f}),
                     Hills(26, {1.8f})},
                    {Hills(46, {3.5f, 0.8f}), Hills(40, {2.5f}), Hills(50, {4.5f, 1.5f})}};
        case 8:
            return {{Bumps(24, 0.9f, 2), Bumps(20, 1.3f, 1), Kicker(22, 1.4f), Flat(18),
                     Bumps(26, -1.8f, 1), Mesa(22, 1.1f)},
                    {Hills(26, {2.8f, 0.8f}), Hills(24, {3.2f}), Hills(28, {2.0f, 1.4f}),
                     Hills(26, {2.6f}), Hills(24, {2.0f})},
                    {Hills(38, {4.0f, 2.0f}), Hills(36, {5.0f}), Hills(40, {3.0f, 3.0f})}};
        default:
            return {{Kicker(22, 1.3f), Crater(24, 1.8f), Flat(20), Mesa(24, 1.2f),
                     Wave(28, 1.6f, 1.2f), Bumps(22, 1.0f, 1)},
                    {Peaks({{6, 3.0f}, {9, 5.0f}, {12, 2.0f}, {18, 4.0f}, {22, 1.5f}}, 26),
                     Peaks({{8, 4.5f}, {14, 2.0f}, {20, 3.5f}}, 26), Hills(28, {2.8f}),
                     Peaks({{5, 2.0f}, {11, 6.0f}, {15, 2.5f}}, 24), Hills(24, {2.0f})},
                    {Peaks({{8, 9}, {11, 3}, {18, 12}, {22, 4}, {30, 8}}, 36),
                     Peaks({{10, 6}, {14, 11}, {18, 5}, {28, 9}}, 38),
                     Peaks({{6, 5}, {16, 8}, {20, 3}, {30, 10}}, 40)}};
    }
}

// The same lines for a world every time: worked out once, for every world at once, and kept
// (every scene load asks for them all).
const WorldShapes& ShapesOf(int world) {
    static const std::array<WorldShapes, kWorldCount> all = [] {
        std::array<WorldShapes, kWorldCount> made;
        for (int w = 1; w <= kWorldCount; ++w)
            made[static_cast<size_t>(w - 1)] = MakeShapesOf(w);
        return made;
    }();
    // Any other number has the last world's land, as MakeShapesOf gives it.
    return all[static_cast<size_t>(world >= 1 && world < kWorldCount ? world - 1
                                                                     : kWorldCount - 1)];
}

std::string PieceName(const char* kind, int world, int index) {
    std::string n = kind;
    n += std::to_string(world);
    n += "_";
    n += std::to_string(index);
    return n;
}

// Every world's ground tag, made once: each ground piece and its solid part carry one.
const std::string& GroundTag(int world) {
    static const std::array<std::string, kWorldCount> tags = [] {
        std::array<std::string, kWorldCount> made;
        for (int w = 1; w <= kWorldCount; ++w)
            made[static_cast<size_t>(w - 1)] = "suelo" + std::to_string(w);
        return made;
    }();
    return tags[static_cast<size_t>(std::clamp(world, 1, kWorldCount) - 1)];
}

// The trigger strip, the joint and the component that ties them: what every piece carries. The
// strip is no collider: its layer compares it with the markers itself (LayerChain).
void AddChainParts(kb::GameObject& root, int32_t kind, float width) {
    const kb::Vec2 size{kTriggerWidth, 30.0f}, center{width - kTriggerWidth * 0.5f, 5.0f};
    kb::GameObject& spawner = root.GetHost().Create("Spawner", &root.GetNode());
    spawner.GetNode().SetLocalPosition({width, 0, 0});
    auto& trigger = root.Add<CrearSuelo>();
    trigger.nSuelo = kind;
    trigger.Spawner = &spawner;
    trigger.stripCenter = center;
    trigger.stripSize = size;
}

// A piece as a template lays it, with all that never changes from one copy to the next worked
// out once: its line (the middle layer's already lowered) and, for the ground, its solid parts.
struct PieceRecipe {
    int32_t kind = kPieceGround;
    int world = 1;
    uint32_t seed = 1;
    int other = 0;
    art::GroundMark mark = art::GroundMark::None;
    float passFrom = 0;
    Surface line;
    std::vector<std::vector<Vec2>> parts;
};

PieceRecipe GroundRecipe(int world, uint32_t seed, Surface s, art::GroundMark mark, int other = 0) {
    PieceRecipe p{kPieceGround, world, seed, other, mark, 0, std::move(s), {}};
    p.parts = SolidParts(p.line, kPieceBottom);
    return p;
}

PieceRecipe MiddleRecipe(int world, uint32_t seed, const Surface& skyline, int other = 0,
                         float passFrom = 0) {
    // Kept low: the middle layer frames the ground and leaves the sky to the far layer.
    Surface low = skyline;
    for (Vec2& p : low)
        p.y *= kMiddleHeightScale;
    return {kPieceMiddle, world, seed, other, art::GroundMark::None, passFrom, std::move(low), {}};
}

PieceRecipe BackRecipe(int world, uint32_t seed, Surface s, int other = 0, float passFrom = 0) {
    return {kPieceBack, world, seed, other, art::GroundMark::None, passFrom, std::move(s), {}};
}

void LayGround(kb::GameObject& root, const PieceRecipe& p) {
    // The piece holds its trigger strip on the markers' layer; the solid ground the gun lands on
    // and the shot's ray strikes is a child on the ground layer, so neither ever meets the other.
    root.SetTag(GroundTag(p.world));
    root.SetLayer(layers::kScenery);
    auto& sr = root.Add<kb::SpriteRenderer>();
    sr.sprite = art::GroundBlend(p.world, p.other ? p.other : p.world, p.line, kPieceBottom, p.seed,
                                 p.mark);
    sr.sortingOrder = 10;
    kb::GameObject& solid = root.GetHost().Create("Superficie", &root.GetNode());
    solid.SetTag(GroundTag(p.world));
    solid.SetLayer(layers::kGround);
    // One static body for the piece, its convex parts as fixtures: a body per part would make
    // Box2D create, walk and destroy several bodies for every piece of ground.
    solid.Add<kb::Rigidbody>().SetType(kb::BodyType::Static);
    const GroundMaterial& m = GroundMaterialOf(p.world);
    for (const auto& part : p.parts) {
        auto& c = solid.Add<kb::PolygonCollider>(part);
        c.SetFriction(m.friction);
        c.SetBounciness(m.bounciness);
    }
    AddChainParts(root, kPieceGround, p.line.back().x);
}

void LayMiddle(kb::GameObject& root, const PieceRecipe& p) {
    root.SetLayer(layers::kScenery);
    auto& sr = root.Add<kb::SpriteRenderer>();
    sr.sprite = art::MiddleBlend(p.world, p.other ? p.other : p.world, p.line, kMiddleBottom,
                                 p.seed, p.passFrom);
    sr.sortingOrder = -40;
    AddChainParts(root, kPieceMiddle, p.line.back().x);
}

void LayBack(kb::GameObject& root, const PieceRecipe& p) {
    root.SetLayer(layers::kScenery);
    auto& sr = root.Add<kb::SpriteRenderer>();
    sr.sprite = art::BackBlend(p.other ? p.other : p.world, p.world, p.line, kBackBottom, p.seed,
                               p.passFrom);
    sr.sortingOrder = -60;
    AddChainParts(root, kPieceBack, p.line.back().x);
}

void Lay(kb::GameObject& root, const PieceRecipe& p) {
    if (p.kind == kPieceGround)
        LayGround(root, p);
    else if (p.kind == kPieceMiddle)
        LayMiddle(root, p);
    else
        LayBack(root, p);
}

// A template that lays a recipe kept for the whole game: it holds only the recipe's address, which
// std::function keeps in place, so copying or dropping one allocates nothing.
kb::Template PieceTemplate(std::string name, const PieceRecipe& recipe) {
    return {std::move(name), [p = &recipe](kb::GameObject& root) { Lay(root, *p); }};
}

// The worlds follow one another in a ring: the ninth gives way to the first.
int NextWorld(int world) {
    return world % kWorldCount + 1;
}
int PreviousWorld(int world) {
    return (world + kWorldCount - 2) % kWorldCount + 1;
}

}  // namespace

const GroundMaterial& GroundMaterialOf(int world) {
    return kMaterials[static_cast<size_t>(std::clamp(world, 1, kWorldCount) - 1)];
}

std::vector<std::vector<Vec2>> SolidParts(const Surface& surface, float bottom) {
    std::vector<std::vector<Vec2>> parts;
    if (surface.size() < 2) return parts;
    auto close = [&](size_t a, size_t b) {
        std::vector<Vec2> p{{surface[a].x, bottom}, {surface[b].x, bottom}};
        for (size_t k = b + 1; k-- > a;)
            p.push_back(surface[k]);
        parts.push_back(std::move(p));
    };
    // Walk the surface left to right; a part stays convex while the line bends downwards (or runs
    // straight), and a part holds at most 8 corners: its top points plus the two at the bottom.
    size_t start = 0;
    for (size_t k = 1; k + 1 < surface.size(); ++k) {
        Vec2 a = surface[k] - surface[k - 1], b = surface[k + 1] - surface[k];
        float cross = a.x * b.y - a.y * b.x;
        bool bendsUp = cross > 1e-5f;
        if (bendsUp || k - start + 1 >= 6) {
            close(start, k);
            start = k;
        }
    }
    close(start, surface.size() - 1);
    return parts;
}

void BuildGroundPiece(kb::GameObject& root, int world, const Surface& surface, art::GroundMark mark,
                      uint32_t seed, int other) {
    LayGround(root, GroundRecipe(world, seed, surface, mark, other));
}

void BuildMiddlePiece(kb::GameObject& root, int world, const Surface& skyline, uint32_t seed,
                      int other, float passFrom) {
    LayMiddle(root, MiddleRecipe(world, seed, skyline, other, passFrom));
}

void BuildBackPiece(kb::GameObject& root, int world, const Surface& skyline, uint32_t seed,
                    int other, float passFrom) {
    LayBack(root, BackRecipe(world, seed, skyline, other, passFrom));
}

float LongestPiece(int32_t kind) {
    float longest = 0;
    auto consider = [&longest](const std::vector<Surface>& lines) {
        for (const Surface& s : lines)
            longest = std::max(longest, s.back().x);
    };
    for (int w = 1; w <= kWorldCount; ++w) {
        const WorldShapes& shapes = ShapesOf(w);
        consider(kind == kPieceGround   ? shapes.ground
                 : kind == kPieceMiddle ? shapes.middle
                                        : shapes.back);
    }
    return longest;
}

namespace {

// A world's pieces and the templates that lay them, as every builder of that world is given
// them: the same for every run, so made once, the first time a run asks for them.
struct WorldPieces {
    std::vector<PieceRecipe> recipes;  // never grows once the templates point into it
    std::vector<kb::Template> suelo, medio, atras;
    kb::Template sueloStart, sueloEnd, medioStart, medioEnd, atrasStart;
};

void MakePiecesOf(WorldPieces& made, int world) {
    const WorldShapes& shapes = ShapesOf(world);
    auto seed = [](int index) { return static_cast<uint32_t>(index + 1); };
    std::vector<PieceRecipe>& recipes = made.recipes;
    recipes.reserve(shapes.ground.size() + shapes.middle.size() + shapes.back.size() + 5);
    struct Named {
        std::string name;
        kb::Template* single;  // or nullptr: one of a list
        std::vector<kb::Template>* list;
    };
    std::vector<Named> names;
    auto add = [&](PieceRecipe recipe, std::string name, kb::Template* single,
                   std::vector<kb::Template>* list) {
        recipes.push_back(std::move(recipe));
        names.push_back({std::move(name), single, list});
    };
    int i = 0;
    for (const Surface& s : shapes.ground) {
        add(GroundRecipe(world, seed(i), s, art::GroundMark::None), PieceName("Suelo", world, i),
            nullptr, &made.suelo);
        ++i;
    }
    // A world's last pieces pass into the next world's colours, and the far layer opens a world
    // out of the last one's, so that no layer changes with a cut.
    add(GroundRecipe(world, seed(90), Flat(22), art::GroundMark::End, NextWorld(world)),
        PieceName("Suelo", world, 90), &made.sueloEnd, nullptr);
    if (world == 1)
        add(GroundRecipe(world, seed(80), Flat(20), art::GroundMark::Start),
            PieceName("Suelo", world, 80), &made.sueloStart, nullptr);
    i = 0;
    for (const Surface& s : shapes.middle) {
        add(MiddleRecipe(world, seed(i), s), PieceName("Medio", world, i), nullptr, &made.medio);
        ++i;
    }
    add(MiddleRecipe(world, seed(80), RiseFromClearing(kPassingMiddleWidth, 3.0f)),
        PieceName("Medio", world, 80), &made.medioStart, nullptr);
    add(MiddleRecipe(world, seed(90), SinkIntoClearing(kPassingMiddleWidth, 3.0f),
                     NextWorld(world)),
        PieceName("Medio", world, 90), &made.medioEnd, nullptr);
    add(BackRecipe(world, seed(80), Hills(kPassingBackWidth, {2.5f}), PreviousWorld(world)),
        PieceName("Atras", world, 80), &made.atrasStart, nullptr);
    i = 0;
    for (const Surface& s : shapes.back) {
        add(BackRecipe(world, seed(i), s), PieceName("Atras", world, i), nullptr, &made.atras);
        ++i;
    }
    for (size_t k = 0; k < recipes.size(); ++k) {
        kb::Template t = PieceTemplate(std::move(names[k].name), recipes[k]);
        if (names[k].single)
            *names[k].single = std::move(t);
        else
            names[k].list->push_back(std::move(t));
    }
}

const WorldPieces& PiecesOf(int world) {
    static const std::array<WorldPieces, kWorldCount> all = [] {
        std::array<WorldPieces, kWorldCount> made;
        for (int w = 1; w <= kWorldCount; ++w)
            MakePiecesOf(made[static_cast<size_t>(w - 1)], w);
        return made;
    }();
    return all[static_cast<size_t>(std::clamp(world, 1, kWorldCount) - 1)];
}

// The scene's first piece of each layer, the same in every run.
struct FirstPieces {
    PieceRecipe ground, middle, back;
};

const FirstPieces& Firsts() {
    static const FirstPieces firsts = [] {
        const Surface& middle = FirstMiddleSkyline();
        const Surface& back = FirstBackSkyline();
        return FirstPieces{
            GroundRecipe(1, 7, FirstGroundSurface(), art::GroundMark::None),
            MiddleRecipe(1, 7, middle, 2, middle.back().x - kFirstMiddlePass),
            BackRecipe(2, 7, back, 1, back.back().x - kFirstBackPass),
        };
    }();
    return firsts;
}

}  // namespace

void FillBuilder(CreatorMundo& b, int world) {
    const WorldPieces& pieces = PiecesOf(world);
    b.pfSuelo = pieces.suelo;
    b.pfSueloEnd = pieces.sueloEnd;
    if (world == 1) {
        b.pfSueloStart = pieces.sueloStart;
        b.opensWithStartGround = true;
    }
    b.pfMedio = pieces.medio;
    b.pfMedioStart = pieces.medioStart;
    b.pfMedioEnd = pieces.medioEnd;
    b.pfAtrasStart = pieces.atrasStart;
    b.pfAtras = pieces.atras;
}

const Surface& FirstGroundSurface() {
    // Flat under the spawn point and the first landings, then a gentle roll towards the chain.
    static const Surface first = [] {
        Surface s{{0, 0}, {60, 0}, {120, 0}, {130, 0}};
        Surface roll = Bumps(40, 0.8f, 2, 16);
        for (Vec2 p : roll)
            if (p.x > 0) s.push_back({130 + p.x, p.y});
        s.push_back({215, 0});
        return s;
    }();
    return first;
}

const Surface& FirstMiddleSkyline() {
    static const Surface first = Hills(215, {2.0f, 0.0f, 1.5f, 0.0f, 2.5f, 0.0f, 1.0f}, 90);
    return first;
}

const Surface& FirstBackSkyline() {
    static const Surface first = Hills(215, {4.0f, 0.0f, 3.0f, 0.0f, 5.0f}, 80);
    return first;
}

void BuildFirstPiece(kb::GameObject& piece, int32_t kind) {
    const FirstPieces& firsts = Firsts();
    Lay(piece, kind == kPieceGround   ? firsts.ground
               : kind == kPieceMiddle ? firsts.middle
                                      : firsts.back);
}

kb::Template GroundBurstTemplate() {
    return {"ParticulaSueloExplosion", [](kb::GameObject& root) {
                auto& ps = root.Add<kb::ParticleSystem>();
                ps.burst = 16;
                ps.rate = 0;
                ps.looping = false;
                ps.lifetime = {0.5f, 0.9f};
                ps.speed = {4.0f, 10.0f};
                ps.direction = 90;
                ps.spread = 65;
                ps.gravity = 1.0f;
                ps.startSize = {0.14f, 0.3f};
                ps.endSize = 0.6f;
                ps.endTint = {1, 1, 1, 0.6f};
                ps.spin = {-400.0f, 400.0f};
                ps.simulateInWorld = true;
                ps.shape = art::GroundChip();
                ps.sortingOrder = 19;
                root.Add<DestroyByTime>().delay = 1.2f;
            }};
}

kb::Template GroundDustTemplate() {
    return {"ParticulaSuelo", [](kb::GameObject& root) {
                auto& ps = root.Add<kb::ParticleSystem>();
                ps.burst = 5;
                ps.rate = 0;
                ps.looping = false;
                ps.lifetime = {0.35f, 0.7f};
                ps.speed = {0.6f, 2.2f};
                ps.direction = 90;
                ps.spread = 80;
                ps.gravity = -0.05f;
                ps.startSize = {0.35f, 0.6f};
                ps.endSize = 1.8f;
                ps.simulateInWorld = true;
                ps.shape = art::DustPuff();
                ps.sortingOrder = 17;
                root.Add<DestroyByTime>().delay = 0.9f;
            }};
}

}  // namespace kickback
