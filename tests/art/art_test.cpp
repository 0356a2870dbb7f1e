/*
 * Checks the drawn art through its public functions: the catalogue, terrain pieces, icons, props
 * and guns, each judged by mesh, bounds, colour or object identity. Sprites are shared pointers,
 * so comparing two of them asks whether they are the same object, not whether they look alike. The
 * terrain tests share one table of kept pieces that lives as long as the process, and one of them
 * fills it to its limit. The last two tests draw through a small software canvas and save PNG
 * sheets; queued drawing has to be presented before pixels are read or saved.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/art/art.hpp"
#include "game/art/kit.hpp"
#include "game/art/terrain.hpp"
#include "game/data/world_count.hpp"

namespace {

namespace art = kickback::art;
using kb::Vec2;

// Sums the unsigned areas of the mesh triangles, so winding cannot cancel anything out, but places
// where shapes overlap count once per shape. For (0,0), (2,0), (0,1) the cross product is 2 * 1 -
// 0 * 0 = 2, which gives an area of 1.
double MeshArea(const kb::VectorSprite& s) {
    double area = 0;
    const auto& m = s.Mesh();
    // The i + 2 bound ignores leftover vertices that do not make a whole triangle, and an empty
    // mesh gives 0.
    for (size_t i = 0; i + 2 < m.size(); i += 3) {
        const Vec2 a = m[i].position, b = m[i + 1].position, c = m[i + 2].position;
        area += 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    return area;
}

// Extent along x only. Guns lie along that axis with the muzzle towards -x, so this is their
// overall length, grip and stock included.
float Length(const kb::VectorSprite& s) {
    return s.Bounds().max.x - s.Bounds().min.x;
}

TEST(ArtCatalogue, EverySpriteHasANameAndAVisibleMesh) {
    std::set<std::string> names;
    for (const kb::Sprite& s : art::Catalogue()) {
        // Fatal on null, because the checks below dereference the sprite.
        ASSERT_NE(s, nullptr);
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(names.insert(s->Name()).second) << "duplicate name " << s->Name();
        EXPECT_FALSE(s->Mesh().empty()) << s->Name();
        EXPECT_EQ(s->Mesh().size() % 3, 0u) << s->Name();
        // A mesh can have vertices and still show nothing if its triangles are collapsed; the area
        // floor catches that.
        EXPECT_GT(MeshArea(*s), 1e-3) << s->Name();
        EXPECT_LT(s->Bounds().min.x, s->Bounds().max.x) << s->Name();
        EXPECT_LT(s->Bounds().min.y, s->Bounds().max.y) << s->Name();
    }
}

TEST(ArtCatalogue, SpritesAreBuiltOnceAndShared) {
    // Pointer equality: the second call has to hand back the object that the first one made.
    EXPECT_EQ(art::AmmoBox(), art::AmmoBox());
    EXPECT_EQ(art::Gun(4).sprite, art::Gun(4).sprite);
    EXPECT_EQ(art::MuzzleFlash(art::FlashStyle::Plasma), art::Gun(9).flash);
}

TEST(ArtTerrain, AllSpawnsOfAPieceShareOnePictureAndAnyDifferenceMakesItsOwn) {
    const std::vector<kb::Vec2> line{{0, 0}, {10, 1.5f}, {20, -0.5f}, {30, 0}};
    std::vector<kb::Vec2> moved = line;
    // One inner point moves by a quarter unit while the count and both ends stay the same, so a
    // lookup that ignored inner points would wrongly share the picture.
    moved[2].y += 0.25f;
    // Held for the whole test, so its address cannot be reused by a later sprite and the pointer
    // comparisons below stay meaningful.
    kb::Sprite ground = art::GroundPiece(3, line, -6.5f, 4);
    EXPECT_EQ(art::GroundPiece(3, line, -6.5f, 4), ground);
    EXPECT_EQ(art::MiddlePiece(3, line, -4.5f, 4), art::MiddlePiece(3, line, -4.5f, 4));
    EXPECT_EQ(art::BackPiece(3, line, -1.5f, 4), art::BackPiece(3, line, -1.5f, 4));
    struct Case {
        const char* what;
        kb::Sprite other;
    };
    // Each row changes one thing from the call that made ground: an argument, the layer function
    // or the blend. The row's text names the change when a check fails.
    const Case cases[] = {
        {"another world", art::GroundPiece(4, line, -6.5f, 4)},
        {"another line", art::GroundPiece(3, moved, -6.5f, 4)},
        {"another bottom", art::GroundPiece(3, line, -7.0f, 4)},
        {"another seed", art::GroundPiece(3, line, -6.5f, 5)},
        {"another mark", art::GroundPiece(3, line, -6.5f, 4, art::GroundMark::End)},
        {"another layer", art::MiddlePiece(3, line, -6.5f, 4)},
        {"passing into another world", art::GroundBlend(3, 4, line, -6.5f, 4)},
    };
    // The two blends differ only in the trailing argument, 10 against the default, so that value
    // has to count as part of a piece's identity too.
    EXPECT_NE(art::MiddleBlend(3, 4, line, -4.5f, 4), art::MiddleBlend(3, 4, line, -4.5f, 4, 10));
    for (const Case& c : cases) {
        EXPECT_NE(c.other, ground) << c.what;
        EXPECT_NE(c.other->Mesh().size(), 0u) << c.what;
    }
    // Made once for the session: a piece that spawns again after every earlier one is gone gets
    // the same picture, not a new one.
    std::weak_ptr<const kb::VectorSprite> let = art::BackPiece(5, line, -1.5f, 9);
    // The temporary shared pointer died at the end of the previous statement, so the weak pointer
    // is alive only if the table itself holds the piece.
    EXPECT_FALSE(let.expired());
    // Taken after the piece was stored, so the repeated request below should leave both totals
    // unchanged.
    const size_t kept = art::KeptPieceCount();
    const size_t bytes = art::KeptPieceBytes();
    EXPECT_EQ(art::BackPiece(5, line, -1.5f, 9), let.lock());
    EXPECT_EQ(art::KeptPieceCount(), kept);
    EXPECT_EQ(art::KeptPieceBytes(), bytes);
    // The ground piece is among those kept, so its vertices alone are a lower bound for the byte
    // total.
    EXPECT_GE(bytes, ground->Mesh().size() * sizeof(kb::MeshVertex));
}

// A piece between two worlds starts in the first world's colours and ends in the next's, with
// nothing in between that jumps: every layer passes over its width, and an ordinary piece of the
// same line is one world throughout.
TEST(ArtTerrain, APieceBetweenTwoWorldsPassesFromOnesColoursToTheOthers) {
    // The line runs from x = 0 to x = 22, so the probes at 0.05 and 21.95 sit just inside its two
    // ends.
    const std::vector<kb::Vec2> flat{{0, 0}, {11, 0}, {22, 0}};
    // Whether a shape over x is drawn in (within a step of the passing) one of the colours.
    auto colourAt = [](const kb::Sprite& s, float x, const std::vector<kb::Color>& of) {
        // Compares red, green and blue with a tolerance of 0.02 each; alpha is left out.
        auto near = [](kb::Color p, kb::Color q) {
            return std::fabs(p.r - q.r) < 0.02f && std::fabs(p.g - q.g) < 0.02f &&
                   std::fabs(p.b - q.b) < 0.02f;
        };
        for (const kb::VectorShape& shape : s->Shapes()) {
            if (std::none_of(of.begin(), of.end(),
                             [&](kb::Color c) { return near(c, shape.color); }))
                continue;
            // The limits start inverted, so a shape without points ends with lo above hi and
            // cannot match. Only the x extent is tested, not whether the outline really covers a
            // point at x.
            float lo = 1e9f, hi = -1e9f;
            for (kb::Vec2 p : shape.points) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
            if (lo <= x && x <= hi) return true;
        }
        return false;
    };
    for (int w = 1; w <= kickback::kWorldCount; ++w) {
        // The last world passes into world 1: with w equal to kWorldCount the remainder is 0 and
        // next becomes 1, while any smaller w gives w + 1.
        const int next = w % kickback::kWorldCount + 1;
        const art::WorldLook &a = art::World(w), &b = art::World(next);
        kb::Sprite end = art::GroundBlend(w, next, flat, -6.5f, 1, art::GroundMark::End);
        EXPECT_TRUE(colourAt(end, 0.05f, {a.surface, a.earth})) << w;
        EXPECT_TRUE(colourAt(end, 21.95f, {b.surface, b.earth})) << w;
        // The far end must also have left the first world's surface colour behind, not merely
        // contain the second's.
        EXPECT_FALSE(colourAt(end, 21.95f, {a.surface})) << w;
        kb::Sprite ordinary = art::GroundPiece(w, flat, -6.5f, 1);
        // Neighbouring worlds may share a surface colour, and then finding it in an ordinary piece
        // proves nothing, so such pairs are excused.
        EXPECT_FALSE(colourAt(ordinary, 21.95f, {b.surface, b.earth}) && a.surface != b.surface)
            << w;
        kb::Sprite back = art::BackBlend(w, next, flat, -1.5f, 1);
        EXPECT_TRUE(colourAt(back, 0.05f, {a.back})) << w;
        EXPECT_TRUE(colourAt(back, 21.95f, {b.back})) << w;
    }
}

TEST(ArtTerrain, ThePicturesKeptStopAtTheirLimitAndLaterPiecesMakeTheirOwn) {
    const std::vector<kb::Vec2> line{{0, 0}, {8, 1.0f}, {16, 0}};
    // Many more pieces than the worlds have templates: the table stops at its limit.
    uint32_t seed = 1000;
    // Ends only because each unused seed adds one entry to the table. The post-increment leaves
    // seed at a value not yet requested, so the two calls below ask for a piece that was never
    // kept.
    while (art::KeptPieceCount() < art::kKeptPieceLimit)
        art::MiddlePiece(2, line, -4.5f, seed++);
    const size_t bytes = art::KeptPieceBytes();
    kb::Sprite a = art::MiddlePiece(2, line, -4.5f, seed);
    kb::Sprite b = art::MiddlePiece(2, line, -4.5f, seed);
    // With the table full, equal requests produce separate objects, yet the mesh sizes below must
    // still agree and be non-zero.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Mesh().size(), b->Mesh().size());
    EXPECT_NE(a->Mesh().size(), 0u);
    EXPECT_EQ(art::KeptPieceCount(), art::kKeptPieceLimit);
    EXPECT_EQ(art::KeptPieceBytes(), bytes);
    // What was kept before the limit is still shared.
    EXPECT_EQ(art::MiddlePiece(2, line, -4.5f, 1000), art::MiddlePiece(2, line, -4.5f, 1000));
}

TEST(ArtIcons, FitTheUnitBox) {
    const std::vector<kb::Sprite> icons = {
        art::IconCoin(),      art::IconBullet(),     art::IconLock(),    art::IconGear(),
        art::IconSpeakerOn(), art::IconSpeakerOff(), art::IconMusicOn(), art::IconMusicOff(),
        art::IconVibration(), art::IconVideo(),      art::IconCart(),    art::IconUpgrade(),
        art::IconStar(),      art::IconBack(),       art::IconHome()};
    for (const kb::Sprite& s : icons) {
        const kb::SpriteBounds& b = s->Bounds();
        // Outlines and drop shadows may lip over the box by a hair, no more.
        EXPECT_GE(b.min.x, -0.53f) << s->Name();
        EXPECT_GE(b.min.y, -0.53f) << s->Name();
        EXPECT_LE(b.max.x, 0.53f) << s->Name();
        EXPECT_LE(b.max.y, 0.53f) << s->Name();
        // The longer side decides, so a wide, flat icon passes as long as it spans more than 0.8
        // of the unit box.
        EXPECT_GT(std::max(b.max.x - b.min.x, b.max.y - b.min.y), 0.8f)
            << s->Name() << " is too small to read";
    }
}

TEST(ArtProps, IndexedVariantsWrapOrClampInsteadOfFailing) {
    // Confetti indices wrap at both ends: -1 means the last piece and the count itself means piece
    // 0. The box halves clamp instead, so -3 gives half 0 and 7 gives half 1.
    EXPECT_EQ(art::Confetti(-1), art::Confetti(art::ConfettiCount() - 1));
    EXPECT_EQ(art::Confetti(art::ConfettiCount()), art::Confetti(0));
    EXPECT_EQ(art::AmmoBoxHalf(-3), art::AmmoBoxHalf(0));
    EXPECT_EQ(art::AmmoBoxHalf(7), art::AmmoBoxHalf(1));
    // The halves split the box: one left of centre, one right, together about as wide.
    const auto& l = art::AmmoBoxHalf(0)->Bounds();
    const auto& r = art::AmmoBoxHalf(1)->Bounds();
    EXPECT_LT(l.min.x, -0.5f);
    EXPECT_LT(l.max.x, 0.3f);
    EXPECT_GT(r.max.x, 0.5f);
    EXPECT_GT(r.min.x, -0.3f);
    EXPECT_NEAR(Length(*art::AmmoBox()), 1.3f, 0.15f);
}

TEST(ArtGuns, NineGunsInGunNumberOrder) {
    ASSERT_EQ(art::GunCount(), kickback::kGunCount);
    const char* expected[] = {"Pistol",  "Revolver",        "Submachine gun",
                              "Shotgun", "Assault rifle",   "Sniper rifle",
                              "Minigun", "Rocket launcher", "Ray gun"};
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(art::Gun(n).name, expected[n - 1]);
    // Comparing addresses shows that out-of-range numbers clamp to the nearest valid gun and
    // return that very entry: 0 and -5 give gun 1, 12 gives gun 9.
    EXPECT_EQ(&art::Gun(0), &art::Gun(1));
    EXPECT_EQ(&art::Gun(-5), &art::Gun(1));
    EXPECT_EQ(&art::Gun(12), &art::Gun(9));
}

TEST(ArtGuns, SizesRunFromPistolToSniper) {
    const float pistol = Length(*art::Gun(1).sprite);
    const float sniper = Length(*art::Gun(6).sprite);
    EXPECT_NEAR(pistol, 1.1f, 0.15f);
    EXPECT_NEAR(sniper, 2.3f, 0.15f);
    // Guns 1 and 6 are compared with themselves here as well; the 1e-4 margin absorbs float
    // rounding.
    for (int n = 1; n <= 9; ++n) {
        const float len = Length(*art::Gun(n).sprite);
        EXPECT_GE(len, pistol - 1e-4f) << art::Gun(n).name;
        EXPECT_LE(len, sniper + 1e-4f) << art::Gun(n).name;
    }
}

TEST(ArtGuns, MuzzleAtTheMinusXEndAndGripBelowIt) {
    for (int n = 1; n <= 9; ++n) {
        const art::GunArt& g = art::Gun(n);
        const kb::SpriteBounds& b = g.sprite->Bounds();
        SCOPED_TRACE(g.name);
        // The muzzle must lie inside the sprite and within 0.06 of its left edge. With a left edge
        // at -1.20, an x from -1.20 to about -1.14 passes.
        EXPECT_GE(g.muzzle.x, b.min.x);
        EXPECT_LE(g.muzzle.x - b.min.x, 0.06f) << "muzzle is not at the -x end";
        EXPECT_GT(g.muzzle.y, b.min.y);
        EXPECT_LT(g.muzzle.y, b.max.y);
        // Centre of mass is behind the muzzle and the grip hangs below the barrel line.
        EXPECT_LT(g.muzzle.x, 0.0f);
        // The sprite's lowest point must be more than 0.3 below the muzzle, which a bare barrel
        // without a grip would not reach.
        EXPECT_LT(b.min.y, g.muzzle.y - 0.3f);
    }
}

TEST(ArtGuns, CollidersAreSmallConvexCounterClockwiseAndHoldTheCentreOfMass) {
    for (int n = 1; n <= 9; ++n) {
        const art::GunArt& g = art::Gun(n);
        SCOPED_TRACE(g.name);
        const auto& c = g.collider;
        // Fatal, because fewer than three corners have no turns or edges to test.
        ASSERT_GE(c.size(), 3u);
        ASSERT_LE(c.size(), 8u);
        for (size_t i = 0; i < c.size(); ++i) {
            // Three corners in a row, wrapping at the end: with four corners and i = 3 these are
            // corners 3, 0 and 1, and the turn tested is at corner 0.
            const Vec2 a = c[i], b = c[(i + 1) % c.size()], d = c[(i + 2) % c.size()];
            // Cross product of two successive edges, positive for a left turn. For (0,0), (1,0),
            // (1,1) it is 1 * 1 - 0 * 0 = 1; the same corners in reverse give -1.
            const float turn = (b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x);
            EXPECT_GT(turn, 0.0f) << "corner " << (i + 1) % c.size() << " is not convex CCW";
            // The origin (centre of mass) lies left of every edge.
            EXPECT_GT((b.x - a.x) * (0 - a.y) - (b.y - a.y) * (0 - a.x), 0.0f);
        }
        const kb::SpriteBounds& sb = g.sprite->Bounds();
        // Only x is held to the sprite's bounds; the collider's height is not checked here.
        for (Vec2 p : c) {
            EXPECT_GE(p.x, sb.min.x - 1e-4f);
            EXPECT_LE(p.x, sb.max.x + 1e-4f);
        }
        // The body should fill most of the box it bounds: not a thin sliver.
        EXPECT_GT(std::fabs(art::SignedArea(c)), 0.3f * MeshArea(*g.silhouette) * 0.5f);
    }
}

TEST(ArtGuns, SilhouetteIsTheSameOutlineInWhite) {
    for (int n = 1; n <= 9; ++n) {
        const art::GunArt& g = art::Gun(n);
        SCOPED_TRACE(g.name);
        // Fatal on a mismatch, since the loop uses one index for both meshes.
        ASSERT_EQ(g.silhouette->Mesh().size(), g.sprite->Mesh().size());
        for (size_t i = 0; i < g.sprite->Mesh().size(); ++i) {
            EXPECT_EQ(g.silhouette->Mesh()[i].position, g.sprite->Mesh()[i].position);
            EXPECT_EQ(g.silhouette->Mesh()[i].color, (kb::Color{1, 1, 1, 1}));
        }
    }
}

TEST(ArtGuns, EffectsMatchTheGun) {
    for (int n = 1; n <= 9; ++n) {
        const art::GunArt& g = art::Gun(n);
        SCOPED_TRACE(g.name);
        // Gun 9 is the only one without a casing, and the next check ties the casing pointer to
        // this flag: null exactly when nothing is ejected.
        EXPECT_EQ(g.ejectsCasing, n != 9);
        EXPECT_EQ(g.casing != nullptr, g.ejectsCasing);
        EXPECT_EQ(g.flash, art::MuzzleFlash(g.flashStyle));
        EXPECT_GT(g.trailColor.a, 0.0f);
        EXPECT_GT(g.flashColor.a, 0.0f);
    }
    EXPECT_EQ(art::Gun(4).flashStyle, art::FlashStyle::Shotgun);
    EXPECT_EQ(art::Gun(4).casing, art::ShotgunShell());
    EXPECT_EQ(art::Gun(8).flashStyle, art::FlashStyle::Rocket);
    EXPECT_EQ(art::Gun(9).flashStyle, art::FlashStyle::Plasma);
    // A flash leaves the muzzle towards -x.
    for (auto style : {art::FlashStyle::Bullet, art::FlashStyle::Shotgun, art::FlashStyle::Rocket,
                       art::FlashStyle::Plasma}) {
        const kb::SpriteBounds& b = art::MuzzleFlash(style)->Bounds();
        EXPECT_LT(b.min.x, -0.3f);
        EXPECT_LT(b.max.x, 0.2f);
    }
}

// --- contact sheet: renders everything with SDL's software renderer -----------------------

struct Canvas {
    // The renderer draws straight into this surface, so it has to outlive the renderer, and
    // Painted and the PNG export read their pixels from it.
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Stays null when the font library or the font file is not available; labels are then left out
    // and the tests still run.
    TTF_Font* font = nullptr;

    // Each step needs the one before it, and a failure leaves the later pointers null instead of
    // throwing. Tests therefore assert on renderer before they draw.
    Canvas(int w, int h) {
        // RGBA32 fixes the byte order in memory to R, G, B, A on any platform, which Painted
        // relies on when it indexes bytes 0 to 2.
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        // Without blending, translucent shapes and the half-transparent collider outline would
        // overwrite what lies beneath them.
        if (renderer) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        if (TTF_Init() == 0) {
            font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11);
        }
    }
    // Releases in dependency order: the font before its library shuts down, the renderer before
    // the surface it draws into.
    ~Canvas() {
        if (font) TTF_CloseFont(font);
        if (TTF_WasInit()) TTF_Quit();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }

    void Fill(SDL_Rect r, SDL_Color c) {
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer, &r);
    }

    // Draws `s` with `scale` pixels per unit, its bounds centred on (cx, cy); y up. A hairline
    // sprite (the best line) is widened to `minWidth` pixels so it can be seen at all.
    void Draw(const kb::VectorSprite& s, float cx, float cy, float scale, float minWidth = 0) {
        const kb::SpriteBounds& b = s.Bounds();
        const Vec2 mid{(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f};
        const float sx = std::max(scale, minWidth / std::max(b.max.x - b.min.x, 1e-6f));
        std::vector<SDL_Vertex> verts;
        verts.reserve(s.Mesh().size());
        for (const kb::MeshVertex& v : s.Mesh()) {
            // Clamps first, so an out-of-range colour cannot overflow the byte, then adds 0.5 to
            // round to nearest: 0.5 becomes 127.5 + 0.5 = 128.
            auto channel = [](float f) {
                return static_cast<Uint8>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
            };
            // Subtracting mid puts the centre of the bounds at (cx, cy), and y is negated because
            // screen rows count downwards.
            verts.push_back(
                {{cx + (v.position.x - mid.x) * sx, cy - (v.position.y - mid.y) * scale},
                 {channel(v.color.r), channel(v.color.g), channel(v.color.b), channel(v.color.a)},
                 {0, 0}});
        }
        // With no texture and no index list, each three vertices in a row form a triangle. They go
        // out in mesh order, so later shapes cover earlier ones.
        SDL_RenderGeometry(renderer, nullptr, verts.data(), static_cast<int>(verts.size()), nullptr,
                           0);
    }

    void Label(const std::string& text, int x, int y) {
        if (!font) return;
        SDL_Surface* t = TTF_RenderUTF8_Blended(font, text.c_str(), {235, 240, 250, 255});
        if (!t) return;
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, t);
        if (tex) {
            SDL_Rect dst{x, y, t->w, t->h};
            SDL_RenderCopy(renderer, tex, nullptr, &dst);
            SDL_DestroyTexture(tex);
        }
        // Runs whether or not the texture was made: the texture holds its own copy of the pixels,
        // so the surface is released either way.
        SDL_FreeSurface(t);
    }

    // Pixels in the rectangle that differ from the cell's background colour.
    int Painted(SDL_Rect r, SDL_Color bg) const {
        int count = 0;
        for (int y = r.y; y < r.y + r.h; ++y) {
            // Rows are pitch bytes apart, which may be more than four times the width. Nothing
            // clips the rectangle, so the caller must keep it inside the surface.
            const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
            for (int x = r.x; x < r.x + r.w; ++x) {
                const Uint8* p = row + x * 4;
                // Sums the differences of the three channels and ignores alpha. Being off by 8 in
                // each gives 24 and still counts as background; one step more counts as painted.
                if (std::abs(p[0] - bg.r) + std::abs(p[1] - bg.g) + std::abs(p[2] - bg.b) > 24) {
                    ++count;
                }
            }
        }
        return count;
    }
};

TEST(ArtSheet, RendersEverySpriteVisiblyIntoAContactSheet) {
    const int width = 1200;
    const int gunW = 300, gunH = 170, cell = 100, cols = width / cell;
    // The sheet relies on the catalogue listing the guns first, in gun order: entries below
    // gunCount go into the large cells and the rest into the small ones.
    const std::vector<kb::Sprite> all = art::Catalogue();
    const int gunCount = art::GunCount();
    const int others = static_cast<int>(all.size()) - gunCount;
    // Rounds up to whole rows of four, so 9 guns need (9 + 3) / 4 = 3 rows. The next line rounds
    // the small cells up the same way, in rows of twelve.
    const int gunRows = (gunCount + 3) / 4;
    const int height = gunRows * gunH + ((others + cols - 1) / cols) * cell;
    Canvas canvas(width, height);
    ASSERT_NE(canvas.renderer, nullptr) << SDL_GetError();
    const SDL_Color bgA{72, 98, 130, 255}, bgB{82, 110, 144, 255};
    canvas.Fill({0, 0, width, height}, {48, 64, 86, 255});

    struct Cell {
        SDL_Rect rect;
        // Kept per cell because Painted has to compare against the colour that this cell was
        // filled with.
        SDL_Color bg;
        std::string name;
    };
    std::vector<Cell> cells;
    // Guns at one shared scale, so their sizes compare as in the game.
    const float gunScale = 118.0f;
    for (int i = 0; i < gunCount; ++i) {
        const SDL_Rect r{(i % 4) * gunW, (i / 4) * gunH, gunW, gunH};
        // Adding the row number shifts the pattern by one per row. With an even number of columns,
        // i alone would give vertical stripes instead of a checkerboard.
        const SDL_Color bg = (i + i / 4) % 2 ? bgA : bgB;
        canvas.Fill(r, bg);
        canvas.Draw(*all[i], r.x + r.w * 0.5f, r.y + r.h * 0.5f + 6, gunScale);
        canvas.Label(std::to_string(i + 1) + " " + all[i]->Name(), r.x + 6, r.y + 4);
        cells.push_back({r, bg, all[i]->Name()});
    }
    for (int i = 0; i < others; ++i) {
        const kb::Sprite& s = all[gunCount + i];
        const SDL_Rect r{(i % cols) * cell, gunRows * gunH + (i / cols) * cell, cell, cell};
        const SDL_Color bg = (i + i / cols) % 2 ? bgA : bgB;
        canvas.Fill(r, bg);
        const kb::SpriteBounds& b = s->Bounds();
        const float extent = std::max(b.max.x - b.min.x, b.max.y - b.min.y);
        // Leaves 26 pixels of the cell as margin, so the longer side is 74 pixels: an extent of 2
        // units gives a scale of 37. A sprite with no extent gets 1 to avoid dividing by zero.
        const float scale = extent > 0 ? (cell - 26) / extent : 1.0f;
        canvas.Draw(*s, r.x + cell * 0.5f, r.y + cell * 0.5f + 6, scale, 6);
        std::string label = s->Name();
        // Keeps labels within the narrow cell: 15 characters and a dot. The full name still goes
        // into cells for failure messages.
        if (label.size() > 16) label = label.substr(0, 15) + ".";
        canvas.Label(label, r.x + 3, r.y + 2);
        cells.push_back({r, bg, s->Name()});
    }
    // SDL may queue drawing commands; presenting flushes them into the surface, so this has to
    // come before Painted and the PNG export.
    SDL_RenderPresent(canvas.renderer);

    for (const Cell& c : cells) {
        // Leave the label strip out: the sprite alone must paint a fair share of its cell.
        const SDL_Rect body{c.rect.x, c.rect.y + 18, c.rect.w, c.rect.h - 18};
        // The threshold is a fiftieth of the area: 100 * 82 / 50 = 164 pixels for a small cell,
        // 300 * 152 / 50 = 912 for a gun. The check is not fatal, so the sheet is still saved for
        // inspection when a sprite fails.
        EXPECT_GT(canvas.Painted(body, c.bg), body.w * body.h / 50) << c.name;
    }
    const std::string path = std::string(KB_BINARY_DIR) + "/art-sheet.png";
    EXPECT_EQ(IMG_SavePNG(canvas.surface, path.c_str()), 0) << IMG_GetError();
}

// A close-up of every gun with its muzzle and collider marked, for judging the drawing.
TEST(ArtSheet, RendersGunCloseUpsWithMuzzleAndColliderMarks) {
    const int cellW = 600, cellH = 300, cols = 2;
    const int rows = (art::GunCount() + cols - 1) / cols;
    Canvas canvas(cellW * cols, cellH * rows);
    ASSERT_NE(canvas.renderer, nullptr) << SDL_GetError();
    canvas.Fill({0, 0, cellW * cols, cellH * rows}, {72, 98, 130, 255});
    const float scale = 240.0f;
    for (int n = 1; n <= art::GunCount(); ++n) {
        const art::GunArt& g = art::Gun(n);
        // Gun numbers start at 1 and cells at 0, hence n - 1: gun 3 lands in column 0 of row 1.
        const SDL_Rect r{((n - 1) % cols) * cellW, ((n - 1) / cols) * cellH, cellW, cellH};
        const float cx = r.x + cellW * 0.5f, cy = r.y + cellH * 0.5f;
        // Draw in the gun's own frame (origin at the cell centre), not bounds-centred.
        const kb::SpriteBounds& b = g.sprite->Bounds();
        // Draw centres a sprite on its bounds, so the offset of those bounds is added back to put
        // the gun's origin at (cx, cy). Bounds from -1.5 to 0.7 have their middle at -0.4, which
        // moves the drawing 96 pixels left. The marks below use the same origin and line up only
        // because of this.
        const float ox = cx + (b.min.x + b.max.x) * 0.5f * scale;
        const float oy = cy - (b.min.y + b.max.y) * 0.5f * scale;
        canvas.Draw(*g.sprite, ox, oy, scale);
        SDL_SetRenderDrawColor(canvas.renderer, 255, 255, 255, 160);
        // The modulo joins the last corner to the first and so closes the outline.
        for (size_t i = 0; i < g.collider.size(); ++i) {
            const Vec2 a = g.collider[i], c = g.collider[(i + 1) % g.collider.size()];
            SDL_RenderDrawLineF(canvas.renderer, cx + a.x * scale, cy - a.y * scale,
                                cx + c.x * scale, cy - c.y * scale);
        }
        // Subtracting half the size centres the 8 pixel square on the muzzle; the smaller square
        // after it marks the gun's origin in the same way.
        const SDL_FRect muzzle{cx + g.muzzle.x * scale - 4, cy - g.muzzle.y * scale - 4, 8, 8};
        SDL_SetRenderDrawColor(canvas.renderer, 255, 60, 60, 255);
        SDL_RenderFillRectF(canvas.renderer, &muzzle);
        const SDL_FRect centre{cx - 3, cy - 3, 6, 6};
        SDL_SetRenderDrawColor(canvas.renderer, 60, 255, 120, 255);
        SDL_RenderFillRectF(canvas.renderer, &centre);
        canvas.Label(g.name, r.x + 8, r.y + 6);
    }
    SDL_RenderPresent(canvas.renderer);
    const std::string path = std::string(KB_BINARY_DIR) + "/art-guns.png";
    EXPECT_EQ(IMG_SavePNG(canvas.surface, path.c_str()), 0) << IMG_GetError();
}

}  // namespace
