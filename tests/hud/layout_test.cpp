// The HUD and the hanging gun never hide each other, at every window shape a player may give
// the game: from a tall phone held upright to a 21:9 monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/camera/camera_script.hpp"
#include "game/hud/game_over_script.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

// The comparisons are strict, so boxes that only share an edge do not overlap: x from 0 to 10
// beside x from 10 to 20 fails at 10 < 10. An inverted box, such as the one GunBox starts from,
// meets nothing.
bool Overlap(const kb::UiBox& a, const kb::UiBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Describe(const kb::UiBox& b) {
    std::ostringstream out;
    out << "[" << b.min.x << "," << b.min.y << " .. " << b.max.x << "," << b.max.y << "]";
    return out.str();
}

// Where a text's glyphs fall inside its rectangle, as the text draws them.
kb::UiBox GlyphBox(const kb::Text& t, const kb::UiBox& box, float scale) {
    // The glyphs are centred vertically whatever the alignment, which only moves them sideways. In
    // a box from x 0 to 100, a text 40 wide starts at 0 when left-aligned, at 60 when
    // right-aligned and at 30 otherwise.
    kb::Vec2 size = t.MeasuredSizeIn(box, scale);
    float cy = (box.min.y + box.max.y) * 0.5f;
    float x0 = t.alignment == kb::TextAlign::Left    ? box.min.x
               : t.alignment == kb::TextAlign::Right ? box.max.x - size.x
                                                     : (box.min.x + box.max.x - size.x) * 0.5f;
    return {{x0, cy - size.y * 0.5f}, {x0 + size.x, cy + size.y * 0.5f}};
}

// The gun's drawn extent in canvas units.
kb::UiBox GunBox(kb::GameObject& gun, const kb::Camera& cam, const kb::Canvas& canvas) {
    // Starts inside out, so the first corner replaces both ends. If no active sprite is found it
    // stays that way, and Overlap then answers false for it.
    kb::UiBox out{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    std::vector<kb::Node*> stack{&gun.GetNode()};
    while (!stack.empty()) {
        kb::Node* n = stack.back();
        stack.pop_back();
        // Children are pushed before this node's own sprite is looked at, so a node with no
        // sprite, or an inactive one, still has its subtree visited. The order of the walk does
        // not matter, as only the extremes are kept.
        for (kb::Node* c : n->Children())
            stack.push_back(c);
        auto* sr = n->Object().Get<kb::SpriteRenderer>();
        if (!sr || !sr->sprite || !n->Object().ActiveInHierarchy()) continue;
        const kb::SpriteBounds& b = sr->sprite->Bounds();
        // All four corners are needed because the gun may be turned. A square with corners at ±1,
        // turned 45 degrees, puts its min and max corners at (0, -1.41) and (0, 1.41), a box of no
        // width; the other two corners give the ±1.41 in x.
        for (kb::Vec2 p : {b.min, b.max, kb::Vec2{b.min.x, b.max.y}, kb::Vec2{b.max.x, b.min.y}}) {
            kb::Vec3 w = n->TransformPoint({p.x, p.y, 0});
            // World to screen to canvas, so that the result is in the same units as the boxes
            // CanvasBoxOf gives for the HUD.
            kb::Vec2 c = canvas.ScreenToCanvas(cam.WorldToScreen(w));
            out.min = {std::min(out.min.x, c.x), std::min(out.min.y, c.y)};
            out.max = {std::max(out.max.x, c.x), std::max(out.max.y, c.y)};
        }
    }
    return out;
}

// One window to try, in pixels. The name labels failures, ends the test's name and goes into the
// file names of the saved pictures.
struct Shape {
    const char* name;
    int width, height;
};

class HudLayout : public ::testing::TestWithParam<Shape> {};

TEST_P(HudLayout, HangingGunSitsClearOfEveryBarAndLabel) {
    const Shape& shape = GetParam();
    std::string dir = MakeTempDir("kickback-layout");
    // Set before the game is made, so that it starts on an empty folder. The prompts checked below
    // belong to a new record's first run.
    kb::SetPersistentDataPath(dir);
    {
        std::unique_ptr<kb::Host> game = GameAtShape(shape.width, shape.height, "Game");
        ASSERT_TRUE(game);
        kb::Host& host = *game;

        // Everything the strip can show, with its widest texts.
        std::vector<std::string> names{"TxtMetros",  "BulletIcon",     "TxtBullets",   "DailyTag",
                                       "TxtPercent", "BgProcesoBarra", "NextGunBadge", "TxtNewGun"};
        for (int i = 1; i <= 5; ++i)
            names.push_back("Ovalo" + std::to_string(i));

        // The intro's close-up fills the view with the gun on purpose; from the end of its zoom
        // the gun hangs at its spawn point, swaying, until the first tap, which never comes here.
        for (int frame = 0; frame < 60 * 4 + 30; ++frame)
            host.RunFrame(1.0f / 60.0f);
        // The 270 frames above are 4.5 seconds. This confirms that the zoom has really ended (a
        // size between 7.17 and 7.57); during the close-up the gun would cover the HUD and the
        // checks below would mean nothing.
        ASSERT_NEAR(kb::Camera::Main(host)->orthographicSize, 7.37f, 0.2f);
        int prompts = 0;
        // Three seconds of swaying, checked at every frame, since the gun may clear a label at one
        // angle and touch it at another.
        for (int frame = 0; frame < 180; ++frame) {
            host.RunFrame(1.0f / 60.0f);
            kb::GameObject* gun = host.FindWithTag("Player");
            kb::Camera* cam = kb::Camera::Main(host);
            if (!gun || !cam) continue;
            kb::GameObject* canvasObj = host.Find("Canvas");
            kb::GameObject* uiGame = host.Find("UIGame");
            ASSERT_TRUE(canvasObj && uiGame);
            const kb::Canvas* canvas = canvasObj->Get<kb::Canvas>();
            kb::UiBox g = GunBox(*gun, *cam, *canvas);
            kb::UiBox screen = canvas->Rect();

            // An element of the HUD as measured in this frame. For a text the box is that of its
            // widest glyphs, not of its rectangle.
            struct Placed {
                std::string name;
                kb::UiBox box;
                bool inStrip;  // part of the progress display
            };
            std::vector<Placed> placed;
            for (const auto& o : host.Objects()) {
                if (std::find(names.begin(), names.end(), o->Name()) == names.end()) continue;
                // The run's own labels and the progress display (shown or not), not the results
                // panel's figures of the same names.
                bool inStrip = o->GetNode().IsDescendantOf(uiGame->GetNode());
                // What is left is either under UIGame or a direct child of the canvas. A figure of
                // the same name deeper in another panel is dropped here.
                if (!inStrip && o->GetNode().Parent() != &canvasObj->GetNode()) continue;
                kb::UiBox box = kb::CanvasBoxOf(o->GetNode());
                if (auto* t = o->Get<kb::Text>()) {
                    // The shown text is swapped for the widest one just long enough to measure it,
                    // and put back before the next frame runs, so the game never runs a frame with
                    // the test's figures.
                    std::string shown = t->GetText();
                    if (o->Name() == "TxtPercent") t->SetText("100%");
                    if (o->Name() == "TxtMetros") t->SetText("99999999m");
                    if (o->Name() == "TxtBullets") t->SetText("x9999");
                    box = GlyphBox(*t, box, canvas->Scale());
                    t->SetText(shown);
                }
                placed.push_back({o->Name(), box, inStrip});
            }
            // Eight names and five Ovalo make 13, one object for each. An element that was renamed
            // or removed would otherwise drop out of the checks unnoticed.
            ASSERT_EQ(placed.size(), names.size());
            // The first-run prompt beside the gun, and its hint, keep clear of the strip as well.
            for (const char* name : {"TxtTapToFire", "TxtKickHint"}) {
                kb::GameObject* prompt = host.Find(name);
                if (!prompt) continue;
                kb::UiBox box = GlyphBox(*prompt->Get<kb::Text>(),
                                         kb::CanvasBoxOf(prompt->GetNode()), canvas->Scale());
                // The prompts are measured with the text they show at this moment, and compared
                // with the HUD at its widest.
                for (const Placed& p : placed) {
                    ASSERT_FALSE(Overlap(box, p.box))
                        << shape.name << ": the prompt " << Describe(box) << " meets " << p.name;
                }
                // Counts a prompt once for each frame in which it was found and clear, so two
                // prompts over 180 frames give at most 360.
                ++prompts;
            }
            for (const Placed& p : placed) {
                ASSERT_FALSE(Overlap(g, p.box))
                    << shape.name << " frame " << frame << ": the gun " << Describe(g) << " meets "
                    << p.name << " " << Describe(p.box);
                ASSERT_TRUE(screen.Contains(p.box.min) && screen.Contains(p.box.max))
                    << shape.name << ": " << p.name << " " << Describe(p.box) << " leaves the view";
                // The progress display keeps clear of the run's own labels too.
                for (const Placed& q : placed) {
                    // Only pairs of a strip part and a label are compared, each once. Parts of the
                    // strip may lie over each other, and so may not be tested among themselves.
                    if (p.inStrip && !q.inStrip) {
                        ASSERT_FALSE(Overlap(p.box, q.box))
                            << shape.name << ": " << p.name << " meets " << q.name;
                    }
                }
            }
        }
        // Guards the prompt loop, which skips a prompt it cannot find. Without this the test would
        // pass with the prompts never checked, or with each frame skipped for want of a gun or
        // camera.
        EXPECT_GT(prompts, 0) << "a new record's first run shows the prompt";
    }
    // The block above has closed, so the host is already destroyed when its data folder goes.
    std::filesystem::remove_all(dir);
}

// The results panel at its largest figures: every figure inside its own box, clear of the coin,
// the buttons and the card's edge. Pictures go to the build folder for a person to look at.
TEST_P(HudLayout, ResultsPanelHoldsItsLargestFigures) {
    const Shape& shape = GetParam();
    std::string dir = MakeTempDir("kickback-layout");
    kb::SetPersistentDataPath(dir);
    {
        std::unique_ptr<kb::Host> game = GameAtShape(shape.width, shape.height, "Game");
        ASSERT_TRUE(game);
        kb::Host& host = *game;
        auto* renderer = host.FindService<kb::Renderer>();
        for (int frame = 0; frame < 60; ++frame)
            host.RunFrame(1.0f / 60.0f);
        GameManager::instance->GameOver();
        for (int frame = 0; frame < 150; ++frame)  // the count is over
            host.RunFrame(1.0f / 60.0f);
        kb::GameObject* panel = host.Find("GameOver");
        ASSERT_NE(panel, nullptr);
        auto* script = panel->Get<GameOverScript>();
        // The figures are set only after the count has finished, as a running count would write
        // its own over them. 2147483647 is the largest signed 32-bit integer.
        script->txtMetros->SetText("99999999m");
        script->txtMonedas->SetText("2147483647");
        script->btnCollectX2->SetActive(true);  // offered: the tightest layout
        // A new best over the largest old one.
        for (const auto& obj : host.Objects()) {
            if (obj->Name() == "NewBest") obj->SetActive(true);
            if (obj->Name() == "TxtOldBest") obj->Get<kb::Text>()->SetText("was 99999999m");
        }
        // One frame with the new texts and the newly shown objects, before their boxes are read.
        host.RunFrame(1.0f / 60.0f);

        const kb::Canvas* canvas = host.Find("Canvas")->Get<kb::Canvas>();
        const float scale = canvas->Scale();
        // Looks only under the panel, because the run's own HUD has a TxtMetros too. A text must
        // fit its rectangle in width, with one canvas unit of slack, and then gives its glyph box,
        // so the overlap checks that follow are between what is drawn.
        auto boxOf = [&](const char* name) {
            kb::GameObject* o = nullptr;
            for (const auto& obj : host.Objects())
                if (obj->Name() == name && obj->GetNode().IsDescendantOf(panel->GetNode()))
                    o = obj.get();
            EXPECT_NE(o, nullptr) << name;
            kb::UiBox box = kb::CanvasBoxOf(o->GetNode());
            if (auto* t = o->Get<kb::Text>()) {
                kb::Vec2 size = t->MeasuredSizeIn(box, scale);
                EXPECT_LE(size.x, box.Size().x + 1) << shape.name << ": " << name << " overflows";
                box = GlyphBox(*t, box, scale);
            }
            return box;
        };
        const kb::UiBox card = boxOf("Card");
        const char* parts[] = {"TxtMetros", "CoinIcon", "TxtMonedas", "BtnCollectX2", "BtnCollect"};
        for (size_t i = 0; i < std::size(parts); ++i) {
            kb::UiBox a = boxOf(parts[i]);
            EXPECT_TRUE(card.Contains(a.min) && card.Contains(a.max))
                << shape.name << ": " << parts[i] << " " << Describe(a) << " leaves the card";
            // Starting at i + 1 takes each pair once: five parts make 4 + 3 + 2 + 1 = 10 pairs.
            for (size_t j = i + 1; j < std::size(parts); ++j)
                EXPECT_FALSE(Overlap(a, boxOf(parts[j])))
                    << shape.name << ": " << parts[i] << " meets " << parts[j];
        }
        // The new-best badge on the card's top edge: its texts inside it, apart, and clear of the
        // metres beneath.
        const kb::UiBox badge = boxOf("NewBest");
        const kb::UiBox was = boxOf("TxtOldBest"), title = boxOf("TxtNewBest");
        for (const kb::UiBox& t : {was, title})
            EXPECT_TRUE(badge.Contains(t.min) && badge.Contains(t.max))
                << shape.name << ": " << Describe(t) << " leaves the badge " << Describe(badge);
        EXPECT_FALSE(Overlap(was, title)) << shape.name;
        EXPECT_FALSE(Overlap(badge, boxOf("TxtMetros"))) << shape.name;
        // The card and its badge stay below the run's strip, which shows through the dim: at
        // 21:9 the badge once sat over the run's metres and the card over its progress bar.
        const kb::UiBox screen = canvas->Rect();
        EXPECT_TRUE(screen.Contains(card.min) && screen.Contains(card.max))
            << shape.name << ": the card " << Describe(card) << " leaves the view";
        kb::GameObject* uiGame = host.Find("UIGame");
        ASSERT_NE(uiGame, nullptr);
        uiGame->SetActive(true);
        for (const auto& obj : host.Objects()) {
            const std::string& name = obj->Name();
            // The name alone is not enough, since the panel has a TxtMetros of its own. A strip
            // part must sit under UIGame and a label directly under the canvas, which leaves the
            // panel's figures out.
            const bool strip =
                obj->GetNode().IsDescendantOf(uiGame->GetNode()) &&
                (name == "BgProcesoBarra" || name == "TxtPercent" || name == "NextGunBadge");
            const bool label =
                obj->GetNode().Parent() == &host.Find("Canvas")->GetNode() &&
                (name == "TxtMetros" || name == "BulletIcon" || name == "TxtBullets");
            if (!strip && !label) continue;
            kb::UiBox box = kb::CanvasBoxOf(obj->GetNode());
            if (auto* t = obj->Get<kb::Text>()) box = GlyphBox(*t, box, scale);
            for (const kb::UiBox& part : {card, badge})
                EXPECT_FALSE(Overlap(part, box))
                    << shape.name << ": the results panel " << Describe(part) << " covers " << name
                    << " " << Describe(box);
        }

        // Drawing has to be on before the frame runs, as the picture is taken from what that frame
        // drew.
        renderer->SetDrawing(true);
        host.RunFrame(1.0f / 60.0f);
        std::filesystem::create_directories(std::string(KB_BINARY_DIR) + "/pictures");
        kb::SavePng(renderer->Capture(), std::string(KB_BINARY_DIR) + "/pictures/results-largest-" +
                                             shape.name + ".png");
    }
    std::filesystem::remove_all(dir);
}

// The off-screen marker over a gun far above the view: whole inside the view's top, clear of every
// HUD text and bar wherever the gun is across the view, and gone once the run is over.
TEST_P(HudLayout, OffScreenMarkerSitsInsideTheTopClearOfTheHud) {
    const Shape& shape = GetParam();
    std::string dir = MakeTempDir("kickback-layout");
    kb::SetPersistentDataPath(dir);
    {
        std::unique_ptr<kb::Host> game = GameAtShape(shape.width, shape.height, "Game");
        ASSERT_TRUE(game);
        kb::Host& host = *game;
        auto* renderer = host.FindService<kb::Renderer>();
        for (int frame = 0; frame < 60; ++frame)
            host.RunFrame(1.0f / 60.0f);
        kb::GameObject* camObj = host.Find("Main Camera");
        kb::GameObject* gun = host.FindWithTag("Player");
        ASSERT_TRUE(camObj && gun);
        camObj->Get<CameraScript>()->EndIntro();
        // With the player script off and no gravity, the gun stays where `hold` puts it.
        gun->Get<PlayerScript>()->SetEnabled(false);
        gun->Get<kb::Rigidbody>()->SetGravityScale(0);
        host.Find("TxtMetros")->Get<kb::Text>()->SetText("99999999m");
        const float gunX = gun->GetNode().Position().x;
        // Position and velocity are written again before every frame, not once, so that nothing
        // the last frame did to the gun carries over into the next.
        auto hold = [&](float x, float y, int frames) {
            for (int i = 0; i < frames; ++i) {
                gun->GetNode().SetPosition({x, y, 0});
                gun->Get<kb::Rigidbody>()->SetVelocity({0, 0});
                host.RunFrame(1.0f / 60.0f);
            }
        };
        hold(gunX, 150, 240);  // the zoom tops out; the gun is far above the view
        kb::GameObject* marca = camObj->Get<CameraScript>()->uiGunMarca.Get();
        ASSERT_TRUE(marca->ActiveSelf());

        const kb::Canvas* canvas = host.Find("Canvas")->Get<kb::Canvas>();
        const float scale = canvas->Scale();
        const kb::UiBox screen = canvas->Rect();
        // Reads the marker's box afresh at each call, so it can be used after every move.
        auto check = [&](const std::string& where) {
            kb::UiBox m = kb::CanvasBoxOf(marca->GetNode());
            EXPECT_TRUE(screen.Contains(m.min) && screen.Contains(m.max))
                << shape.name << " " << where << ": the marker " << Describe(m) << " is cut";
            // Canvas y grows upwards. In a view from 0 to 720 the marker's top edge must be above
            // 360, so a marker pushed aside by the HUD may move down, but not out of the upper
            // half.
            EXPECT_GT(m.max.y, screen.max.y - screen.Size().y * 0.5f)
                << shape.name << " " << where << ": the marker left the top half";
            // The list is the marker's own, so whatever the game tells it to avoid is what gets
            // checked. Empty entries and hidden objects are passed over, as they cannot be
            // covered.
            for (auto* out = marca->Get<UiOutScreen>(); const auto& o : out->keepClearOf) {
                if (!o || !o->ActiveInHierarchy()) continue;
                kb::UiBox b = kb::CanvasBoxOf(o->GetNode());
                if (auto* t = o->Get<kb::Text>()) b = GlyphBox(*t, b, scale);
                EXPECT_FALSE(Overlap(m, b)) << shape.name << " " << where << ": the marker "
                                            << Describe(m) << " covers " << o->Name();
            }
        };
        check("following");
        renderer->SetDrawing(true);
        // A single frame with drawing on, for the picture, with the gun held in the same place.
        hold(gunX, 150, 1);
        renderer->SetDrawing(false);
        std::filesystem::create_directories(std::string(KB_BINARY_DIR) + "/pictures");
        kb::SavePng(renderer->Capture(),
                    std::string(KB_BINARY_DIR) + "/pictures/marker-" + shape.name + ".png");
        auto& out = *marca->Get<UiOutScreen>();
        // Viewport x runs from 0 at the left edge to 1 at the right, so -0.3 and 1.4 stand for a
        // gun beyond either side, where the marker must still be whole inside the view. No frame
        // runs between Place and the check, so it is this placement that is measured and not one
        // that follows the gun.
        for (float vx : {-0.3f, 0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f, 1.4f}) {
            out.Place(vx, true);
            check("at viewport x " + std::to_string(vx));
        }

        GameManager::instance->GameOver();
        // The gun is still held far above the view for this half second, so the marker can only
        // have gone because the run ended, not because the gun came back into sight.
        hold(gunX, 150, 30);
        EXPECT_FALSE(marca->ActiveSelf()) << "hidden once the run is over";
    }
    std::filesystem::remove_all(dir);
}

// Each of the three tests runs at each of the eight shapes, 24 cases in all, from 0.56 times as
// wide as high (720 by 1280) to 3.56 times (1920 by 540). GoogleTest accepts only letters, digits
// and underscores in these names, and they must differ.
INSTANTIATE_TEST_SUITE_P(
    Hud, HudLayout,
    ::testing::Values(Shape{"Phone9x16", 720, 1280}, Shape{"Tall3x4", 900, 1200},
                      Shape{"Square", 1000, 1000}, Shape{"Classic4x3", 1024, 768},
                      Shape{"Wide16x9", 1280, 720}, Shape{"Small16x9", 640, 360},
                      Shape{"Ultra21x9", 2520, 1080}, Shape{"Strip32x9", 1920, 540}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kickback
