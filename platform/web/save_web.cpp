// The save in a browser: the page's lock and the write-through of the save folder to IndexedDB
// (tools/web/shell.js).
#include "platform/web/save_web.h"

#include <emscripten.h>

namespace {
EM_JS(int, grimpaw_save_lock_held, (), { return Module.grimpawSaveLock ? 1 : 0; });
EM_JS(void, grimpaw_save_sync, (), {
    if (Module.grimpawSyncSave) Module.grimpawSyncSave();
});
}  // namespace

namespace gp {

bool webSaveLockHeld() { return grimpaw_save_lock_held() != 0; }
void webSaveCommitted() { grimpaw_save_sync(); }

}  // namespace gp
