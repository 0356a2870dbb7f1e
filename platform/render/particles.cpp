// Drawing only: particles draw from a generator of their own and touch no body; the library's
// maths and distributions may be used (scripts/check-maths).
#include "platform/render/particles.hpp"

#include <algorithm>

#include "platform/render/renderer.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace kb {

namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::OnCreate() {
    renderer_ = GetHost().FindService<Renderer>();
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    playing_ = true;
    // Only armed here; the next Simulate emits it. Particles still alive from an earlier run are
    // kept.
    burstPending_ = burst > 0;
    cycleTime_ = 0;
    emitCarry_ = 0;
}

void ParticleSystem::Stop() {
    // Ends emission only: living particles go on moving in Simulate until their lifetime runs out.
    playing_ = false;
    burstPending_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

float ParticleSystem::Pick(FloatRange r) {
    if (!seeded_) {
        // Its own generator: effects must not shift the shared sequence a run replays from.
        rng_.seed(static_cast<unsigned>(Object().CreationIndex() * 2654435761u + 1));
        seeded_ = true;
    }
    // An empty or reversed range yields its minimum and takes nothing from the generator.
    if (r.max <= r.min) return r.min;
    return std::uniform_real_distribution<float>(r.min, r.max)(rng_);
}

void ParticleSystem::EmitOne() {
    // At the cap a birth is dropped, not put off until there is room.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    const Pose& node = GetNode().World();
    float nodeRot = node.rotation;
    Particle p;
    // The order of the picks from here on is part of the effect: reordering them gives different
    // particles from the same seed.
    Vec2 offset{Pick({-emitBox.x * 0.5f, emitBox.x * 0.5f}),
                Pick({-emitBox.y * 0.5f, emitBox.y * 0.5f})};
    float angle = direction + Pick({-spread, spread});
    // Cone direction in the frame the particle lives in.
    if (simulateInWorld && !directionInWorld) angle += nodeRot;
    // The node's rotation is added back at drawing, so it is taken off here: a world direction of
    // 90 under a node turned by 30 is stored as 60.
    if (!simulateInWorld && directionInWorld) angle -= nodeRot;
    Vec2 dir = Rotate({1, 0}, angle);
    p.position = simulateInWorld ? node.Apply({offset.x, offset.y, 0}).xy() : offset;
    p.velocity = dir * Pick(speed);
    p.spin = Pick(spin);
    p.rotation = simulateInWorld ? nodeRot : 0;
    p.size = Pick(startSize);
    // The floor keeps age / lifetime from dividing by zero.
    p.lifetime = std::max(Pick(lifetime), 1e-3f);
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        EmitOne();
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    const Host& host = GetHost();
    // Zero outside a logic frame, so that Drawn steps nothing back.
    simulatedDt_ = host.InLogicFrame() ? dt : 0;
    simulatedFrame_ = host.FrameCount();
    // Age and move what exists first, so that a particle born this step starts at its origin.
    Vec2 g{0, -kGravity * gravity};
    // Local particles turn with the node, so gravity is turned the other way to keep pulling down
    // in the world.
    if (!simulateInWorld) g = Rotate(g, -GetNode().Rotation());
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so the stored velocity is the one that made this move,
        // and Drawn can retrace it exactly.
        p.velocity = p.velocity + g * dt;
        p.position = p.position + p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    // Dropping the dead before emitting frees their room under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    if (burstPending_) {
        burstPending_ = false;
        Emit(burst);
    }
    float cycle = duration > 0 ? duration : 1e-3f;
    float emitTime = dt;
    // A single cycle emits only for the time it has left: with a cycle of 1, cycleTime_ at 0.95
    // and dt 0.1, that is 0.05.
    if (!looping) emitTime = std::max(0.0f, std::min(dt, cycle - cycleTime_));
    // The fraction of a particle is carried over, so low rates still emit. At rate 10 and dt 0.016
    // each step adds 0.16; the seventh reaches 1.12, emits one and keeps 0.12.
    emitCarry_ += rate * emitTime;
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    cycleTime_ += dt;
    if (cycleTime_ >= cycle) {
        if (looping) {
            // Keeps the overshoot, so cycles do not drift: 1.03 in a cycle of 1 becomes 0.03. The
            // new burst goes out in the next Simulate, and a step spanning several cycles arms
            // just one.
            cycleTime_ = std::fmod(cycleTime_, cycle);
            burstPending_ = burst > 0;
        } else {
            playing_ = false;
        }
    }
}

void ParticleSystem::FrameTick() {
    // With no picture to come the particles are nobody's to see: none is made. (Nothing else
    // reads them: their generator is their own, and they touch no body.)
    if (renderer_ && renderer_->NoPictures()) {
        // The playing state and cycle time stay as they are, so emission can resume from there.
        particles_.clear();
        return;
    }
    Simulate(DeltaTime());
}

float ParticleSystem::SizeAt(const Particle& p, float t) const {
    // Linear from the full size at t = 0 to size * endSize at t = 1: with endSize 0.5, halfway
    // gives 0.75 of the size.
    return p.size * (1 + (endSize - 1) * t);
}

bool ParticleSystem::WorldBounds(WorldRect& out) const {
    Placement frame = simulateInWorld ? Placement{} : Placement::Drawn(GetNode());
    float scale = simulateInWorld ? 1.0f : std::max(std::fabs(frame.scale.x), 1e-6f);
    // How far a particle of size 1 reaches from its centre, turned any way.
    float reach = 0.71f;
    if (shape) {
        const SpriteBounds& b = shape->Bounds();
        // The farthest corner is at most the square root of 2 times the largest coordinate away;
        // 1.42 rounds that up, as 0.71 does for half a unit square's diagonal.
        reach = std::max({std::fabs(b.min.x), std::fabs(b.min.y), std::fabs(b.max.x),
                          std::fabs(b.max.y)}) *
                1.42f;
    }
    float largest = 0;
    WorldRect r;
    for (const Particle& seen : particles_) {
        const Particle p = Drawn(seen);
        r.Add(frame.Apply(p.position));
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        largest = std::max(largest, std::fabs(SizeAt(p, t)));
    }
    // The rectangle holds centres only, so it grows by the largest particle's reach. With no
    // particles it stays empty and overlaps nothing.
    out = r.Grown(largest * scale * reach);
    return true;
}

ParticleSystem::Particle ParticleSystem::Drawn(const Particle& p) const {
    const Host& host = GetHost();
    if (host.InLogicFrame() || simulatedFrame_ != host.FrameCount()) return p;
    // At draw fraction 0.25 after a step of 0.02, a particle goes back 0.015. The cap at its age
    // keeps a newborn from being drawn before its birth.
    const float back = std::min(p.age, (1 - host.DrawFraction()) * simulatedDt_);
    if (back <= 0) return p;
    Particle d = p;
    d.age -= back;
    d.position = p.position - p.velocity * back;
    d.rotation -= p.spin * back;
    return d;
}

void ParticleSystem::DrawWorld(DrawList& list, const WorldView& view) const {
    Placement frame = simulateInWorld ? Placement{} : Placement::Drawn(GetNode());
    float scale = simulateInWorld ? 1.0f : std::max(std::fabs(frame.scale.x), 1e-6f);
    for (const Particle& seen : particles_) {
        const Particle p = Drawn(seen);
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        Color c = Color::Lerp(p.color, p.color * endTint, t);
        if (c.a <= 0) continue;
        float size = SizeAt(p, t) * scale;
        Vec2 centre = frame.Apply(p.position);
        float rot = p.rotation + (simulateInWorld ? 0 : frame.rotation);
        if (shape) {
            DrawSprite(list, view, *shape, {centre, rot, {size, size}}, c);
            continue;
        }
        DrawVertex v[4];
        const Vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        // Corners are turned in world units and then mapped by ToPixels, which applies the
        // camera's rotation; they run around the square, as Quad needs.
        for (int k = 0; k < 4; ++k)
            v[k] = {view.ToPixels(centre + Rotate(corners[k] * size, rot)), c, {}};
        list.Quad(v[0], v[1], v[2], v[3]);
    }
}

}  // namespace kb
