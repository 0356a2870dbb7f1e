// Little-endian byte writing and bounded reading for the small files the game keeps in its data
// folder, a CRC-32 to tell a damaged file, the frame those files share, and base64url for text
// that travels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kickback {

uint32_t Crc32(std::span<const uint8_t> bytes);

std::string Base64UrlEncode(std::span<const uint8_t> bytes);
// Nothing for a character outside the alphabet or a length no encoding has.
std::optional<std::vector<uint8_t>> Base64UrlDecode(const std::string& text);

struct ByteWriter {
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { Le(v, 2); }
    void U32(uint32_t v) { Le(v, 4); }
    void U64(uint64_t v) { Le(v, 8); }
    void I32(int32_t v) { Le(static_cast<uint32_t>(v), 4); }
    void F32(float v);
    // 7 bits a byte, lowest first; the high bit says another byte follows.
    void Var(uint64_t v);
    void Text(const std::string& s);
    void Raw(const void* p, size_t n);

private:
    void Le(uint64_t v, int n);
};

// Every read is checked against the end; once a read fails, Ok() stays false and every later
// read gives 0, so a decoder can read a whole layout and test once.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return at_ == bytes_.size(); }
    void Skip(size_t n);
    uint8_t U8() { return static_cast<uint8_t>(Le(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Le(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Le(4)); }
    uint64_t U64() { return Le(8); }
    int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(Le(4))); }
    float F32();
    // Fails past `max` or past ten bytes.
    uint64_t Var(uint64_t max);
    // Fails past `maxLength` bytes.
    std::string Text(size_t maxLength);

private:
    uint64_t Le(int n);
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// ---- the frame every small file shares: magic, u16 format, payload, CRC-32 of all before ----
std::vector<uint8_t> WrapSmallFile(const char magic[4], uint16_t format,
                                   std::span<const uint8_t> payload);
// The payload, when the magic, the format and the checksum are right and the file is small.
std::optional<std::vector<uint8_t>> UnwrapSmallFile(std::span<const uint8_t> bytes,
                                                    const char magic[4], uint16_t format);
inline constexpr size_t kMaxSmallFile = 64 * 1024;

}  // namespace kickback
