/*
 * Narrows the game's general JSON parser to flat objects of strings and nulls, and passes string
 * quoting on to the game's writer.
 */
#include "app/board/json.hpp"

#include "game/board/json.hpp"

namespace kickback::board {

std::optional<JsonObject> ParseFlatObject(std::string_view text) {
    std::optional<Json> j = ParseJson(text);
    if (!j || j->kind != Json::Kind::Object) return std::nullopt;
    JsonObject out;
    for (auto& [key, value] : j->members) {
        // Stays empty for null, so a caller can tell a null member from an absent one.
        std::optional<std::string> text;
        if (value.kind == Json::Kind::String)
            text = std::move(value.text);
        else if (value.kind != Json::Kind::Null)
            return std::nullopt;
        if (!out.emplace(key, std::move(text)).second) return std::nullopt;
    }
    return out;
}

std::string JsonString(std::string_view text) {
    return kickback::JsonString(text);
}

}  // namespace kickback::board
