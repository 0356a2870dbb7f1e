/*
 * Turns a replay code into a run record, or into a status and a sentence at the first rule it
 * breaks. Text that cannot be read answers 400; a run the board does not take answers 422.
 * CodeCheck::run is set just when the run passed, so callers test that. Nothing is replayed here:
 * the checks compare recorded fields.
 */
#include "app/board/run_checks.hpp"

#include <algorithm>

#include "game/data/bytes.hpp"
#include "game/data/daily_loadout.hpp"
#include "game/replay/beside_save.hpp"

namespace kickback::board {

namespace {

constexpr const char* kCodePrefix = "KB1-";

CodeCheck Refuse(int status, std::string error) {
    return {std::nullopt, status, std::move(error)};
}

}  // namespace

std::string LoadoutError(const RunRecord& run) {
    const DailyLoadout want = DailyLoadoutOf(run.day);
    bool same = run.gun == want.gun;
    for (size_t s = 0; s < want.updates.size(); ++s)
        same = same && run.updates[s] == want.updates[s];
    if (same) return {};
    return "this run was not flown with the day's gun and upgrades";
}

CodeCheck CheckCode(const std::string& code, int32_t day) {
    if (code.rfind(kCodePrefix, 0) != 0)
        return Refuse(400, "that is not a replay code (they begin with KB1-)");
    std::optional<std::vector<uint8_t>> bytes = Base64UrlDecode(code.substr(4));
    if (!bytes) return Refuse(400, "the replay code is damaged");
    RunDecode decoded = DecodeRun(*bytes);
    if (!decoded.run) {
        // A run of another version is refused as such, not as damaged: its header says by
        // what it was recorded. Where it was recorded does not matter: every platform steps
        // alike, so every platform's runs are read.
        ByteReader head(*bytes);
        // The fields are read in their stored order, so the platform has to be read past to reach
        // the version.
        head.Skip(4);
        const uint16_t format = head.U16();
        head.Text(32);  // the platform
        const std::string version = head.Text(32);
        // Encoding an empty record shows this build's own header: four magic bytes, then the
        // format, low byte first. Bytes 2 and 1 would mean 2 | (1 << 8) = 258.
        const std::vector<uint8_t> ours = EncodeRun(RunRecord{}, false);
        const uint16_t ourFormat = static_cast<uint16_t>(ours[4] | (ours[5] << 8));
        const bool ourMagic =
            bytes->size() >= 4 && std::equal(ours.begin(), ours.begin() + 4, bytes->begin());
        // After a failed read or under a foreign magic the version text proves nothing, and the
        // code counts as unreadable.
        if (ourMagic && head.Ok() && (version != ThisVersion() || format != ourFormat))
            return Refuse(422, "this board checks runs of version " + ThisVersion() +
                                   "; this run is from version " + version);
        return Refuse(400, "the replay code cannot be read: " + decoded.error);
    }
    RunRecord& run = *decoded.run;
    if (!run.daily) return Refuse(422, "this is not a daily run");
    if (run.day != day)
        return Refuse(
            422, "this is the daily run of " + FormatDay(run.day) + ", not of " + FormatDay(day));
    if (!run.ended) return Refuse(422, "this run did not end");
    // The bound is 60 * 60 * 20 = 72000 frames, itself still accepted.
    if (run.frames > kMaxBoardFrames)
        return Refuse(422, "this run is longer than any daily run can be");
    if (run.pauses.size() > kMaxBoardPauses)
        return Refuse(422, "this run was paused more often than the board replays");
    // run.day equals `day` by now, so this compares with the loadout of the requested day.
    if (std::string why = LoadoutError(run); !why.empty()) return Refuse(422, std::move(why));
    return {std::move(decoded.run), 0, {}};
}

}  // namespace kickback::board
