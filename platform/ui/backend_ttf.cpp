#include "platform/ui/backend_ttf.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace kb::fonts {

namespace {

const char* const kRegular[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/TTF/DejaVuSans.ttf"};
const char* const kBold[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"};
constexpr int kMaxPixelSize = 512;
// Enough for every label of a screen and a few screens more; beyond it the oldest go.
constexpr size_t kMaxCached = 512;

struct Key {
    std::string text;
    TextStyle style;
    bool operator<(const Key& o) const {
        return std::tie(text, style.pixelSize, style.bold, style.outlinePixels) <
               std::tie(o.text, o.style.pixelSize, o.style.bold, o.style.outlinePixels);
    }
};

struct Fonts {
    bool ttfStarted = false;
    std::map<std::pair<int, bool>, TTF_Font*> open;
    std::map<Key, std::pair<TexturePtr, uint64_t>> cache;
    uint64_t clock = 0;

    ~Fonts() {
        for (auto& [k, f] : open)
            if (f) TTF_CloseFont(f);
        if (ttfStarted) TTF_Quit();
    }

    TTF_Font* Get(int size, bool bold) {
        if (!ttfStarted) {
            if (TTF_Init() != 0) return nullptr;
            ttfStarted = true;
        }
        auto key = std::make_pair(size, bold);
        auto it = open.find(key);
        if (it != open.end()) return it->second;
        TTF_Font* f = nullptr;
        for (const char* path : bold ? kBold : kRegular)
            if ((f = TTF_OpenFont(path, size))) break;
        open[key] = f;
        return f;
    }
};

Fonts& State() {
    static Fonts fonts;
    return fonts;
}

TexturePtr Draw(const std::string& text, const TextStyle& style) {
    TTF_Font* font = State().Get(style.pixelSize, style.bold);
    if (!font) return nullptr;
    TTF_SetFontOutline(font, std::max(0, style.outlinePixels));
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), {255, 255, 255, 255}, 0);
    TTF_SetFontOutline(font, 0);
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    auto tex = std::make_shared<Texture>();
    tex->bitmap.width = rgba->w;
    tex->bitmap.height = rgba->h;
    tex->bitmap.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            tex->bitmap.rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return tex;
}

}  // namespace

TexturePtr Render(const std::string& text, const TextStyle& style) {
    if (text.empty()) return nullptr;
    TextStyle st = style;
    st.pixelSize = std::clamp(st.pixelSize, 1, kMaxPixelSize);
    st.outlinePixels = std::clamp(st.outlinePixels, 0, st.pixelSize);
    Fonts& f = State();
    Key key{text, st};
    auto it = f.cache.find(key);
    if (it != f.cache.end()) {
        it->second.second = ++f.clock;
        return it->second.first;
    }
    TexturePtr tex = Draw(text, st);
    if (!tex) return nullptr;
    if (f.cache.size() >= kMaxCached) {
        auto oldest = std::min_element(f.cache.begin(), f.cache.end(), [](auto& a, auto& b) {
            return a.second.second < b.second.second;
        });
        f.cache.erase(oldest);
    }
    f.cache[key] = {tex, ++f.clock};
    return tex;
}

bool Available() {
    return State().Get(32, false) != nullptr && State().Get(32, true) != nullptr;
}

size_t CachedCount() {
    return State().cache.size();
}

}  // namespace kb::fonts
