// Just enough JSON for the daily board and its game: a strict reader (RFC 8259, strings of
// well-formed UTF-8, a bounded depth, nothing after the value) and a quoted string for what we
// write. The board's requests and the game's answers both go through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kickback {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;                            // an array's
    std::vector<std::pair<std::string, Json>> members;  // an object's, in order

    // The member named `name` of an object (the first, if repeated), or nullptr.
    const Json* Find(std::string_view name) const;
    bool IsNumber() const { return kind == Kind::Number; }
    bool IsString() const { return kind == Kind::String; }
};

inline constexpr size_t kMaxJsonDepth = 16;
std::optional<Json> ParseJson(std::string_view text);
// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

}  // namespace kickback
