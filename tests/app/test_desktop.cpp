// The game as a desktop program: where it finds its data and where it writes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "harness.h"
#include "platform/core/app.h"

using namespace gp;
using gp::test::EnvVar;
namespace fs = std::filesystem;

// The expected folder comes from the account database of whoever runs the test, so no user name or
// path is fixed here.
TEST(Desktop, WithoutAUsableHomeTheAccountsHomeIsUsedNeverTheCurrentFolder) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // Copied at once, because getpwuid returns a pointer to storage that a later call may
    // overwrite.
    std::string accountHome = pw->pw_dir;
    // Unset so that the path has to be built from the home folder; a value in the tester's own
    // environment would decide it otherwise.
    EnvVar xdg("XDG_DATA_HOME", std::nullopt);
    for (std::optional<std::string> home : {std::optional<std::string>{}, std::optional<std::string>{""},
                                            std::optional<std::string>{"relative/home"}}) {
        SCOPED_TRACE(home ? "HOME='" + *home + "'" : "HOME unset");
        EnvVar h("HOME", home);
        EXPECT_EQ(homeDir(), accountHome);
        EXPECT_EQ(xdgDir("XDG_DATA_HOME", ".local/share"), accountHome + "/.local/share/grimpaw");
    }
    // An absolute HOME is used as it stands, so the account's folder is only the fallback for the
    // three cases above.
    EnvVar h("HOME", "/somewhere/else");
    EXPECT_EQ(xdgDir("XDG_DATA_HOME", ".local/share"), "/somewhere/else/.local/share/grimpaw");
}

TEST(Desktop, DataIsFoundBesideTheExecutableInstalledOrBuiltAndTheOverridesWin) {
    // Both overrides are cleared first, so the lookups below depend on the folder layout alone.
    EnvVar a("GRIMPAW_ASSETS", std::nullopt), s("GRIMPAW_SOUND_DIR", std::nullopt);
    fs::path root = test::tempDir("layout");
    // Makes a folder look like game data by giving it a scenes/Game.json. The temporary stream
    // closes the file at the end of its statement.
    auto makeData = [](const fs::path& dir) {
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes" / "Game.json") << "{}";
    };
    makeData(root / "prefix" / "share" / "grimpaw");
    fs::create_directories(root / "prefix" / "bin");
    makeData(root / "build" / "assets");

    // For an installed program the data is in ../share/grimpaw as seen from bin; for a built one
    // it is the assets folder next to the binary.
    DataDirs installed = findDataDirs((root / "prefix" / "bin").string());
    EXPECT_EQ(installed.assets, (root / "prefix" / "share" / "grimpaw").string());
    EXPECT_EQ(installed.sound, (root / "prefix" / "share" / "grimpaw" / "sound").string());
    DataDirs built = findDataDirs((root / "build").string());
    EXPECT_EQ(built.assets, (root / "build" / "assets").string());
    EXPECT_EQ(findDataDirs((root / "nowhere").string()).assets, "");

    // The build folder was resolved to its own assets just above, so a different answer now can
    // only come from the variables.
    EnvVar a2("GRIMPAW_ASSETS", "/custom/assets"), s2("GRIMPAW_SOUND_DIR", "/custom/sound");
    DataDirs overridden = findDataDirs((root / "build").string());
    EXPECT_EQ(overridden.assets, "/custom/assets");
    EXPECT_EQ(overridden.sound, "/custom/sound");
}

TEST(Desktop, WithADataFolderTheLogIsWrittenThere) {
    std::string dir = test::tempDir("logdir");
    std::ofstream(dir + "/broken.json") << "{ not json";  // something for the log to say
    // The terminal output is thrown away, so the text checked below must have come from the log
    // file. The quotes keep a folder name with spaces as one argument.
    std::string cmd = std::string(GRIMPAW_BINARY) + " --headless --quit-after 0.5 --data-dir '" + dir +
                      "' --config '" + dir + "/broken.json' >/dev/null 2>&1";
    // Zero also means that the unreadable config did not stop the game from running and quitting
    // normally.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(fs::exists(fs::path(dir) / "save.db"));
    std::ifstream log(fs::path(dir) / "grimpaw.log");
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("broken.json"), std::string::npos) << "the log in the data folder: " << text;
}
