// Device services: the system language and the system browser.
#include "device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include "web/phone_web.h"
#endif

namespace gp {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

// Splits "zh-Hant-HK", "ko_KR.UTF-8" or "sr_RS@latin" into lower-case parts.
std::vector<std::string> localeParts(const std::string& locale) {
    std::string s = locale;
    size_t cut = s.find_first_of(".@");
    if (cut != std::string::npos) s.erase(cut);
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '_' || c == '-') {
            if (!cur.empty()) parts.push_back(lower(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(lower(cur));
    return parts;
}

struct LangName {
    const char* code;
    const char* name;
};
// ISO 639 codes to English names, for the languages an operating system commonly reports.
constexpr LangName kLanguages[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"}, {"eu", "Basque"}, {"be", "Belarusian"},
    {"bg", "Bulgarian"}, {"ca", "Catalan"}, {"cs", "Czech"}, {"da", "Danish"},
    {"nl", "Dutch"}, {"en", "English"}, {"et", "Estonian"}, {"fo", "Faroese"},
    {"fi", "Finnish"}, {"fr", "French"}, {"de", "German"}, {"el", "Greek"},
    {"he", "Hebrew"}, {"iw", "Hebrew"}, {"hu", "Hungarian"}, {"is", "Icelandic"},
    {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"}, {"ja", "Japanese"},
    {"ko", "Korean"}, {"lv", "Latvian"}, {"lt", "Lithuanian"}, {"nb", "Norwegian"},
    {"nn", "Norwegian"}, {"no", "Norwegian"}, {"pl", "Polish"}, {"pt", "Portuguese"},
    {"ro", "Romanian"}, {"ru", "Russian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
    {"sh", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"}, {"es", "Spanish"},
    {"sv", "Swedish"}, {"th", "Thai"}, {"tr", "Turkish"}, {"uk", "Ukrainian"},
    {"vi", "Vietnamese"}, {"hi", "Hindi"}, {"ms", "Malay"}, {"fa", "Persian"},
    {"ga", "Irish"}, {"cy", "Welsh"}, {"gl", "Galician"}, {"sq", "Albanian"},
    {"mk", "Macedonian"}, {"bn", "Bengali"}, {"ta", "Tamil"}, {"tl", "Filipino"},
    {"fil", "Filipino"}, {"sw", "Swahili"}, {"ka", "Georgian"}, {"hy", "Armenian"},
    {"mn", "Mongolian"}, {"km", "Khmer"}, {"lo", "Lao"}, {"my", "Burmese"},
};

}  // namespace

std::string languageNameForLocale(const std::string& locale) {
    auto parts = localeParts(locale);
    if (parts.empty() || parts[0] == "c" || parts[0] == "posix") return "Unknown";
    const std::string& lang = parts[0];
    if (lang == "zh") {
        // The script decides when it is named; otherwise the regions that write Traditional
        // characters (Taiwan, Hong Kong, Macau).
        bool region = false;
        for (size_t i = 1; i < parts.size(); ++i) {
            const std::string& p = parts[i];
            if (p == "hant") return "ChineseTraditional";
            if (p == "hans") return "ChineseSimplified";
            if (p == "tw" || p == "hk" || p == "mo") region = true;
        }
        return region ? "ChineseTraditional" : "ChineseSimplified";
    }
    for (auto& l : kLanguages)
        if (lang == l.code) return l.name;
    return "Unknown";
}

std::string Device::systemLanguage() {
    if (!languageOverride.empty()) return languageNameForLocale(languageOverride);
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        std::string found;
        if (list[0].language) {
            found = list[0].language;
            if (list[0].country) found += std::string("_") + list[0].country;
        }
        SDL_free(list);
        if (!found.empty()) {
            // SDL reports "zh" with a country; a script tag in LANGUAGE (zh-Hant) refines it.
            std::string name = languageNameForLocale(found);
            if (name != "Unknown") return name;
        }
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return languageNameForLocale(v);
    return "Unknown";
}

void Device::openURL(const std::string& url) {
    openedURLs.push_back(url);
    // Web and mail addresses only: the browser opener would also start local files and programs.
    std::string l = lower(url.substr(0, 8));
    if (l.rfind("https://", 0) != 0 && l.rfind("http://", 0) != 0 && l.rfind("mailto:", 0) != 0) return;
    // Only a real desktop session opens a browser; headless runs and tests just record it.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumVideoDisplays() > 0) {
        const char* drv = SDL_GetCurrentVideoDriver();
        if (drv && std::string(drv) != "offscreen" && std::string(drv) != "dummy") SDL_OpenURL(url.c_str());
    }
}

void Device::runActive(bool on) {
    runOn = on;
#ifdef __EMSCRIPTEN__
    webRunActive(on);
#endif
}

void Device::chainBuzz(int n) {
    ++chainsBuzzed;
#ifdef __EMSCRIPTEN__
    webChainBuzz(n);
#else
    (void)n;
#endif
}

}  // namespace gp
