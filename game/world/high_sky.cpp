/*
 * Each frame the front one of two sky layers fades in while cielo is active and out otherwise, the
 * other fades out, and a new ground world swaps them.
 */
#include "game/world/high_sky.hpp"

#include <algorithm>

#include "game/world/creator_manager.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace kickback {

namespace {

float Alpha(const kb::Ref<kb::SpriteRenderer>& r) {
    return r ? r->color.a : 0.0f;
}

void Fade(const kb::Ref<kb::SpriteRenderer>& r, float target, float step) {
    if (!r) return;
    kb::Color c = r->color;
    // Clamped at the target, so 0.9 plus a step of 0.2 towards 1 ends at 1.
    c.a = c.a < target ? std::min(target, c.a + step) : std::max(target, c.a - step);
    if (c.a != r->color.a) r->FadeTo(c);  // settled: nothing to fade
}

}  // namespace

int HighSky::CurrentWorld() const {
    const CreatorManager* creator = CreatorManager::instance.Get();
    return creator ? WorldOfStage(std::max(1, creator->nMundoSuelo)) : 1;
}

void HighSky::OnCreate() {
    for (const auto& l : layers)
        if (l) l->color.a = 0;
}

float HighSky::Shown() const {
    return Alpha(layers[static_cast<size_t>(front_)]);
}

void HighSky::FrameTick() {
    const int world = CurrentWorld();
    // world_ is 0 until the first frame, so that frame also comes in here and loads its sky
    // without swapping.
    if (world != world_) {
        // The new world's sky comes in on the other layer while the old one goes.
        if (world_ != 0) front_ = 1 - front_;
        world_ = world;
        auto& front = layers[static_cast<size_t>(front_)];
        if (front && world >= 1 && world <= static_cast<int>(skies.size())) {
            front->sprite = skies[static_cast<size_t>(world - 1)];
            front->color.a = 0;
        }
    }
    // A full fade lasts fadeSeconds: at 0.3, a frame of 0.03 s moves alpha by 0.1; zero or less
    // jumps straight there.
    const float step = fadeSeconds > 0 ? DeltaTime() / fadeSeconds : 1.0f;
    const bool high = cielo && cielo->ActiveSelf();
    Fade(layers[static_cast<size_t>(front_)], high ? 1.0f : 0.0f, step);
    Fade(layers[static_cast<size_t>(1 - front_)], 0.0f, step);
}

}  // namespace kickback
