// The daily board's two files beside the save, framed, checked and replaced like the others
// (game/replay/beside_save.hpp): who this install is on the board, and the runs waiting to be
// sent.
//
//   board.kbid  "KBID"  u8 length + install id (32 hex digits), u8 length + board name
//   board.kbqu  "KBQU"  varint count (at most kQueueKept), then per run: i32 day, varint length
//                        + replay code
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kickback {

inline constexpr const char* kBoardIdFile = "board.kbid";
inline constexpr const char* kBoardQueueFile = "board.kbqu";

struct BoardIdentity {
    std::string install;  // 32 lowercase hex digits
    std::string name;     // "Swift Otter 417"
    bool operator==(const BoardIdentity&) const = default;
};
std::vector<uint8_t> EncodeBoardIdentity(const BoardIdentity& id);
// Nothing unless the id and the name are both well formed.
std::optional<BoardIdentity> DecodeBoardIdentity(std::span<const uint8_t> bytes);
// The install's identity; on the first start (or when the file is refused, which is moved
// aside) a new one is drawn and written.
BoardIdentity LoadOrMakeBoardIdentity(const std::string& path);
bool WriteBoardIdentity(const std::string& path, const BoardIdentity& id);

// A finished daily run waiting for the board.
struct QueuedRun {
    int32_t day = 0;
    std::string code;  // as `kickback --replay-code-of` prints it
    bool operator==(const QueuedRun&) const = default;
};
inline constexpr size_t kQueueKept = 32;
inline constexpr size_t kMaxQueuedCode = 8 * 1024;  // the board takes no larger body
std::vector<uint8_t> EncodeRunQueue(const std::vector<QueuedRun>& runs);
std::optional<std::vector<QueuedRun>> DecodeRunQueue(std::span<const uint8_t> bytes);
// Missing or refused: empty.
std::vector<QueuedRun> ReadRunQueue(const std::string& path);
// Writes the queue (the latest kQueueKept), moving a refused file aside first.
bool WriteRunQueue(const std::string& path, const std::vector<QueuedRun>& runs);

}  // namespace kickback
