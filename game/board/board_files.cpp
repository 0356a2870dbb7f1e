/*
 * Turns the install's identity and the queue of unsent runs into framed bytes and back, and keeps
 * each in its own file. Decoding is all or nothing: one bad field, or a byte left over, refuses
 * the whole file. The writers first load and decode what is on disk, because kb::ReplaceKeptFile
 * is told whether the file it replaces was readable.
 */
#include "game/board/board_files.hpp"

#include "game/data/board_name.hpp"
#include "game/data/bytes.hpp"
#include "game/replay/beside_save.hpp"
#include "platform/files/files.hpp"

namespace kickback {

namespace {

constexpr char kIdMagic[4] = {'K', 'B', 'I', 'D'};
constexpr char kQueueMagic[4] = {'K', 'B', 'Q', 'U'};
constexpr uint16_t kIdFormat = 1, kQueueFormat = 1;

// The prefix alone is four characters, so the minimum of five asks for at least one more after it.
// The whole code is limited to letters, digits, '-' and '_'.
bool CodeText(const std::string& code) {
    if (code.size() < 5 || code.size() > kMaxQueuedCode || code.rfind("KB1-", 0) != 0) return false;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_'))
            return false;
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeBoardIdentity(const BoardIdentity& id) {
    ByteWriter w;
    w.Text(id.install);
    w.Text(id.name);
    return WrapSmallFile(kIdMagic, kIdFormat, w.bytes);
}

std::optional<BoardIdentity> DecodeBoardIdentity(std::span<const uint8_t> bytes) {
    auto payload = UnwrapSmallFile(bytes, kIdMagic, kIdFormat);
    if (!payload) return std::nullopt;
    ByteReader r(*payload);
    BoardIdentity id;
    id.install = r.Text(kInstallIdLength);
    id.name = r.Text(64);
    if (!r.Ok() || !r.AtEnd() || !IsInstallId(id.install) || !IsBoardName(id.name))
        return std::nullopt;
    return id;
}

BoardIdentity LoadOrMakeBoardIdentity(const std::string& path) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    std::optional<BoardIdentity> id;
    if (bytes) id = DecodeBoardIdentity(*bytes);
    if (id) return *id;
    BoardIdentity made{DrawInstallId(), DrawBoardName()};
    // The last argument is true only when there was nothing to load; bytes that loaded but did not
    // decode make it false, as a refused load does. The new identity is returned whether or not
    // the write succeeded.
    kb::ReplaceKeptFile(path, EncodeBoardIdentity(made), !refused && !bytes);
    return made;
}

bool WriteBoardIdentity(const std::string& path, const BoardIdentity& id) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    const bool readable = !refused && (!bytes || DecodeBoardIdentity(*bytes));
    return kb::ReplaceKeptFile(path, EncodeBoardIdentity(id), readable);
}

std::vector<uint8_t> EncodeRunQueue(const std::vector<QueuedRun>& runs) {
    ByteWriter w;
    // The latest kQueueKept, fewer when their codes would not fit in a small file.
    size_t from = runs.size() > kQueueKept ? runs.size() - kQueueKept : 0;
    size_t bytes = 0;
    for (size_t i = from; i < runs.size(); ++i)
        bytes += runs[i].code.size() + 8;
    // Drops the oldest runs first until the rest fit; the 8 per run leaves room for the four-byte
    // day and the length. With 40 runs `from` starts at 8, and each run dropped here moves it up
    // by one.
    while (from < runs.size() && bytes + 64 > kMaxSmallFile)
        bytes -= runs[from++].code.size() + 8;
    w.Var(runs.size() - from);
    for (size_t i = from; i < runs.size(); ++i) {
        w.I32(runs[i].day);
        w.Var(runs[i].code.size());
        w.Raw(runs[i].code.data(), runs[i].code.size());
    }
    return WrapSmallFile(kQueueMagic, kQueueFormat, w.bytes);
}

std::optional<std::vector<QueuedRun>> DecodeRunQueue(std::span<const uint8_t> bytes) {
    auto payload = UnwrapSmallFile(bytes, kQueueMagic, kQueueFormat);
    if (!payload) return std::nullopt;
    ByteReader r(*payload);
    const uint64_t n = r.Var(kQueueKept);
    std::vector<QueuedRun> runs;
    for (uint64_t i = 0; r.Ok() && i < n; ++i) {
        QueuedRun q;
        q.day = r.I32();
        const uint64_t length = r.Var(kMaxQueuedCode);
        // Testing Ok() for every byte ends the loop at the first failed read, so a cut-off file
        // does not run on to the stated length.
        for (uint64_t k = 0; r.Ok() && k < length; ++k)
            q.code += static_cast<char>(r.U8());
        if (!r.Ok() || q.day < 0 || !CodeText(q.code)) return std::nullopt;
        runs.push_back(std::move(q));
    }
    // A count of zero comes back as an empty vector, not as nothing; WriteRunQueue relies on that
    // to tell an empty queue from an unreadable one.
    if (!r.Ok() || !r.AtEnd()) return std::nullopt;
    return runs;
}

std::vector<QueuedRun> ReadRunQueue(const std::string& path) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    if (!bytes) return {};
    return DecodeRunQueue(*bytes).value_or(std::vector<QueuedRun>{});
}

bool WriteRunQueue(const std::string& path, const std::vector<QueuedRun>& runs) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    const bool readable = !refused && (!bytes || DecodeRunQueue(*bytes));
    return kb::ReplaceKeptFile(path, EncodeRunQueue(runs), readable);
}

}  // namespace kickback
