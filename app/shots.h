// Screenshots of the screens as they open, for the autoplay player and the screenshot tour.
#pragma once
#include <set>
#include <string>
#include <vector>

namespace gp {
class Engine;
}

namespace grimpaw {

// Saves a PNG of the screen as it is now, as DIR/<screen>_<language>.png, once per name.
class Shots {
public:
    explicit Shots(std::string dir);  // empty: no screenshots (take() does nothing)
    bool enabled() const { return !dir_.empty(); }
    // Draws the current state and saves it; returns false if the name was taken already or the
    // picture could not be written (the message goes to the log).
    bool take(gp::Engine& e, const std::string& screen);
    const std::vector<std::string>& saved() const { return saved_; }
    static std::string languageCode(int language);  // "ja", "en", "zh-Hant", "zh-Hans", "ko"

private:
    std::string dir_;
    std::set<std::string> taken_;
    std::vector<std::string> saved_;
};

}  // namespace grimpaw
