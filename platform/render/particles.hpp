// A particle system: bursts and steady emission of short-lived sprites or quads.
#pragma once

#include <random>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/render/draw.hpp"
#include "platform/render/vector_sprite.hpp"

namespace kb {

class Renderer;

// A value drawn uniformly from [min, max] for each particle.
struct FloatRange {
    float min = 0, max = 0;
};

class ParticleSystem : public Behaviour, public WorldDrawable {
public:
    // ---- emission ---------------------------------------------------------------------------
    int burst = 0;          // particles emitted at once when the system starts playing
    float rate = 10;        // particles per second while emitting
    float duration = 1.0f;  // seconds of emission per cycle
    bool looping = true;    // emit again and again; otherwise stop after one cycle
    bool playOnAwake = true;
    int maxParticles = 1000;
    // Emission area: a box of this size (full width, height) centred on the node.
    Vec2 emitBox{0, 0};

    // ---- each particle ----------------------------------------------------------------------
    FloatRange lifetime{1, 1};
    FloatRange speed{1, 1};
    float direction = 90;           // degrees; the centre of the emission cone
    float spread = 0;               // degrees either side of the direction
    bool directionInWorld = false;  // direction in world axes rather than the node's
    FloatRange startSize{0.1f, 0.1f};
    float endSize = 1.0f;   // size at the end of life, as a multiple of the start size
    FloatRange spin{0, 0};  // degrees per second
    Color startColor;
    // Colour at the end of life, as a tint of the start colour: transparent by default.
    Color endTint{1, 1, 1, 0};
    float gravity = 0;  // multiple of 9.81 units/s² downwards
    // World simulation: particles stay where they were emitted when the node moves. Local: they
    // move with the node.
    bool simulateInWorld = false;
    Sprite shape;  // nullptr: a square quad

    int sortingOrder = 0;
    bool visible = true;

    void Play();
    // Stops emitting; living particles play out.
    void Stop();
    void Clear();
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    size_t ParticleCount() const { return particles_.size(); }

    struct Particle {
        Vec2 position;  // world, or the node's local frame (simulateInWorld false)
        Vec2 velocity;
        float rotation = 0, spin = 0;
        float size = 0;
        float age = 0, lifetime = 1;
        Color color;
    };
    const std::vector<Particle>& Particles() const { return particles_; }

    // Advances the simulation by dt seconds (the frame tick calls it with the frame time).
    void Simulate(float dt);

    void OnCreate() override;
    void FrameTick() override;

    int SortingOrder() const override { return sortingOrder; }
    bool Visible() const override { return visible && !particles_.empty(); }
    float SortDepth() const override { return GetNode().Position().z; }
    bool WorldBounds(WorldRect& out) const override;
    void DrawWorld(DrawList& list, const WorldView& view) const override;

private:
    float SizeAt(const Particle& p, float t) const;
    float Pick(FloatRange r);
    void EmitOne();

    // Where a particle is drawn: the last logic frame's motion of it, undone by the part of that
    // frame the picture has not reached yet (a particle born in it is drawn where it was born).
    Particle Drawn(const Particle& p) const;

    std::vector<Particle> particles_;
    const Renderer* renderer_ = nullptr;  // asked whether any picture is to come
    float simulatedDt_ = 0;               // the last Simulate's dt
    uint64_t simulatedFrame_ = 0;         // the logic frame it ran in
    std::minstd_rand rng_;
    bool seeded_ = false;
    bool playing_ = false;
    bool burstPending_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
};

}  // namespace kb
