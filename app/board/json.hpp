// The little JSON the board speaks: a request body is one object of strings (and nulls), and an
// answer is written field by field. Strict: anything else in a body is refused, not guessed at.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kickback::board {

// A flat object's members: a string value, or nothing for null. Numbers, booleans, arrays and
// nested objects are refused, as are duplicate keys, trailing bytes and text that is not UTF-8.
using JsonObject = std::map<std::string, std::optional<std::string>, std::less<>>;
std::optional<JsonObject> ParseFlatObject(std::string_view text);

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

}  // namespace kickback::board
