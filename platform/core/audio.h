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
    // The window's pause (minimised or unfocused): everything holds.
    virtual void pauseAll(bool paused) = 0;
    // The game's pause: the music holds where it is; effects (the overlay's buttons) still sound.
    virtual void holdMusic(bool held) = 0;
    virtual void preload(const std::string& clip) = 0;
    // The player's master volumes, 0..1 (0 when muted): every music clip plays at its own volume
    // times `music`, every effect at its own times `effects`. Takes effect at once, also on the
    // music already playing.
    virtual void setMasterVolumes(float music, float effects) {
        musicMaster = music;
        effectsMaster = effects;
    }
    float musicMaster = 1, effectsMaster = 1;
    bool musicHeld = false;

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
