// The test disk: a VFS shim over SQLite's real default VFS (see test_disk.h).
#include "test_disk.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace gp::test_disk {

namespace {

// One open file as SQLite allocates it: this struct, then the real VFS's own file object right
// behind it. SQLite hands back the address of base, which is why F can cast it to a File.
struct File {
    sqlite3_file base;    // must come first: SQLite sees this
    sqlite3_file* real;   // the real VFS's file, in the same allocation, after this struct
    const char* name;     // SQLite keeps the name alive while the file is open; null for temporary files
};

// State shared by every file and connection on the shim, so faults, the power countdown and
// unsynced content apply across them all.
struct State {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    bool installed = false;
    Fault fault = Fault::None;
    int64_t opsLeft = -1;  // reads, writes, truncations and syncs before the power cut; < 0 never
    bool off = false;
    // What each named file holds while it has writes not yet synced: its whole content.
    std::map<std::string, std::vector<unsigned char>> unsynced;
};

State& g() {
    // Static storage matters here: SQLite keeps the pointer to s.vfs for as long as the VFS is
    // registered.
    static State s;
    return s;
}

// One read, write, truncation or sync: false when the power is (or just went) off.
bool spend() {
    State& s = g();
    if (s.off) return false;
    // The count reaches zero on the last operation that succeeds, and the next one trips the cut.
    // With opsLeft 2, two operations pass (2 to 1, 1 to 0), then the third finds 0, drops the
    // unsynced content and fails.
    if (s.opsLeft == 0) {
        s.off = true;
        s.unsynced.clear();
        return false;
    }
    if (s.opsLeft > 0) --s.opsLeft;
    return true;
}

// The unsynced content of `f`, loaded from the real file the first time.
std::vector<unsigned char>* shadowOf(File* f, int* rc) {
    *rc = SQLITE_OK;
    // Null with SQLITE_OK means a nameless file, which callers pass straight to the real one; null
    // with another code is a failed load.
    if (!f->name) return nullptr;
    auto& m = g().unsynced;
    auto it = m.find(f->name);
    if (it != m.end()) return &it->second;
    sqlite3_int64 size = 0;
    // Loading calls the real file's methods directly, so it spends no operation from the
    // countdown.
    if ((*rc = f->real->pMethods->xFileSize(f->real, &size)) != SQLITE_OK) return nullptr;
    std::vector<unsigned char> bytes((size_t)size);
    if (size > 0 && (*rc = f->real->pMethods->xRead(f->real, bytes.data(), (int)size, 0)) != SQLITE_OK) return nullptr;
    // The entry is keyed by name, so two connections to one file share it and see each other's
    // unsynced writes. The pointer holds until the entry is erased by a sync, a delete, a power
    // cut or uninstall.
    return &(m[f->name] = std::move(bytes));
}

File* F(sqlite3_file* p) { return reinterpret_cast<File*>(p); }

// Closing works with the power off too, and leaves any unsynced content in the map, where a later
// open of the same name finds it.
int xClose(sqlite3_file* p) {
    File* f = F(p);
    int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    return rc;
}

int xRead(sqlite3_file* p, void* buf, int amt, sqlite3_int64 off) {
    File* f = F(p);
    if (!spend()) return SQLITE_IOERR_READ;
    auto it = f->name ? g().unsynced.find(f->name) : g().unsynced.end();
    if (it == g().unsynced.end()) return f->real->pMethods->xRead(f->real, buf, amt, off);
    const auto& bytes = it->second;
    // With 100 bytes held, a read of 16 at offset 96 gets 4; one starting at or past 100 gets
    // none.
    size_t have = off < (sqlite3_int64)bytes.size() ? std::min<size_t>(amt, bytes.size() - (size_t)off) : 0;
    if (have) std::memcpy(buf, bytes.data() + off, have);
    if (have < (size_t)amt) {
        // SQLite requires the missing part of a short read to be zeroed, and may misread the page
        // if it is not.
        std::memset(static_cast<char*>(buf) + have, 0, amt - have);
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int xWrite(sqlite3_file* p, const void* buf, int amt, sqlite3_int64 off) {
    File* f = F(p);
    if (!spend()) return SQLITE_IOERR_WRITE;
    // The fault comes after spend, so a failed write still counts towards the cut, and before
    // shadowOf, so it leaves the held content unchanged.
    if (g().fault == Fault::DiskFull) {
        errno = ENOSPC;
        return SQLITE_FULL;
    }
    if (g().fault == Fault::IoError) {
        errno = EIO;
        return SQLITE_IOERR_WRITE;
    }
    int rc;
    auto* bytes = shadowOf(f, &rc);
    if (rc != SQLITE_OK) return rc;
    if (!bytes) return f->real->pMethods->xWrite(f->real, buf, amt, off);
    // Writing past the end fills the gap with zeros, as a file would: 10 bytes at offset 200 of a
    // 100-byte file make 210 bytes, with 100 to 199 zero.
    if (bytes->size() < (size_t)(off + amt)) bytes->resize((size_t)(off + amt));
    std::memcpy(bytes->data() + off, buf, amt);
    return SQLITE_OK;
}

int xTruncate(sqlite3_file* p, sqlite3_int64 size) {
    File* f = F(p);
    if (!spend()) return SQLITE_IOERR_TRUNCATE;
    int rc;
    auto* bytes = shadowOf(f, &rc);
    if (rc != SQLITE_OK) return rc;
    // Faults set by setFault do not touch truncation; apart from the power, it fails just when the
    // real file does.
    if (!bytes) return f->real->pMethods->xTruncate(f->real, size);
    bytes->resize((size_t)size);
    return SQLITE_OK;
}

int xSync(sqlite3_file* p, int flags) {
    File* f = F(p);
    if (!spend()) return SQLITE_IOERR_FSYNC;
    // DiskFull lets a sync through, since it concerns writes alone.
    if (g().fault == Fault::IoError) {
        errno = EIO;
        return SQLITE_IOERR_FSYNC;
    }
    auto it = f->name ? g().unsynced.find(f->name) : g().unsynced.end();
    if (it != g().unsynced.end()) {
        const auto& bytes = it->second;
        int rc = SQLITE_OK;
        // An empty file has nothing to write, and the truncation below does all the work.
        if (!bytes.empty()) rc = f->real->pMethods->xWrite(f->real, bytes.data(), (int)bytes.size(), 0);
        // The write alone cannot shorten the real file: if it has 8192 bytes and the held content
        // 4096, the tail must be cut off here.
        if (rc == SQLITE_OK) rc = f->real->pMethods->xTruncate(f->real, (sqlite3_int64)bytes.size());
        if (rc != SQLITE_OK) return rc;
        // Dropped after both steps succeed, so a failed sync keeps the content for another try.
        g().unsynced.erase(it);
    }
    // The real disk's own sync is left out: in this model only what the shim holds back is lost
    // when the power goes, and the tests run many syncs.
    return SQLITE_OK;
}

int xFileSize(sqlite3_file* p, sqlite3_int64* size) {
    File* f = F(p);
    // Asking the size checks the power but spends no operation. The held size is the answer when
    // there is one, because the real file does not yet show appended or truncated bytes.
    if (g().off) return SQLITE_IOERR_FSTAT;
    auto it = f->name ? g().unsynced.find(f->name) : g().unsynced.end();
    if (it != g().unsynced.end()) {
        *size = (sqlite3_int64)it->second.size();
        return SQLITE_OK;
    }
    return f->real->pMethods->xFileSize(f->real, size);
}

int xLock(sqlite3_file* p, int level) {
    if (g().off) return SQLITE_IOERR_LOCK;
    return F(p)->real->pMethods->xLock(F(p)->real, level);
}
// Unlocking has no power check, so locks can still be released after a cut.
int xUnlock(sqlite3_file* p, int level) { return F(p)->real->pMethods->xUnlock(F(p)->real, level); }
int xCheckReservedLock(sqlite3_file* p, int* out) {
    return F(p)->real->pMethods->xCheckReservedLock(F(p)->real, out);
}
int xFileControl(sqlite3_file* p, int op, void* arg) {
    // Hints that would grow or map the real file behind the held-back writes.
    if (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE || op == SQLITE_FCNTL_MMAP_SIZE)
        return SQLITE_NOTFOUND;
    return F(p)->real->pMethods->xFileControl(F(p)->real, op, arg);
}
int xSectorSize(sqlite3_file* p) { return F(p)->real->pMethods->xSectorSize(F(p)->real); }
int xDeviceCharacteristics(sqlite3_file* p) {
    return F(p)->real->pMethods->xDeviceCharacteristics(F(p)->real);
}
// Shared memory goes straight to the real VFS, so a cut does not drop what was put there.
int xShmMap(sqlite3_file* p, int region, int size, int extend, void volatile** out) {
    if (g().off) return SQLITE_IOERR_SHMMAP;
    return F(p)->real->pMethods->xShmMap(F(p)->real, region, size, extend, out);
}
int xShmLock(sqlite3_file* p, int offset, int n, int flags) {
    return F(p)->real->pMethods->xShmLock(F(p)->real, offset, n, flags);
}
void xShmBarrier(sqlite3_file* p) { F(p)->real->pMethods->xShmBarrier(F(p)->real); }
int xShmUnmap(sqlite3_file* p, int deleteFlag) { return F(p)->real->pMethods->xShmUnmap(F(p)->real, deleteFlag); }

// Version 2: shared memory for the write-ahead log, but no memory-mapped reads, which would
// go round the held-back writes.
const sqlite3_io_methods kMethods = {
    2, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, nullptr, nullptr,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* p, int flags, int* outFlags) {
    File* f = F(p);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
    // file is open.
    f->base.pMethods = nullptr;
    // The room behind the struct comes from szOsFile, set in install.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->name = name;
    if (g().off) return SQLITE_CANTOPEN;
    int rc = g().real->xOpen(g().real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (g().off) return SQLITE_IOERR_DELETE;
    // Held content must go with the file, or a new file of the same name would read the old bytes.
    // The deletion itself reaches the real disk at once and is not undone by a cut.
    g().unsynced.erase(name);
    return g().real->xDelete(g().real, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (g().off) return SQLITE_IOERR_ACCESS;
    return g().real->xAccess(g().real, name, flags, out);
}
// SQLite opens files by the path this returns, which therefore also becomes the key of the
// unsynced content.
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g().real->xFullPathname(g().real, name, n, out);
}
// The calls from here on ignore the power and go to the real VFS, which must receive its own
// pointer rather than the shim's.
void* xDlOpen(sqlite3_vfs*, const char* name) { return g().real->xDlOpen(g().real, name); }
void xDlError(sqlite3_vfs*, int n, char* msg) { g().real->xDlError(g().real, n, msg); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g().real->xDlSym(g().real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { g().real->xDlClose(g().real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g().real->xRandomness(g().real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g().real->xSleep(g().real, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return g().real->xCurrentTime(g().real, t); }
int xGetLastError(sqlite3_vfs*, int n, char* msg) { return g().real->xGetLastError(g().real, n, msg); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g().real->xCurrentTimeInt64(g().real, t); }

}  // namespace

void install() {
    State& s = g();
    if (s.installed) return;
    if (!s.real) {
        // Looked up once, before the shim is first registered; afterwards the default would be the
        // shim itself, and each call would forward to itself.
        s.real = sqlite3_vfs_find(nullptr);
        s.vfs.iVersion = 2;
        // SQLite allocates this many bytes per file, enough for File and the real VFS's object
        // behind it.
        s.vfs.szOsFile = (int)sizeof(File) + s.real->szOsFile;
        s.vfs.mxPathname = s.real->mxPathname;
        s.vfs.zName = "grimpaw-test-disk";
        s.vfs.xOpen = xOpen;
        s.vfs.xDelete = xDelete;
        s.vfs.xAccess = xAccess;
        s.vfs.xFullPathname = xFullPathname;
        s.vfs.xDlOpen = xDlOpen;
        s.vfs.xDlError = xDlError;
        s.vfs.xDlSym = xDlSym;
        s.vfs.xDlClose = xDlClose;
        s.vfs.xRandomness = xRandomness;
        s.vfs.xSleep = xSleep;
        s.vfs.xCurrentTime = xCurrentTime;
        s.vfs.xGetLastError = xGetLastError;
        s.vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    }
    sqlite3_vfs_register(&s.vfs, 1);
    s.installed = true;
}

void uninstall() {
    State& s = g();
    if (!s.installed) return;
    sqlite3_vfs_unregister(&s.vfs);
    // Registering the real VFS again is allowed and is what makes it the default.
    sqlite3_vfs_register(s.real, 1);
    s.installed = false;
    s.fault = Fault::None;
    s.opsLeft = -1;
    s.off = false;
    // Writes still unsynced are discarded here and do not reach the real files.
    s.unsynced.clear();
}

// A fault stays until it is replaced or the disk is uninstalled; restorePower leaves it in place.
void setFault(Fault f) { g().fault = f; }
// Set this after restorePower, which resets the count. The cut happens inside the operation that
// finds 0, so even with ops 0 powerIsOff stays false until the next one is asked for.
void cutPowerAfter(int64_t ops) { g().opsLeft = ops; }
bool powerIsOff() { return g().off; }
void restorePower() {
    // Nothing needs restoring: spend emptied the held content at the cut, so reads now find each
    // file as last synced.
    g().off = false;
    g().opsLeft = -1;
}

}  // namespace gp::test_disk
