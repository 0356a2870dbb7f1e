#include "game/data/pending_payout.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/files/files.hpp"

namespace kickback {

namespace {

constexpr std::array<uint8_t, 4> kMagic{'K', 'B', 'P', 'P'};
constexpr uint16_t kVersion = 1;
constexpr size_t kBodyBytes = 20;
constexpr size_t kFileBytes = kBodyBytes + 4;

uint32_t Crc32(std::span<const uint8_t> bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

uint32_t GetU32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

int32_t AsInt32(uint32_t v) {
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

int32_t Saturated(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

int32_t PendingPayout::PaidBalance() const {
    const int64_t paid = static_cast<int64_t>(amount) * (doubled ? 2 : 1);
    return Saturated(static_cast<int64_t>(coinsBefore) + paid);
}

std::string PendingPayoutPath() {
    const std::string folder = kb::PersistentDataPath();
    return folder.empty() ? std::string() : folder + std::string(kPendingPayoutFileName);
}

std::vector<uint8_t> EncodePendingPayout(const PendingPayout& payout) {
    std::vector<uint8_t> out(kMagic.begin(), kMagic.end());
    out.push_back(static_cast<uint8_t>(kVersion & 0xFF));
    out.push_back(static_cast<uint8_t>(kVersion >> 8));
    out.push_back(0);
    out.push_back(0);
    PutU32(out, static_cast<uint32_t>(payout.coinsBefore));
    PutU32(out, static_cast<uint32_t>(payout.amount));
    out.push_back(payout.doubled ? 1 : 0);
    out.insert(out.end(), 3, 0);
    PutU32(out, Crc32(out));
    return out;
}

std::optional<PendingPayout> DecodePendingPayout(std::span<const uint8_t> b) {
    if (b.size() != kFileBytes) return std::nullopt;
    if (!std::equal(kMagic.begin(), kMagic.end(), b.begin())) return std::nullopt;
    const uint16_t version = static_cast<uint16_t>(b[4] | b[5] << 8);
    if (version != kVersion || b[6] != 0 || b[7] != 0) return std::nullopt;
    if (GetU32(b, kBodyBytes) != Crc32(b.first(kBodyBytes))) return std::nullopt;
    if (b[16] > 1 || b[17] != 0 || b[18] != 0 || b[19] != 0) return std::nullopt;
    PendingPayout p;
    p.coinsBefore = AsInt32(GetU32(b, 8));
    p.amount = AsInt32(GetU32(b, 12));
    p.doubled = b[16] == 1;
    if (p.amount < 0) return std::nullopt;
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

bool RemovePendingPayout(const std::string& path) {
    if (path.empty()) return true;
    if (kb::IsLink(path) && !OursOrNothing(path)) {
        kb::LeftAsLink(path);
        return false;
    }
    kb::RemoveLeftoverTemp(path);
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

Settlement Judge(int32_t coinsNow, const PendingPayout& payout) {
    if (coinsNow == payout.coinsBefore) return Settlement::Pay;
    PendingPayout once = payout, twice = payout;
    once.doubled = false;
    twice.doubled = true;
    if (coinsNow == once.PaidBalance() || coinsNow == twice.PaidBalance())
        return Settlement::AlreadyPaid;
    return Settlement::Unrelated;
}

}  // namespace kickback
