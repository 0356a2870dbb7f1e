// kickback-save: shows, creates and edits save files from the command line.
//
//   kickback-save show FILE
//   kickback-save new [--force] FILE
//   kickback-save set FILE key=value ...
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "game/data/game_data.hpp"
#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"

namespace {

using kickback::GameData;

// Every key with the values the game keeps as they are; anything else it would change on its
// next read, so the tool refuses it.
const std::string kKeys =
    "keys:\n"
    "  level=N          any 32-bit whole number\n"
    "  music=0|1        music switch\n"
    "  sound=0|1        sound-effects switch\n"
    "  vibrate=0|1      vibration switch\n"
    "  coins=N          coin balance, any 32-bit whole number\n"
    "  best=M           best distance in metres, a finite number\n"
    "  mundo=N          guns won, 1 to " +
    std::to_string(kickback::kGunCount) +
    "\n"
    "  arma=N           selected gun, 1 to the smaller of mundo and " +
    std::to_string(kickback::kGunCount) +
    "\n"
    "  counts=N,N,...   purchases per upgrade slot, at most " +
    std::to_string(GameData::kUpgradeSlots) +
    "\n"
    "  values=N,N,...   value per upgrade slot, at most " +
    std::to_string(GameData::kUpgradeSlots) +
    "\n"
    "  prices=N,N,...   price per upgrade slot, at most " +
    std::to_string(GameData::kUpgradeSlots) +
    "\n"
    "  guns=N,N,...     per gun: 1 once played, else 0; at most " +
    std::to_string(GameData::kGunSlots) +
    "\n"
    "  a shorter list keeps the new record's values for the positions it leaves out,\n"
    "  as the game does\n";

const std::string kUsage =
    "usage: kickback-save show FILE | new [--force] FILE | set FILE key=value ...\n" + kKeys;

int Usage(const std::string& why = {}) {
    if (!why.empty()) std::fprintf(stderr, "kickback-save: %s\n", why.c_str());
    std::fprintf(stderr, "%s", kUsage.c_str());
    return 2;
}

std::string Join(const std::vector<int32_t>& v) {
    std::string s;
    for (size_t k = 0; k < v.size(); ++k) {
        if (k) s += ',';
        s += std::to_string(v[k]);
    }
    return s;
}

std::string FloatText(float f) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);  // shortest text that reads back the same
    return std::string(buf, r.ptr);
}

void Show(const GameData& d) {
    std::printf("level=%d\n", d.Level());
    std::printf("music=%d\n", d.MusicOn() ? 1 : 0);
    std::printf("sound=%d\n", d.SoundOn() ? 1 : 0);
    std::printf("coins=%d\n", d.Coins());
    std::printf("best=%s\n", FloatText(d.Best()).c_str());
    std::printf("mundo=%d\n", d.Mundo());
    std::printf("arma=%d\n", d.Arma());
    std::printf("vibrate=%d\n", d.Vibrate() ? 1 : 0);
    std::printf("counts=%s\n", Join(d.CantUpdateGuns()).c_str());
    std::printf("values=%s\n", Join(d.UpdateGuns()).c_str());
    std::printf("prices=%s\n", Join(d.Precios()).c_str());
    std::printf("guns=%s\n", Join(d.Guns()).c_str());
}

bool ParseInt(std::string_view s, int32_t& out) {
    // One sign at most: "+5" is 5, but "+-1" is no number.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool ParseBool(std::string_view s, bool& out) {
    if (s != "0" && s != "1") return false;
    out = s == "1";
    return true;
}

// A finite float; "nan", "inf" and numbers beyond float's range are refused.
bool ParseFloat(std::string_view s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool ParseList(std::string_view s, std::vector<int32_t>& out) {
    out.clear();
    for (;;) {
        const size_t comma = s.find(',');
        int32_t v = 0;
        if (!ParseInt(s.substr(0, comma), v)) return false;
        out.push_back(v);
        if (comma == std::string_view::npos) return true;
        s.remove_prefix(comma + 1);
    }
}

// Applies one key=value; the reason when the key is unknown or the value is not one the game
// keeps.
std::string Apply(GameData& d, std::string_view key, std::string_view value) {
    int32_t i = 0;
    bool b = false;
    float f = 0;
    std::vector<int32_t> list;
    const std::string pair = std::string(key) + "=" + std::string(value);
    if (key == "level")
        return ParseInt(value, i) ? (d.SetLevel(i), "") : pair + ": not a whole number";
    if (key == "music") return ParseBool(value, b) ? (d.SetMusicOn(b), "") : pair + ": 0 or 1";
    if (key == "sound") return ParseBool(value, b) ? (d.SetSoundOn(b), "") : pair + ": 0 or 1";
    if (key == "vibrate") return ParseBool(value, b) ? (d.SetVibrate(b), "") : pair + ": 0 or 1";
    if (key == "coins")
        return ParseInt(value, i) ? (d.SetCoins(i), "") : pair + ": not a whole number";
    if (key == "best") {
        return ParseFloat(value, f) ? (d.SetBest(f), "")
                                    : pair + ": needs a finite number of metres";
    }
    if (key == "mundo") {
        // The game unlocks at most the guns it has: a larger count reads back as that many.
        if (!ParseInt(value, i) || i < 1 || i > kickback::kGunCount)
            return pair + ": needs a whole number from 1 to " + std::to_string(kickback::kGunCount);
        d.SetMundo(i);
        return {};
    }
    if (key == "arma") {
        // Checked against mundo once every pair is applied.
        if (!ParseInt(value, i)) return pair + ": not a whole number";
        d.SetArma(i);
        return {};
    }
    if (key == "counts" || key == "values" || key == "prices" || key == "guns") {
        if (!ParseList(value, list)) return pair + ": needs whole numbers separated by commas";
        // The game reads each array at its own length: the positions it has, no more (a longer
        // list would be cut on the next read), and a shorter one takes the defaults for the rest.
        const std::vector<int32_t> defaults = key == "counts"   ? GameData::DefaultCantUpdateGuns()
                                              : key == "values" ? GameData::DefaultUpdateGuns()
                                              : key == "prices" ? GameData::DefaultPrecios()
                                                                : GameData::DefaultGuns();
        if (list.size() > defaults.size()) {
            return std::string(key) + "=...: needs at most " + std::to_string(defaults.size()) +
                   " whole numbers, not " + std::to_string(list.size());
        }
        for (size_t k = list.size(); k < defaults.size(); ++k)
            list.push_back(defaults[k]);
        if (key == "counts") d.SetCantUpdateGuns(list);
        if (key == "values") d.SetUpdateGuns(list);
        if (key == "prices") d.SetPrecios(list);
        if (key == "guns") d.SetGunsArray(list);
        return {};
    }
    return "unknown key: " + std::string(key);
}

// The game unlocks guns 1 to mundo and has kGunCount of them; any other selection it would
// bring back into range on its next read.
std::string CheckSelection(const GameData& d) {
    const int last = std::min(d.Mundo(), kickback::kGunCount);
    if (d.Arma() >= 1 && d.Arma() <= last) return {};
    return "arma=" + std::to_string(d.Arma()) + ": needs a gun from 1 to " + std::to_string(last) +
           " (mundo is " + std::to_string(d.Mundo()) + ")";
}

// Whatever the game would change on its next read is refused, so that the record the tool writes
// is the one the game plays: the record is read back as the game reads it and must come back
// the same.
std::string CheckKeptAsItIs(const GameData& d) {
    auto back = kickback::DecodeGameData(kickback::EncodeGameData(d));
    if (!back) return "the record would not load: " + back.error();
    if (back.value() == d) return {};
    const GameData& read = back.value();
    std::string changed;
    auto note = [&](const char* key, auto set, auto got) {
        if (set != got && changed.empty())
            changed = std::string(key) + "=" + std::to_string(set) +
                      ": the game would read it as " + std::to_string(got);
    };
    note("level", d.Level(), read.Level());
    note("coins", d.Coins(), read.Coins());
    note("best", d.Best(), read.Best());
    note("mundo", d.Mundo(), read.Mundo());
    note("arma", d.Arma(), read.Arma());
    return changed.empty() ? "the game would read the record otherwise than it is set" : changed;
}

int Save(const std::string& path, const GameData& d) {
    std::string why;
    if (kickback::SaveGameData(path, d, why)) return 0;
    std::fprintf(stderr, "kickback-save: cannot write %s: %s\n", path.c_str(), why.c_str());
    return 1;
}

// A running game holds its data folder and writes its whole record at every save: a change made
// under it would be lost, so the tool refuses.
bool FolderFree(const std::string& path, kb::LockAttempt& attempt) {
    // The folder a save link leads into too: a game may be running there.
    attempt = kb::TryLockFoldersOf(path);
    if (attempt.lock.Held()) return true;
    if (attempt.busy) {
        std::fprintf(stderr, "kickback-save: a game is running on %s; close it first\n",
                     attempt.busyFolder.c_str());
    } else {
        std::fprintf(stderr, "kickback-save: cannot use the folder of %s: %s\n", path.c_str(),
                     attempt.reason.c_str());
    }
    return false;
}

int Set(const std::string& path, const std::vector<std::string>& args) {
    // Check every pair before touching the file.
    std::vector<std::pair<std::string, std::string>> pairs;
    GameData scratch;
    for (const std::string& a : args) {
        const size_t eq = a.find('=');
        if (eq == std::string::npos) return Usage("expected key=value, got " + a);
        pairs.emplace_back(a.substr(0, eq), a.substr(eq + 1));
        if (std::string why = Apply(scratch, pairs.back().first, pairs.back().second);
            !why.empty()) {
            return Usage(why);
        }
    }
    kb::LockAttempt lock;
    if (!FolderFree(path, lock)) return 1;
    // A missing file starts from a new record; one that exists but does not load is left alone
    // rather than overwritten.
    GameData d;
    if (kb::Exists(path)) {
        auto r = kickback::ReadGameDataFile(path);
        if (!r) {
            std::printf("cannot load %s: %s\n", path.c_str(), r.error().c_str());
            return 1;
        }
        d = std::move(r).value();
    }
    for (const auto& [key, value] : pairs)
        Apply(d, key, value);
    if (std::string why = CheckSelection(d); !why.empty()) return Usage(why);
    if (std::string why = CheckKeptAsItIs(d); !why.empty()) return Usage(why);
    return Save(path, d);
}

// CLI11's reasons on one line.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Shows, creates and edits Kickback save files.", "kickback-save"};
    app.footer(kKeys);
    app.require_subcommand(1);
    std::string file;
    std::vector<std::string> pairs;
    CLI::App* show = app.add_subcommand("show", "print every field of FILE");
    show->add_option("FILE", file, "the save file")->required();
    bool force = false;
    CLI::App* create = app.add_subcommand("new", "write a new record to FILE");
    create->add_option("FILE", file, "the save file")->required();
    create->add_flag("--force", force, "replace FILE when it exists");
    CLI::App* set = app.add_subcommand("set", "change fields of FILE (a new record if missing)");
    set->add_option("FILE", file, "the save file")->required();
    set->add_option("pairs", pairs, "key=value ...")->required()->type_name("KEY=VALUE");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Usage(OneLine(e.what()));
    }

    if (show->parsed()) {
        auto r = kickback::ReadGameDataFile(file);
        if (!r) {
            std::printf("cannot load %s: %s\n", file.c_str(), r.error().c_str());
            return 1;
        }
        Show(r.value());
        return 0;
    }
    if (create->parsed()) {
        kb::LockAttempt lock;
        if (!FolderFree(file, lock)) return 1;
        if (kb::Exists(file) && !force) {
            std::fprintf(stderr, "kickback-save: %s exists; give --force to replace it\n",
                         file.c_str());
            return 1;
        }
        return Save(file, GameData{});
    }
    return Set(file, pairs);
}
