// The browser build's fonts arrive while the game runs (tools/web/pre.js fetches them into the
// file system): the small faces of the game's texts, one per face, and the whole collection
// after the title. The renderer asks for a file it lacks and starts afresh when one arrives.
#pragma once
#include <string>

namespace gp::webfonts {

// Counts the font files that have arrived; a change means faces may be better now.
int arrivals();
// Asks the page for font file `path` (once each); it arrives later, or never on failure.
void request(const std::string& path);
// Tells the page the title is up (once): it then fetches the whole collection.
void titleUp();
// Tells the page a label was drawn with characters its face lacks (Module.grimpawMissingGlyphs).
void noteMissing(const std::string& chars);

}  // namespace gp::webfonts
