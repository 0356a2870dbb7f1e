// The drawing service: each frame, the main camera's background, the world's drawables in
// order, then the screen layers (UI canvases).
#pragma once

#include <memory>
#include <string>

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

    IntSize OutputSize() const;
    // Frames are drawn at the end of every host frame unless switched off (tests that never
    // look save the time); screenshots draw on demand either way.
    void SetDrawing(bool on) { drawing_ = on; }
    bool Drawing() const { return drawing_; }

    void BeginFrame(Host& host) override;
    void Draw(Host& host) override;

    // Draws the current scene into the backbuffer without presenting it.
    void Render();
    // Draws the current scene and reads it back.
    Bitmap Capture();
    bool SaveScreenshot(const std::string& path);

    const DrawStats& LastStats() const { return stats_; }

private:
    Host* host_;
    std::unique_ptr<RenderBackend> backend_;
    std::string error_;
    bool drawing_ = true;
    DrawStats stats_;
};

// Adds the renderer service: a software surface when headless, otherwise a window. When the window
// cannot be opened the service is still added, reports !Ok() and draws nothing, so the launcher
// can fall back to headless.
Renderer& AddRenderer(Host& host, const RenderConfig& config);

// The backends (backend_sdl.cpp). On failure they return nullptr and say why in `error`.
std::unique_ptr<RenderBackend> MakeWindowBackend(const RenderConfig& config, std::string* error);
std::unique_ptr<RenderBackend> MakeSoftwareBackend(int width, int height, std::string* error,
                                                   float minAspect = 0);

}  // namespace kb
