// Reading what may not be a regular file, and the temporary folder.
#include "platform/storage/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gp {

namespace {

const char* kindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a named pipe";
    if (S_ISSOCK(m)) return "a socket";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    return "not a regular file";
}

std::string notRegular(const std::string& path, mode_t m) {
    return "'" + path + "' is " + kindOf(m) + ", not a regular file";
}

// stat follows symbolic links, so a link to a folder counts as one; a path that can't be looked at
// counts as no folder.
bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

ReadFile readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
    // Cleared before anything can fail, so every outcome but Ok leaves `out` empty. `error` is not
    // cleared, so only the returned value tells success.
    out.clear();
    // Non-blocking, so that opening a named pipe no one writes to returns at once; the mode is
    // looked at on the open file itself, so nothing can be swapped in between.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, because building the message may change errno and the choice below still
        // needs it.
        int err = errno;
        error = "cannot open '" + path + "': " + std::strerror(err);
        return err == ENOENT || err == ENOTDIR ? ReadFile::Missing : ReadFile::Refused;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = "cannot look at '" + path + "': " + std::strerror(errno);
        ::close(fd);
        return ReadFile::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        error = notRegular(path, st.st_mode);
        ::close(fd);
        return ReadFile::Refused;
    }
    // Closes the descriptor itself, so a caller must return its result straight away and not touch
    // fd again.
    auto tooLarge = [&] {
        error = "'" + path + "' is larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        out.clear();
        return ReadFile::Refused;
    };
    // Refuses by the reported size before reading anything; a file of exactly maxBytes passes.
    if ((unsigned long long)st.st_size > maxBytes) return tooLarge();
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Read until the end, whatever the size said (a file can grow while it is read).
    std::vector<char> buf(64 * 1024);
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        // A signal interrupted the read before any data came; nothing is lost, so try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read '" + path + "': " + std::strerror(errno);
            ::close(fd);
            out.clear();
            return ReadFile::Refused;
        }
        if (n == 0) break;
        out.append(buf.data(), (size_t)n);
        // Checked after each append, so `out` may overshoot by up to one buffer. With a limit of
        // 100000 and a file that grew, full reads bring it to 65536, then 131072, which is
        // refused.
        if (out.size() > maxBytes) return tooLarge();
    }
    ::close(fd);
    return ReadFile::Ok;
}

std::string notARegularFile(const std::string& path) {
    struct stat st {};
    // Works by name without opening, so the answer may be outdated by the time the path is used.
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return kindOf(st.st_mode);
}

std::string tempFolder(std::string* warning) {
    const char* t = std::getenv("TMPDIR");
    if (t && *t) {
        if (isFolder(t)) return t;
        if (warning) {
            struct stat st {};
            std::string what = stat(t, &st) != 0 ? std::string("which does not exist") : std::string("which is ") + kindOf(st.st_mode);
            *warning = std::string("TMPDIR names '") + t + "', " + what + "; using /tmp";
        }
    }
    return "/tmp";
}

std::string makeScratchFolder(const std::string& prefix, std::string& error) {
    std::string tmpl = tempFolder() + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy; the
    // finished path is read back from it.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        error = "cannot make a temporary folder in " + tempFolder() + ": " + std::strerror(errno);
        return {};
    }
    return name.data();
}

}  // namespace gp
