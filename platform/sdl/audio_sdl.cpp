// Sound output: SDL_mixer in a window, a counting null device headless.
//
// Music is played as looping chunks on reserved mixer channels, one per player, rather than with
// Mix_Music: SDL_mixer has a single music stream, and several players may play music at once
// (a mode's loop under the alarm's loop, for instance). One-shots take any free unreserved channel.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "platform/storage/assets.h"
#include "platform/core/audio.h"
#include "platform/core/engine.h"

namespace gp {

namespace {

class NullAudio : public Audio {
public:
    void playOneShot(const std::string& clip, float) override { ++oneShots[clip]; }
    void playMusic(uint64_t player, const std::string& clip, bool, float) override {
        ++musicStarts[clip];
        music[player] = clip;
    }
    void stopMusic(uint64_t player) override { music.erase(player); }
    void pauseAll(bool) override {}
    void holdMusic(bool held) override { musicHeld = held; }
    void preload(const std::string&) override {}
};

constexpr int kMusicChannels = 8;   // players with music at the same time
constexpr int kTotalChannels = 40;  // the rest are for one-shots over each other

int mixVolume(float v) { return std::clamp((int)(v * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME); }

class SdlAudio : public Audio {
public:
    explicit SdlAudio(Engine& e) : e_(e) {}
    ~SdlAudio() override {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        if (opened_) Mix_CloseAudio();
        if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open() {
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            initedAudio_ = true;
        }
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return false;
        opened_ = true;
        Mix_AllocateChannels(kTotalChannels);
        Mix_ReserveChannels(kMusicChannels);
        return true;
    }

    void playOneShot(const std::string& clip, float volume) override {
        ++oneShots[clip];
        Mix_Chunk* c = chunk(clip);
        if (!c) return;
        int ch = Mix_PlayChannel(-1, c, 0);
        if (ch < 0) {
            // Every effect channel busy: cut the one that started first.
            int oldest = Mix_GroupOldest(-1);
            if (oldest >= kMusicChannels) {
                Mix_HaltChannel(oldest);
                ch = Mix_PlayChannel(oldest, c, 0);
            }
        }
        if (ch >= 0) Mix_Volume(ch, mixVolume(volume * effectsMaster));
    }

    void playMusic(uint64_t player, const std::string& clip, bool loop, float volume) override {
        ++musicStarts[clip];
        music[player] = clip;
        Mix_Chunk* c = chunk(clip);
        int ch = channelFor(player);
        Mix_HaltChannel(ch);
        volumes_[ch] = volume;
        if (!c) return;
        Mix_Volume(ch, mixVolume(volume * musicMaster));
        Mix_PlayChannel(ch, c, loop ? -1 : 0);
        if (paused_ || musicHeld) Mix_Pause(ch);
        releaseUnusedLongClips();  // what this player played before
    }

    void stopMusic(uint64_t player) override {
        music.erase(player);
        auto it = channels_.find(player);
        if (it == channels_.end()) return;
        Mix_HaltChannel(it->second);
        channels_.erase(it);
        releaseUnusedLongClips();
    }

    void pauseAll(bool paused) override {
        if (paused == paused_) return;
        paused_ = paused;
        if (paused) Mix_Pause(-1);
        else Mix_Resume(-1);
        if (!paused && musicHeld) holdMusicChannels(true);
    }

    void holdMusic(bool held) override {
        if (held == musicHeld) return;
        musicHeld = held;
        if (!paused_) holdMusicChannels(held);
    }

    void setMasterVolumes(float music, float effects) override {
        Audio::setMasterVolumes(music, effects);
        for (auto& [player, ch] : channels_) Mix_Volume(ch, mixVolume(volumes_[ch] * musicMaster));
        // Effects already sounding are short; the next ones take the new volume.
    }

    // Effects are loaded ahead; long clips (the music loops, megabytes each once converted for
    // the device) load when they first play and are let go when no player plays them.
    void preload(const std::string& clip) override {
        if (!isLong(clip)) chunk(clip);
    }

private:
    static void holdMusicChannels(bool held) {
        for (int ch = 0; ch < kMusicChannels; ++ch) {
            if (held) Mix_Pause(ch);
            else Mix_Resume(ch);
        }
    }

    static constexpr uintmax_t kLongClipBytes = 512 * 1024;  // about 6 s of our mono 16-bit WAV

    bool isLong(const std::string& clip) {
        auto it = isLong_.find(clip);
        if (it != isLong_.end()) return it->second;
        std::string path = e_.assets ? e_.assets->clipPath(clip) : clip;
        std::error_code ec;
        uintmax_t n = std::filesystem::file_size(path, ec);
        if (ec) return false;  // not there (yet: the browser's music arrives after the title)
        return isLong_[clip] = n > kLongClipBytes;
    }

    void releaseUnusedLongClips() {
        std::set<std::string> playing;
        for (auto& [p, clip] : music) playing.insert(clip);
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            if (it->second && !playing.count(it->first) && isLong(it->first)) {
                Mix_FreeChunk(it->second);  // no channel plays it: every player of it has stopped
                it = chunks_.erase(it);
            } else {
                ++it;
            }
        }
    }

    Mix_Chunk* chunk(const std::string& clip) {
        auto it = chunks_.find(clip);
        if (it != chunks_.end()) return it->second;
        std::string path = e_.assets ? e_.assets->clipPath(clip) : clip;
#ifdef __EMSCRIPTEN__  // the runs' music arrives after the title: looked for again at its next play
        if (std::error_code ec; !std::filesystem::exists(path, ec)) return nullptr;
#endif
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) e_.log.error("sound: cannot load " + path + ": " + Mix_GetError());
        chunks_[clip] = c;  // a failed load is remembered, so it is reported once
        return c;
    }

    // The reserved channel of a player: its own if it has one, else a free one, else the one held
    // longest (its music is cut off).
    int channelFor(uint64_t player) {
        if (auto it = channels_.find(player); it != channels_.end()) return it->second;
        std::set<int> used;
        for (auto& [p, ch] : channels_) used.insert(ch);
        for (int ch = 0; ch < kMusicChannels; ++ch)
            if (!used.count(ch)) {
                channels_[player] = ch;
                return ch;
            }
        auto victim = channels_.begin();
        int ch = victim->second;
        music.erase(victim->first);
        channels_.erase(victim);
        channels_[player] = ch;
        return ch;
    }

    Engine& e_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, bool> isLong_;  // clip -> a long clip (file size looked up once)
    std::map<uint64_t, int> channels_;
    float volumes_[kMusicChannels] = {};  // each music channel's own volume, before the master
    bool paused_ = false;
    bool opened_ = false, initedAudio_ = false;
};

}  // namespace

std::unique_ptr<Audio> makeNullAudio() { return std::make_unique<NullAudio>(); }

std::unique_ptr<Audio> makeSdlAudio(Engine& e) {
    auto a = std::make_unique<SdlAudio>(e);
    if (!a->open()) {
        e.log.info(std::string("sound: no audio device (") + SDL_GetError() + "), playing silently");
        return makeNullAudio();
    }
    return a;
}

}  // namespace gp
