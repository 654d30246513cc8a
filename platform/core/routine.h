// Step routines: C++20 coroutines owned by a component.
//
//   Routine Loop() {
//       co_await Wait(0.45f);   // resume at the first frame at least 0.45 s of game time later
//       co_await NextFrame{};   // resume in the next frame's routine phase
//       co_await EndOfFrame{};  // resume in this frame's end-of-frame phase
//   }
//
// Start one with Component::StartCoroutine(Loop()): its first step runs at once, inside the call.
// A routine ends when its body returns, or when its component's object is hidden or destroyed;
// the scheduler (Engine) owns the frames and never resumes a cancelled one.
#pragma once
#include <coroutine>
#include <exception>
#include <cstdint>

namespace gp {

enum class WakeKind : uint8_t { None, Time, NextFrame, EndOfFrame };

struct RoutineState {
    WakeKind wake = WakeKind::None;
    double wakeTime = 0;     // for WakeKind::Time
    uint64_t wakeFrame = 0;  // for WakeKind::NextFrame: the frame at which it suspended
};

class Routine {
public:
    struct promise_type {
        RoutineState state;
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { if (h_) h_.destroy(); h_ = o.h_; o.h_ = {}; }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { if (h_) h_.destroy(); }
    Handle release() { Handle h = h_; h_ = {}; return h; }

private:
    Handle h_{};
};

// Awaitables. They only record what the routine waits for; the engine resumes it.
struct Wait {
    explicit Wait(float s) noexcept : seconds(s) {}  // `Wait(0.45f)` with every compiler
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().state.wake = WakeKind::EndOfFrame; }
    void await_resume() const noexcept {}
};

}  // namespace gp
