// The identities of the running build. Replays carry the sources' identity: a build
// re-simulates a replay recorded by any build of the same sources (the desktop's or the
// browser's), and refuses one of other sources, which may step its logic differently.
#pragma once
#include <string>

namespace gp {

// A SHA-256 (64 hex digits) worked out at build time over what decides how a run plays: the
// engine's and the game's sources (the desktop's and the browser's forms alike), the scene data
// and art, the version, the options that change the arithmetic, whether ads are built, and the
// physics and picture libraries' versions (cmake/sources_identity.cmake). The desktop and the
// browser builds of one tree share it.
const char* sourcesIdentity();

// This very binary, for diagnostics (grimpaw --version): the linker's build-id note of the
// executable as lowercase hex (GNU ld and gold write one by default; it changes with any change
// to the code), without a note a hash of the executable file; in a browser a digest of the
// WebAssembly module. Empty only when none can be read.
const std::string& buildIdentity();

}  // namespace gp
