// The return to the title: the main scene is reloaded from its data, so every panel and unsaved
// field starts afresh (the results' return, the pause overlay's "Back to title").
#pragma once

namespace grimpaw {

void reloadMainScene();

}  // namespace grimpaw
