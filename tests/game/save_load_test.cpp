// The save owner in the running game: load once, save whole, never lose the earlier file.
#include "game/data/save_load.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

namespace fs = std::filesystem;

TEST(SaveLoad, CutShortFileGivesDefaultsAndNextSaveIsWhole) {
    GameData stored;
    stored.SetCoins(1234);
    std::vector<uint8_t> bytes = EncodeGameData(stored);
    for (size_t cut : {size_t{0}, size_t{17}, bytes.size() / 2, bytes.size() - 1}) {
        TestGame game({.scene = "Game"});
        {
            std::ofstream f(game.SavePath(), std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(cut));
        }
        game.Host().LoadSceneNow("Game");  // a fresh owner loads the cut file
        SaveLoad::instance->LoadData();
        EXPECT_EQ(SaveLoad::instance->gameData.Coins(), 0) << cut;
        SaveLoad::instance->SaveData();
        EXPECT_EQ(fs::file_size(game.SavePath()), 504 + GameLibraryName().size());
        EXPECT_TRUE(LoadGameData(game.SavePath()));
    }
}

TEST(SaveLoad, FailedSaveKeepsTheEarlierFileAndTheRecord) {
    TestGame game;
    game.RunFrames(2);
    SaveLoad::instance->gameData.SetCoins(50);
    SaveLoad::instance->SaveData();
    std::string good = game.SavePath();
    auto before = kb::ReadWholeFile(good);
    ASSERT_TRUE(before);

    // The data folder becomes unusable: a file where the folder should be.
    std::string blocked = game.DataDir() + "/blocked";
    std::ofstream(blocked) << "not a folder";
    kb::SetPersistentDataPath(blocked);
    SaveLoad::instance->gameData.SetCoins(99);
    SaveLoad::instance->SaveData();  // fails quietly
    EXPECT_EQ(SaveLoad::instance->gameData.Coins(), 99);
    kb::SetPersistentDataPath(game.DataDir());
    EXPECT_EQ(kb::ReadWholeFile(good), before);
    SaveLoad::instance->SaveData();  // the next save writes the whole record again
    EXPECT_EQ(LoadGameData(good)->Coins(), 99);
}

TEST(SaveLoad, NewBestSurvivesARestart) {
    std::string dir;
    {
        TestGame game;
        game.RunFrames(3);
        SaveLoad::instance->gameData.SetBest(87.5f);
        SaveLoad::instance->SaveData();
        auto copy = std::make_unique<GameData>(*LoadGameData(game.SavePath()));
        TestGame again({.record = std::move(copy)});
        again.RunFrames(2);
        EXPECT_FLOAT_EQ(again.Data().Best(), 87.5f);
    }
}

}  // namespace
}  // namespace kickback

namespace kickback {
namespace {

TEST(SaveNotice, AFailedSaveShowsANoticeOnEveryScreenThatTakesNoPressAndGoesWhenASaveWorks) {
    TestGame game({.scene = "Update", .draw = true});
    game.RunFrames(2);
    auto panel = [&] { return game.Host().Find("SaveNoticePanel"); };
    EXPECT_EQ(panel(), nullptr) << "no notice while saves work";
    SaveLoad::instance->SaveData();
    game.RunFrames(1);
    EXPECT_EQ(panel(), nullptr);

    // Something in the way of the temporary: the next saves fail.
    fs::create_directory(game.SavePath() + ".tmp");
    SaveLoad::instance->gameData.SetCoins(7);
    SaveLoad::instance->SaveData();
    game.RunFrames(1);
    ASSERT_NE(panel(), nullptr);
    const kb::GameObject* text = game.Host().Find("TxtSaveNotice");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Get<kb::Text>()->GetText(),
              "Progress could not be saved: test3.dat.tmp is in the way");
    // It takes no press: what lies under it gets it, as if it were not there.
    const auto at = kb::Canvas::ScreenCentreOf(*panel());
    ASSERT_TRUE(at);
    const kb::GameObject* under = kb::Canvas::RaycastTopmost(game.Host(), *at);
    EXPECT_TRUE(under == nullptr || (under != panel() && under != text));

    // It stays up on the next screen, and goes once a save goes through.
    game.Host().LoadScene("Shop");
    game.RunFrames(2);
    ASSERT_EQ(game.Host().SceneName(), "Shop");
    EXPECT_NE(panel(), nullptr);
    fs::remove(game.SavePath() + ".tmp");
    SaveLoad::instance->SaveData();
    game.RunFrames(1);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(LoadGameData(game.SavePath())->Coins(), 7);
}

}  // namespace
}  // namespace kickback
