#include "app/launcher/options.hpp"

#include <charconv>
#include <sstream>

namespace kickback {

namespace {

bool ParseFloat(const std::string& s, float& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

template <class T>
bool ParseInt(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

std::string LaunchUsage() {
    return "usage: kickback [--headless] [--data-dir DIR] [--seed N] [--scene NAME] [--seconds S]\n"
           "                [--frames N] [--taps T1,T2,...] [--autoplay N] [--screenshot FILE]\n"
           "                [--size WxH]";
}

ParseResult ParseLaunchOptions(const std::vector<std::string>& args) {
    LaunchOptions o;
    auto fail = [](std::string msg) { return ParseResult{std::nullopt, std::move(msg)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (a == "--seed") {
            if (!value(v) || !ParseInt(v, o.seed)) return fail("--seed needs a whole number");
            o.seedGiven = true;
        } else if (a == "--scene") {
            if (!value(o.scene) || o.scene.empty()) return fail("--scene needs a scene name");
        } else if (a == "--seconds") {
            if (!value(v) || !ParseFloat(v, o.seconds) || o.seconds < 0)
                return fail("--seconds needs a number of seconds");
        } else if (a == "--frames") {
            if (!value(v) || !ParseInt(v, o.frames) || o.frames < 0)
                return fail("--frames needs a whole number");
        } else if (a == "--autoplay") {
            if (!value(v) || !ParseInt(v, o.autoplay) || o.autoplay < 0)
                return fail("--autoplay needs a number of runs");
        } else if (a == "--taps") {
            if (!value(v)) return fail("--taps needs times in seconds, like 1,1.6,2.2");
            std::stringstream ss(v);
            std::string item;
            while (std::getline(ss, item, ',')) {
                float t;
                if (!ParseFloat(item, t) || t < 0) return fail("--taps: not a time: " + item);
                o.taps.push_back(t);
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty())
                return fail("--screenshot needs a file name");
        } else if (a == "--size") {
            if (!value(v)) return fail("--size needs WxH, like 1280x720");
            auto x = v.find('x');
            if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width) ||
                !ParseInt(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 ||
                o.width > 8192 || o.height > 8192)
                return fail("--size needs WxH between 64 and 8192, like 1280x720");
        } else {
            return fail("unknown option: " + a);
        }
    }
    return {o, {}};
}

}  // namespace kickback
