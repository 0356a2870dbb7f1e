/*
 * Works out medals from distances and keeps each gun's best and medal in one small file.
 * RecordGunRun loads the table, raises the entry of the gun flown and writes the whole table back,
 * while ReadGunMarks only reads it. Guns are numbered from 1 and entries from 0, so ValidGun has
 * to pass before a gun number is used as an index.
 */
#include "game/replay/gun_marks.hpp"

#include <cmath>

#include "game/data/bytes.hpp"
#include "game/replay/beside_save.hpp"
#include "platform/files/files.hpp"

namespace kickback {

namespace {

constexpr char kMagic[4] = {'K', 'B', 'G', 'N'};
constexpr uint16_t kFormat = 1;

bool ValidGun(int gun) {
    return gun >= 1 && gun <= kGunCount;
}

}  // namespace

Medal MedalFor(int gun, float metres) {
    // Written as !(metres > 0) so that NaN is turned away too; metres <= 0 would let it through.
    if (!ValidGun(gun) || !(metres > 0)) return Medal::None;
    const auto& m = kMedalMetres[static_cast<size_t>(gun - 1)];
    Medal got = Medal::None;
    // Each gun's distances rise, so the last one reached decides: gun 1 at 450 m passes 150 and
    // 400 but not 800, which gives Silver.
    for (size_t i = 0; i < m.size(); ++i)
        if (metres >= static_cast<float>(m[i])) got = static_cast<Medal>(i + 1);
    return got;
}

std::optional<int> NextMedalMetres(int gun, Medal earned) {
    // A medal's number is also the index of the one after it: None (0) leads to bronze, Silver (2)
    // to gold, and Gold (3) is past the end.
    const auto next = static_cast<size_t>(earned);
    if (!ValidGun(gun) || next >= 3) return std::nullopt;
    return kMedalMetres[static_cast<size_t>(gun - 1)][next];
}

const char* MedalName(Medal m) {
    switch (m) {
        case Medal::Bronze:
            return "BRONZE";
        case Medal::Silver:
            return "SILVER";
        case Medal::Gold:
            return "GOLD";
        case Medal::None:
            break;
    }
    return "";
}

std::vector<uint8_t> EncodeGunMarks(const GunMarkTable& table) {
    ByteWriter w;
    w.Var(table.size());
    for (const GunMarks& g : table) {
        w.F32(g.best);
        w.U8(static_cast<uint8_t>(g.medal));
    }
    return WrapSmallFile(kMagic, kFormat, w.bytes);
}

std::optional<GunMarkTable> DecodeGunMarks(std::span<const uint8_t> bytes) {
    auto payload = UnwrapSmallFile(bytes, kMagic, kFormat);
    if (!payload) return std::nullopt;
    ByteReader r(*payload);
    // One entry a gun: a file of another count is another game's.
    if (r.Var(kGunCount) != kGunCount) return std::nullopt;
    GunMarkTable table;
    for (GunMarks& g : table) {
        g.best = r.F32();
        const uint8_t medal = r.U8();
        // Checked before the cast below, so no number outside Medal enters the table.
        if (!std::isfinite(g.best) || g.best < 0 || g.best >= 1e9f || medal > 3)
            return std::nullopt;
        g.medal = static_cast<Medal>(medal);
    }
    if (!r.Ok() || !r.AtEnd()) return std::nullopt;
    return table;
}

GunMarkTable ReadGunMarks(const std::string& path) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    if (!bytes) return {};
    return DecodeGunMarks(*bytes).value_or(GunMarkTable{});
}

GunRunResult RecordGunRun(const std::string& path, int gun, float metres) {
    GunRunResult out;
    // Keeps to the bounds DecodeGunMarks checks, so a distance stored here does not get the file
    // refused at the next read.
    if (!ValidGun(gun) || !std::isfinite(metres) || metres <= 0 || metres >= 1e9f) return out;
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    std::optional<GunMarkTable> old;
    if (bytes) old = DecodeGunMarks(*bytes);
    const bool readable = !refused && (!bytes || old);
    GunMarkTable table = old.value_or(GunMarkTable{});
    GunMarks& g = table[static_cast<size_t>(gun - 1)];
    if (metres > g.best) {
        g.best = metres;
        out.newBest = true;
    }
    const Medal earned = MedalFor(gun, metres);
    // Medals compare by their numbers and never go down. A run can skip one: gun 1 with Bronze
    // that flies 900 m gets Gold, and only Gold is reported.
    if (earned > g.medal) {
        g.medal = earned;
        out.medal = earned;
    }
    if (out.newBest || out.medal != Medal::None)
        kb::ReplaceKeptFile(path, EncodeGunMarks(table), readable);
    return out;
}

}  // namespace kickback
