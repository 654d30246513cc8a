// The save store: keys committed all or none, and under faults: damaged and wrong files, failing disks (full, read-only, I/O
// errors, power cuts) and two copies of the game on one save folder. Disk faults come from the
// test disk (tests/support/test_disk.h), a VFS under SQLite; a read-only folder is a real one, seen
// by a child process without privileges (root ignores file permissions).
#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "harness.h"
#include "platform/render/render.h"
#include "platform/storage/store.h"
#include "tests/support/test_disk.h"
#include "platform/core/ui.h"
#include "state/game_manager.h"
#include "state/save_notice.h"

using namespace gp;
using namespace gp::test;
using grimpaw::GameManager;
using Trouble = Store::Trouble;
namespace fs = std::filesystem;

namespace {

// Serves as both the user id and the group id that child processes switch to when the tests run as
// root.
constexpr uid_t kNobody = 65534;

// The bytes of a file; empty for anything else.
std::string bytesOf(const std::string& path) {
    // The check comes before the open because opening a named pipe for reading would block until a
    // writer appears. A folder or a missing path gives an empty string too, so callers can compare
    // "before" and "after" without special cases.
    if (!fs::is_regular_file(path)) return {};
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Truncates and rewrites in place, so a store that already has the file open sees the new bytes
// under its own handle rather than a different file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// Runs SQL on a file with SQLite directly, as another program (or a hand edit) would.
void sqlOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    // EXPECT rather than ASSERT, so that a failing statement still reaches the free and the close
    // below. sqlite3_free accepts the null left by a success.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << "\n" << sql;
    sqlite3_free(err);
    sqlite3_close(db);
}

// The save files set aside in `dir` (their write-ahead logs, moved with them, not counted).
std::vector<std::string> setAsideIn(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& f : fs::directory_iterator(dir)) {
        std::string name = f.path().filename().string();
        // A match needs the ".damaged-" part anywhere in the name; the "-wal" ending is left out
        // so that one damaged save counts as one, whether or not it had a log.
        if (name.find(".damaged-") != std::string::npos && !name.ends_with("-wal")) out.push_back(f.path().string());
    }
    // Directory order is unspecified, so the names are sorted to give callers a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

// Counts lines, not occurrences: a line holding the needle twice adds 1. The "told once" checks
// rely on this.
size_t countLogged(const Log& log, const std::string& needle) {
    size_t n = 0;
    for (auto& l : log.lines) n += l.find(needle) != std::string::npos;
    return n;
}

// One byte through a pipe; false when the other end is gone.
bool send(int fd, char c) { return write(fd, &c, 1) == 1; }
// Blocks until a byte comes or every write end is closed. End of file and errors both give 0, so 0
// cannot be used as a message.
char receive(int fd) {
    char c = 0;
    return read(fd, &c, 1) == 1 ? c : 0;
}

// Rows of `table` in the file at `path`; -1 when it cannot be read.
int rowsOf(const std::string& path, const std::string& table) {
    sqlite3* db = nullptr;
    int n = -1;
    // Opened read-only so that counting rows can neither create a missing file nor change the one
    // under test.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // The table name is pasted into the text because SQL parameters cannot stand for
        // identifiers; callers pass fixed names. Any failed step leaves n at -1, which differs
        // from the 0 of an empty table.
        if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table + ";").c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    // SQLite usually hands out a handle even when the open fails, so the close runs on both paths.
    sqlite3_close(db);
    return n;
}

bool loggedIn(const Log& log, const std::string& needle) { return countLogged(log, needle) > 0; }

// The lines are still collected in log.lines when quiet is set, and countLogged and loggedIn
// depend on that.
struct QuietLog : Log {
    QuietLog() { quiet = true; }
};

// The test disk as SQLite's default for one test.
struct TestDisk {
    TestDisk() { test_disk::install(); }
    ~TestDisk() { test_disk::uninstall(); }
};

// Runs `body` in a child process, as an unprivileged user when the tests run as root, and
// returns whether it passed. The child's failures print as usual.
bool inChildWithoutPrivileges(const std::function<void()>& body) {
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The order matters: supplementary groups first, then the group, then the user. Once
        // setuid has given up root, the process may no longer change its groups. When not started
        // as root nothing is dropped and the body runs as the current user.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            std::perror("dropping privileges");
            // Leaves without running the body, so a child that kept its privileges counts as a
            // failure, not as a pass.
            _exit(3);
        }
        body();
        std::fflush(nullptr);
        // _exit skips the static destructors and exit handlers that belong to the parent's test
        // run. It does not flush stdio either, hence the flush just before. The exit status is all
        // that the parent learns of the child's checks.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status, so a crash in the body also counts as not
    // passed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes `dir` and its files read-only for the child of inChildWithoutPrivileges.
void makeReadOnly(const std::string& dir) {
    // Both modes are needed: 0444 stops writes into the existing files, while 0555 on the folder
    // stops new files, such as a journal or a lock, from being made beside them. Only the top
    // level is changed.
    for (auto& f : fs::directory_iterator(dir)) chmod(f.path().c_str(), 0444);
    chmod(dir.c_str(), 0555);
}
// Gives the folder back its write permission first; without it, entries could not be removed by a
// user other than root.
void makeWritable(const std::string& dir) {
    chmod(dir.c_str(), 0755);
    for (auto& f : fs::directory_iterator(dir)) chmod(f.path().c_str(), 0644);
}

// The game's data and program where a child without privileges can read them, wherever the
// checkout and the build lie (a folder only root may enter, as `mktemp -d` makes): linked, or
// copied where a link would not be readable, into a fresh folder of the temporary folder. Once
// per test process.
struct ReachableGame {
    std::string assets, sound, binary;
};
const ReachableGame& reachableGame() {
    // Built on the first call and kept for the life of the process. A test has to make that first
    // call before it forks: the parent can still read the checkout, and the child then inherits
    // the finished paths.
    static const ReachableGame game = [] {
        // A link shares the file's modes, which are never changed: a file others may not use is copied.
        auto place = [](const fs::path& from, const fs::path& to, fs::perms othersNeed = fs::perms::others_read) {
            fs::create_directories(to.parent_path());
            // The folder gets its mode explicitly, since the umask could have taken away the
            // rights other users need to enter it.
            fs::permissions(to.parent_path(), fs::perms(0755));
            std::error_code ec;
            // Linked only if every needed bit is already there. With read and execute needed
            // (0005), a program of mode 0754 yields 0004, which is not equal, so it is copied. A
            // link that fails, for instance across two file systems, sets ec and falls through to
            // the copy as well.
            if ((fs::status(from).permissions() & othersNeed) == othersNeed && (fs::create_hard_link(from, to, ec), !ec))
                return;
            fs::copy_file(from, to, fs::copy_options::overwrite_existing);
            // Reached for copies only. A hard link is the same file under a second name, so adding
            // bits to one would change the original in the checkout or build.
            fs::permissions(to, othersNeed, fs::perm_options::add);
        };
        auto placeTree = [&](const fs::path& from, const fs::path& to) {
            // Folders themselves are skipped because place makes the parents of each file; an
            // empty folder therefore does not appear in the result.
            for (auto it = fs::recursive_directory_iterator(from, fs::directory_options::follow_directory_symlink);
                 it != fs::recursive_directory_iterator(); ++it)
                if (fs::is_regular_file(it->path())) place(it->path(), to / fs::relative(it->path(), from));
        };
        // Looked up from the running test program, before the environment is pointed elsewhere by
        // useReachableGame.
        DataDirs data = findDataDirs(executableDir());
        ReachableGame g;
        std::string dir = tempDir("reachable");
        fs::permissions(dir, fs::perms(0755));
        g.assets = dir + "/assets";
        g.sound = dir + "/sound";
        g.binary = dir + "/grimpaw";
        placeTree(fs::path(data.assets) / "art", fs::path(g.assets) / "art");
        placeTree(fs::path(data.assets) / "scenes", fs::path(g.assets) / "scenes");
        placeTree(data.sound, g.sound);
        // The program needs the execute bit for others besides the read bit, or the child's execl
        // would be refused.
        place(GRIMPAW_BINARY, g.binary, fs::perms::others_read | fs::perms::others_exec);
        return g;
    }();
    return game;
}
// Points this process (and what it starts) at reachableGame().
void useReachableGame() {
    // Called in forked children only, so the parent's environment stays as it was. The variables
    // also survive an execl, which is how the started game finds its data.
    setenv("GRIMPAW_ASSETS", reachableGame().assets.c_str(), 1);
    setenv("GRIMPAW_SOUND_DIR", reachableGame().sound.c_str(), 1);
}

// A saved file in rollback-journal mode: opening it for the store's log mode needs a write.
std::string journalSave(const std::string& dir) {
    std::string path = dir + "/save.db";
    // Each row fills one of the two value columns: a number goes to ival with sval NULL, a text to
    // sval with ival NULL. HIS11 = 500 and NAME are the values the tests look for after an open.
    sqlOn(path, "PRAGMA journal_mode=DELETE; CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);"
                "INSERT INTO kv VALUES ('HIS11', 500, NULL), ('NAME', NULL, 'ねこ');");
    return path;
}

}  // namespace

// ---- Only a damaged file is set aside ----

TEST(StoreOpen, OnlyAFileSQLiteFindsDamagedIsSetAside) {
    // One row per way an open can go wrong. The expected results separate two groups: damaged
    // contents move the file aside and leave no trouble, since a fresh file takes over, while a
    // disk or path problem leaves everything in place and is reported as trouble.
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> make;  // leaves dir/save.db as the case needs
        test_disk::Fault fault;
        bool setAside;
        Trouble trouble;
        int topScoreMode1;  // what the game reads (0 = the default)
    };
    // A real SQLite header has a zero byte after this text. Here the 16th byte is 0x7f, so SQLite
    // rejects the file as not being a database.
    const std::string garbage = "SQLite format 3" + std::string(300, '\x7f');
    const Case cases[] = {
        {"not a database", [&](const std::string& d) { writeFile(d + "/save.db", garbage); },
         test_disk::Fault::None, true, Trouble::None, 0},
        {"a corrupt page",
         [](const std::string& d) {
             journalSave(d);
             std::fstream f(d + "/save.db", std::ios::in | std::ios::out | std::ios::binary);
             // The file header on the first page stays whole, so the file still opens as a
             // database and the damage shows only when kv is read. The bytes land on the page's
             // list of two-byte row offsets: each becomes 0x5a5a = 23130, far outside a page of
             // 4096.
             f.seekp(4096 + 8);  // the kv table's page, past its header
             f << std::string(400, '\x5a');
         },
         test_disk::Fault::None, true, Trouble::None, 0},
        {"a full disk", [](const std::string& d) { journalSave(d); }, test_disk::Fault::DiskFull, false,
         Trouble::DiskFull, 500},
        {"an I/O error", [](const std::string& d) { journalSave(d); }, test_disk::Fault::IoError, false,
         Trouble::DiskError, 500},
        {"save.db is a folder", [](const std::string& d) { fs::create_directories(d + "/save.db"); },
         test_disk::Fault::None, false, Trouble::NotAFile, 0},
    };
    TestDisk disk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = tempDir("open");
        c.make(dir);
        // Empty for the folder case, which is no regular file and takes part in neither byte
        // comparison below.
        std::string before = bytesOf(dir + "/save.db");
        QuietLog log;
        // Set after make has run, so that the sample save itself is written on a working disk.
        test_disk::setFault(c.fault);
        {
            // The open, the reads, the failing flush and the closing of the store all happen
            // inside this block while the fault is active.
            Store s(dir + "/save.db", log);
            EXPECT_EQ(s.GetInt("HIS11"), c.topScoreMode1);
            EXPECT_EQ(s.trouble(), c.trouble);
            // The files on disk, the path the store reports and the log line must agree, so each
            // is checked on its own.
            EXPECT_EQ(setAsideIn(dir).size(), c.setAside ? 1u : 0u);
            EXPECT_EQ(!s.setAsidePath.empty(), c.setAside);
            EXPECT_EQ(loggedIn(log, "moved to"), c.setAside) << "the log never says moved for a file not moved";
            if (c.setAside) {
                // The comparison sits inside EXPECT_TRUE so that a mismatch does not print the raw
                // bytes of both files.
                EXPECT_TRUE(bytesOf(s.setAsidePath) == before) << "the damaged file is kept as it was";
                s.SetInt("STORY", 1);
                EXPECT_TRUE(s.Flush()) << "a fresh file takes the saves";
            } else if (fs::is_regular_file(dir + "/save.db")) {
                EXPECT_TRUE(bytesOf(dir + "/save.db") == before) << "the save is left as it was";
                EXPECT_EQ(s.GetString("NAME"), "ねこ");
                s.SetInt("STORY", 1);
                EXPECT_FALSE(s.Flush());
            }
        }
        // Cleared once the store above is gone, so the next open shows what really remained on the
        // disk.
        test_disk::setFault(test_disk::Fault::None);
        if (!c.setAside && fs::is_regular_file(dir + "/save.db")) {
            Store s(dir + "/save.db", log);
            EXPECT_EQ(s.GetInt("HIS11"), 500) << "the disk mended, the save opens as it was";
            EXPECT_EQ(s.trouble(), Trouble::None);
        }
    }
}

// The other connection's exclusive lock would normally keep readers out as well in
// rollback-journal mode. The store must still show the saved values, and must not take "busy" for
// damage.
TEST(StoreOpen, ALockedFileIsReadAndLeftAlone) {
    std::string dir = tempDir("locked");
    std::string path = journalSave(dir);
    std::string before = bytesOf(path);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    QuietLog log;
    Store s(path, log);
    EXPECT_EQ(s.GetInt("HIS11"), 500) << "read as it stands";
    EXPECT_TRUE(setAsideIn(dir).empty());
    EXPECT_FALSE(loggedIn(log, "moved"));
    s.SetInt("HIS11", 600);
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(bytesOf(path) == before);
    // The same store object is used before and after the lock goes, which shows that it recovers
    // without being reopened.
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(s.Flush()) << "the other program let go: the kept write goes through";
    // committed() gives what the file holds, whereas GetInt also sees changes that are still
    // pending, so this is the check that the write reached the file.
    EXPECT_EQ(s.committed().at("HIS11"), Store::Value(600));
}

TEST(StoreOpen, EachSetAsideFileKeepsItsOwnName) {
    std::string dir = tempDir("twice");
    QuietLog log;
    std::vector<std::string> contents;
    for (int i = 0; i < 3; ++i) {  // three damaged files in the same second
        // Rounds give 200 a's, 201 b's and 202 c's after the header text. The contents differ and
        // are already in sorted order, which the comparison at the end needs.
        contents.push_back("SQLite format 3" + std::string(200 + i, 'a' + i));
        writeFile(dir + "/save.db", contents.back());
        // The store lives for this round only; opening it is what moves the damaged file away and
        // frees the name for the next one.
        Store s(dir + "/save.db", log);
    }
    auto aside = setAsideIn(dir);
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> kept;
    for (auto& p : aside) kept.push_back(bytesOf(p));
    // The names need not sort in the order the files were made, so contents are matched after
    // sorting, not by position.
    std::sort(kept.begin(), kept.end());
    EXPECT_TRUE(kept == contents) << "no set-aside file overwrites an earlier one";
}

// ---- Two copies on one save folder ----

TEST(TwoCopies, TheSecondReadsTheSaveAndNeverWritesOrMovesIt) {
    std::string dir = tempDir("copies");
    std::string path = dir + "/save.db";
    QuietLog logA, logB;
    // Stays open to the end of the test and so holds the folder against the stores opened later.
    Store a(path, logA);
    a.SetInt("HIS11", 500);
    ASSERT_TRUE(a.Flush());
    {
        // Both stores live in one process here, so the claim on the folder has to tell stores
        // apart and not merely processes. The next test covers two processes.
        Store b(path, logB);
        EXPECT_EQ(b.trouble(), Trouble::OtherCopy);
        EXPECT_TRUE(loggedIn(logB, "already running"));
        EXPECT_EQ(b.GetInt("HIS11"), 500) << "the second copy plays on the save";
        b.SetInt("HIS11", 1);
        // The refused change is still pending when the block ends, so closing this store is part
        // of what the check on HIS11 below covers.
        EXPECT_FALSE(b.Flush());
    }
    a.SetInt("HIS12", 300);
    EXPECT_TRUE(a.Flush());
    EXPECT_EQ(a.committed().at("HIS11"), Store::Value(500)) << "the second copy wrote nothing, not even at exit";

    // Damage under the first copy: the second, which does not hold the folder, leaves it alone.
    std::string damaged = "SQLite format 3" + std::string(300, '\x7f');
    writeFile(path, damaged);
    {
        QuietLog log;
        Store c(path, log);
        EXPECT_TRUE(setAsideIn(dir).empty()) << "a file another copy has open is never renamed";
        EXPECT_TRUE(bytesOf(path) == damaged);
    }
}

TEST(TwoCopies, TwoProcessesOnAFreshFolderKeepOneSave) {
    // Which copy wins depends on timing, so the race is run several times, each on a fresh folder.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::string dir = tempDir("race");
        std::string path = dir + "/save.db";
        // toChild carries the start signal 'g' and the quit signal 'q'; toParent carries the
        // child's single result letter.
        int toChild[2], toParent[2];
        ASSERT_EQ(pipe(toChild), 0);
        ASSERT_EQ(pipe(toParent), 0);
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            // Open at the same time as the parent, save while both are open, report.
            QuietLog log;
            // Waits for 'g', so both processes come to open the store at about the same moment.
            receive(toChild[0]);
            Store s(path, log);
            s.SetInt("WHO", 2);
            // 'w' means it saved, 'r' that it was refused because another copy holds the folder,
            // and 'x' any other failure, which the parent's check rejects.
            send(toParent[1], s.Flush() ? 'w' : (s.trouble() == Trouble::OtherCopy ? 'r' : 'x'));
            // Keeps the child's store open until the parent has tried its own save. If the child
            // left early, its claim would end and both copies could succeed in turn.
            receive(toChild[0]);
            // Ends without running the store's destructor, so what the parent finds later is what
            // Flush itself put on disk.
            _exit(0);
        }
        QuietLog log;
        send(toChild[1], 'g');
        char childSaved = 0;
        bool parentSaved;
        Trouble parentTrouble;
        {
            Store s(path, log);
            s.SetInt("WHO", 1);
            parentSaved = s.Flush();
            parentTrouble = s.trouble();
            // Read while the parent's store is still open, for the same reason as the child's
            // wait: each side must finish its attempt while the other is present.
            childSaved = receive(toParent[0]);
            send(toChild[1], 'q');
        }
        int status = 0;
        waitpid(pid, &status, 0);
        for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
        // Passes when exactly one of the two is true. Parent saved and child 'r' compares true
        // with false and passes; two savers, or none, compare equal and fail.
        EXPECT_NE(parentSaved, childSaved == 'w') << "exactly one copy holds the save";
        EXPECT_TRUE(parentSaved || parentTrouble == Trouble::OtherCopy);
        EXPECT_TRUE(childSaved == 'w' || childSaved == 'r') << childSaved;
        EXPECT_TRUE(setAsideIn(dir).empty());
        // Opened after waitpid, when the child's claim has gone with its process, so this store
        // can read the result alone.
        Store after(path, log);
        EXPECT_EQ(after.GetInt("WHO"), parentSaved ? 1 : 2) << "the save of the copy that held it is there";
    }
}

TEST(TwoCopies, TheGameStartedTwiceKeepsItsFirstSave) {
    // Repeated because the overlap of the two starts differs from run to run.
    for (int round = 0; round < 3; ++round) {
        std::string dir = tempDir("twogames");
        std::vector<pid_t> games;
        for (int i = 0; i < 2; ++i) {
            std::fflush(nullptr);
            pid_t pid = fork();
            if (pid == 0) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                // The list of arguments must end in a null of pointer type, hence the cast. execl
                // returns only on failure, and 127 then makes the parent's exit check fail.
                execl(GRIMPAW_BINARY, GRIMPAW_BINARY, "--headless", "--data-dir", dir.c_str(), "--quit-after", "3",
                      (char*)nullptr);
                _exit(127);
            }
            // Both games are started before either is waited for; waiting inside the first loop
            // would run them one after the other.
            games.push_back(pid);
        }
        for (pid_t pid : games) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_TRUE(setAsideIn(dir).empty());
        QuietLog log;
        Store s(dir + "/save.db", log);
        EXPECT_EQ(s.GetInt("STARTSUB"), 1) << "the first launch's language detection is saved";
    }
}

TEST(TwoCopies, TheSecondCopyTellsThePlayer) {
    std::string dir = savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}});
    QuietLog log;
    // Opened before the harness, so that the game's own store is the one that finds the folder
    // taken.
    Store first(dir + "/save.db", log);
    Harness h(dir);
    h.load("Game");
    h.frames(2);
    GameObject* notice = h.find(grimpaw::kSaveNoticeName);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->children().front()->get<Label>()->text, grimpaw::saveNoticeText(1, Trouble::OtherCopy));
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // other notice checks use the same form. The first argument of saveNoticeText is the language,
    // 1 being English.
    EXPECT_EQ(grimpaw::saveNoticeText(1, Trouble::OtherCopy).rfind("Your progress cannot be saved: the game is already running.", 0), 0u);
}

// ---- Saving that fails is seen ----

TEST(SaveFails, TheWritesStayPendingAndGoThroughOnceTheDiskMends) {
    struct Case {
        test_disk::Fault fault;
        Trouble trouble;
    };
    TestDisk disk;
    for (Case c : {Case{test_disk::Fault::DiskFull, Trouble::DiskFull}, Case{test_disk::Fault::IoError, Trouble::DiskError}}) {
        std::string dir = savedDir({{"HIS11", 500}});
        std::string before = bytesOf(dir + "/save.db");
        QuietLog log;
        // Opened while the disk still works, so here the trouble first appears at Flush, unlike
        // the StoreOpen cases where it is present at the open.
        Store s(dir + "/save.db", log);
        test_disk::setFault(c.fault);
        s.SetInt("HIS11", 900);
        s.SetInt("HIS12", 500);
        EXPECT_FALSE(s.Flush());
        EXPECT_EQ(s.trouble(), c.trouble);
        EXPECT_EQ(s.GetInt("HIS11"), 900) << "the game plays on with its changes";
        // A failed flush must not drop the pending changes; the second try and the later success
        // have only these two writes to work with.
        EXPECT_FALSE(s.Flush()) << "tried again, failing again";
        EXPECT_TRUE(bytesOf(dir + "/save.db") == before);
        EXPECT_TRUE(setAsideIn(dir).empty());
        test_disk::setFault(test_disk::Fault::None);
        // No value is set again between the failures and this call, so what gets committed are the
        // changes kept from before. The success also clears the trouble.
        EXPECT_TRUE(s.Flush());
        EXPECT_EQ(s.trouble(), Trouble::None);
        EXPECT_EQ(s.committed().at("HIS11"), Store::Value(900));
        EXPECT_EQ(s.committed().at("HIS12"), Store::Value(500));
    }
}

// The game on a full disk: it plays on the save it read, tells the player once, and leaves the
// file byte for byte as it was; once the disk has room the kept change is saved.
TEST(SaveFails, AFullDiskRunShowsTheNoticeOnceAndKeepsTheSave) {
    std::string dir = savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}, {"HIS11", 500}});
    std::string before = bytesOf(dir + "/save.db");
    TestDisk disk;
    // Set before the game starts, so its store opens and reads on the full disk. Reading works;
    // the lack of room shows at the first write.
    test_disk::setFault(test_disk::Fault::DiskFull);
    {
        Harness h(dir);
        h.load("Game");
        h.frames(2);
        EXPECT_EQ(h.find(grimpaw::kSaveNoticeName), nullptr) << "nothing failed yet";
        GameManager* gm = GameManager::instance();
        EXPECT_EQ(gm->bestScores[0], 500);
        // Changing the mode makes the game save, and that first failing write is what brings up
        // the notice.
        h.tap(h.find("Title/Buttons/Mode"));
        h.frames(2);
        GameObject* notice = h.find(grimpaw::kSaveNoticeName);
        ASSERT_NE(notice, nullptr);
        std::string text = notice->children().front()->get<Label>()->text;
        EXPECT_EQ(text.rfind("Your progress cannot be saved: the disk is full.", 0), 0u) << text;
        // A second failing save while the trouble lasts. It must neither log the telling again nor
        // bring back the notice, which the checks below confirm.
        h.tap(h.find("Title/Buttons/Mode"));
        h.frames(2);
        h.run(10);
        EXPECT_EQ(h.find(grimpaw::kSaveNoticeName), nullptr) << "the notice goes after a few seconds";
        EXPECT_EQ(countLogged(h.e().log, "the player is told"), 1u) << "told once";
        EXPECT_TRUE(h.logged("database or disk is full"));
        // Compared before the fault is lifted, since the save made after that does change the
        // file.
        EXPECT_TRUE(bytesOf(dir + "/save.db") == before) << "the old save, byte for byte";

        test_disk::setFault(test_disk::Fault::None);
        h.tap(h.find("Title/Buttons/Mode"));
        h.frames(2);
        // Compared with the game's current mode because three taps have changed it since the
        // start; the file must hold the latest value, not that of the first failed save.
        EXPECT_EQ(h.e().store->committed().at("MODE"), Store::Value(gm->mode)) << "saved once the disk has room";
        EXPECT_EQ(h.find(grimpaw::kSaveNoticeName), nullptr);
    }
}

TEST(SaveFails, AReadOnlyRunShowsTheNoticeAndKeepsTheSave) {
    std::string dir = savedDir({{"STARTSUB", 1}, {"SUB", 1}, {"STORY", 1}, {"HIS11", 500}});
    std::string before = bytesOf(dir + "/save.db");
    makeReadOnly(dir);
    // Builds the readable copy in the parent. Left to the child, it could fail for want of the
    // rights to read the checkout.
    reachableGame();
    EXPECT_TRUE(inChildWithoutPrivileges([&] {
        useReachableGame();
        Harness h(dir);
        h.load("Game");
        h.frames(2);
        GameObject* notice = h.find(grimpaw::kSaveNoticeName);
        // The notice is there before any tap, unlike on the full disk, where it waits for a write
        // to fail. A failed ASSERT leaves only this lambda, and the child then exits with 1.
        ASSERT_NE(notice, nullptr) << "told at start: this folder takes no saves";
        std::string text = notice->children().front()->get<Label>()->text;
        EXPECT_EQ(text.rfind("Your progress cannot be saved: the save folder is read-only.", 0), 0u) << text;
        EXPECT_EQ(GameManager::instance()->bestScores[0], 500) << "the game plays on what it read";
        // Causes a failing save after the notice, to show that the player is still told only once.
        h.tap(h.find("Title/Buttons/Mode"));
        h.frames(2);
        EXPECT_EQ(countLogged(h.e().log, "the player is told"), 1u);
        EXPECT_FALSE(h.logged("moved"));
    }));
    // Checked by the parent after the child has ended, so the child's shutdown is covered too.
    EXPECT_TRUE(bytesOf(dir + "/save.db") == before) << "the old save, byte for byte";
    EXPECT_TRUE(setAsideIn(dir).empty());
    makeWritable(dir);
}

TEST(SaveFails, DumpSaveReadsAReadOnlyFile) {
    std::string dir = tempDir("dump");
    {
        // The block closes the store before the folder is changed, so the save is complete and its
        // claim released.
        QuietLog log;
        Store s(dir + "/save.db", log);
        s.SetInt("HIS11", 500);
        s.SetString("NAME", "ねこ");
        ASSERT_TRUE(s.Flush());
    }
    // With the lock file gone and the folder closed to new files, the child can neither find one
    // nor make one. Printing the save must work without it.
    fs::remove(dir + "/save.db.lock");
    makeReadOnly(dir);
    const ReachableGame& game = reachableGame();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        // The child keeps only the writing side in use; its standard output now goes into the
        // pipe.
        close(out[0]);
        // Same order of dropping rights as in inChildWithoutPrivileges. The exit code 3 tells this
        // failure from the 127 of a failed execl.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
        useReachableGame();
        execl(game.binary.c_str(), game.binary.c_str(), "--dump-save", "--data-dir", dir.c_str(), (char*)nullptr);
        _exit(127);
    }
    // The parent's copy of the write end has to go, or the loop below would never see the end of
    // the output.
    close(out[1]);
    std::string printed;
    char buf[4096];
    // Reads to the end before waiting for the child: a child blocked on a full pipe would never
    // exit, and waitpid would hang with it.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, (size_t)n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The whole output is compared: one line, numbers bare, text quoted and left as UTF-8, and
    // nothing else on standard output.
    EXPECT_EQ(printed, "{\"HIS11\":500,\"NAME\":\"ねこ\"}\n");
    EXPECT_TRUE(setAsideIn(dir).empty());
    makeWritable(dir);
}

// Each reason the save cannot be written is told as it is: the folder is read-only or missing
// (SQLite reports both as a file it cannot open), or the save's name is not a file.
TEST(SaveFails, TheReasonToldIsTheTrueOne) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string& dir)> make;  // returns the save's path
        Trouble trouble;
        const char* told;  // the English notice's reason
    } cases[] = {
        {"a read-only empty folder", [](const std::string& d) { chmod(d.c_str(), 0555); return d + "/save.db"; },
         Trouble::ReadOnly, "the save folder is read-only."},
        {"a missing folder in a read-only one", [](const std::string& d) { chmod(d.c_str(), 0555); return d + "/gone/save.db"; },
         Trouble::NoFolder, "the save folder cannot be made."},
        {"a missing folder under a file", [](const std::string& d) { writeFile(d + "/file", "x"); return d + "/file/sub/save.db"; },
         Trouble::NoFolder, "the save folder cannot be made."},
        {"save.db a named pipe", [](const std::string& d) { mkfifo((d + "/save.db").c_str(), 0666); return d + "/save.db"; },
         Trouble::NotAFile, "the save file is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = tempDir("reason");
        // The case is prepared with the parent's rights; only the store runs in the child, so the
        // folder modes take effect even if the tests run as root.
        std::string path = c.make(dir);
        EXPECT_TRUE(inChildWithoutPrivileges([&] {
            QuietLog log;
            Store s(path, log);
            s.SetInt("HIS11", 500);
            EXPECT_FALSE(s.Flush());
            EXPECT_EQ(s.trouble(), c.trouble);
            // Compares the full text and not just its start, so the second line, with its promise
            // of a later save, is covered for each of these reasons.
            EXPECT_EQ(grimpaw::saveNoticeText(1, s.trouble()), std::string("Your progress cannot be saved: ") + c.told +
                                                                     "\nIt will be saved as soon as it can be.");
        }));
        // Undoes the 0555 that some cases set; for the others it does no harm.
        chmod(dir.c_str(), 0755);
    }
}

// The notice in each language: its font has every character, and it is drawn over the title
// (kept as PNG in $GRIMPAW_SHOT_DIR when set).
TEST(SaveFails, TheNoticeReadsInEveryLanguage) {
    TestDisk disk;
    // SUB holds the language, and the same number selects the expected text.
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        std::string dir = savedDir({{"STARTSUB", 1}, {"SUB", language}, {"STORY", 1}});
        test_disk::setFault(test_disk::Fault::DiskFull);
        Harness h(dir, 7, true);
        h.load("Game");
        h.frames(2);
        h.tap(h.find("Title/Buttons/Mode"));
        h.frames(3);
        GameObject* notice = h.find(grimpaw::kSaveNoticeName);
        ASSERT_NE(notice, nullptr);
        Label* label = notice->children().front()->get<Label>();
        EXPECT_EQ(label->text, grimpaw::saveNoticeText(language, Trouble::DiskFull));
        // Only the disk-full text is put on screen. The others are checked against the font that
        // label uses, so a character it lacks is found without having to bring about each trouble.
        for (Trouble t : {Trouble::ReadOnly, Trouble::DiskFull, Trouble::DiskError, Trouble::OtherCopy, Trouble::NoFolder,
                          Trouble::NotAFile, Trouble::WrongFile}) {
            std::string missing;
            EXPECT_TRUE(h.e().renderer->fontCovers(label->font.name, grimpaw::saveNoticeText(language, t), &missing))
                << label->font.name << " lacks " << missing;
        }
        if (const char* shots = std::getenv("GRIMPAW_SHOT_DIR"))
            EXPECT_TRUE(h.e().renderer->savePNG(std::string(shots) + "/save_notice_" + std::to_string(language) + ".png"));
        // Lifted before the next round, which first has to write a new save.
        test_disk::setFault(test_disk::Fault::None);
    }
}

// ---- A wrong save is read safely ----

TEST(WrongSave, EachOddRowOrTableIsHandledWithALogLine) {
    // The sql makes the whole file. A null logged means that no log line is asked for, and rows
    // that leave out unread get null there, which skips that check.
    struct Case {
        const char* name;
        const char* sql;
        bool setAside;  // the whole file moved aside as damaged (else the odd row is skipped or read)
        int topScoreMode1;      // what GetInt("HIS11") gives
        const char* logged;
        const char* unread;  // a key whose value is not read
    };
    // The sizes sit just past the limit: hex gives two characters per byte, so 524289 bytes become
    // 1048578 characters against 1048576 allowed, and the binary case is 1048577 bytes. A score of
    // 5000000000 exceeds 2147483647 and reads as INT_MAX, 500.5 reads as 500, and of a key held
    // twice, 400 then 500, the 500 is kept. SQLite lets a TEXT primary key be NULL, which makes
    // the first case possible.
    const Case cases[] = {
        {"a row with a NULL key",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);"
         "INSERT INTO kv VALUES (NULL, 7, NULL), ('HIS11', 500, NULL);",
         false, 500, "a row without a key"},
        {"kv without its key column",
         "CREATE TABLE kv (name TEXT, ival INTEGER, sval TEXT); INSERT INTO kv VALUES ('HIS11', 500, NULL);", true, 0,
         "the kv table has no key column"},
        {"kv as a view",
         "CREATE TABLE t (key TEXT, ival INTEGER, sval TEXT); INSERT INTO t VALUES ('HIS11', 500, NULL);"
         "CREATE VIEW kv AS SELECT * FROM t;",
         true, 0, "kv is a view, not a table"},
        {"a best score beyond 32 bits",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT); INSERT INTO kv VALUES ('HIS11', 5000000000, NULL);",
         false, INT_MAX, "beyond the range"},
        {"a score stored as text",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT); INSERT INTO kv VALUES ('HIS11', NULL, '500');",
         false, 500, nullptr},
        {"a score as text in an untyped table",
         "CREATE TABLE kv (key PRIMARY KEY, ival, sval); INSERT INTO kv VALUES ('HIS11', ' 500', NULL);", false, 500,
         nullptr},
        {"a score as a real number", "CREATE TABLE kv (key TEXT PRIMARY KEY, ival, sval); INSERT INTO kv VALUES ('HIS11', 500.5, NULL);",
         false, 500, "not a whole saved number"},
        {"a score as words",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT); INSERT INTO kv VALUES ('HIS11', NULL, 'lots');",
         false, 0, "where a number belongs"},
        {"a row with no value",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT); INSERT INTO kv VALUES ('HIS11', NULL, NULL);",
         false, 0, "holds no value"},
        {"kv that lost its primary key",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT); INSERT INTO kv VALUES ('HIS11', 500, NULL);"
         "CREATE TABLE k2(key TEXT, ival INTEGER, sval TEXT); INSERT INTO k2 SELECT * FROM kv; DROP TABLE kv;"
         "ALTER TABLE k2 RENAME TO kv;",
         false, 500, "copied into a table made afresh"},
        {"a key held twice in kv without its key",
         "CREATE TABLE kv (key TEXT, ival INTEGER, sval TEXT); INSERT INTO kv VALUES ('HIS11', 400, NULL), ('HIS11', 500, NULL);",
         false, 500, "copied into a table made afresh"},
        {"kv with a column that must be filled",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT, stamp INTEGER NOT NULL);"
         "INSERT INTO kv VALUES ('HIS11', 500, NULL, 1);",
         false, 500, "copied into a table made afresh"},
        {"a unique index on the numbers",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT); CREATE UNIQUE INDEX one ON kv (ival);"
         "INSERT INTO kv VALUES ('HIS11', 500, NULL), ('MODE', 1, NULL);",
         false, 500, "copied into a table made afresh"},
        {"a value longer than any the game saves",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);"
         "INSERT INTO kv VALUES ('HIS11', 500, NULL), ('REPLAY1', NULL, hex(zeroblob(524289)));",
         false, 500, "holds more than the game ever saves (1048576 characters)", "REPLAY1"},
        {"binary data longer than any the game saves",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);"
         "INSERT INTO kv VALUES ('HIS11', 500, NULL), ('REPLAY1', NULL, zeroblob(1048577));",
         false, 500, "holds more than the game ever saves (1048576 bytes)", "REPLAY1"},
        {"binary data where a name belongs",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);"
         "INSERT INTO kv VALUES ('HIS11', 500, NULL), ('NAME', NULL, x'00ff');",
         false, 500, "holds binary data", "NAME"},
        {"a key longer than any the game writes",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);"
         "INSERT INTO kv VALUES ('HIS11', 500, NULL), (hex(zeroblob(200)), 1, NULL);",
         false, 500, "is longer than any the game writes"},
        {"tables of later versions beside kv",
         "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT); INSERT INTO kv VALUES ('HIS11', 500, NULL);"
         "CREATE TABLE scores (mode INTEGER, score INTEGER); INSERT INTO scores VALUES (1, 99);",
         false, 500, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = tempDir("wrong");
        sqlOn(dir + "/save.db", c.sql);
        QuietLog log;
        Store s(dir + "/save.db", log);
        EXPECT_EQ(s.GetInt("HIS11"), c.topScoreMode1);
        EXPECT_EQ(setAsideIn(dir).size(), c.setAside ? 1u : 0u);
        if (c.logged) EXPECT_TRUE(loggedIn(log, c.logged));
        if (c.unread) EXPECT_FALSE(s.HasKey(c.unread));
        s.SetInt("STORY", 1);
        // STORY and MODE both become 1 on purpose of the unique-index case: with that index still
        // in place the equal numbers would clash and the flush would fail. The case with the NOT
        // NULL column would likewise refuse new rows in its old table.
        s.SetInt("MODE", 1);
        EXPECT_TRUE(s.Flush()) << "the store saves after reading it";
        // True for the last case only, whose extra table must keep its one row even though the
        // store has written to the file.
        if (std::string(c.sql).find("scores") != std::string::npos)
            EXPECT_EQ(rowsOf(dir + "/save.db", "scores"), 1) << "a table the store does not know is left alone";
        QuietLog again;
        // The first store is still open, so this one is a second copy that reads what the first
        // has committed. Its own log shows whether the table had to be made afresh again.
        Store reopened(dir + "/save.db", again);
        EXPECT_EQ(reopened.GetInt("HIS11"), c.topScoreMode1);
        EXPECT_EQ(reopened.GetInt("STORY"), 1);
        EXPECT_FALSE(loggedIn(again, "made afresh")) << "a table made afresh is made once";
    }
    // A record whose text is longer than any the game files is an odd row, never read.
    {
        std::string dir = tempDir("wrongrecord");
        sqlOn(dir + "/save.db",
              "CREATE TABLE score_queue (id INTEGER PRIMARY KEY, grp TEXT NOT NULL, label TEXT NOT NULL, num INTEGER NOT NULL);"
              "INSERT INTO score_queue VALUES (1, 'HighScore1', hex(zeroblob(524289)), 900), (2, 'HighScore1', 'Rei', 800);");
        QuietLog log;
        Store s(dir + "/save.db", log);
        auto rows = s.Records(Store::RecordTable::ScoreQueue);
        // ASSERT, because the next line indexes the first row. The overlong record is skipped and
        // the good one after it is still read.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].text, "Rei");
        EXPECT_TRUE(loggedIn(log, "1 odd rows of score_queue"));
    }
    // The game itself on such files: it starts and shows the read scores.
    std::string dir = tempDir("wronggame");
    sqlOn(dir + "/save.db",
          "CREATE TABLE kv (key TEXT PRIMARY KEY, ival INTEGER, sval TEXT);"
          "INSERT INTO kv VALUES (NULL, 1, NULL), ('STARTSUB', 1, NULL), ('STORY', 1, NULL), ('HIS11', NULL, '800'),"
          "('HIS12', 5000000000, NULL), ('NAME', 42, NULL);");
    Harness h(dir);
    h.load("Game");
    h.frames(2);
    GameManager* gm = GameManager::instance();
    // HIS11 was stored as the text '800' and HIS12 as 5000000000; the game sees 800 and INT_MAX.
    // NAME was stored as the number 42 and comes back as text.
    EXPECT_EQ(gm->bestScores[0], 800);
    EXPECT_EQ(gm->bestScores[1], INT_MAX);
    EXPECT_EQ(gm->playerName, "42");
}

// ---- Power loss ----

// Over many save cycles the power is cut at a random point (seeded): every write not yet synced
// is lost. Each time the store opens again to the last committed state: the last save that
// reported success, or the one under way if its commit had reached the disk.
TEST(PowerLoss, TheStoreReopensToTheLastCommittedStateEveryTime) {
    TestDisk disk;
    std::string dir = tempDir("power");
    std::string path = dir + "/save.db";
    // The fixed seed repeats the same sequence on each run with one standard library, so a failing
    // cycle, named by the trace, can be run again.
    std::mt19937 rng(20240611);
    const char* keys[] = {"HIS11", "HIS12", "HIS13", "MODE", "NAME"};
    // A model of the file kept beside the real one: committed is the last state known to be on
    // disk, underWay is that state plus the changes of the current save.
    std::map<std::string, Store::Value> committed, underWay;
    int cutsDuringSaves = 0, cutsDuringStarts = 0;
    for (int cycle = 0; cycle < 500; ++cycle) {
        SCOPED_TRACE(cycle);
        QuietLog log;
        // Armed before the store opens, so a small count cuts the power during the start, while a
        // larger one lets some or all of the saves through first.
        test_disk::cutPowerAfter(std::uniform_int_distribution<int>(0, 70)(rng));  // in the start, a save or the close
        {
            Store s(path, log);
            cutsDuringStarts += test_disk::powerIsOff();
            for (int save = 0; save < 6; ++save) {
                // Starts again from the last commit; the changes below are then applied to the
                // store and to this copy in step.
                underWay = committed;
                int n = std::uniform_int_distribution<int>(1, 4)(rng);
                for (int i = 0; i < n; ++i) {
                    // A key may be drawn twice in one save. The later value wins in the store and
                    // in the map alike, so the two stay equal.
                    const char* k = keys[rng() % std::size(keys)];
                    if (std::string(k) == "NAME") {
                        // Lengths run from 0 to 299, so empty names are saved as well.
                        std::string name(rng() % 300, 'a' + (char)(rng() % 26));  // some span pages
                        s.SetString(k, name);
                        underWay[k] = name;
                    } else {
                        int v = (int)(rng() % 100000);
                        s.SetInt(k, v);
                        underWay[k] = v;
                    }
                }
                // On a failure underWay keeps the attempted state and committed the one before it,
                // the two that the reopened store may show.
                if (!s.Flush()) {
                    ++cutsDuringSaves;
                    break;
                }
                committed = underWay;
            }
            EXPECT_TRUE(s.setAsidePath.empty()) << "a power cut is no damage";
        }
        // The power returns only after the store has been destroyed, so its close, too, may have
        // met the cut.
        test_disk::restorePower();
        QuietLog after;
        Store s(path, after);
        auto found = s.committed();
        // Either state whole is right, a mixture is not. If the last commit was HIS11 = 5 and the
        // save under way set HIS11 = 6 and MODE = 1, then HIS11 = 6 without MODE would fail here.
        EXPECT_TRUE(found == committed || found == underWay) << "neither the last commit nor the one under way";
        // The save under way may have reached the disk although Flush failed, so the next cycle
        // has to build on what was found, not on the older model.
        committed = found;
        EXPECT_EQ(s.trouble(), Trouble::None);
        EXPECT_TRUE(s.setAsidePath.empty());
        EXPECT_FALSE(loggedIn(log, "damaged") || loggedIn(after, "damaged"));
    }
    // Guards the test itself. If the store comes to need many more or fewer disk operations, the
    // cuts may miss the saves or the start, and the range given to cutPowerAfter has to be
    // adjusted.
    EXPECT_GT(cutsDuringSaves, 100) << "the cuts fell inside saves often enough to mean something";
    EXPECT_GT(cutsDuringStarts, 20) << "and inside the start";
}

TEST(StoreTest, FlushCommitsAllKeysOrNone) {
    std::string dir = tempDir("store");
    Log log;
    log.quiet = true;
    {
        Store s(dir + "/save.db", log);
        s.SetInt("HIS11", 500);
        s.SetInt("HIS12", 300);
        // Holds a multi-byte character, both kinds of quote and markup signs; the text must come
        // back unchanged after the reopen.
        s.SetString("NAME", "猫 <b>&\"x'");
        EXPECT_TRUE(s.Flush());
        s.SetInt("HIS13", 100);  // never flushed
    }
    {
        Store s(dir + "/save.db", log);
        EXPECT_EQ(s.GetInt("HIS11"), 500);
        EXPECT_EQ(s.GetInt("HIS12"), 300);
        EXPECT_EQ(s.GetString("NAME", "No Name"), "猫 <b>&\"x'");
        // The default comes back, so closing a store does not save changes that were never
        // flushed.
        EXPECT_EQ(s.GetInt("HIS13", -1), -1);
        // A commit that fails part-way leaves every key as it was: block writes with a lock.
        sqlite3* other = nullptr;
        sqlite3_open((dir + "/save.db").c_str(), &other);
        // With no waiting time, this connection gives up at once if the file is busy.
        sqlite3_busy_timeout(other, 0);
        sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
        s.SetInt("HIS11", 1);
        s.SetInt("HIS12", 2);
        EXPECT_FALSE(s.Flush());
        sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Read from the file after the lock is gone: neither of the two keys changed, although
        // both are still pending in the store.
        EXPECT_EQ(s.committed().at("HIS11"), Store::Value(500));
        EXPECT_EQ(s.committed().at("HIS12"), Store::Value(300));
        EXPECT_TRUE(s.Flush()) << "the writes stayed pending and go through later";
        EXPECT_EQ(s.committed().at("HIS12"), Store::Value(2));
    }
}

TEST(StoreTest, DamagedFileIsSetAsideAndDefaultsLoad) {
    std::string dir = tempDir("damaged");
    {
        std::ofstream f(dir + "/save.db", std::ios::binary);
        // The same broken header as in the StoreOpen cases, seen here from the caller's side:
        // default values, a path to the kept file, and a store that goes on saving.
        f << "SQLite format 3" << std::string(200, '\x7f') << "garbage";
    }
    Log log;
    log.quiet = true;
    Store s(dir + "/save.db", log);
    EXPECT_EQ(s.GetInt("STORY", 0), 0);
    EXPECT_FALSE(s.setAsidePath.empty());
    EXPECT_TRUE(std::filesystem::exists(s.setAsidePath)) << "the damaged file is kept for support";
    // ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(log.lines.empty());
    // Looks at the last line alone, so anything logged after the damage message during the open
    // would fail this check.
    EXPECT_NE(log.lines.back().find("damaged"), std::string::npos);
    s.SetInt("STORY", 1);
    EXPECT_TRUE(s.Flush());
}
