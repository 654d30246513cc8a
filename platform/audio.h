// Sound output behind the AudioPlayer component. The SDL_mixer backend plays in a window; the
// null backend (headless) plays nothing but counts what would have played, for tests and tools.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace gp {

class Engine;

class Audio {
public:
    virtual ~Audio() = default;
    virtual void playOneShot(const std::string& clip, float volume) = 0;
    // Music: one looping (or not) clip per player; several players may play music at once.
    virtual void playMusic(uint64_t player, const std::string& clip, bool loop, float volume) = 0;
    virtual void stopMusic(uint64_t player) = 0;
    virtual void pauseAll(bool paused) = 0;
    virtual void preload(const std::string& clip) = 0;

    std::map<std::string, int> oneShots;    // clip -> times played once
    std::map<std::string, int> musicStarts; // clip -> times started as music
    std::map<uint64_t, std::string> music;  // player -> clip playing now
    int shots(const std::string& clip) const {
        auto it = oneShots.find(clip);
        return it == oneShots.end() ? 0 : it->second;
    }
};

std::unique_ptr<Audio> makeNullAudio();
// Opens the audio device; falls back to the null backend (with a log line) if it cannot.
std::unique_ptr<Audio> makeSdlAudio(Engine& e);

}  // namespace gp
