// A host with a physics world, and helpers that build the few objects the tests need.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/physics/physics.hpp"

namespace kb::test {

constexpr float kFrame = 1.0f / 60.0f;

// Records every contact its object hears, with what the world looked like at that moment.
class ContactLog : public Behaviour {
public:
    struct Entry {
        std::string other;
        bool trigger;
        std::vector<Vec2> points;
        Vec2 relativeVelocity;
        uint64_t frame;
    };
    void OnCollisionContact(const Collision& c) override {
        entries.push_back(
            {c.other->Name(), false, c.points, c.relativeVelocity, GetHost().FrameCount()});
        if (onContact) onContact();
    }
    void OnTriggerContact(Collider& other) override {
        entries.push_back({other.Object().Name(), true, {}, {}, GetHost().FrameCount()});
        if (onContact) onContact();
    }
    int Collisions() const {
        int n = 0;
        for (auto& e : entries)
            n += e.trigger ? 0 : 1;
        return n;
    }
    int Triggers() const { return static_cast<int>(entries.size()) - Collisions(); }

    std::vector<Entry> entries;
    std::function<void()> onContact;
};

class PhysicsTest : public ::testing::Test {
protected:
    Host host;
    PhysicsWorld& world = host.AddService<PhysicsWorld>();

    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            host.RunFrame(kFrame);
    }

    // A static box collider of its own (no Rigidbody), with a contact log.
    GameObject& Ground(std::string name, Vec2 center, Vec2 size, int layer = 0,
                       bool trigger = false) {
        GameObject& g = host.Create(std::move(name));
        g.SetLayer(layer);
        g.GetNode().SetPosition({center.x, center.y, 0});
        g.Add<BoxCollider>(size).SetTrigger(trigger);
        g.Add<ContactLog>();
        return g;
    }

    // A dynamic circle with a contact log.
    GameObject& Ball(std::string name, Vec2 center, float radius = 0.5f, int layer = 0) {
        GameObject& b = host.Create(std::move(name));
        b.SetLayer(layer);
        b.GetNode().SetPosition({center.x, center.y, 0});
        b.Add<Rigidbody>();
        b.Add<CircleCollider>(radius);
        b.Add<ContactLog>();
        return b;
    }

    static ContactLog& Log(GameObject& o) { return *o.Get<ContactLog>(); }
};

}  // namespace kb::test
