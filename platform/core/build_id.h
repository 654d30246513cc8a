// The identity of the running build: replays carry it, and only the build that recorded one
// re-simulates it (another build may step its logic differently).
#pragma once
#include <string>

namespace gp {

// The linker's build-id note of the executable as lowercase hex (GNU ld and gold write one by
// default; it changes with any change to the code). Without a note, a hash of the executable
// file. Empty only when neither can be read.
const std::string& buildIdentity();

}  // namespace gp
