/*
 * Converts between values and bytes, and puts a checked frame round a payload. ByteWriter appends
 * to its vector and ByteReader walks a span it does not own, so the bytes must outlive the reader;
 * reads must follow the order and widths of the writes. WrapSmallFile and UnwrapSmallFile build on
 * both, with Crc32 as the last field. Values are put together by shifts, so the layout does not
 * depend on the machine's byte order.
 */
#include "game/data/bytes.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace kickback {

namespace {

// A character's position is its value, and Sextet spells out the same order by hand: change both
// together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Slicing by eight: table k gives the CRC of a byte followed by k zero bytes, so eight bytes
// are folded in with eight lookups and no dependency between them.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

CrcTables MakeCrcTables() {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // Each table takes the one before it a zero byte further, so table 0 must be complete first.
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
    return t;
}

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes) {
    static const CrcTables t = MakeCrcTables();
    uint32_t c = 0xFFFFFFFFu;
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        // The running CRC mixes into the first four bytes only. The first byte has seven more
        // after it in the block, hence table 7; the last has none, hence table 0.
        const uint32_t lo = c ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                 uint32_t{p[3]} << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    // The up to seven bytes left over go one at a time; empty input skips both loops and gives 0.
    for (; n > 0; ++p, --n)
        c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string Base64UrlEncode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6)
            out += kAlphabet[(v >> s) & 63];
    }
    const size_t rest = bytes.size() - i;
    // No padding is written: one byte left over becomes two characters, two become three. A lone
    // 0xFF gives 63 and then 48, "_w".
    if (rest == 1) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64UrlDecode(const std::string& text) {
    // A lone last character carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = Sextet(c);
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // At most 6 bits wait here before a character, so one character completes at most one
        // byte. Bits already written out stay in `acc` until they shift off the top, and the mask
        // hides them; 2 or 4 spare bits at the end are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

void ByteWriter::F32(float v) {
    U32(std::bit_cast<uint32_t>(v));
}

void ByteWriter::Var(uint64_t v) {
    while (v >= 0x80) {
        // The cast keeps the low eight bits, and the OR sets the top one. 300 is written as 0xAC,
        // then 0x02.
        bytes.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    bytes.push_back(static_cast<uint8_t>(v));
}

void ByteWriter::Text(const std::string& s) {
    // The length goes in one byte, so longer text is cut to its first 255 bytes.
    const size_t n = s.size() > 255 ? 255 : s.size();
    U8(static_cast<uint8_t>(n));
    Raw(s.data(), n);
}

void ByteWriter::Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
}

void ByteWriter::Le(uint64_t v, int n) {
    // Grown once, then stored: a run's snapshot is written this way every frame.
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(n));
    uint8_t* out = bytes.data() + at;
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

void ByteReader::Skip(size_t n) {
    // `at_` never passes the end, so this subtraction cannot wrap, whereas `at_ + n` could for a
    // huge `n`.
    if (!ok_ || bytes_.size() - at_ < n) {
        ok_ = false;
        return;
    }
    at_ += n;
}

uint64_t ByteReader::Le(int n) {
    if (!ok_ || bytes_.size() - at_ < static_cast<size_t>(n)) {
        ok_ = false;
        return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<uint64_t>(bytes_[at_ + static_cast<size_t>(i)]) << (8 * i);
    at_ += static_cast<size_t>(n);
    return v;
}

float ByteReader::F32() {
    return std::bit_cast<float>(U32());
}

uint64_t ByteReader::Var(uint64_t max) {
    uint64_t v = 0;
    for (int i = 0; i < 10; ++i) {
        uint8_t b = U8();
        if (!ok_) return 0;
        v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) {
            // Leaves the loop for the failure exit below, shared with a value still unfinished
            // after ten bytes.
            if (v > max) break;
            return v;
        }
    }
    ok_ = false;
    return 0;
}

std::string ByteReader::Text(size_t maxLength) {
    uint8_t n = U8();
    if (!ok_ || n > maxLength || bytes_.size() - at_ < n) {
        ok_ = false;
        return {};
    }
    std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return s;
}

// The payload's size is not checked here: above 65526 bytes the ten bytes of frame take the file
// past kMaxSmallFile, and UnwrapSmallFile refuses it.
std::vector<uint8_t> WrapSmallFile(const char magic[4], uint16_t format,
                                   std::span<const uint8_t> payload) {
    ByteWriter w;
    w.Raw(magic, 4);
    w.U16(format);
    w.Raw(payload.data(), payload.size());
    w.U32(Crc32(w.bytes));
    // A member of a local is not moved by a plain return; without the move the whole vector would
    // be copied.
    return std::move(w.bytes);
}

std::optional<std::vector<uint8_t>> UnwrapSmallFile(std::span<const uint8_t> bytes,
                                                    const char magic[4], uint16_t format) {
    // Ten bytes are the frame round an empty payload: 4 magic, 2 format, 4 CRC. Testing this first
    // keeps the compare and the subspans below in range.
    if (bytes.size() < 10 || bytes.size() > kMaxSmallFile) return std::nullopt;
    if (std::memcmp(bytes.data(), magic, 4) != 0) return std::nullopt;
    const size_t body = bytes.size() - 4;
    ByteReader tail(bytes.subspan(body));
    if (Crc32(bytes.first(body)) != tail.U32()) return std::nullopt;
    ByteReader head(bytes.subspan(4, 2));
    if (head.U16() != format) return std::nullopt;
    return std::vector<uint8_t>(bytes.begin() + 6, bytes.begin() + static_cast<ptrdiff_t>(body));
}

}  // namespace kickback
