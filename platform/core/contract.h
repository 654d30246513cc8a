// GP_ASSERT: the engine's contracts with the code that calls it, checked in every build.
//
//   GP_ASSERT(owner && "StartCoroutine on a component that was never added to an object");
//
// The condition carries its message (`cond && "what the caller did wrong"`), so a broken
// contract stops the program with the file, the line and that sentence. It is for programming
// errors only: what scene data, the save, the network or the player can cause is a SceneError
// or a log line, never an assert. Unlike `assert` it does not depend on NDEBUG, which the
// release and test builds (RelWithDebInfo) define: the checks are cheap, and a broken contract
// caught where it is broken beats the crash it would cause later.
#pragma once
#include <cstdio>
#include <cstdlib>

namespace gp {

[[noreturn]] inline void contractBroken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: contract broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace gp

#define GP_ASSERT(cond) ((cond) ? (void)0 : ::gp::contractBroken(#cond, __FILE__, __LINE__))
