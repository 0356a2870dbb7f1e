// kickback-save: shows, creates and edits save files from the command line.
//
//   kickback-save show FILE
//   kickback-save new FILE
//   kickback-save set FILE key=value ...
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "game/data/game_data.hpp"
#include "game/data/save_file.hpp"

namespace {

using kickback::GameData;

constexpr const char* kUsage = "usage: kickback-save show FILE | new FILE | set FILE key=value ...";

int Usage(const std::string& why = {}) {
    if (!why.empty()) std::fprintf(stderr, "kickback-save: %s\n", why.c_str());
    std::fprintf(stderr, "%s\n", kUsage);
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
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool ParseBool(std::string_view s, bool& out) {
    if (s != "0" && s != "1") return false;
    out = s == "1";
    return true;
}

bool ParseFloat(std::string_view s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size();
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

// Applies one key=value; false when the key is unknown or the value malformed.
bool Apply(GameData& d, std::string_view key, std::string_view value) {
    int32_t i = 0;
    bool b = false;
    float f = 0;
    std::vector<int32_t> list;
    if (key == "level" && ParseInt(value, i)) return d.SetLevel(i), true;
    if (key == "music" && ParseBool(value, b)) return d.SetMusicOn(b), true;
    if (key == "sound" && ParseBool(value, b)) return d.SetSoundOn(b), true;
    if (key == "coins" && ParseInt(value, i)) return d.SetCoins(i), true;
    if (key == "best" && ParseFloat(value, f)) return d.SetBest(f), true;
    if (key == "mundo" && ParseInt(value, i)) return d.SetMundo(i), true;
    if (key == "arma" && ParseInt(value, i)) return d.SetArma(i), true;
    if (key == "vibrate" && ParseBool(value, b)) return d.SetVibrate(b), true;
    if (key == "counts" && ParseList(value, list)) return d.SetCantUpdateGuns(list), true;
    if (key == "values" && ParseList(value, list)) return d.SetUpdateGuns(list), true;
    if (key == "prices" && ParseList(value, list)) return d.SetPrecios(list), true;
    if (key == "guns" && ParseList(value, list)) return d.SetGunsArray(list), true;
    return false;
}

int Save(const std::string& path, const GameData& d) {
    if (kickback::SaveGameData(path, d)) return 0;
    std::fprintf(stderr, "kickback-save: cannot write %s\n", path.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) return Usage();
    const std::string& command = args[0];
    const std::string& path = args[1];

    if (command == "show" && args.size() == 2) {
        auto r = kickback::ReadGameDataFile(path);
        if (!r) {
            std::printf("cannot load %s: %s\n", path.c_str(), r.error().c_str());
            return 1;
        }
        Show(r.value());
        return 0;
    }
    if (command == "new" && args.size() == 2) return Save(path, GameData{});
    if (command == "set" && args.size() >= 3) {
        // Check every pair before touching the file.
        std::vector<std::pair<std::string, std::string>> pairs;
        for (size_t k = 2; k < args.size(); ++k) {
            const size_t eq = args[k].find('=');
            if (eq == std::string::npos) return Usage("expected key=value, got " + args[k]);
            pairs.emplace_back(args[k].substr(0, eq), args[k].substr(eq + 1));
            GameData scratch;
            if (!Apply(scratch, pairs.back().first, pairs.back().second)) {
                return Usage("bad key or value: " + args[k]);
            }
        }
        // A missing file starts from a new record; one that exists but does not load is left
        // alone rather than overwritten.
        GameData d;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) {
            auto r = kickback::ReadGameDataFile(path);
            if (!r) {
                std::printf("cannot load %s: %s\n", path.c_str(), r.error().c_str());
                return 1;
            }
            d = std::move(r).value();
        }
        for (const auto& [key, value] : pairs)
            Apply(d, key, value);
        return Save(path, d);
    }
    return Usage();
}
