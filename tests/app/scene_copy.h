// A scratch copy of the game's scene files, and a scene loaded and played from it in a child
// process, so that a crash is an outcome and not the end of the caller.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/storage/assets.h"
#include "platform/storage/store.h"

namespace gp::test {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A copy of the real scene files in a scratch folder, where one file at a time is replaced.
struct SceneCopy {
    std::string dir;
    std::vector<std::string> files;  // relative to dir, e.g. "game/title.json"
    explicit SceneCopy(const std::string& from) : dir(tempDir("scenes")) {
        std::filesystem::copy(from, dir, std::filesystem::copy_options::recursive);
        for (auto& f : std::filesystem::recursive_directory_iterator(dir))
            if (f.path().extension() == ".json") files.push_back(std::filesystem::relative(f.path(), dir).string());
        std::sort(files.begin(), files.end());
    }
    ~SceneCopy() { std::filesystem::remove_all(dir); }
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir + "/" + rel, std::ios::binary) << text; }
};

// Loads scene `name` from the folder `dir` in a later launch's save, shows it, opens the menu
// and the gallery, presses the title's start and plays a few seconds: what a player does first.
inline void loadAndPlay(Harness& h, const std::string& dir, const std::string& name) {
    Store& st = *h.e().store;
    st.SetInt("STARTSUB", 1);
    st.SetInt("STORY", 1);
    st.Flush();
    auto loaded = loadSceneText(h.e(), name, slurp(dir + "/" + name + ".json"), dir);
    h.e().activateForTests(loaded);
    h.frames(2);
    for (const char* button : {"Title/Buttons/Menu", "Title/Buttons/Collect", "Title/Buttons/Mode"})
        if (GameObject* b = h.find(button)) {
            h.tap(b);
            h.run(1);
        }
    if (GameObject* start = h.find("Title/Buttons/Start")) {
        h.tap(start);
        h.run(4);
    } else {
        h.run(1);
    }
}

enum class Outcome { Loaded, SceneError, OtherError, Crash };

struct Result {
    Outcome outcome;
    std::string message;
};

// Runs loadAndPlay in a child process, so a crash is an outcome, not the end of the test run.
inline Result isolated(const std::string& dir, const std::string& name) {
    int fd[2];
    if (pipe(fd) != 0) return {Outcome::OtherError, "pipe"};
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        int code = 0;
        std::string msg;
        try {
            Harness h;
            loadAndPlay(h, dir, name);
        } catch (const SceneError& ex) {
            code = 3;
            msg = ex.what();
        } catch (const std::exception& ex) {
            code = 4;
            msg = ex.what();
        }
        if (!msg.empty() && write(fd[1], msg.data(), msg.size()) < 0) code = 5;
        removeOwnTempDirs();
        _exit(code);
    }
    close(fd[1]);
    std::string msg;
    char buf[4096];
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) msg.append(buf, (size_t)n);
    close(fd[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (!WIFEXITED(st)) return {Outcome::Crash, "signal " + std::to_string(WTERMSIG(st))};
    int code = WEXITSTATUS(st);
    return {code == 0 ? Outcome::Loaded : code == 3 ? Outcome::SceneError : code == 4 ? Outcome::OtherError : Outcome::Crash,
            msg};
}

}  // namespace gp::test
