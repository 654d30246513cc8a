// A disk for tests of the save store, put under SQLite through SQLite's own VFS interface. While
// installed it is SQLite's default, so every connection opened from then on (the game's store
// included) goes through it. It passes each call to the real disk, except what a test asks for:
//  - writes that fail as on a full disk (SQLITE_FULL, ENOSPC) or a failing disk
//    (SQLITE_IOERR_WRITE, EIO);
//  - a power cut: a write reaches the real file only when the file is synced, so cutting the
//    power drops every write not yet synced, as the page cache of a machine losing power does;
//    after the cut every call fails until the power comes back.
// Files without a name (SQLite's temporary files) are never held back.
#pragma once
#include <cstdint>

namespace gp::test_disk {

enum class Fault { None, DiskFull, IoError };

// Makes the test disk SQLite's default VFS (again a no-op while it is).
void install();
// Puts the real disk back as the default; connections opened on the test disk must be closed.
void uninstall();
// Faults apply to writes (and, for IoError, syncs) from now on.
void setFault(Fault f);
// Cuts the power once `ops` more reads, writes, truncations and syncs have been asked for: the
// (ops + 1)-th fails and so does every call after it. Negative: never (the default).
void cutPowerAfter(int64_t ops);
bool powerIsOff();
// The power comes back: the writes lost stay lost, calls reach the disk again.
void restorePower();

}  // namespace gp::test_disk
