// The coins of a run that has ended and not yet been paid, kept in a small file beside the save
// so that no way of stopping the game (a kill from the task list, a crash, a flat battery) loses
// them or pays them twice.
//
// The file is written when the run ends, before anything else is saved, and removed once the
// record that holds the payment is safely on disk. A start that finds the file settles it by
// comparing the loaded balance with the one the run ended with: still that balance, the run was
// never paid and is paid now; that balance plus the single or the double amount, the payment
// reached the record and only the file was left behind. The save file's format is unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.hpp"

namespace kickback {

inline constexpr std::string_view kPendingPayoutFileName = "/pending-payout.dat";
// The file is 24 bytes; anything longer than this is not one of ours and is not even read.
inline constexpr size_t kMaxPendingPayoutBytes = 64;

struct PendingPayout {
    int32_t coinsBefore = 0;  // the balance when the run ended
    int32_t amount = 0;       // the run's coins, once
    bool doubled = false;     // the double-coins video was watched to its reward

    // The balance once this payout has been made, stopping at the largest the record holds.
    int32_t PaidBalance() const;
    bool operator==(const PendingPayout&) const = default;
};

// The data folder followed by kPendingPayoutFileName, or empty when there is no data folder.
std::string PendingPayoutPath();

// A small file (game/data/bytes.hpp), 24 bytes, little-endian: "KBPP", version (uint16, 1), then
// 0 (uint16), coinsBefore (int32), amount (int32), doubled (uint8, 0 or 1), three zero bytes,
// then the CRC-32 of the 20 bytes before it.
std::vector<uint8_t> EncodePendingPayout(const PendingPayout& payout);
// Nothing unless the bytes are exactly such a file of a version we know, with a matching
// checksum, an amount of at least 0 and every padding byte zero.
std::optional<PendingPayout> DecodePendingPayout(std::span<const uint8_t> bytes);

// Written atomically and durably, as the save file is: on failure the old file stays whole. A
// link at the path to something that is not a payout is left alone (kb::ReplaceKeptFile).
bool WritePendingPayout(const std::string& path, const PendingPayout& payout);

enum class PendingRead {
    None,     // no file: nothing is owed
    Owed,     // a payout to settle
    Refused,  // a file that is not a payout we can trust (moved aside, never paid)
};
struct PendingPayoutFile {
    PendingRead status = PendingRead::None;
    PendingPayout payout;
};
PendingPayoutFile ReadPendingPayout(const std::string& path);
// True when no file is left at the path (or its removal is queued after the saves before it). A
// link to something that is not a payout stays. With `onceSaved`, the file stays when that save
// failed: the payout it stands for did not reach the record.
bool RemovePendingPayout(const std::string& path, const kb::SaveOutcome& onceSaved = {});

enum class Settlement {
    Pay,          // the record still holds the balance the run ended with
    AlreadyPaid,  // the record holds the balance after a single or a double payment
    Unrelated,    // the record moved on in some other way: paying could pay twice
};
Settlement Judge(int32_t coinsNow, const PendingPayout& payout);

}  // namespace kickback
