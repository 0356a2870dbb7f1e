// Text pictures from SDL_ttf: white glyphs on transparency, tinted when drawn.
#pragma once

#include <string>

#include "platform/render/draw.hpp"

namespace kb::fonts {

struct TextStyle {
    int pixelSize = 32;
    bool bold = false;
    int outlinePixels = 0;  // > 0: the outline around the glyphs, alone
    bool operator==(const TextStyle&) const = default;
};

// The picture of a text (lines split at '\n'), cached per string and style; nullptr for an
// empty text or when no font can be opened.
TexturePtr Render(const std::string& text, const TextStyle& style);
// The size in pixels of the picture Render would make, found without making it where it can be
// (layout asks for many sizes of texts that are never drawn at them); {0, 0} where Render gives
// nothing.
struct Size {
    int width = 0, height = 0;
};
Size Measure(const std::string& text, const TextStyle& style);
// Whether the fonts could be opened (for tests and the launcher's report).
bool Available();
// Pictures held by the cache now, and the memory they take (pixels and keys).
size_t CachedCount();
size_t CachedBytes();

// The cache holds the most recently used pictures up to this many bytes. A window keeps a device
// texture for each picture held, so this bounds the device's memory for text too.
inline constexpr size_t kDefaultCacheBytes = 8u << 20;
void SetCacheBudget(size_t bytes);
size_t CacheBudget();
// How many copies of each cached picture's pixels memory holds: 1, or 2 when the renderer keeps
// its own texture of each in ordinary memory (the SDL renderers may). The budget counts
// them all, so that it bounds what is really held.
void SetPixelCopies(int copies);
int PixelCopies();

}  // namespace kb::fonts
