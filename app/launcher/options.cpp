/*
 * Turns command-line arguments into a LaunchOptions, or into a one-line reason why they can't be
 * used. CLI11 does a first pass: it fills simple fields directly, runs the checks attached to
 * single options, and leaves five values as raw text. A second pass, in ParseLaunchOptions,
 * converts that text and then applies the rules that span several options, such as tap places
 * against the window size. Both the usage text and the parser are built from the same Describe, so
 * an option added there appears in each.
 */
#include "app/launcher/options.hpp"

#include <CLI/CLI.hpp>

#include "game/board/board_client.hpp"
#include "game/replay/beside_save.hpp"
#include "platform/net/http.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kickback {

namespace {

// A finite number of seconds in [0, kMaxSeconds], read the same way in every locale.
std::optional<float> ParseSeconds(const std::string& s, std::string& why) {
    // from_chars takes no leading space or plus sign and stops at the first character it can't
    // use. Comparing its end pointer with the text's end is therefore what refuses a value like
    // "5s", which would otherwise read as 5.
    double v = 0;
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, v);
    if (s.empty() || r.ec != std::errc() || r.ptr != end) {
        why = "not a number: " + s;
        return std::nullopt;
    }
    // from_chars accepts "nan" and "inf" as numbers, and a NaN fails both comparisons, so without
    // the isfinite test it would pass as a valid time.
    if (!std::isfinite(v) || v < 0 || v > kMaxSeconds) {
        why = s + " is not a time between 0 and " + std::to_string(static_cast<long>(kMaxSeconds)) +
              " seconds";
        return std::nullopt;
    }
    return static_cast<float>(v);
}

// A pixel coordinate: finite, from 0, read the same way in every locale.
bool ParsePixel(const std::string& s, double& v) {
    // On unreadable text v keeps its old value, so callers must look at the result before using v.
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, v);
    return !s.empty() && r.ec == std::errc() && r.ptr == end && std::isfinite(v) && v >= 0 &&
           v <= kMaxSize;
}

CLI::Validator SecondsValidator() {
    // CLI11 takes an empty string from a validator as acceptance and any other text as the error
    // to report. The value parsed here is thrown away; ParseLaunchOptions parses the same text
    // again to keep it.
    return CLI::Validator(
        [](std::string& s) {
            std::string why;
            return ParseSeconds(s, why) ? std::string() : why;
        },
        "in [0 - " + std::to_string(static_cast<long>(kMaxSeconds)) + "]");
}

// The parser, bound to `o`. Options keep the spellings testers' scripts already use.
void Describe(CLI::App& app, LaunchOptions& o, std::string& seconds, std::string& taps,
              std::string& size, std::string& autoplayAs, std::string& insets) {
    app.set_help_flag("-h,--help", "show this help and exit");
    // A flag given twice takes its last value, as scripts that append options expect.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Each add call binds its variable by reference, so o and the five strings must live until
    // parsing is over. An option that isn't given leaves its variable untouched, which is how a
    // default set beforehand survives.
    app.add_flag("--headless", o.headless, "no window: software drawing, no sound device");
    app.add_option("--data-dir", o.dataDir, "keep the save file in DIR")
        ->type_name("DIR")
        ->check([](const std::string& s) { return s.empty() ? "needs a folder" : ""; });
    app.add_option("--seed", o.seed, "seed the shared random generator, so a run replays")
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& s) {
                // Converting "-1" to an unsigned number would quietly wrap around.
                uint64_t v = 0;
                const char* end = s.data() + s.size();
                auto r = std::from_chars(s.data(), end, v);
                // Empty text needs no test of its own: from_chars finds no digits and reports an
                // error. A minus sign is refused the same way for an unsigned type, and "12x"
                // fails because reading stops at the x.
                return r.ec == std::errc() && r.ptr == end
                           ? std::string()
                           : "needs a whole number from 0, not " + s;
            },
            ""));
    app.add_option("--scene", o.scene, "start in this scene")
        ->type_name("NAME")
        ->check([](const std::string& s) { return s.empty() ? "needs a scene name" : ""; });
    app.add_option("--seconds", seconds, "quit after S seconds of game time")
        ->type_name("S")
        ->check(SecondsValidator());
    app.add_option("--frames", o.frames, "quit after N frames")
        ->type_name("N")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    app.add_option("--taps", taps,
                   "tap at these game times, in order; T@X,Y taps at window pixel X,Y")
        ->type_name("T1,T2@X,Y,...");
    app.add_option("--autoplay", o.autoplay,
                   "let the game play itself: N whole runs through the menus, then stop")
        ->type_name("N")
        ->check(CLI::Range(0, 1000000));
    // Only these two exact spellings get through, so the later comparison with "person" can treat
    // everything else as exact play.
    app.add_option("--autoplay-as", autoplayAs,
                   "how the bot plays: exact (reads the game, fires the frame the aim is right) "
                   "or person (reads only what is drawn, with a person's reaction and timing)")
        ->type_name("MODE")
        ->check(CLI::IsMember({"exact", "person"}));
    app.add_flag("--goals", o.printGoals,
                 "print where each gun is won (world x and metres), one line a gun, and exit");
    app.add_flag("--medals", o.printMedals,
                 "print each gun's medal distances (metres), one line a gun, and exit");
    app.add_option("--screenshot", o.screenshot, "write a PNG of the last frame")
        ->type_name("FILE")
        ->check([](const std::string& s) { return s.empty() ? "needs a file name" : ""; });
    // There is no check here, nor on --taps and --insets: CLI11 only stores the text, and its
    // format is judged after parsing by ParseSize, ParseTaps and ParseInsets.
    app.add_option("--size", size, "window or headless frame size")->type_name("WxH");
    app.add_option("--insets", insets,
                   "keep buttons and texts clear of these bands at the window's left, top, right "
                   "and bottom edges, in pixels, as a phone's notch and home bar (47,0,47,21)")
        ->type_name("L,T,R,B");
    app.add_option("--replay", o.replay,
                   "play back a recorded run (last.kbrun, best.kbrun in the data folder); in a "
                   "window taps are ignored, Esc leaves, and it ends on REPLAY AGAIN and LEAVE")
        ->type_name("FILE")
        ->check([](const std::string& s) { return s.empty() ? "needs a file name" : ""; });
    app.add_option("--replay-code", o.replayCode, "play back a run shared as a replay code")
        ->type_name("CODE")
        ->check([](const std::string& s) { return s.empty() ? "needs a code" : ""; });
    app.add_option("--replay-code-of", o.shareReplay,
                   "print the one-line replay code of a recorded run, to share it")
        ->type_name("FILE")
        ->check([](const std::string& s) { return s.empty() ? "needs a file name" : ""; });
    app.add_option("--daily-date", o.dailyDate,
                   "the day whose world the DAILY button plays, instead of today (UTC)")
        ->type_name("YYYY-MM-DD")
        ->check([](const std::string& s) {
            return ParseDay(s) ? std::string() : "needs a date like 2026-12-24, not " + s;
        });
    app.add_option("--board", o.board,
                   "the daily board's address, like http://127.0.0.1:8600 (\"\" for none); the "
                   "build's own unless given")
        ->type_name("URL")
        ->check([](const std::string& s) {
            // An empty address is let through on purpose, as it is the way to ask for no board.
            return s.empty() || kb::ParseWebAddress(s)
                       ? std::string()
                       : "needs an address like https://board.example.com, not " + s;
        });
    app.add_flag("--stats", o.stats,
                 "at exit, print the frame times: percentiles, the split by phase, slow frames");
}

// Splits at the first x, so "1280x720" gives 1280 and 720, while "1280x720x2" fails because
// "720x2" isn't a whole number. The width may already be written to o when the height is refused,
// so o must be dropped on failure, as the caller does.
bool ParseSize(const std::string& v, LaunchOptions& o) {
    const auto x = v.find('x');
    if (x == std::string::npos) return false;
    auto whole = [](const std::string& s, int& out) {
        const char* end = s.data() + s.size();
        auto r = std::from_chars(s.data(), end, out);
        return !s.empty() && r.ec == std::errc() && r.ptr == end;
    };
    return whole(v.substr(0, x), o.width) && whole(v.substr(x + 1), o.height) &&
           o.width >= kMinSize && o.height >= kMinSize && o.width <= kMaxSize &&
           o.height <= kMaxSize;
}

// Four whole numbers of pixels from 0 to the largest window, L,T,R,B.
std::optional<kb::Insets> ParseInsets(const std::string& v) {
    int n[4] = {};
    size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        // The fourth number takes all the remaining text instead of looking for a comma. "47,0,47"
        // fails for want of a third comma, and "47,0,47,21,5" fails because the last piece is
        // "21,5", where reading stops at the comma.
        const size_t comma = i < 3 ? v.find(',', from) : v.size();
        if (comma == std::string::npos) return std::nullopt;
        const char* begin = v.data() + from;
        const char* end = v.data() + comma;
        auto r = std::from_chars(begin, end, n[i]);
        if (begin == end || r.ec != std::errc() || r.ptr != end || n[i] < 0 || n[i] > kMaxSize)
            return std::nullopt;
        from = comma + 1;
    }
    return kb::Insets{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
                      static_cast<float>(n[3])};
}

// Times must be finite, in range and in order: a tap scheduled before the one ahead of it
// would otherwise hold back every later tap. A tap may name its place, T@X,Y in window pixels
// (the Y is the entry after the comma), so that scripted taps can reach the menus' buttons.
std::string ParseTaps(const std::string& v, std::vector<float>& out,
                      std::vector<std::optional<TapPlace>>& places) {
    // The text is split at every comma first, including the one inside a place. For
    // "1,1.6@640,360,2.2" the items are 1, 1.6@640, 360 and 2.2; the loop below joins the middle
    // two, giving times 1, 1.6, 2.2 with a place only for the second.
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = v.find(',', start);
        // The piece after the last comma is added even when it is empty, so a trailing comma, or
        // an empty value, is reported below as an empty entry rather than ignored.
        items.push_back(v.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    const std::string example = "; give times in seconds, like 1,1.6@640,360,2.2";
    for (size_t k = 0; k < items.size(); ++k) {
        std::string item = items[k];
        if (item.empty()) return "--taps: an empty entry in " + v + example;
        std::optional<TapPlace> place;
        if (const size_t at = item.find('@'); at != std::string::npos) {
            if (k + 1 >= items.size() || items[k + 1].empty()) {
                return "--taps: " + item + " needs a place as T@X,Y" + example;
            }
            double x = 0, y = 0;
            if (!ParsePixel(item.substr(at + 1), x) || !ParsePixel(items[k + 1], y)) {
                return "--taps: " + item + "," + items[k + 1] +
                       " needs a place of whole or decimal pixels from 0, like 1@640,360";
            }
            place = TapPlace{static_cast<float>(x), static_cast<float>(y)};
            // Cut down to the time only now, because the messages above quote the whole entry.
            item = item.substr(0, at);
            // Skips the entry just used as Y; otherwise it would be read next as a time.
            ++k;
        }
        std::string why;
        const auto t = ParseSeconds(item, why);
        if (!t) return "--taps: " + why;
        // Equal times are allowed; only a step backwards is refused.
        if (!out.empty() && *t < out.back()) {
            return "--taps: " + item + " comes after a later time; give the times in order";
        }
        // The two lists grow together, one entry a tap, so index k means the same tap in both. A
        // tap without a place holds an empty optional.
        out.push_back(*t);
        places.push_back(place);
    }
    return {};
}

// Every place must lie inside the window the game opens with.
std::string CheckTapPlaces(const LaunchOptions& o) {
    for (size_t k = 0; k < o.tapPlaces.size(); ++k) {
        const auto& p = o.tapPlaces[k];
        // Pixels count from 0, so in a window 1280 wide an x of 1280 is already outside.
        if (p && (p->x >= static_cast<float>(o.width) || p->y >= static_cast<float>(o.height))) {
            char line[160];
            std::snprintf(line, sizeof line, "--taps: the place %g,%g is outside the %dx%d window",
                          p->x, p->y, o.width, o.height);
            return line;
        }
    }
    return {};
}

// CLI11's reasons, made one line and worded like the rest of the launcher's messages.
std::string OneLine(std::string text) {
    // Newlines become spaces before the end is trimmed, so a final newline goes too.
    for (char& c : text)
        if (c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

std::string LaunchUsage() {
    CLI::App app{"Kickback, the one-thumb physics arcade game", "kickback"};
    LaunchOptions o;
    std::string seconds, taps, size, autoplayAs, insets;
    Describe(app, o, seconds, taps, size, autoplayAs, insets);
    return app.help();
}

ParseResult ParseLaunchOptions(const std::vector<std::string>& args) {
    LaunchOptions o;
    // Set before parsing, so that --board, even with an empty value, replaces it.
    o.board = BuiltInBoardUrl();
    std::string seconds, taps, size, autoplayAs, insets;
    CLI::App app{"Kickback, the one-thumb physics arcade game", "kickback"};
    Describe(app, o, seconds, taps, size, autoplayAs, insets);
    auto fail = [](std::string msg) { return ParseResult{std::nullopt, OneLine(std::move(msg))}; };
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // The order of the handlers matters: CallForHelp and ExtrasError both derive from ParseError,
    // so the general one must come last or it would take them all.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        o.help = true;
        // Leaves before the second pass, so --help still shows the help beside a malformed --size.
        return {o, {}};
    } catch (const CLI::ExtrasError&) {
        // The first argument no option took.
        for (const std::string& a : app.remaining())
            return fail("unknown option: " + a);
        // Reached only if CLI11 lists no leftover argument.
        return fail("unknown option");
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }
    o.seedGiven = app.count("--seed") > 0;
    o.autoplayAsPerson = autoplayAs == "person";
    if (app.count("--seconds")) {
        std::string why;
        // Dereferenced without a test because SecondsValidator has already accepted this text
        // through the same function. The count guard is needed, since the text is empty when the
        // option is absent.
        o.seconds = *ParseSeconds(seconds, why);
    }
    if (app.count("--taps")) {
        if (std::string why = ParseTaps(taps, o.taps, o.tapPlaces); !why.empty()) return fail(why);
    }
    if (app.count("--size") && !ParseSize(size, o)) {
        return fail("--size needs WxH between 64 and 8192, like 1280x720");
    }
    if (app.count("--insets") && !(o.insets = ParseInsets(insets)))
        return fail("--insets needs L,T,R,B in whole pixels, like 47,0,47,21");
    // Must follow ParseSize, as it compares against the final width and height. With --size
    // 800x600, a tap at 1000,500 is refused wherever the two options stand on the command line.
    if (std::string why = CheckTapPlaces(o); !why.empty()) return fail(why);
    o.sizeGiven = app.count("--size") > 0;
    if (!o.replay.empty() && !o.replayCode.empty())
        return fail("--replay and --replay-code each play one run; give one of them");
    // Zero counts as asking for autoplay here, so --autoplay 0 is refused beside a replay as well.
    if ((!o.replay.empty() || !o.replayCode.empty()) && (o.autoplay >= 0 || !o.taps.empty()))
        return fail("a replay plays its own presses; it takes no --autoplay or --taps");
    return {o, {}};
}

}  // namespace kickback
