/*
 * Keeps two lists of drawables, world and screen, filled as components attach and emptied as they
 * are destroyed, and turns them into a picture through one reused draw list. A host frame polls
 * input in BeginFrame and ends in Draw, which renders and presents; Capture takes the same Render
 * path but reads the pixels back instead. The lists hold no useful order, since removal shuffles
 * them, so Render sorts what it is about to draw. A null backend makes drawing and polling do
 * nothing, while the bookkeeping of drawables goes on.
 */
#include "platform/render/renderer.hpp"

#include <algorithm>
#include <vector>

#include "platform/render/camera.hpp"

namespace kb {

// The draw list takes its pointer from the member, not the parameter, which has been moved from by
// then; this relies on backend_ being declared before list_.
Renderer::Renderer(Host& host, std::unique_ptr<RenderBackend> backend, std::string error)
    : host_(&host), backend_(std::move(backend)), list_(backend_.get()), error_(std::move(error)) {
    // Objects made before the renderer was added.
    for (const auto& obj : host.Objects())
        for (const auto& c : obj->Components())
            OnComponentAttached(*c);
}

Renderer::~Renderer() = default;

IntSize Renderer::OutputSize() const {
    return backend_ ? backend_->OutputSize() : IntSize{};
}

Vec2 Renderer::ViewToWindow(Vec2 p) const {
    return backend_ ? backend_->ViewToWindow(p) : p;
}

Vec2 Renderer::WindowToView(Vec2 p) const {
    return backend_ ? backend_->WindowToView(p) : p;
}

Vec2 Renderer::WindowSize() const {
    return backend_ ? backend_->WindowSize() : Vec2{};
}

Insets Renderer::ViewInsets() const {
    const Insets in = WindowInsets();
    const IntSize view = OutputSize();
    if (!backend_ || !in.Any() || view.width <= 0 || view.height <= 0) return {};
    const Vec2 window = backend_->WindowSize();
    const Vec2 a = ViewToWindow({0, 0});
    const Vec2 b = ViewToWindow({static_cast<float>(view.width), static_cast<float>(view.height)});
    // Written as a negation so that NaN corners also end here, along with an empty or inverted
    // box; the divisions below need a positive extent.
    if (!(b.x > a.x && b.y > a.y)) return {};
    const float sx = static_cast<float>(view.width) / (b.x - a.x);
    const float sy = static_cast<float>(view.height) / (b.y - a.y);
    // A band reaches into the view by as much as it passes the view's edge; insets that are not
    // numbers or below zero count as none.
    const float w = static_cast<float>(view.width), h = static_cast<float>(view.height);
    // For example, a 1600 pixel view shown from x = 100 to 900 of a 1000 wide window has a scale
    // of 2: a left inset of 150 gives (150 - 100) * 2 = 100 pixels, and a right inset of 80 lies
    // within the 100 wide bar and gives 0. The cap at the view's size also keeps an infinite inset
    // from becoming NaN in keepHalf.
    auto into = [](float band, float from, float scale, float size) {
        return band > from ? std::min((band - from) * scale, size) : 0.0f;
    };
    Insets out{into(in.left, a.x, sx, w), into(in.top, a.y, sy, h),
               into(in.right, window.x - b.x, sx, w), into(in.bottom, window.y - b.y, sy, h)};
    // Never more than half of the view's width or height in all.
    auto keepHalf = [](float& lo, float& hi, float size) {
        // Both sides shrink by one ratio, so their proportion stays: 300 and 500 in a width of 800
        // become 150 and 250.
        const float sum = lo + hi, most = size * 0.5f;
        if (sum > most) {
            lo *= most / sum;
            hi *= most / sum;
        }
    };
    keepHalf(out.left, out.right, w);
    keepHalf(out.top, out.bottom, h);
    return out;
}

void Renderer::BeginFrame(Host& host) {
    if (!backend_) return;
#ifdef __EMSCRIPTEN__
    // In the browser, events come in between the page's callbacks, never during one: the first
    // logic frame after a picture takes them all, and the others a late callback runs would
    // only find the queue empty.
    if (polled_) return;
    polled_ = true;
#endif
    backend_->PollEvents(host);
}

void Renderer::Draw(Host&) {
    // Cleared before the early return, so that a browser build goes on polling while drawing is
    // switched off.
    polled_ = false;
    if (!backend_ || !drawing_) return;
    Render();
    backend_->Present();
}

void Renderer::OnComponentAttached(Component& c) {
    uint64_t object = c.Object().CreationIndex();
    // A component that is both kinds of drawable is entered as a world one only. The index is the
    // list's size before the push, which is where the entry lands.
    if (auto* w = ComponentAs<const WorldDrawable>(&c)) {
        where_[&c] = {true, world_.size()};
        world_.push_back({&c, w, object, ++attached_});
    } else if (auto* s = ComponentAs<const ScreenDrawable>(&c)) {
        where_[&c] = {false, screen_.size()};
        screen_.push_back({&c, s, object, ++attached_});
    }
}

template <class D>
void Renderer::Forget(std::vector<Entry<D>>& list, size_t at) {
    // The last entry takes the place of the one that goes; the frame's sort restores the order.
    if (at + 1 != list.size()) {
        // Skipped for the last entry: its where_ record is already erased, and the write below
        // would bring it back under a dying component's key.
        list[at] = list.back();
        where_[list[at].component].second = at;
    }
    list.pop_back();
}

void Renderer::BeforeEachPicture(const Component& owner, std::function<void()> work) {
    beforePicture_.emplace_back(&owner, std::move(work));
}

void Renderer::OnComponentDestroyed(Component& c) {
    // Done before the lookup, because an owner of such work need not be a drawable.
    if (!beforePicture_.empty())
        std::erase_if(beforePicture_, [&c](const auto& w) { return w.first == &c; });
    auto it = where_.find(&c);
    if (it == where_.end()) return;
    // Copied out, since the erase below destroys the record.
    auto [world, at] = it->second;
    where_.erase(it);
    if (world)
        Forget(world_, at);
    else
        Forget(screen_, at);
}

void Renderer::Render() {
    if (!backend_) return;
    // Runs before the camera, visibility and bounds are read, so that what the work changes shows
    // in this very picture.
    for (size_t i = 0; i < beforePicture_.size(); ++i)
        beforePicture_[i].second();
    IntSize size = backend_->OutputSize();
    Camera* cam = Camera::Main(*host_);
    // Without a main camera the picture is cleared to black and the world is skipped, but the
    // screen layers are still drawn.
    backend_->Clear(cam ? cam->backgroundColor : Color{0, 0, 0, 1});

    struct WorldItem {
        const WorldDrawable* d;
        int order;
        float z;
        uint64_t object, attached;
    };
    // Sorting order first, then farther (larger z) first; creation order breaks ties.
    auto before = [](const auto& a, const auto& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        if (a.object != b.object) return a.object < b.object;
        // Attachment numbers are unique, so no two entries tie, and the unstable std::sort gives
        // the same order whatever order the lists are in.
        return a.attached < b.attached;
    };
    int culled = 0;
    DrawList& list = list_;
    list.Restart();
    if (cam) {
        WorldView view = cam->DrawnView(size);
        WorldRect visible = view.Visible();
        std::vector<WorldItem> items;
        items.reserve(world_.size());
        for (const auto& e : world_) {
            if (!e.component->Object().ActiveInHierarchy() || !e.drawable->Visible()) continue;
            WorldRect bounds;
            // A drawable that reports no bounds is never culled.
            if (e.drawable->WorldBounds(bounds) && !bounds.Overlaps(visible)) {
                ++culled;
                continue;
            }
            items.push_back({e.drawable, e.drawable->SortingOrder(), e.drawable->SortDepth(),
                             e.object, e.attached});
        }
        std::sort(items.begin(), items.end(), before);
        for (const WorldItem& item : items)
            item.d->DrawWorld(list, view);
    }

    struct ScreenItem {
        const ScreenDrawable* d;
        int order;
        float z;
        uint64_t object, attached;
    };
    std::vector<ScreenItem> screens;
    for (const auto& e : screen_)
        if (e.component->Object().ActiveInHierarchy())
            screens.push_back({e.drawable, e.drawable->LayerOrder(), 0, e.object, e.attached});
    // Screen items carry a z of 0, so the shared comparison passes from layer order straight to
    // creation order.
    std::sort(screens.begin(), screens.end(), before);
    for (const ScreenItem& s : screens)
        s.d->DrawScreen(list, size);
    list.Flush();
    stats_ = list.Stats();
    // Set after the copy, which overwrites the whole struct.
    stats_.culled = culled;
    list.Restart();  // the last texture is not held until the next picture
}

Bitmap Renderer::Capture() {
    if (!backend_) return {};
    // Calls Render directly, so it works with drawing switched off and presents nothing.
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
        config.headless ? MakeSoftwareBackend(config.width, config.height, &error, config.minAspect,
                                              config.maxAspect)
                        : MakeWindowBackend(config, &error);
    return host.AddService<Renderer>(host, std::move(backend), std::move(error));
}

}  // namespace kb
