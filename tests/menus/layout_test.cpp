// Every menu screen at the window shapes the game lays out for: drawn, every text inside its
// box, and nothing meant to be seen cut off by the window's edge. Pictures of each go to the
// build folder for a person to look at.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "game/menus/ui_shop_script.hpp"
#include "game/menus/ui_update_script.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/render/renderer.hpp"
#include "platform/system/system.hpp"
#include "tests/board_client/fake_http.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace kickback {
namespace {

struct Shape {
    const char* name;
    int width, height;
};

constexpr Shape kShapes[] = {
    {"4x3", 1024, 768}, {"16x9", 1280, 720}, {"21x9", 1680, 720}, {"portrait", 720, 1280}};

struct Screen {
    const char* name;
    const char* scene;
    std::function<void(kb::Host&)> open;  // what the player did before the picture
    bool board = false;                   // with a daily board (gNet answers it)
};

// The board of the screens that have one: answered with the longest names and distances.
std::shared_ptr<FakeNet> gNet;

void AnswerTheBoard() {
    std::string rows;
    for (int r = 1; r <= 10; ++r)
        rows += (r > 1 ? ", " : "") + std::string("{\"rank\": ") + std::to_string(r) +
                ", \"name\": \"Sprightly Hedgehog 999\", \"metres\": 99999}";
    while (!gNet->waiting.empty()) {
        const std::string url = gNet->waiting.front().request.url;
        if (url.find("/top?") != std::string::npos)
            gNet->Answer(200, "{\"of\": 99999, \"entries\": [" + rows + "]}");
        else if (url.find("/around/") != std::string::npos)
            gNet->Answer(200,
                         "{\"of\": 99999, \"rank\": 99999, \"entries\": [{\"rank\": "
                         "99999, \"name\": \"Sprightly Hedgehog 999\", \"metres\": "
                         "9999, \"you\": true}]}");
        else
            gNet->Answer(404);
    }
}

// What would be wrong with this frame for a player, one line per fault.
std::vector<std::string> LayoutFaults(kb::Host& host) {
    std::vector<std::string> faults;
    const float tolerance = 2;
    for (auto& obj : host.Objects()) {
        const kb::Canvas* canvas = obj->ActiveInHierarchy() ? obj->Get<kb::Canvas>() : nullptr;
        if (!canvas) continue;
        kb::IntSize screen = canvas->ScreenSize();
        float scale = canvas->ScaleFor(screen);
        kb::UiBox all = canvas->RectFor(screen);
        canvas->Walk(screen, [&](const kb::Canvas::Visit& v) {
            const kb::Text* text = v.object->Get<kb::Text>();
            bool button = v.object->Get<kb::Button>() != nullptr;
            if (!button && !(text && !text->GetText().empty())) return;
            const kb::UiBox& r = v.rect;
            // Slid out of the view on purpose (a panel that is not showing).
            if (r.max.x < all.min.x || r.min.x > all.max.x) return;
            std::string what = v.object->Name() + (text ? " \"" + text->GetText() + "\"" : "");
            if (r.min.x < all.min.x - tolerance || r.max.x > all.max.x + tolerance ||
                r.min.y < all.min.y - tolerance || r.max.y > all.max.y + tolerance)
                faults.push_back(what + " is cut off by the window's edge");
            if (text) {
                kb::Vec2 size = text->MeasuredSizeIn(r, scale);
                if (size.x > r.Size().x + tolerance || size.y > r.Size().y * 1.3f + tolerance)
                    faults.push_back(
                        what + " overflows its box: " + std::to_string(static_cast<int>(size.x)) +
                        " in " + std::to_string(static_cast<int>(r.Size().x)));
            }
        });
    }
    return faults;
}

// The boxes of the active UI elements, by name (a text's box is also found as "name \"text\"").
std::map<std::string, kb::UiBox> Boxes(kb::Host& host) {
    std::map<std::string, kb::UiBox> boxes;
    for (auto& obj : host.Objects()) {
        const kb::Canvas* canvas = obj->ActiveInHierarchy() ? obj->Get<kb::Canvas>() : nullptr;
        if (!canvas) continue;
        kb::IntSize screen = canvas->ScreenSize();
        canvas->Walk(screen, [&](const kb::Canvas::Visit& v) {
            boxes.emplace(v.object->Name(), v.rect);
            if (const kb::Text* t = v.object->Get<kb::Text>())
                boxes.emplace(v.object->Name() + " \"" + t->GetText() + "\"", v.rect);
        });
    }
    return boxes;
}

// The gap between two boxes, in window pixels: negative when they overlap.
float Gap(const kb::UiBox& a, const kb::UiBox& b) {
    return std::max({b.min.x - a.max.x, a.min.x - b.max.x, b.min.y - a.max.y, a.min.y - b.max.y});
}

class MenuLayout : public ::testing::TestWithParam<Shape> {};

// Found at 21:9, the shape with the least height: the DAILY button touched the cards above it,
// and the settings panel covered the menu's title.
TEST_P(MenuLayout, ButtonsAndPanelsKeepClearOfWhatIsAroundThem) {
    const Shape& shape = GetParam();
    std::string data = MakeTempDir("kickback-layout");
    kb::SetPersistentDataPath(data);
    std::unique_ptr<kb::Host> game = GameAtShape(shape.width, shape.height, "Update", 5);
    ASSERT_TRUE(game);
    kb::Host& host = *game;
    for (int i = 0; i < 45; ++i)
        host.RunFrame(1.0f / 60);
    auto boxes = Boxes(host);
    ASSERT_TRUE(boxes.count("BtnDaily"));
    for (const char* other : {"Update0", "Update1", "Update2", "Update3", "BtnPlay"}) {
        ASSERT_TRUE(boxes.count(other)) << other;
        EXPECT_GT(Gap(boxes["BtnDaily"], boxes[other]), 3.0f) << "DAILY and " << other;
    }
    // The new-version note: its strip clear of the title and the cards, and its touch area
    // (over the title, which takes no press) clear of everything else.
    host.FindService<kb::SystemService>()->SetUpdateReady(true);
    host.RunFrame(1.0f / 60);
    boxes = Boxes(host);
    ASSERT_TRUE(boxes.count("BtnNewVersion") && boxes.count("Strip"));
    for (const char* other : {"Title \"KICKBACK\"", "Update0", "Update1", "Update2", "Update3"}) {
        ASSERT_TRUE(boxes.count(other)) << other;
        EXPECT_GT(Gap(boxes["Strip"], boxes[other]), 1.0f) << "the note and " << other;
    }
    for (const char* other : {"Update0", "Update1", "Update2", "Update3", "CoinBar", "BtnSettings",
                              "BestCaption", "TxtBest"}) {
        ASSERT_TRUE(boxes.count(other)) << other;
        EXPECT_GE(Gap(boxes["BtnNewVersion"], boxes[other]), 0.0f)
            << "the note's touch area and " << other;
    }
    host.Find("BtnSettings")->Get<kb::Button>()->Click();
    for (int i = 0; i < 60; ++i)
        host.RunFrame(1.0f / 60);
    boxes = Boxes(host);
    ASSERT_TRUE(boxes.count("Box")) << "the settings panel";
    for (const char* other : {"Title \"KICKBACK\"", "CoinBar"}) {
        ASSERT_TRUE(boxes.count(other)) << other;
        EXPECT_GT(Gap(boxes["Box"], boxes[other]), 3.0f) << "the settings panel and " << other;
    }
    std::filesystem::remove_all(data);
}

TEST_P(MenuLayout, EveryScreenFitsTheWindow) {
    const Shape& shape = GetParam();
    const Screen screens[] = {
        {"update", "Update", {}},
        {"update-settings", "Update",
         [](kb::Host& h) { h.Find("BtnSettings")->Get<kb::Button>()->Click(); }},
        {"update-watch", "Update",
         [](kb::Host& h) { h.Find("UIUpdate")->Get<UiUpdateScript>()->AddCoins(); }},
        {"update-daily-board", "Update",
         [](kb::Host& h) {
             h.Find("BtnDaily")->Get<kb::Button>()->Click();
             AnswerTheBoard();
         },
         true},
        {"update-settings-board", "Update",
         [](kb::Host& h) { h.Find("BtnSettings")->Get<kb::Button>()->Click(); }, true},
        {"update-new-version", "Update",
         [](kb::Host& h) { h.FindService<kb::SystemService>()->SetUpdateReady(true); }},
        {"shop", "Shop", {}},
        {"shop-info", "Shop",
         [](kb::Host& h) {
             h.Find("Card7")->GetNode().FindChild("BtnInfo")->Object().Get<kb::Button>()->Click();
         }},
        {"shop-info-won", "Shop",
         [](kb::Host& h) {
             h.Find("Card2")->GetNode().FindChild("BtnInfo")->Object().Get<kb::Button>()->Click();
         }},
    };
    std::string dir = std::string(KB_BINARY_DIR) + "/menu-pictures";
    std::filesystem::create_directories(dir);
    // A player of a few runs, and one with the largest balance and best the record can show.
    for (bool largest : {false, true})
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::string(s.name) + " at " + shape.name + (largest ? ", largest" : ""));
            std::string data = MakeTempDir("kickback-layout");
            kb::SetPersistentDataPath(data);
            GameData record;
            record.SetMundo(3);
            record.SetArma(2);
            record.SetCoins(largest ? 2147483647 : 1234);
            record.SetBest(largest ? 99999999.0f : 256.4f);
            SaveGameData(data + std::string(kSaveFileName), record);
            gNet = std::make_shared<FakeNet>();
            std::unique_ptr<kb::Host> game = GameAtShape(
                shape.width, shape.height, s.scene, 5, s.board ? "http://board.example.com" : "",
                [n = gNet] { return std::make_unique<FakeHttp>(n); });
            ASSERT_TRUE(game);
            kb::Host& host = *game;
            auto* renderer = host.FindService<kb::Renderer>();
            for (int i = 0; i < 45; ++i)
                host.RunFrame(1.0f / 60);
            if (s.open) s.open(host);
            for (int i = 0; i < 60; ++i)
                host.RunFrame(1.0f / 60);
            for (const std::string& f : LayoutFaults(host))
                ADD_FAILURE() << f;
            kb::Bitmap frame = renderer->Capture();
            ASSERT_FALSE(frame.Empty());
            // Not one flat colour: the screen is there.
            std::set<uint32_t> colours;
            for (size_t i = 0; i + 3 < frame.rgba.size(); i += 4 * 97)
                colours.insert(frame.rgba[i] | frame.rgba[i + 1] << 8 | frame.rgba[i + 2] << 16);
            EXPECT_GT(colours.size(), 20u);
            kb::SavePng(frame,
                        dir + "/" + s.name + (largest ? "-largest-" : "-") + shape.name + ".png");
            std::filesystem::remove_all(data);
        }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuLayout, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kickback
