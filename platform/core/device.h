// Device services: the system language, the system browser, captures of the finished frame.
#pragma once
#include <string>
#include <vector>

namespace gp {

// Maps a locale ("ko_KR.UTF-8", "zh-TW", "zh-Hant-HK", "fr") to the language names the game
// reads: "Japanese", "English", "ChineseTraditional" (zh-TW, zh-HK, zh-MO, Hant),
// "ChineseSimplified" (other Chinese), "Korean", otherwise the language's English name.
std::string languageNameForLocale(const std::string& locale);

// True for the names of the game's five languages.
bool isGameLanguage(const std::string& name);

// The language the environment asks for, as the game names it, in gettext's order: each entry
// of LANGUAGE's colon-separated list, then LC_ALL, LC_MESSAGES and LANG. The first that names
// one of the game's five languages wins; when none does, the name of the first set one (so the
// game's fallback for an unknown language applies); "" when none is set. `env` reads a variable
// (null or "" when unset).
std::string languageFromEnvironment(const char* (*env)(const char*));

// The player's pictures folder, as `xdg-user-dir PICTURES` finds it: XDG_PICTURES_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), then from the
// environment, else `home`/Pictures. A value is an absolute path or one starting with $HOME;
// anything else is passed over. "" when nothing is known (no home and no absolute setting).
std::string picturesDir(const char* (*env)(const char*), const std::string& home);

class Device {
public:
    virtual ~Device() = default;
    // The system language as the game names it: from the environment (languageFromEnvironment),
    // else from SDL's preferred locales (the system's own list where no variable is set).
    virtual std::string systemLanguage();
    // The player's pictures folder (picturesDir with this process's environment and home).
    virtual std::string picturesFolder();
    // Opens an address in the system browser; the headless device only records it.
    virtual void openURL(const std::string& url);
    std::vector<std::string> openedURLs;
    // A run is being played (true) or is over (false): a phone's browser keeps the screen on
    // meanwhile (Wake Lock). A chain of n pieces ran: a short buzz where there is one.
    virtual void runActive(bool on);
    virtual void chainBuzz(int n);
    bool runOn = false;    // as runActive last said
    int chainsBuzzed = 0;  // chains that asked for a buzz
    std::string languageOverride;  // tests: pretend the system has this locale
    // Programs that drive the game (tests, tools) keep pictures here instead of the player's
    // folder (the share card names the file as under ~/Pictures).
    std::string picturesFolderOverride;
};

}  // namespace gp
