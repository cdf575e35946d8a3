// The sound module's data files made of any bytes: audio.fmt, audio.dat, music.idx and
// the WAV music file m1.wav, one after another separated by FUZZ_PART_MARK lines, after
// a first byte that picks the effects played. The module starts on them (the host
// mixer driven by hand), plays effects on channels and from the cache, streams the
// music of id 1 while the mixer runs, and shuts down.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "host/host_sound.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace {

const std::filesystem::path &root() {
    static bool once = false;
    const std::filesystem::path &path = fuzz_root("fuzz_sound_root");
    if (!once) {
        once = true;
        // No settings file: the default device, on the silent driver.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("HARROWMERE_REGISTRY", (path / "none.reg").c_str(), 1);
        sound_manual_timers = 1;
        host_sound_set_manual(1);
        // The device stays open between runs: opening and closing it costs more than a run.
        static host_dsound device = nullptr;
        host_ds_create(nullptr, &device);
    }
    return path;
}

// Each tick moves the sound on `frames` frames: the two runs below are 135 ms of sound
// in all, past the first of a music stream's 125 ms chunks. The first `mixed` ticks mix
// every buffer's samples (5 ms: past the ends and loops of the seeds' shortest effects);
// the rest only move the buffers on, as mixing would, at no cost a frame.
void run(uint32_t frames, int32_t ticks, int32_t mixed) {
    static std::vector<int16_t> out;
    out.resize(size_t(frames) * 2);
    for (int32_t i = 0; i < ticks; i++) {
        host_sound_step(frames, i < mixed ? out.data() : nullptr);
        sound_effect_timer_proc(0, 0);
        sound_music_timer_proc(0, 0);
    }
}

// The four files of an input. A file is written only when its part differs from what it
// holds: a mutation mostly changes one part, and writing all four cost a tenth of a run.
bool put_files(const std::vector<std::string_view> &parts) {
    static const std::filesystem::path paths[4] = {
        root() / "sound" / "audio.fmt", root() / "sound" / "audio.dat",
        root() / "music" / "music.idx", root() / "music" / "m1.wav"};
    static std::optional<std::string> held[4];
    for (size_t i = 0; i < 4; i++) {
        if (held[i] && *held[i] == parts[i]) continue;
        held[i].reset();
        if (!fuzz_put(paths[i], parts[i])) return false;
        held[i] = std::string(parts[i]);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Every start and shutdown costs: inputs stay small enough to run often.
    if (size < 1 || size > (1u << 14)) return 0;
    if (!put_files(fuzz_parts(data + 1, size - 1, 4))) return 0;
    if (sound_init("\\sound", "\\music", nullptr)) {
        int32_t first = data[0] % 8 + 1;
        for (int32_t id = first; id < first + 4; id++) {
            sound_play(64, id, id % SOUND_CHANNEL_COUNT + 1);
            sound_play_cached(id, 32, 100, -20);
        }
        sound_play_multi(64, 1, 2, 3, 4);
        sound_play_music(1);
        run(221, 12, 1);
        sound_set_pitch_all(data[0] & 0x80 ? 127 : -128);
        sound_fade_pitch_all(60, 2);
        sound_update();
        run(551, 6, 0);
        sound_stop_effects();
        sound_stop_music();
    }
    sound_shutdown();
    return 0;
}
