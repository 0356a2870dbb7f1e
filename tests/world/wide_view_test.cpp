// The run's view at every window shape: sky, background and ground fill landscape windows from
// 4:3 to 21:9, a tall window is letterboxed to 4:3 and a wider one pillarboxed to 21:9.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/scenes/setup.hpp"
#include "platform/audio/null_backend.hpp"
#include "platform/files/files.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderer.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

struct Window {
    Window(int w, int h) {
        dir = MakeTempDir("kickback-view");
        kb::SetPersistentDataPath(dir);
        host = std::make_unique<kb::Host>();
        GameSetup setup;
        setup.width = w;
        setup.height = h;
        setup.audio = std::make_shared<kb::NullAudioBackend>();
        InstallGame(*host, setup);
        host->FindService<kb::Renderer>()->SetDrawing(false);
        host->LoadSceneNow("Game");
        // A colour no world uses: any of it left in the picture is a strip the world missed.
        kb::Camera::Main(*host)->backgroundColor = kb::Color::Rgb(0xff00ff);
    }
    ~Window() {
        host.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    kb::Bitmap Shot() { return host->FindService<kb::Renderer>()->Capture(); }
    void Run(float seconds, bool tap = false) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            host->Input().pointerDown = tap && i == 0;
            host->RunFrame(1.0f / 60);
        }
    }
    std::string dir;
    std::unique_ptr<kb::Host> host;
};

bool IsMagenta(const uint8_t* p) {
    return p[0] > 240 && p[1] < 15 && p[2] > 240;
}

TEST(WideView, LandscapeWindowsFrom4To3To21To9AreFilledToTheEdges) {
    for (auto [w, h] : {std::pair{1024, 768}, {1280, 720}, {2560, 1080}}) {
        Window win(w, h);
        win.Run(4.5f);        // the intro has zoomed out
        win.Run(2.0f, true);  // a shot: the gun climbs and the view zooms out with it
        for (int k = 0; k < 3; ++k) {
            kb::Bitmap shot = win.Shot();
            int strays = 0;
            for (int y = 0; y < shot.height; y += 4)
                for (int x = 0; x < shot.width; x += 4)
                    strays += IsMagenta(shot.At(x, y));
            EXPECT_EQ(strays, 0) << w << "x" << h << " frame " << k;
            win.Run(0.5f);
        }
    }
}

TEST(WideView, ATallWindowShowsTheWorldIn4To3BetweenPlainBars) {
    Window win(720, 1280);
    win.Run(4.5f);
    kb::Camera& cam = *kb::Camera::Main(*win.host);
    EXPECT_FLOAT_EQ(cam.Aspect(), 4.0f / 3.0f);
    kb::Bitmap shot = win.Shot();
    const int band = 540, top = (1280 - band) / 2;
    auto black = [&](int x, int y) {
        const uint8_t* p = shot.At(x, y);
        return p[0] < 8 && p[1] < 8 && p[2] < 8;
    };
    // Bars above and below, clear of the interface's texts at the top.
    for (int x = 0; x < 720; x += 7) {
        EXPECT_TRUE(black(x, top - 3)) << x;
        EXPECT_TRUE(black(x, top + band + 3)) << x;
        EXPECT_TRUE(black(x, 1275)) << x;
        EXPECT_FALSE(black(x, top + 3)) << x;         // sky at the band's top
        EXPECT_FALSE(black(x, top + band - 3)) << x;  // earth at its bottom
    }
    // The world's pixels are the band's (the window backend maps the pointer into it): its
    // centre is the view's centre and its top edge the view's top.
    EXPECT_EQ(cam.ViewportPixels().width, 720);
    EXPECT_EQ(cam.ViewportPixels().height, band);
    kb::Vec3 centre = cam.ScreenToWorld({360, band / 2.0f});
    EXPECT_NEAR(centre.x, cam.GetNode().Position().x, 1e-3f);
    EXPECT_NEAR(centre.y, cam.GetNode().Position().y, 1e-3f);
    kb::Vec3 bandTop = cam.ScreenToWorld({360, 0});
    EXPECT_NEAR(bandTop.y, cam.GetNode().Position().y + cam.orthographicSize, 1e-3f);
    kb::Vec2 back = cam.WorldToScreen(bandTop);
    EXPECT_NEAR(back.y, 0, 1e-2f);
}

// A 32:9 monitor: laid out for it, the menus' cards ran over their titles and the armory's lower
// row off the bottom. The view keeps the widest shape the screens are laid out for, boxed.
TEST(WideView, AWindowWiderThan21To9ShowsTheWorldIn21To9BetweenPlainBars) {
    Window win(3840, 1080);
    win.Run(4.5f);
    kb::Camera& cam = *kb::Camera::Main(*win.host);
    EXPECT_FLOAT_EQ(cam.Aspect(), 2560.0f / 1080.0f);
    EXPECT_EQ(cam.ViewportPixels().width, 2560);
    EXPECT_EQ(cam.ViewportPixels().height, 1080);
    kb::Bitmap shot = win.Shot();
    ASSERT_EQ(shot.width, 3840);
    const int left = (3840 - 2560) / 2;
    auto black = [&](int x, int y) {
        const uint8_t* p = shot.At(x, y);
        return p[0] < 8 && p[1] < 8 && p[2] < 8;
    };
    for (int y = 0; y < 1080; y += 9) {
        EXPECT_TRUE(black(left - 3, y)) << y;
        EXPECT_TRUE(black(3, y)) << y;
        EXPECT_TRUE(black(left + 2560 + 3, y)) << y;
        EXPECT_TRUE(black(3836, y)) << y;
        EXPECT_FALSE(black(left + 3, y)) << y;
        EXPECT_FALSE(black(left + 2560 - 3, y)) << y;
    }
}

}  // namespace
}  // namespace kickback
