// The player record as one MS-NRBF stream, and the file that holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/game_data.hpp"
#include "game/data/gun_count.hpp"
#include "platform/files/files.hpp"
#include "platform/nrbf/result.hpp"

namespace kickback {

// The file name part of the save path; it brings its own leading slash.
inline constexpr std::string_view kSaveFileName = "/test3.dat";
// Largest save file the game reads. Ours is 504 bytes plus the library name (well under 1 kB);
// a file from another writer, with extra members, long names and longer arrays, stays within a
// few kB. 64 KiB leaves room for any of them, and a hostile file costs nothing to refuse.
inline constexpr size_t kMaxSaveFileBytes = 64u << 10;

// Full name of the game's code library, as written into every save (a build setting).
std::string_view GameLibraryName();
// The persistent data folder followed directly by kSaveFileName.
std::string SaveFilePath();

// The stream for `data`: 504 bytes plus the name for the game's array lengths and names shorter
// than 128 bytes. A record read from a file always has those lengths.
std::vector<uint8_t> EncodeGameData(const GameData& data,
                                    std::string_view libraryName = GameLibraryName());

// The record held by a stream whose root object is a GameData class, with the load repairs
// applied, or the reason there is none. Any library name is accepted. Arrays come back at the
// lengths the game indexes (10 upgrade slots, 30 guns): shorter ones take the defaults for the
// missing positions, positions past the end are dropped, so that what is read can always be
// written back within the size limit.
kb::Result<GameData> DecodeGameData(std::span<const uint8_t> bytes, int maxGuns = kGunCount);

// Reads and decodes the file; the reason says why there is no record.
kb::Result<GameData> ReadGameDataFile(const std::string& path, int maxGuns = kGunCount);
std::optional<GameData> LoadGameData(const std::string& path, int maxGuns = kGunCount);

// Writes the whole record, atomically: on failure the old file stays whole. Nothing is written
// that DecodeGameData would refuse (a record over the size limit): the old file is kept.
bool SaveGameData(const std::string& path, const GameData& data);
// The same, saying why when nothing was written.
bool SaveGameData(const std::string& path, const GameData& data, std::string& why);
// The same, with the write's outcome: with the save writer running, true once it is queued, and
// `outcome` says later whether it reached the disk (kb::AtomicReplace).
bool SaveGameData(const std::string& path, const GameData& data, std::string& why,
                  kb::SaveOutcome& outcome);

// The save file of one running game: loads it once and guards every later save so that no
// progress is lost.
// - A file that exists but does not load is moved aside (path.bad, earlier copies shifted to
//   path.bad.1 and .2) before the first save writes over it, and that is said in one line.
// - A file we may not read, or something that is not a regular file, is never replaced: the
//   game plays without saving and says why. So is a link whose target does not load: that is
//   somebody's file, not a save of ours.
// - No data folder at all (an empty path): the game plays without saving.
// - A save that fails (a full disk, a read-only folder) is said once, on its first failure, and
//   tried again at the next save; a data folder deleted while the game runs is made again.
// - With the save writer running, a save is queued: a failure is learnt once the writer has met
//   it (at the next Save or Problem), and is then said and tried again as above.
class SaveFileKeeper {
public:
    using Say = std::function<void(const std::string& line)>;

    // `say` receives each notice; by default it goes to standard error.
    explicit SaveFileKeeper(std::string path, Say say = {});

    // Reads the file; a record when it loaded. Removes a temporary a killed save left behind.
    std::optional<GameData> Load(int maxGuns = kGunCount);
    // Writes the whole record, moving a file that did not load aside first. False when it could
    // not be written. A record whose bytes are those the file already holds (as loaded or as
    // last written, and the file still there at that size) is not written again: a save costs
    // two fsyncs, and most of the game's saves change nothing. With the save writer running,
    // true once the write is queued.
    bool Save(const GameData& data);
    // The write that holds the bytes of the last save: what must wait for the record to be on
    // the disk (the removal of a payout it pays) is made conditional on it.
    const kb::SaveOutcome& LastWrite() const { return last_; }

    const std::string& Path() const { return path_; }
    bool SavingAllowed() const { return savingAllowed_; }
    // Files written so far (saves that changed nothing are not among them).
    int Writes() const { return writes_; }
    // Why the last save wrote nothing, in a few words for the player's screen; empty once a
    // save went through (and before the first one). Takes in what the writer has done since.
    const std::string& Problem() {
        Settle();
        return problem_;
    }

private:
    void Tell(const std::string& line);
    // Takes in the outcome of the last write once it is known.
    void Settle();
    void Refuse(std::string shortWhy);
    bool Failed(std::string why);

    std::string path_;
    Say say_;
    bool savingAllowed_ = true;
    bool moveAsideFirst_ = false;
    std::string whyNotLoaded_;
    std::vector<uint8_t> onDisk_;  // the file's bytes as loaded or last written; empty: unknown
    int writes_ = 0;
    kb::SaveOutcome last_;
    bool unsettled_ = false;    // last_ not yet taken in
    std::string whyNotSaving_;  // when saving is not allowed, the short reason
    std::string problem_;
};

}  // namespace kickback
