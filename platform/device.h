// Device services: the system language, the system browser, captures of the finished frame.
#pragma once
#include <string>
#include <vector>

namespace gp {

// Maps a locale ("ko_KR.UTF-8", "zh-TW", "zh-Hant-HK", "fr") to the language names the game
// reads: "Japanese", "English", "ChineseTraditional" (zh-TW, zh-HK, zh-MO, Hant),
// "ChineseSimplified" (other Chinese), "Korean", otherwise the language's English name.
std::string languageNameForLocale(const std::string& locale);

class Device {
public:
    virtual ~Device() = default;
    // The system language as the game names it (from SDL's preferred locales, then LANG).
    virtual std::string systemLanguage();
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
};

}  // namespace gp
