// The save owner in the running game: load once, save whole, never lose the earlier file.
#include "game/data/save_load.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"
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
