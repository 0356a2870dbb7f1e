#include "platform/ui/backend_ttf.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <tuple>

namespace kb::fonts {

namespace {

const char* const kRegular[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/TTF/DejaVuSans.ttf"};
const char* const kBold[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"};
constexpr int kMaxPixelSize = 512;
// What an entry costs beyond its pixels and its text: the map's and the list's nodes.
constexpr size_t kEntryOverhead = 160;
// Text sizes remembered (a few hundred bytes each).
constexpr size_t kMaxSizes = 512;

struct Key {
    std::string text;
    TextStyle style;
    bool operator<(const Key& o) const {
        return std::tie(text, style.pixelSize, style.bold, style.outlinePixels) <
               std::tie(o.text, o.style.pixelSize, o.style.bold, o.style.outlinePixels);
    }
};

// Least recently used first out: a list in order of use (most recent at the front) and a map
// into it, so that a hit and an eviction each cost a lookup, whatever the count.
struct Cached {
    Key key;
    TexturePtr texture;
    size_t bytes;
};

struct Fonts {
    bool ttfStarted = false;
    std::map<std::tuple<int, bool, int>, TTF_Font*> open;
    std::list<Cached> used;
    std::map<Key, std::list<Cached>::iterator> cache;
    size_t bytes = 0;
    size_t budget = kDefaultCacheBytes;
    // Sizes of texts measured without drawing: fitting a label to its box measures it at
    // several sizes, and the HUD's labels are measured again every step while they stay the
    // same. Emptied when full; a size depends only on the text and its style.
    std::map<Key, Size> sizes;
    int copies = 1;

    size_t Cost(const Key& key, const Texture& tex) const {
        return tex.bitmap.rgba.size() * static_cast<size_t>(copies) + key.text.size() +
               kEntryOverhead;
    }

    void Trim(size_t limit) {
        while (bytes > limit && !used.empty()) {
            bytes -= used.back().bytes;
            cache.erase(used.back().key);
            used.pop_back();
        }
    }

    ~Fonts() {
        for (auto& [k, f] : open)
            if (f) TTF_CloseFont(f);
        if (ttfStarted) TTF_Quit();
    }

    // One open font per size, weight and outline: SDL_ttf empties a font's glyph cache whenever
    // its outline changes, and every glyph would then be read from the font file again.
    TTF_Font* Get(int size, bool bold, int outline = 0) {
        if (!ttfStarted) {
            if (TTF_Init() != 0) return nullptr;
            ttfStarted = true;
        }
        auto key = std::make_tuple(size, bold, outline);
        auto it = open.find(key);
        if (it != open.end()) return it->second;
        TTF_Font* f = nullptr;
        for (const char* path : bold ? kBold : kRegular)
            if ((f = TTF_OpenFont(path, size))) break;
        if (f && outline > 0) TTF_SetFontOutline(f, outline);
        open[key] = f;
        return f;
    }
};

Fonts& State() {
    static Fonts fonts;
    return fonts;
}

TexturePtr Draw(const std::string& text, const TextStyle& style) {
    TTF_Font* font = State().Get(style.pixelSize, style.bold, std::max(0, style.outlinePixels));
    if (!font) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), {255, 255, 255, 255}, 0);
    if (!s) return nullptr;
    auto tex = std::make_shared<Texture>();
    Bitmap& b = tex->bitmap;
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // SDL_ttf's blended text comes as 32-bit ARGB words: taken apart straight into the
        // bitmap's bytes, with no converted copy of the surface between.
        b.width = s->w;
        b.height = s->h;
        b.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
        SDL_LockSurface(s);
        uint8_t* out = b.rgba.data();
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(s->pixels) +
                              static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
            for (int x = 0; x < s->w; ++x, out += 4) {
                uint32_t argb;
                std::memcpy(&argb, row + static_cast<size_t>(x) * 4, 4);
                out[0] = static_cast<uint8_t>(argb >> 16);
                out[1] = static_cast<uint8_t>(argb >> 8);
                out[2] = static_cast<uint8_t>(argb);
                out[3] = static_cast<uint8_t>(argb >> 24);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
        return tex;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    b.width = rgba->w;
    b.height = rgba->h;
    b.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            b.rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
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
        f.used.splice(f.used.begin(), f.used, it->second);
        return it->second->texture;
    }
    TexturePtr tex = Draw(text, st);
    if (!tex) return nullptr;
    size_t bytes = f.Cost(key, *tex);
    // A picture larger than the whole budget is drawn each time rather than emptying the cache.
    if (bytes > f.budget) return tex;
    f.Trim(f.budget - bytes);
    f.used.push_front({key, tex, bytes});
    f.cache.emplace(std::move(key), f.used.begin());
    f.bytes += bytes;
    return tex;
}

Size Measure(const std::string& text, const TextStyle& style) {
    if (text.empty()) return {};
    TextStyle st = style;
    st.pixelSize = std::clamp(st.pixelSize, 1, kMaxPixelSize);
    st.outlinePixels = std::clamp(st.outlinePixels, 0, st.pixelSize);
    Fonts& f = State();
    // A cached picture answers at once; a line of text is sized without drawing it (the picture
    // of one line is exactly as wide and as tall as SDL_ttf sizes it); several lines are drawn.
    if (auto it = f.cache.find(Key{text, st}); it != f.cache.end())
        return {it->second->texture->bitmap.width, it->second->texture->bitmap.height};
    if (text.find('\n') == std::string::npos) {
        Key key{text, st};
        if (auto it = f.sizes.find(key); it != f.sizes.end()) return it->second;
        TTF_Font* font = f.Get(st.pixelSize, st.bold, st.outlinePixels);
        int w = 0, h = 0;
        if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return {};
        if (f.sizes.size() >= kMaxSizes) f.sizes.clear();
        f.sizes.emplace(std::move(key), Size{w, h});
        return {w, h};
    }
    TexturePtr tex = Render(text, st);
    return tex ? Size{tex->bitmap.width, tex->bitmap.height} : Size{};
}

bool Available() {
    return State().Get(32, false) != nullptr && State().Get(32, true) != nullptr;
}

size_t CachedCount() {
    return State().cache.size();
}

size_t CachedBytes() {
    return State().bytes;
}

void SetCacheBudget(size_t bytes) {
    State().budget = bytes;
    State().Trim(bytes);
}

size_t CacheBudget() {
    return State().budget;
}

void SetPixelCopies(int copies) {
    Fonts& f = State();
    f.copies = std::clamp(copies, 1, 2);
    f.bytes = 0;
    for (Cached& c : f.used) {
        c.bytes = f.Cost(c.key, *c.texture);
        f.bytes += c.bytes;
    }
    f.Trim(f.budget);
}

int PixelCopies() {
    return State().copies;
}

}  // namespace kb::fonts
