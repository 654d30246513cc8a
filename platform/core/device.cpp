// Device services: the system language and the system browser.
#include "platform/core/device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "platform/core/app.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/phone_web.h"
#endif

namespace gp {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

// Splits "zh-Hant-HK", "ko_KR.UTF-8" or "sr_RS@latin" into lower-case parts.
std::vector<std::string> localeParts(const std::string& locale) {
    // The encoding and modifier go first, so a hyphen inside them makes no part: "ko_KR.UTF-8"
    // leaves "ko_KR", then "ko" and "kr".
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

// Several codes may share one name (he and iw, sr and hr), so the table is searched from code to
// name.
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
    // "C" and "POSIX" name no language; "C.UTF-8" lands here too, since localeParts cuts the
    // encoding.
    if (parts.empty() || parts[0] == "c" || parts[0] == "posix") return "Unknown";
    const std::string& lang = parts[0];
    if (lang == "zh") {
        // The script decides when it is named; otherwise the regions that write Traditional
        // characters (Taiwan, Hong Kong, Macau).
        bool region = false;
        // A script returns at once while a region is only noted, so a script after it still wins:
        // "zh-Hans-HK" is Simplified, "zh-HK" Traditional.
        for (size_t i = 1; i < parts.size(); ++i) {
            const std::string& p = parts[i];
            if (p == "hant") return "ChineseTraditional";
            if (p == "hans") return "ChineseSimplified";
            if (p == "tw" || p == "hk" || p == "mo") region = true;
        }
        return region ? "ChineseTraditional" : "ChineseSimplified";
    }
    // Only the language part is compared, so "pt_BR" and "pt" both give Portuguese.
    for (auto& l : kLanguages)
        if (lang == l.code) return l.name;
    return "Unknown";
}

// These spellings must equal the strings languageNameForLocale returns; one that differs would
// never win the searches that use this test.
bool isGameLanguage(const std::string& name) {
    for (const char* n : {"Japanese", "English", "ChineseTraditional", "ChineseSimplified", "Korean"})
        if (name == n) return true;
    return false;
}

std::string languageFromEnvironment(const char* (*env)(const char*)) {
    std::vector<std::string> asked;
    if (const char* list = env("LANGUAGE"); list && *list) {
        std::string l = list;
        // The last entry has no colon after it, so min clamps npos to the length and i then steps
        // past the end. "fr:ko" yields "fr" (i becomes 3), then "ko" (i becomes 6, which ends the
        // loop). Empty entries are skipped.
        for (size_t i = 0; i <= l.size();) {
            size_t colon = std::min(l.find(':', i), l.size());
            if (colon > i) asked.push_back(l.substr(i, colon - i));
            i = colon + 1;
        }
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = env(var); v && *v) asked.push_back(v);
    std::string first;
    for (const std::string& locale : asked) {
        std::string name = languageNameForLocale(locale);
        if (isGameLanguage(name)) return name;
        // Kept as the fallback while the search goes on: "fr:ko" returns Korean, "fr:de" returns
        // French.
        if (first.empty()) first = name;
    }
    return first;
}

// Each source is tried in turn, and a value that resolve turns into "" passes the search on to the
// next one.
std::string picturesDir(const char* (*env)(const char*), const std::string& home) {
    // "$HOME/x", "${HOME}/x" or "/x"; anything else is not a folder xdg-user-dir would give.
    auto resolve = [&](std::string v) -> std::string {
        for (const char* h : {"$HOME", "${HOME}"}) {
            size_t n = std::char_traits<char>::length(h);
            // The character after the variable must be a slash or the end, so "$HOMEWORK/x" is not
            // taken for the home folder. With home "/h", "$HOME/Bilder" becomes "/h/Bilder".
            if (v.compare(0, n, h) == 0 && (v.size() == n || v[n] == '/'))
                return home.empty() ? std::string() : home + v.substr(n);
        }
        return !v.empty() && v[0] == '/' ? v : std::string();
    };
    // A relative XDG_CONFIG_HOME is ignored like an unset one, and the default under home is used.
    const char* config = env("XDG_CONFIG_HOME");
    std::string file = config && config[0] == '/' ? std::string(config) + "/user-dirs.dirs"
                       : home.empty()               ? std::string()
                                                    : home + "/.config/user-dirs.dirs";
    if (std::ifstream in{file}; !file.empty() && in) {
        std::string line, found;
        bool have = false;
        while (std::getline(in, line)) {
            size_t at = line.find_first_not_of(" \t");
            // 17 is the length of "XDG_PICTURES_DIR=". A commented-out line starts with '#' and so
            // does not match.
            if (at == std::string::npos || line.compare(at, 17, "XDG_PICTURES_DIR=") != 0) continue;
            // Trailing blanks and a carriage return must go before the quote test, which looks for
            // the closing quote as the very last character.
            std::string v = line.substr(at + 17);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.pop_back();
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
                // Shell quoting as the file's writer does it: a backslash keeps the next character.
                std::string unq;
                for (size_t i = 1; i + 1 < v.size(); ++i) {
                    // The bound keeps the closing quote out of reach: a backslash directly before
                    // it is kept as an ordinary character.
                    if (v[i] == '\\' && i + 2 < v.size()) ++i;
                    unq += v[i];
                }
                v = unq;
            }
            found = v;  // the last assignment holds, as when the file is sourced
            have = true;
        }
        // Only the last assignment is resolved. If it is refused, the search goes on to the
        // environment, not back to an earlier line.
        if (have)
            if (std::string dir = resolve(found); !dir.empty()) return dir;
    }
    if (const char* v = env("XDG_PICTURES_DIR"); v && *v)
        if (std::string dir = resolve(v); !dir.empty()) return dir;
    return home.empty() ? std::string() : home + "/Pictures";
}

std::string Device::systemLanguage() {
    if (!languageOverride.empty()) return languageNameForLocale(languageOverride);
    std::string fromEnv = languageFromEnvironment([](const char* v) -> const char* { return std::getenv(v); });
    // An environment that sets only LANG=C gives "Unknown", which is not empty, so it ends the
    // search here and SDL is not asked.
    if (!fromEnv.empty()) return fromEnv;
    // No variable set (not a Unix session): the system's own list, the first of the five
    // languages found winning.
    std::string first;
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        // SDL ends the list with an entry whose language is null, and the whole list is released
        // by the one SDL_free below, after the strings have been copied.
        for (SDL_Locale* l = list; l->language; ++l) {
            std::string locale = l->language;
            // The country may be null. Joined with an underscore, "zh" and "TW" become "zh_TW",
            // which languageNameForLocale reads as Traditional.
            if (l->country) locale += std::string("_") + l->country;
            std::string name = languageNameForLocale(locale);
            if (isGameLanguage(name)) {
                first = name;
                break;
            }
            if (first.empty()) first = name;
        }
        SDL_free(list);
    }
    return first.empty() ? "Unknown" : first;
}

std::string Device::picturesFolder() {
    // The override is returned as it stands, without the checks picturesDir makes on a value.
    if (!picturesFolderOverride.empty()) return picturesFolderOverride;
    return picturesDir([](const char* v) -> const char* { return std::getenv(v); }, homeDir());
}

void Device::openURL(const std::string& url) {
    // Recorded before the checks, so openedURLs also holds addresses that are then not opened.
    openedURLs.push_back(url);
    // Web and mail addresses only: the browser opener would also start local files and programs.
    std::string l = lower(url.substr(0, 8));
    if (l.rfind("https://", 0) != 0 && l.rfind("http://", 0) != 0 && l.rfind("mailto:", 0) != 0) return;
    // Only a real desktop session opens a browser; headless runs and tests just record it.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumVideoDisplays() > 0) {
        const char* drv = SDL_GetCurrentVideoDriver();
        // SDL's offscreen and dummy drivers can report a display too, so the driver's name is
        // checked as well.
        if (drv && std::string(drv) != "offscreen" && std::string(drv) != "dummy") SDL_OpenURL(url.c_str());
    }
}

// The flag is kept on every platform, so it can be read where no browser is told.
void Device::runActive(bool on) {
    runOn = on;
#ifdef __EMSCRIPTEN__
    webRunActive(on);
#endif
}

// Counts calls, not pieces: a chain of five adds 1, and n matters only to the browser build.
void Device::chainBuzz(int n) {
    ++chainsBuzzed;
#ifdef __EMSCRIPTEN__
    webChainBuzz(n);
#else
    (void)n;
#endif
}

}  // namespace gp
