#include "app/board/json.hpp"

#include <cstdint>

namespace kickback::board {

namespace {

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    std::optional<JsonObject> Object() {
        JsonObject out;
        Space();
        if (!Eat('{')) return std::nullopt;
        Space();
        if (Eat('}')) return End(std::move(out));
        for (;;) {
            Space();
            std::optional<std::string> key = String();
            if (!key) return std::nullopt;
            Space();
            if (!Eat(':')) return std::nullopt;
            Space();
            std::optional<std::string> value;
            if (s_.substr(at_, 4) == "null") {
                at_ += 4;
            } else {
                value = String();
                if (!value) return std::nullopt;
            }
            if (!out.emplace(std::move(*key), std::move(value)).second) return std::nullopt;
            Space();
            if (Eat('}')) return End(std::move(out));
            if (!Eat(',')) return std::nullopt;
        }
    }

private:
    std::optional<JsonObject> End(JsonObject out) {
        Space();
        if (at_ != s_.size()) return std::nullopt;
        return out;
    }
    bool Eat(char c) {
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void Space() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    std::optional<uint32_t> Hex4() {
        if (at_ + 4 > s_.size()) return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[at_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return v;
    }
    static void Utf8(uint32_t cp, std::string& out) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // One UTF-8 sequence copied through, checked: no overlong forms, no surrogates.
    bool CopyUtf8(std::string& out) {
        const auto b0 = static_cast<uint8_t>(s_[at_]);
        int n = b0 < 0x80 ? 0 : (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : -1;
        if (n < 0 || at_ + 1 + n > s_.size()) return false;
        uint32_t cp = n == 0 ? b0 : n == 1 ? (b0 & 0x1F) : n == 2 ? (b0 & 0x0F) : (b0 & 0x07);
        for (int i = 1; i <= n; ++i) {
            const auto b = static_cast<uint8_t>(s_[at_ + i]);
            if ((b >> 6) != 2) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        out.append(s_.substr(at_, 1 + n));
        at_ += 1 + n;
        return true;
    }
    std::optional<std::string> String() {
        if (!Eat('"')) return std::nullopt;
        std::string out;
        while (at_ < s_.size()) {
            const char c = s_[at_];
            if (c == '"') {
                ++at_;
                return out;
            }
            if (static_cast<uint8_t>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                if (!CopyUtf8(out)) return std::nullopt;
                continue;
            }
            if (++at_ >= s_.size()) return std::nullopt;
            const char e = s_[at_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::optional<uint32_t> cp = Hex4();
                    if (!cp) return std::nullopt;
                    if (*cp >= 0xD800 && *cp < 0xDC00) {
                        if (!Eat('\\') || !Eat('u')) return std::nullopt;
                        std::optional<uint32_t> lo = Hex4();
                        if (!lo || *lo < 0xDC00 || *lo >= 0xE000) return std::nullopt;
                        *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*lo - 0xDC00);
                    } else if (*cp >= 0xDC00 && *cp < 0xE000) {
                        return std::nullopt;
                    }
                    Utf8(*cp, out);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::string_view s_;
    size_t at_ = 0;
};

}  // namespace

std::optional<JsonObject> ParseFlatObject(std::string_view text) {
    return Parser(text).Object();
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace kickback::board
