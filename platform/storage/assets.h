// Where assets live and how names map to files: art/NAME.svg, the generated sound/NAME.wav, and
// the game's fonts (named in its description, game_description.h) as faces of the Noto Sans CJK
// collection.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace gp {

class Pictures;

struct FontFace {
    std::string file;
    int index = 0;       // face in the .ttc collection
    bool small = false;  // a face of the game's texts alone, standing in for the collection's
};

class Assets {
public:
    Assets(std::string assetDir, std::string soundDir);
    std::string spritePath(const std::string& name) const;  // assets/art/NAME.svg
    std::string clipPath(const std::string& name) const;    // generated sound/NAME.wav
    std::string scenePath(const std::string& name) const;   // assets/scenes/NAME.json
    bool hasSprite(const std::string& name) const;
    bool hasClip(const std::string& name) const;
    // The fonts of the game's description; an unknown name gets the collection's first face.
    static bool isFontName(const std::string& name);
    FontFace fontFace(const std::string& name) const;
    static std::vector<std::string> fontNames();
    std::string fontFile;  // the Noto Sans CJK collection found on the system
    // The browser build's small faces (JP.otf, KR.otf, SC.otf, TC.otf), used while fontFile
    // has not arrived; empty elsewhere.
    std::string smallFontDir;
    std::string assetDir, soundDir;
    // Pictures read on the CPU (their sizes, their pixels' alpha), for touch areas and the
    // renderer alike (platform/render/pictures.h). Made on first use.
    Pictures& pictures();

private:
    std::shared_ptr<Pictures> pictures_;
};

}  // namespace gp
