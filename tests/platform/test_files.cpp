// Files the game is pointed at that are not what they should be: a named pipe, a folder or a
// device where a file belongs is refused by name at once (never waited on), and a TMPDIR that
// is not a folder leaves the tools on /tmp instead of stopping them.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "harness.h"
#include "platform/core/app.h"
#include "platform/storage/files.h"

using namespace gp;
using namespace gp::test;
namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// The bytes of a regular file; empty for anything else (never waits on a pipe).
std::string readAll(const std::string& path) {
    if (!fs::is_regular_file(path)) return {};
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The game binary run headless with `args`, given up on (status -1) after `seconds`: a game
// that waits forever fails the test instead of holding it.
GameRun runWithin(const std::vector<std::string>& args, int seconds = 60) {
    std::string dir = tempDir("run");
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen((dir + "/out").c_str(), "w", stdout) || !freopen((dir + "/err").c_str(), "w", stderr)) _exit(127);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv{const_cast<char*>(GRIMPAW_BINARY)};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        alarm((unsigned)seconds);  // survives the exec: the default action ends the game
        execv(GRIMPAW_BINARY, argv.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    GameRun r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = readAll(dir + "/out");
    r.err = readAll(dir + "/err");
    return r;
}

// A folder of game data like the build's, its scenes linked one by one so that one can be
// swapped for something else.
std::string dataCopy() {
    std::string real = findDataDirs(executableDir()).assets;
    std::string dir = tempDir("data");
    fs::create_directory_symlink(fs::path(real) / "art", fs::path(dir) / "art");
    fs::create_directory(fs::path(dir) / "scenes");
    for (auto& f : fs::directory_iterator(fs::path(real) / "scenes"))
        fs::create_symlink(f.path(), fs::path(dir) / "scenes" / f.path().filename());
    return dir;
}

}  // namespace

TEST(ReadRegularFile, ReadsAFileWithinItsBoundAndRefusesAnythingElseByName) {
    std::string dir = tempDir("read");
    writeFile(dir + "/small", "{\"a\": 1}");
    writeFile(dir + "/big", std::string(101, 'x'));
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    fs::create_directory(dir + "/folder");
    struct Case {
        std::string path;
        ReadFile outcome;
        const char* says;  // in the error, beside the file's name
    } cases[] = {
        {dir + "/small", ReadFile::Ok, nullptr},
        {dir + "/missing", ReadFile::Missing, "No such file"},
        {dir + "/missing/below", ReadFile::Missing, "No such file"},
        {dir + "/big", ReadFile::Refused, "larger than 100 bytes"},
        {dir + "/pipe", ReadFile::Refused, "a named pipe, not a regular file"},
        {dir + "/folder", ReadFile::Refused, "a folder, not a regular file"},
        {"/dev/null", ReadFile::Refused, "a character device, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out = "left over", error;
        EXPECT_EQ(readRegularFile(c.path, 100, out, error), c.outcome);
        if (c.outcome == ReadFile::Ok) {
            EXPECT_EQ(out, "{\"a\": 1}");
            continue;
        }
        EXPECT_TRUE(out.empty());
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Each name the game reads from (and its log), made a named pipe no one writes to: the game goes on (or, for
// what it cannot do without, stops with its exit status) and names the pipe.
TEST(Files, ANamedPipeAnywhereTheGameReadsIsRefusedAtOnce) {
    struct Case {
        const char* name;
        // Makes the pipe under `dir` and returns the arguments that point the game at it.
        std::function<std::vector<std::string>(const std::string& dir)> make;
        int status;
        const char* says;  // on stderr or in the log
    } cases[] = {
        {"the save",
         [](const std::string& d) {
             mkfifo((d + "/save.db").c_str(), 0600);
             return std::vector<std::string>{"--headless", "--data-dir", d, "--quit-after", "1"};
         },
         0, "save.db is a named pipe, not a save file"},
        {"--config",
         [](const std::string& d) {
             mkfifo((d + "/config.json").c_str(), 0600);
             return std::vector<std::string>{"--headless", "--data-dir", d, "--config", d + "/config.json", "--quit-after", "1"};
         },
         0, "config.json' is a named pipe, not a regular file"},
        {"the default configuration",
         [](const std::string& d) {
             fs::create_directories(d + "/xdg/grimpaw");
             mkfifo((d + "/xdg/grimpaw/config.json").c_str(), 0600);
             setenv("XDG_CONFIG_HOME", (d + "/xdg").c_str(), 1);
             return std::vector<std::string>{"--headless", "--data-dir", d, "--quit-after", "1"};
         },
         0, "config.json' is a named pipe, not a regular file"},
        {"a scene",
         [](const std::string& d) {
             std::string data = dataCopy();
             fs::remove(data + "/scenes/Boot.json");
             mkfifo((data + "/scenes/Boot.json").c_str(), 0600);
             setenv("GRIMPAW_ASSETS", data.c_str(), 1);
             return std::vector<std::string>{"--headless", "--data-dir", d, "--quit-after", "1"};
         },
         1, "Boot.json' is a named pipe, not a regular file"},
        {"the log",
         [](const std::string& d) {
             mkfifo((d + "/grimpaw.log").c_str(), 0600);
             return std::vector<std::string>{"--headless", "--data-dir", d, "--quit-after", "1"};
         },
         0, "grimpaw.log is a named pipe, not a file"},
        {"--replay",
         [](const std::string& d) {
             mkfifo((d + "/run.replay").c_str(), 0600);
             return std::vector<std::string>{"--replay", d + "/run.replay"};
         },
         3, "run.replay' is a named pipe, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvVar config("XDG_CONFIG_HOME", std::nullopt), assets("GRIMPAW_ASSETS", std::nullopt);
        std::string dir = tempDir("pipe");
        std::vector<std::string> args = c.make(dir);
        GameRun r = runWithin(args, 30);
        EXPECT_EQ(r.status, c.status) << "-1: the game waited on the pipe\n" << r.err;
        std::string told = r.err + readAll(dir + "/grimpaw.log");
        EXPECT_NE(told.find(c.says), std::string::npos) << told;
    }
}

// TMPDIR naming a missing folder or a file: each tool that makes a scratch folder says so once
// and works in /tmp.
TEST(Files, ATmpdirThatIsNoFolderLeavesTheToolsOnTmp) {
    std::string dir = tempDir("tmpdir");
    GameRun rec = runWithin({"--headless", "--autoplay", "--seed", "9", "--data-dir", dir + "/data", "--replays", dir});
    ASSERT_EQ(rec.status, 0) << rec.err;
    std::string replay;
    for (auto& f : fs::directory_iterator(dir))
        if (f.path().extension() == ".replay") replay = f.path().string();
    ASSERT_FALSE(replay.empty());
    writeFile(dir + "/a-file", "x");
    for (std::string tmpdir : {dir + "/missing", dir + "/a-file"}) {
        EnvVar t("TMPDIR", tmpdir);
        for (std::vector<std::string> args : {std::vector<std::string>{"--headless", "--autoplay", "--quit-after", "1"},
                                              std::vector<std::string>{"--headless", "--shots", dir + "/shots", "--quit-after", "1"},
                                              std::vector<std::string>{"--replay", replay}}) {
            SCOPED_TRACE(tmpdir + " " + args[1]);
            GameRun r = runWithin(args);
            EXPECT_EQ(r.status, 0) << r.err;
            if (args[0] != "--replay") EXPECT_NE(r.err.find("TMPDIR names '" + tmpdir + "'"), std::string::npos) << r.err;
        }
    }
    EnvVar t("TMPDIR", dir);
    EXPECT_EQ(tempFolder(), dir) << "a TMPDIR that is a folder is used";
}
