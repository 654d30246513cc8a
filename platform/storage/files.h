// Files and folders the game is pointed at from outside (a save folder, the configuration, scene
// data, a replay, $TMPDIR): any of them may be something other than what is expected, and none
// may leave the game waiting forever or stopping with an uncaught error.
#pragma once
#include <cstddef>
#include <string>

namespace gp {

enum class ReadFile {
    Ok,       // the whole file is in `out`
    Missing,  // nothing of that name (or a folder on the way is missing)
    Refused,  // not a regular file, larger than the bound, or unreadable; `error` says which
};

// Reads the regular file at `path` whole into `out`, refusing one larger than `maxBytes`. A name
// that is a named pipe, a device, a socket or a folder is refused without waiting on it (it is
// opened non-blocking and looked at before a byte is read). `error` names the file and says why,
// for every outcome but Ok.
ReadFile readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

// What `path` is when it exists and is not a regular file ("a named pipe", "a folder", ...);
// empty for a regular file or nothing at all.
std::string notARegularFile(const std::string& path);

// The folder for temporary files: $TMPDIR when it names a folder, else /tmp. When TMPDIR is set
// to something else, `warning` (if given) says so and which folder is used instead.
std::string tempFolder(std::string* warning = nullptr);

// Makes a new folder `prefix`-XXXXXX (only its owner may enter it) in tempFolder(). Returns its
// path, or empty with `error` saying why when none can be made.
std::string makeScratchFolder(const std::string& prefix, std::string& error);

}  // namespace gp
