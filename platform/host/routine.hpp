// Timed routines: C++20 coroutines resumed by the host once per frame or after a wait of game time.
//
//   Routine Blink() {
//       for (;;) { co_await Seconds{0.5f}; Toggle(); }
//   }
//
// A routine is started by a behaviour (`StartRoutine`); its first step runs inside the start call.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace kb {

class Host;

struct NextFrame {};
struct Seconds {
    float value;
};

class Routine {
public:
    enum class Wait { None, Frame, Time };

    struct promise_type {
        Host* host = nullptr;
        Wait wait = Wait::None;
        double until = 0;             // game time at which a Time wait is over
        uint64_t suspendedFrame = 0;  // frame in which it last suspended

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Nothing throws across a behaviour's boundary: a throwing routine is a bug.
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(Seconds s);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(h_); }
    bool Done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

private:
    void Destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

}  // namespace kb
