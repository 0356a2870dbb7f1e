// The SDL_Renderer backends: one over a window, one over a memory surface. Both share the drawing
// code below; only their creation and their events differ.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/input/backend_sdl_input.hpp"
#include "platform/render/renderer.hpp"

namespace kb {

namespace {

class SdlBackend : public RenderBackend {
public:
    // Takes ownership of whichever of window, surface and renderer it is given.
    SdlBackend(SDL_Window* window, SDL_Surface* surface, SDL_Renderer* renderer, bool videoInit,
               float minAspect, float maxAspect)
        : minAspect_(minAspect),
          maxAspect_(maxAspect),
          window_(window),
          surface_(surface),
          renderer_(renderer),
          videoInit_(videoInit) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info;
        software_ =
            SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    ~SdlBackend() override {
        for (auto& [key, entry] : textures_)
            SDL_DestroyTexture(entry.texture);
        SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        std::free(pixels_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The surface's pixels, when they are ours to free (a surface made over them).
    void OwnPixels(void* pixels) { pixels_ = pixels; }

    bool Headless() const override { return window_ == nullptr; }
    // The software renderer keeps each texture's pixels in ordinary memory, and so do the GL
    // drivers of a virtual or GPU-less display (llvmpipe, which SDL reports as accelerated) and
    // many GPU drivers (a shadow copy): counted as held whatever the renderer says it is.
    bool TexturesInMemory() const override { return true; }

    // The part of the window the game draws in: all of it, or a centred box of the narrowest
    // (widest) shape when the window is narrower (wider) than that.
    IntSize OutputSize() const override {
        SDL_Rect v = View();
        return {v.w, v.h};
    }

    void PollEvents(Host& host) override {
        if (!window_) return;
        // SDL normalises finger positions to the renderer's viewport as it takes each event in
        // (on the desktop while polling, in the browser between frames): at the whole output,
        // as Present leaves it, they come normalised to the window, whatever a resize did.
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Measured per event: a resize or a switch to full screen earlier in the queue
            // changes where the view lies for the presses after it.
            WindowRequest request = ApplySdlEvent(e, host.Input(), Space());
            switch (request) {
                case WindowRequest::Quit:
                    host.RequestQuit();
                    break;
                case WindowRequest::ToggleFullscreen:
                    ToggleFullscreen();
                    break;
                case WindowRequest::None:
                    break;
            }
        }
    }

    Vec2 ViewToWindow(Vec2 p) const override {
        if (!window_) {
            SDL_Rect v = View();
            return {p.x + static_cast<float>(v.x), p.y + static_cast<float>(v.y)};
        }
        PointerSpace s = Space();
        return {(p.x + s.viewOrigin.x) / s.pixelsPerUnitX,
                (p.y + s.viewOrigin.y) / s.pixelsPerUnitY};
    }
    Vec2 WindowSize() const override {
        int w = 0, h = 0;
        if (window_) {
            SDL_GetWindowSize(window_, &w, &h);
        } else {
            IntSize full = FullSize();
            w = full.width;
            h = full.height;
        }
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    // SDL 2.26 has no safe-area query (SDL 3 brings SDL_GetWindowSafeArea), and no desktop window
    // has a notch: the desktop reports none. The browser's come from the page
    // (Renderer::SetDeviceInsets); a test forces its own (Renderer::ForceInsets).
    Vec2 WindowToView(Vec2 p) const override {
        if (!window_) {
            SDL_Rect v = View();
            return {p.x - static_cast<float>(v.x), p.y - static_cast<float>(v.y)};
        }
        PointerSpace s = Space();
        return {p.x * s.pixelsPerUnitX - s.viewOrigin.x, p.y * s.pixelsPerUnitY - s.viewOrigin.y};
    }

    void Clear(Color c) override {
        // The viewport is set afresh every frame from the window's size now, whatever a resize
        // or a full-screen switch left behind, so the view never stays shifted or cut.
        SDL_Rect v = View();
        IntSize full = FullSize();
        bool boxed = v.w != full.width || v.h != full.height;
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, boxed ? 0 : ColorByte(c.r), boxed ? 0 : ColorByte(c.g),
                               boxed ? 0 : ColorByte(c.b), 255);
        SDL_RenderClear(renderer_);
        if (boxed) {
            SDL_RenderSetViewport(renderer_, &v);
            SDL_SetRenderDrawColor(renderer_, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), 255);
            SDL_Rect all{0, 0, v.w, v.h};
            SDL_RenderFillRect(renderer_, &all);
        }
        ForgetUnusedTextures();
    }

    void DrawTriangles(const std::vector<DrawVertex>& vertices,
                       const TexturePtr& texture) override {
        SDL_Texture* tex = texture ? Upload(texture) : nullptr;
        if (texture && !tex) return;
        const int count = static_cast<int>(vertices.size());
        // With an index list for the software renderer only: it reads unindexed pairs of
        // right-angled triangles as rectangles and fills the wrong area. A GPU renderer takes
        // the triangles as they are, without a pass over the indices.
        const int* indices = nullptr;
        if (software_) {
            if (indices_.size() < vertices.size()) {
                size_t from = indices_.size();
                indices_.resize(vertices.size());
                for (size_t i = from; i < indices_.size(); ++i)
                    indices_[i] = static_cast<int>(i);
            }
            indices = indices_.data();
        }
        // The vertices go as they are: their colours are already the device's bytes.
        const DrawVertex* v = vertices.data();
        static_assert(sizeof(Rgba8) == sizeof(SDL_Color));
        SDL_RenderGeometryRaw(renderer_, tex, &v->position.x, sizeof(DrawVertex),
                              reinterpret_cast<const SDL_Color*>(&v->color), sizeof(DrawVertex),
                              &v->uv.x, sizeof(DrawVertex), count, indices, indices ? count : 0,
                              indices ? static_cast<int>(sizeof(int)) : 0);
    }

    void Present() override {
        SDL_RenderPresent(renderer_);
        // Between frames the viewport is the whole output, so that the touches SDL takes in
        // then are normalised to the window (see PollEvents).
        SDL_RenderSetViewport(renderer_, nullptr);
    }

    // The whole window, bars included: a screenshot shows what the player sees.
    Bitmap ReadPixels() override {
        Bitmap b;
        IntSize s = FullSize();
        if (s.width <= 0 || s.height <= 0) return b;
        b.width = s.width;
        b.height = s.height;
        b.rgba.resize(static_cast<size_t>(s.width) * s.height * 4);
        // Left at the whole output, as between frames; the next Clear sets the view again.
        SDL_RenderSetViewport(renderer_, nullptr);
        int failed = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, b.rgba.data(),
                                          s.width * 4);
        if (failed != 0) return {};
        // The screen has no transparency, whatever the surface kept in its alpha channel.
        for (size_t i = 3; i < b.rgba.size(); i += 4)
            b.rgba[i] = 255;
        return b;
    }

private:
    // Under X11 the desktop full screen is a request to the window manager; with none running
    // SDL still takes the window for screen-sized while it stays as it was, and the view is drawn
    // for a size it does not have. There the window itself is made borderless and screen-sized,
    // which the X server does on its own, and put back as it was on the second press.
    void ToggleFullscreen() {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || SDL_strcmp(driver, "x11") != 0) {
            bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        if (!borderlessFull_) {
            SDL_Rect screen;
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) != 0) return;
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.w, screen.h);
            SDL_RaiseWindow(window_);
            borderlessFull_ = true;
        } else {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            borderlessFull_ = false;
        }
    }

    // How window positions relate to the view's pixels now.
    PointerSpace Space() const {
        IntSize full = FullSize();
        SDL_Rect v = View();
        PointerSpace s;
        s.width = full.width;
        s.height = full.height;
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w > 0 && h > 0 && full.width > 0 && full.height > 0) {
            s.pixelsPerUnitX = static_cast<float>(full.width) / static_cast<float>(w);
            s.pixelsPerUnitY = static_cast<float>(full.height) / static_cast<float>(h);
        }
        s.viewOrigin = {static_cast<float>(v.x), static_cast<float>(v.y)};
        return s;
    }

    IntSize FullSize() const {
        // A memory surface keeps its size: asked for every time the view is placed, it is read
        // once.
        if (!window_ && fixedSize_.width > 0) return fixedSize_;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        if (!window_) fixedSize_ = {w, h};
        return {w, h};
    }

    SDL_Rect View() const {
        IntSize full = FullSize();
        SDL_Rect v{0, 0, full.width, full.height};
        if (minAspect_ > 0 && full.width > 0 && full.height > 0 &&
            static_cast<float>(full.width) < static_cast<float>(full.height) * minAspect_) {
            v.h = static_cast<int>(static_cast<float>(full.width) / minAspect_ + 0.5f);
            v.y = (full.height - v.h) / 2;
        } else if (maxAspect_ > 0 && full.width > 0 && full.height > 0 &&
                   static_cast<float>(full.width) > static_cast<float>(full.height) * maxAspect_) {
            v.w = static_cast<int>(static_cast<float>(full.height) * maxAspect_ + 0.5f);
            v.x = (full.width - v.w) / 2;
        }
        return v;
    }

    struct Entry {
        std::weak_ptr<const Texture> owner;
        SDL_Texture* texture;
    };

    SDL_Texture* Upload(const TexturePtr& t) {
        auto it = textures_.find(t.get());
        if (it != textures_.end() && !it->second.owner.expired()) return it->second.texture;
        if (it != textures_.end()) {
            SDL_DestroyTexture(it->second.texture);
            textures_.erase(it);
        }
        const Bitmap& bm = t->bitmap;
        if (bm.Empty()) return nullptr;
        SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, bm.width, bm.height);
        if (!tex) return nullptr;
        SDL_UpdateTexture(tex, nullptr, bm.rgba.data(), bm.width * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        textures_[t.get()] = {t, tex};
        madeSinceSweep_ = true;
        return tex;
    }

    // Textures whose last user has gone: in every frame after one that made a texture, so that a
    // text that changes every frame does not grow the device's memory, and otherwise once a
    // second or so (what is let go without anything new made waits that long), rather than a
    // walk over every texture in every frame.
    void ForgetUnusedTextures() {
        if (!madeSinceSweep_ && ++framesSinceSweep_ < kSweepFrames) return;
        madeSinceSweep_ = false;
        framesSinceSweep_ = 0;
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.owner.expired()) {
                SDL_DestroyTexture(it->second.texture);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }

    float minAspect_;
    float maxAspect_;
    bool borderlessFull_ = false;
    SDL_Rect windowed_{0, 0, 0, 0};
    SDL_Window* window_;
    SDL_Surface* surface_;
    void* pixels_ = nullptr;
    mutable IntSize fixedSize_;  // a memory surface's, once read
    SDL_Renderer* renderer_;
    bool videoInit_;
    bool software_ = true;  // SDL's software renderer (a memory surface, or a window's fallback)
    std::vector<int> indices_;
    std::unordered_map<const Texture*, Entry> textures_;
    static constexpr int kSweepFrames = 60;
    bool madeSinceSweep_ = false;
    int framesSinceSweep_ = 0;
};

}  // namespace

std::unique_ptr<RenderBackend> MakeSoftwareBackend(int width, int height, std::string* error,
                                                   float minAspect, float maxAspect) {
    auto fail = [&](const char* what) -> std::unique_ptr<RenderBackend> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    if (width <= 0 || height <= 0) {
        if (error) *error = "bad surface size";
        return nullptr;
    }
    // The pixels come zeroed from calloc, which takes a block this large straight from the
    // system: its pages are made only when something is drawn on them, so a headless game that
    // draws nothing, or one frame for a screenshot, does not clear the whole surface first (a
    // 1280x720 one is 3.7 MB) as SDL's own surfaces do.
    const size_t pitch = static_cast<size_t>(width) * 4;
    void* pixels = std::calloc(static_cast<size_t>(height), pitch);
    if (!pixels) {
        if (error) *error = "cannot create a drawing surface: out of memory";
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, width, height, 32, static_cast<int>(pitch), SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        std::free(pixels);
        return fail("cannot create a drawing surface");
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        std::free(pixels);
        return fail("cannot create a software renderer");
    }
    auto backend =
        std::make_unique<SdlBackend>(nullptr, surface, renderer, false, minAspect, maxAspect);
    backend->OwnPixels(pixels);
    return backend;
}

std::unique_ptr<RenderBackend> MakeWindowBackend(const RenderConfig& config, std::string* error) {
    auto fail = [&](const char* what) -> std::unique_ptr<RenderBackend> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    if (config.width <= 0 || config.height <= 0) {
        if (error) *error = "bad window size";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start the video system");
    // With no display SDL quietly picks its off-screen driver: a window nobody can see. Only a
    // driver asked for by name (SDL_VIDEODRIVER) may be one without a display.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && SDL_strcmp(driver, "offscreen") == 0 && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error) *error = "no display";
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, config.width, config.height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        auto r = fail("cannot open a window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return r;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        auto r = fail("cannot create a renderer for the window");
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return r;
    }
    return std::make_unique<SdlBackend>(window, nullptr, renderer, true, config.minAspect,
                                        config.maxAspect);
}

namespace {

// SDL_image brings TIFF, WebP, JPEG and more libraries with it, for the one PNG writer a
// screenshot needs: it is opened at the first screenshot, not at start-up. (The browser build
// links it.)
decltype(&IMG_SavePNG) PngWriter() {
    static const auto writer = []() -> decltype(&IMG_SavePNG) {
#ifdef KB_IMAGE_LIBRARY
        void* lib = SDL_LoadObject(KB_IMAGE_LIBRARY);
        if (!lib) return nullptr;
        return reinterpret_cast<decltype(&IMG_SavePNG)>(SDL_LoadFunction(lib, "IMG_SavePNG"));
#else
        return &IMG_SavePNG;
#endif
    }();
    return writer;
}

}  // namespace

bool SavePng(const Bitmap& b, const std::string& path) {
    if (b.Empty() || b.rgba.size() < static_cast<size_t>(b.width) * b.height * 4) return false;
    const auto writePng = PngWriter();
    if (!writePng) return false;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(b.rgba.data()), b.width, b.height,
                                           32, b.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = writePng(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace kb
