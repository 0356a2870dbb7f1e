#include "platform/render/renderer.hpp"

#include <algorithm>
#include <vector>

#include "platform/render/camera.hpp"

namespace kb {

Renderer::Renderer(Host& host, std::unique_ptr<RenderBackend> backend, std::string error)
    : host_(&host), backend_(std::move(backend)), error_(std::move(error)) {}

Renderer::~Renderer() = default;

IntSize Renderer::OutputSize() const {
    return backend_ ? backend_->OutputSize() : IntSize{};
}

void Renderer::BeginFrame(Host& host) {
    if (backend_) backend_->PollEvents(host);
}

void Renderer::Draw(Host&) {
    if (!backend_ || !drawing_) return;
    Render();
    backend_->Present();
}

void Renderer::Render() {
    if (!backend_) return;
    IntSize size = backend_->OutputSize();
    Camera* cam = Camera::Main(*host_);
    backend_->Clear(cam ? cam->backgroundColor : Color{0, 0, 0, 1});

    struct WorldItem {
        const WorldDrawable* d;
        int order;
        float z;
    };
    std::vector<WorldItem> world;
    std::vector<const ScreenDrawable*> screen;
    for (const auto& obj : host_->Objects()) {
        if (!obj->ActiveInHierarchy()) continue;
        for (const auto& c : obj->Components()) {
            if (auto* w = dynamic_cast<const WorldDrawable*>(c.get())) {
                if (w->Visible()) world.push_back({w, w->SortingOrder(), w->SortDepth()});
            } else if (auto* s = dynamic_cast<const ScreenDrawable*>(c.get())) {
                screen.push_back(s);
            }
        }
    }
    // Sorting order first, then farther (larger z) first; creation order breaks ties.
    std::stable_sort(world.begin(), world.end(), [](const WorldItem& a, const WorldItem& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.z > b.z;
    });
    std::stable_sort(screen.begin(), screen.end(),
                     [](auto* a, auto* b) { return a->LayerOrder() < b->LayerOrder(); });

    DrawList list(backend_.get());
    if (cam) {
        WorldView view = cam->View(size);
        for (const WorldItem& item : world)
            item.d->DrawWorld(list, view);
    }
    for (const ScreenDrawable* s : screen)
        s->DrawScreen(list, size);
    list.Flush();
    stats_ = list.Stats();
}

Bitmap Renderer::Capture() {
    if (!backend_) return {};
    Render();
    return backend_->ReadPixels();
}

bool Renderer::SaveScreenshot(const std::string& path) {
    if (!backend_ || path.empty()) return false;
    Bitmap b = Capture();
    return !b.Empty() && SavePng(b, path);
}

Renderer& AddRenderer(Host& host, const RenderConfig& config) {
    std::string error;
    std::unique_ptr<RenderBackend> backend =
        config.headless ? MakeSoftwareBackend(config.width, config.height, &error, config.minAspect)
                        : MakeWindowBackend(config, &error);
    return host.AddService<Renderer>(host, std::move(backend), std::move(error));
}

}  // namespace kb
