// The save in a browser: the save folder is IndexedDB's (mounted by the page before the game
// starts), and the page holds the save's lock through the Web Locks API.
#pragma once

namespace gp {

// True when this tab holds the save's lock; false in a second tab of the game, which plays on
// what is saved and saves nothing.
bool webSaveLockHeld();
// A commit is done: the save folder is written through to IndexedDB (queued behind one on its way).
void webSaveCommitted();

}  // namespace gp
