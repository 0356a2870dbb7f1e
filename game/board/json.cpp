/*
 * Reads JSON by recursive descent and writes quoted strings. ParseJson starts a Reader at the
 * first character; Value picks the method for what it finds there, and Object and Array call Value
 * again for what they hold. They share one cursor over the text. A syntax error ends the whole
 * parse, and whatever was filled in by then is dropped, so ParseJson's caller never sees half a
 * value. JsonString goes the other way, escaping text instead of reading it.
 */
#include "game/board/json.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kickback {

namespace {

// Holds only a view, so the text must outlive it. `i_` never passes the end of the text, which
// Word needs, since substr throws beyond it. After a failed Value the cursor may stand in the
// middle of a token, so reading cannot go on from there.
class Reader {
public:
    explicit Reader(std::string_view t) : t_(t) {}

    bool Value(Json& out, size_t depth) {
        // The outermost value is at depth 0, so 17 nested empty arrays still parse, while an
        // element inside the 17th would be at depth 17 and is refused. This bounds the recursion.
        if (depth > kMaxJsonDepth) return false;
        Space();
        if (i_ >= t_.size()) return false;
        const char c = t_[i_];
        if (c == '{') return Object(out, depth);
        if (c == '[') return Array(out, depth);
        if (c == '"') {
            out.kind = Json::Kind::String;
            return String(out.text);
        }
        if (Word("true")) {
            out.kind = Json::Kind::Bool;
            out.boolean = true;
            return true;
        }
        if (Word("false")) {
            // `boolean` here, and `kind` for null below, are left at their defaults, so `out` must
            // be a freshly made Json.
            out.kind = Json::Kind::Bool;
            return true;
        }
        if (Word("null")) return true;
        return Number(out);
    }

    bool End() {
        Space();
        return i_ == t_.size();
    }

private:
    void Space() {
        while (i_ < t_.size() &&
               (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
            ++i_;
    }
    bool Word(std::string_view w) {
        if (t_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    bool Take(char c) {
        Space();
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    bool Object(Json& out, size_t depth) {
        out.kind = Json::Kind::Object;
        ++i_;
        // The empty object needs its own exit because the loop insists on a member, which also
        // refuses a comma right before the closing brace.
        if (Take('}')) return true;
        do {
            Space();
            std::string name;
            if (i_ >= t_.size() || t_[i_] != '"' || !String(name) || !Take(':')) return false;
            Json v;
            if (!Value(v, depth + 1)) return false;
            out.members.emplace_back(std::move(name), std::move(v));
        } while (Take(','));
        return Take('}');
    }

    bool Array(Json& out, size_t depth) {
        out.kind = Json::Kind::Array;
        ++i_;
        if (Take(']')) return true;
        do {
            Json v;
            if (!Value(v, depth + 1)) return false;
            out.items.push_back(std::move(v));
        } while (Take(','));
        return Take(']');
    }

    // Expects a code point up to 0x10FFFF that is no surrogate; String sees to both. U+00E9
    // becomes 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    static void Utf8(std::string& s, uint32_t cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | cp >> 6);
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | cp >> 12);
            s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | cp >> 18);
            s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool Hex4(uint32_t& v) {
        if (i_ + 4 > t_.size()) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = t_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // One UTF-8 sequence copied through, checked: no overlong forms, no surrogates.
    bool CopyUtf8(std::string& out) {
        const auto b0 = static_cast<uint8_t>(t_[i_]);
        // `n` is the number of bytes after the first, read off its leading bits; a stray
        // continuation byte such as 0x80 matches no pattern and gives -1.
        const int n = b0 < 0x80         ? 0
                      : (b0 >> 5) == 6  ? 1
                      : (b0 >> 4) == 14 ? 2
                      : (b0 >> 3) == 30 ? 3
                                        : -1;
        if (n < 0 || i_ + 1 + static_cast<size_t>(n) > t_.size()) return false;
        uint32_t cp = n == 0 ? b0 : n == 1 ? (b0 & 0x1F) : n == 2 ? (b0 & 0x0F) : (b0 & 0x07);
        for (int k = 1; k <= n; ++k) {
            const auto b = static_cast<uint8_t>(t_[i_ + static_cast<size_t>(k)]);
            if ((b >> 6) != 2) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // The bytes C0 AF decode to 0x2F, below the 0x80 that a two-byte form must reach, so they
        // are refused as overlong.
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        out.append(t_.substr(i_, 1 + static_cast<size_t>(n)));
        i_ += 1 + static_cast<size_t>(n);
        return true;
    }

    bool String(std::string& s) {
        ++i_;  // the opening quote
        while (i_ < t_.size()) {
            const char c = t_[i_++];
            if (c == '"') return true;
            // The cast matters where char is signed: bytes from 0x80 up would be negative and
            // count as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                // CopyUtf8 reads from the sequence's first byte, so the cursor goes back onto it.
                --i_;
                if (!CopyUtf8(s)) return false;
                continue;
            }
            if (i_ >= t_.size()) return false;
            const char e = t_[i_++];
            switch (e) {
                case '"':
                    s += '"';
                    break;
                case '\\':
                    s += '\\';
                    break;
                case '/':
                    s += '/';
                    break;
                case 'b':
                    s += '\b';
                    break;
                case 'f':
                    s += '\f';
                    break;
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        uint32_t low = 0;
                        if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000)
                            return false;
                        // A pair such as D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                        // A high half with no low half after it has failed above; a low half on
                        // its own fails below.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return false;
                    }
                    Utf8(s, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    bool Number(Json& out) {
        const size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        auto digits = [this] {
            const size_t from = i_;
            while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9')
                ++i_;
            return i_ - from;
        };
        const size_t whole = i_;
        // `0`, `-0` and `0.5` pass, `01` does not. `whole` is taken after the sign so that the
        // minus is not counted as a digit.
        if (digits() == 0 || (t_[whole] == '0' && i_ - whole > 1)) return false;
        if (i_ < t_.size() && t_[i_] == '.') {
            ++i_;
            if (digits() == 0) return false;
        }
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            if (digits() == 0) return false;
        }
        // strtod on a copy: from_chars for doubles is missing from some of our standard libraries.
        const std::string text(t_.substr(start, i_ - start));
        char* end = nullptr;
        out.number = std::strtod(text.c_str(), &end);
        out.kind = Json::Kind::Number;
        // `1e999` overflows to infinity and is refused. The end test also refuses a number that
        // strtod read only in part, as it would `0.5` under a locale with a decimal comma.
        return end == text.c_str() + text.size() && std::isfinite(out.number);
    }

    std::string_view t_;
    size_t i_ = 0;
};

}  // namespace

// The pointer leads into `members`, so it is good only while this Json lives and that vector is
// not changed.
const Json* Json::Find(std::string_view name) const {
    for (const auto& [key, value] : members)
        if (key == name) return &value;
    return nullptr;
}

std::optional<Json> ParseJson(std::string_view text) {
    Reader r(text);
    Json out;
    if (!r.Value(out, 0) || !r.End()) return std::nullopt;
    return out;
}

// Bytes from 0x80 up are copied unchecked, so the result is well-formed UTF-8 only when `text` is.
std::string JsonString(std::string_view text) {
    std::string s = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                s += "\\\"";
                break;
            case '\\':
                s += "\\\\";
                break;
            case '\n':
                s += "\\n";
                break;
            case '\r':
                s += "\\r";
                break;
            case '\t':
                s += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char u[8];
                    std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned>(c));
                    s += u;
                } else {
                    s += c;
                }
        }
    }
    return s + "\"";
}

}  // namespace kickback
