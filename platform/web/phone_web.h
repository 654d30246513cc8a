// The game on a phone's browser (tools/web/phone.js): the name field typed through a text input
// of the page, the share sheet, the screen kept on during a run, a buzz on a chain, the back
// gesture as Escape, and queued bests sent when the network comes back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gp {

class Engine;

// Each frame: tells the page whether a text field has focus and where its caret is (output
// pixels), so the page's text input lies over it and the phone's keyboard comes up.
void webSyncTextInput(Engine& e);
// True where the system's share sheet takes a picture (navigator.canShare with files).
bool webCanShareFiles();
// Hands the picture (JPEG) and the post's text to the share sheet; a share the player cancels is
// no error.
void webShareFiles(const std::vector<uint8_t>& jpeg, const std::string& text);
// A run begins or ends (the screen stays on while one lasts).
void webRunActive(bool on);
// A chain of n Grimpaws ran: a short buzz where the phone has one and the player wants it.
void webChainBuzz(int n);
// Called when the page is back online (the score board sends what waits in its queue).
void webOnOnline(std::function<void()> f);

}  // namespace gp
