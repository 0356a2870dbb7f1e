// The drawing service: each frame, the main camera's background, the world's drawables in
// order, then the screen layers (UI canvases).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/render/draw.hpp"

namespace kb {

struct RenderConfig {
    int width = 1280, height = 720;
    bool headless = true;  // draw into a memory surface; no display needed
    std::string title = "Kickback";
    // Width over height of the narrowest view: a window narrower than this is drawn in a centred
    // box of this shape between black bars, and reports the box as its size. 0: never.
    float minAspect = 0;
    // Width over height of the widest view: a window wider than this is drawn in a centred box of
    // this shape between black bars at its sides, and reports the box as its size. 0: never.
    float maxAspect = 0;
};

class Renderer : public HostService {
public:
    // A renderer without a backend (one that could not be created) draws nothing.
    Renderer(Host& host, std::unique_ptr<RenderBackend> backend, std::string error = {});
    ~Renderer() override;

    // The device was created; when false, Error() says why.
    bool Ok() const { return backend_ != nullptr; }
    const std::string& Error() const { return error_; }
    bool Headless() const { return !backend_ || backend_->Headless(); }
    bool TexturesInMemory() const { return backend_ && backend_->TexturesInMemory(); }

    IntSize OutputSize() const;
    // A position in the view's pixels, in the window's own units (see RenderBackend).
    Vec2 ViewToWindow(Vec2 viewPixels) const;
    // A position in the window's own units (a picture's pixel when headless), in the view's.
    Vec2 WindowToView(Vec2 windowPoint) const;
    // The window's size in its own units.
    Vec2 WindowSize() const;
    // The safe area. The device's insets in the window's own units: what the platform reports
    // (the browser's env(safe-area-inset-*), pushed by the page as it changes; a desktop window
    // has none), unless insets are forced (a test, --insets, ?insets=), which then hold instead.
    void SetDeviceInsets(Insets insets) { device_ = insets; }
    void ForceInsets(std::optional<Insets> insets) { forced_ = insets; }
    Insets WindowInsets() const { return forced_ ? *forced_ : device_; }
    // The same bands in the view's pixels, from each edge of the view: a band that falls on a
    // black bar is no band of the view's, and the safe area keeps at least half of the view's
    // width and height whatever the insets say.
    Insets ViewInsets() const;

    // Frames are drawn at the end of every host frame unless switched off (tests that never
    // look save the time); screenshots draw on demand either way.
    void SetDrawing(bool on) { drawing_ = on; }
    bool Drawing() const { return drawing_; }
    // Work whose only product is what a picture shows (where a shot would throw the gun, say):
    // while frames are not drawn its owner puts it off, and `work` catches up before each
    // picture that is made all the same (a screenshot). It runs at the start of every picture,
    // outside the logic frame, until `owner` is destroyed.
    void BeforeEachPicture(const Component& owner, std::function<void()> work);
    // Said by whoever runs the host when it knows that no picture will be made at all (headless,
    // no screenshot asked for): while frames are not drawn, work whose only product is a picture
    // (particles, trails) then stops altogether. A picture made all the same lacks what it left.
    void SetNoPictures(bool none) { noPictures_ = none; }
    bool NoPictures() const { return noPictures_ && !drawing_; }

    void BeginFrame(Host& host) override;
    void Draw(Host& host) override;
    // The window's input, polled in BeginFrame, counts to drawing too.
    FramePhase Phase() const override { return FramePhase::Drawing; }
    void OnComponentAttached(Component& c) override;
    void OnComponentDestroyed(Component& c) override;

    // Draws the current scene into the backbuffer without presenting it.
    void Render();
    // Draws the current scene and reads it back.
    Bitmap Capture();
    bool SaveScreenshot(const std::string& path);

    const DrawStats& LastStats() const { return stats_; }

    // Drawables known to the renderer (on active objects or not), for tests.
    size_t DrawableCount() const { return world_.size() + screen_.size(); }

private:
    // A drawable and what orders it among equals: its object's creation, then its attachment.
    template <class D>
    struct Entry {
        const Component* component;
        const D* drawable;
        uint64_t object;
        uint64_t attached;
    };
    template <class D>
    void Forget(std::vector<Entry<D>>& list, size_t at);

    Host* host_;
    std::unique_ptr<RenderBackend> backend_;
    // The picture's triangles, kept from frame to frame with the memory they took.
    DrawList list_;
    std::string error_;
    bool drawing_ = true;
    bool noPictures_ = false;
    bool polled_ = false;  // events taken since the last picture
    Insets device_;
    std::optional<Insets> forced_;
    DrawStats stats_;
    std::vector<Entry<WorldDrawable>> world_;
    std::vector<Entry<ScreenDrawable>> screen_;
    // Where each drawable's entry is (true: world_), for removal without a search.
    std::unordered_map<const Component*, std::pair<bool, size_t>> where_;
    uint64_t attached_ = 0;
    std::vector<std::pair<const Component*, std::function<void()>>> beforePicture_;
};

// Adds the renderer service: a software surface when headless, otherwise a window. When the window
// cannot be opened the service is still added, reports !Ok() and draws nothing, so the launcher
// can fall back to headless.
Renderer& AddRenderer(Host& host, const RenderConfig& config);

// The backends (backend_sdl.cpp). On failure they return nullptr and say why in `error`.
std::unique_ptr<RenderBackend> MakeWindowBackend(const RenderConfig& config, std::string* error);
std::unique_ptr<RenderBackend> MakeSoftwareBackend(int width, int height, std::string* error,
                                                   float minAspect = 0, float maxAspect = 0);

}  // namespace kb
