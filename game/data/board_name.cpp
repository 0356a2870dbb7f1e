/*
 * Turns random bits into board names and install ids, and checks text against both shapes.
 * SystemRandomBits feeds both draws; for names, BoardNameFrom does the rest without randomness.
 * IsBoardName looks words up in the lists BoardNameFrom picks from, so taking a word out of a list
 * makes names already drawn with it fail the check. No state is kept between calls.
 */
#include "game/data/board_name.hpp"

#include <algorithm>
#include <array>
#include <random>

namespace kickback {

namespace {

// Kind words and animals only, each a capital and lower-case letters, so that no pair of them
// reads as anything a player would mind seeing beside their run.
constexpr std::array<std::string_view, 64> kFirst{
    "Agile",  "Amber",  "Azure",   "Bold",   "Brave",   "Breezy", "Bright",  "Calm",
    "Cheery", "Chirpy", "Clever",  "Cosmic", "Crimson", "Dapper", "Daring",  "Eager",
    "Fluffy", "Frosty", "Fuzzy",   "Gentle", "Golden",  "Grand",  "Happy",   "Hardy",
    "Jazzy",  "Jolly",  "Keen",    "Lively", "Loyal",   "Lucky",  "Mellow",  "Merry",
    "Mighty", "Misty",  "Nimble",  "Noble",  "Peppy",   "Plucky", "Polite",  "Proud",
    "Quick",  "Quiet",  "Radiant", "Rapid",  "Royal",   "Silver", "Sleek",   "Snappy",
    "Sparky", "Spry",   "Steady",  "Stormy", "Sturdy",  "Sunny",  "Swift",   "Tidy",
    "Vivid",  "Wild",   "Wise",    "Witty",  "Zesty",   "Zippy",  "Dashing", "Sprightly",
};
// Both lists must fill their 64 places: a missing word would leave an empty string_view, which
// BoardNameFrom could pick and IsBoardName would accept. Order matters too, as BoardNameFrom picks
// by index.
constexpr std::array<std::string_view, 64> kSecond{
    "Alpaca",  "Badger", "Beaver",   "Bison",   "Camel",   "Crane",   "Dingo",  "Eagle",
    "Egret",   "Falcon", "Ferret",   "Finch",   "Fox",     "Gazelle", "Gecko",  "Goose",
    "Hare",    "Hawk",   "Hedgehog", "Heron",   "Ibex",    "Ibis",    "Impala", "Jaguar",
    "Kestrel", "Kiwi",   "Koala",    "Lark",    "Lemur",   "Llama",   "Lynx",   "Magpie",
    "Marten",  "Moose",  "Narwhal",  "Newt",    "Ocelot",  "Orca",    "Osprey", "Otter",
    "Owl",     "Panda",  "Parrot",   "Pelican", "Penguin", "Pika",    "Puffin", "Quail",
    "Rabbit",  "Raven",  "Robin",    "Seal",    "Sparrow", "Stoat",   "Swan",   "Tapir",
    "Tiger",   "Toucan", "Turtle",   "Walrus",  "Wolf",    "Wombat",  "Wren",   "Zebra",
};
constexpr int kLowestNumber = 100, kNumbers = 900;  // 100 to 999: always three digits

template <size_t N>
bool Listed(const std::array<std::string_view, N>& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

// Peels the bits like mixed digits: the remainder by 64 picks the first word, the next remainder
// by 64 the second, and the rest modulo 900 the number. So 65 gives indexes 1 and 1, then 0:
// "Amber Badger 100".
std::string BoardNameFrom(uint64_t bits) {
    std::string name(kFirst[bits % kFirst.size()]);
    bits /= kFirst.size();
    name += ' ';
    name += kSecond[bits % kSecond.size()];
    bits /= kSecond.size();
    name += ' ';
    name += std::to_string(kLowestNumber + static_cast<int>(bits % kNumbers));
    return name;
}

// Draws again until the name differs; an empty `unlike` equals no name, so the first draw stands.
std::string DrawBoardName(std::string_view unlike) {
    for (;;) {
        std::string name = BoardNameFrom(SystemRandomBits());
        if (name != unlike) return name;
    }
}

bool IsBoardName(std::string_view text) {
    const size_t a = text.find(' ');
    if (a == std::string_view::npos) return false;
    const size_t b = text.find(' ', a + 1);
    if (b == std::string_view::npos) return false;
    // Two spaces in a row make the second word empty, which is not listed; a third space lands in
    // the number and fails there.
    const std::string_view number = text.substr(b + 1);
    if (number.size() != 3 || number.front() == '0') return false;
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return Listed(kFirst, text.substr(0, a)) && Listed(kSecond, text.substr(a + 1, b - a - 1));
}

uint64_t SystemRandomBits() {
    std::random_device device;
    static_assert(sizeof(std::random_device::result_type) >= 4);
    return static_cast<uint64_t>(device()) << 32 ^ static_cast<uint64_t>(device());
}

std::string DrawInstallId() {
    constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(kInstallIdLength);
    while (id.size() < kInstallIdLength) {
        uint64_t bits = SystemRandomBits();
        // One 64-bit draw gives sixteen digits, lowest four bits first, so an id of 32 takes two
        // draws.
        for (int i = 0; i < 16 && id.size() < kInstallIdLength; ++i, bits >>= 4)
            id += kHex[bits & 15];
    }
    return id;
}

bool IsInstallId(std::string_view text) {
    return text.size() == kInstallIdLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace kickback
