/*
 * Packs a finished run's unpaid coins into a fixed 24-byte file, reads it back with strict checks,
 * and decides from a loaded balance whether they are still owed. Reading, writing and removing
 * share one decoder as the test of what counts as a payout. Judge touches no file: it only
 * compares balances, and acting on its answer is left to the caller.
 */
#include "game/data/pending_payout.hpp"

#include "game/data/bytes.hpp"
#include "game/data/game_data.hpp"
#include "platform/files/files.hpp"

namespace kickback {

namespace {

constexpr char kMagic[4] = {'K', 'B', 'P', 'P'};
constexpr uint16_t kVersion = 1;
// Magic 4, version 2, payload 14 and checksum 4.
constexpr size_t kFileBytes = 24;

}  // namespace

int32_t PendingPayout::PaidBalance() const {
    // Widened before doubling: 2000000000 plus twice 100000000 would overflow int32, and stops at
    // 2147483647 instead.
    return Saturated(int64_t{coinsBefore} + int64_t{amount} * (doubled ? 2 : 1));
}

std::string PendingPayoutPath() {
    const std::string folder = kb::PersistentDataPath();
    return folder.empty() ? std::string() : folder + std::string(kPendingPayoutFileName);
}

std::vector<uint8_t> EncodePendingPayout(const PendingPayout& payout) {
    ByteWriter w;
    w.U16(0);
    w.I32(payout.coinsBefore);
    w.I32(payout.amount);
    w.U8(payout.doubled ? 1 : 0);
    w.Raw("\0\0\0", 3);
    return WrapSmallFile(kMagic, kVersion, w.bytes);
}

std::optional<PendingPayout> DecodePendingPayout(std::span<const uint8_t> bytes) {
    if (bytes.size() != kFileBytes) return std::nullopt;
    auto payload = UnwrapSmallFile(bytes, kMagic, kVersion);
    if (!payload) return std::nullopt;
    ByteReader r(*payload);
    const uint16_t reserved = r.U16();
    PendingPayout p;
    p.coinsBefore = r.I32();
    p.amount = r.I32();
    const uint8_t doubled = r.U8();
    // The reads stop at the first nonzero byte, leaving the reader short of the end, but the file
    // is refused then anyway.
    const bool padded = r.U8() == 0 && r.U8() == 0 && r.U8() == 0;
    if (!r.Ok() || !r.AtEnd() || reserved != 0 || doubled > 1 || !padded || p.amount < 0)
        return std::nullopt;
    p.doubled = doubled == 1;
    return p;
}

namespace {

// Nothing at the path, or a payout of ours: the file may be written and removed. Anything else
// behind a link is somebody's file (see kb::ReplaceKeptFile).
bool OursOrNothing(const std::string& path) {
    kb::FileRead file = kb::ReadFile(path, kMaxPendingPayoutBytes);
    return file.status == kb::ReadStatus::Missing ||
           (file.status == kb::ReadStatus::Ok && DecodePendingPayout(file.bytes));
}

}  // namespace

bool WritePendingPayout(const std::string& path, const PendingPayout& payout) {
    if (path.empty()) return false;
    return kb::ReplaceKeptFile(path, EncodePendingPayout(payout), OursOrNothing(path));
}

PendingPayoutFile ReadPendingPayout(const std::string& path) {
    if (path.empty()) return {};
    kb::FileRead file = kb::ReadFile(path, kMaxPendingPayoutBytes);
    if (file.status == kb::ReadStatus::Missing) return {};
    if (file.status == kb::ReadStatus::Ok) {
        if (auto p = DecodePendingPayout(file.bytes)) return {PendingRead::Owed, *p};
    }
    // Not ours, damaged, or not a file at all: kept aside for a person to look at, never paid.
    if (file.status != kb::ReadStatus::NotRegular) kb::SetAsideRefused(path);
    return {PendingRead::Refused, {}};
}

bool RemovePendingPayout(const std::string& path, const kb::SaveOutcome& onceSaved) {
    if (path.empty()) return true;
    // Only a link gets this check; a plain file at the path goes on to removal without being read.
    if (kb::IsLink(path) && !OursOrNothing(path)) {
        kb::LeftAsLink(path);
        return false;
    }
    return kb::RemoveFile(path, onceSaved);
}

Settlement Judge(int32_t coinsNow, const PendingPayout& payout) {
    // With 500 before and 40 earned, 500 pays, 540 or 580 is already paid, and 600 is unrelated.
    // Testing for the unpaid balance first means an amount of 0 gives Pay, which adds nothing.
    if (coinsNow == payout.coinsBefore) return Settlement::Pay;
    // Both rates are tried whatever the payout's own flag says.
    PendingPayout once = payout, twice = payout;
    once.doubled = false;
    twice.doubled = true;
    if (coinsNow == once.PaidBalance() || coinsNow == twice.PaidBalance())
        return Settlement::AlreadyPaid;
    return Settlement::Unrelated;
}

}  // namespace kickback
