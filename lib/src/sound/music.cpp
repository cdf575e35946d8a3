// Streamed WAV music: the strict header reader, starting, stopping, pausing and
// resuming the music stream.
#include <cstdio>
#include <cstring>

#include "dbg/dbg.h"
#include "file/file.h"
#include "mem/mem.h"
#include "sound/dx_snd.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

// Plays one piece of music at a time from a WAV file on disk, through a looping sound buffer that
// a timer keeps refilled. sound_play_music ends the current piece, builds the path and calls
// sound_music_open, where sound_read_wav fills in format, data range and loop points before the
// stream opens. File, entry and stream live in g_sound, and the timer has to stop before the
// stream and its file are closed.
static const char SRC[] = "lib/src/sound/music";

// A short read counts as failure, so callers never work on a partly filled record.
static int read_exact(void *out, int32_t size, file_handle *file) {
    return file_read_some(size, out, file) == size;
}

// Consumes the four bytes even if they do not match.
static int expect_id(const char *id, file_handle *file) {
    char got[4];
    return read_exact(got, 4, file) && memcmp(got, id, 4) == 0;
}

// Chunks are padded to an even length.
static int64_t padded(uint32_t size) {
    return int64_t(size) + (size & 1);
}

// Closes the music stream and the file it reads.
static void close_music(void) {
    sound_stream_close(&g_sound.music_stream);
    file_close(g_sound.music_file);
    g_sound.music_file = nullptr;
}

// Reads the chunks in one fixed order and rejects anything else, then leaves the file at the first
// data byte. A format allocated before a failure stays in the entry, and the next sound_music_open
// frees it.
int sound_read_wav(sound_effect_entry *entry) {
    file_handle *file = g_sound.music_file;
    entry->loop = 0;
    entry->loop_restart = entry->loop_start = entry->loop_end = 0;
    uint8_t word[4];
    if (!expect_id("RIFF", file) || !read_exact(word, 4, file) || !expect_id("WAVE", file) ||
        !expect_id("fmt ", file) || !read_exact(word, 4, file))
        return 0;
    uint8_t head[16];
    if (!read_exact(head, 16, file)) return 0;
    host_wave_format read{};
    byte_reader r(head, sizeof head);
    wave_format_fields(r, read, false);
    uint16_t tag = read.format_tag;
    uint16_t extra = 0;
    if (tag == HOST_WAVE_FORMAT_ADPCM) {
        if (!read_exact(word, 2, file)) return 0;
        extra = byte_reader(word, 2).u16();
    } else if (tag != HOST_WAVE_FORMAT_PCM) {
        return 0;
    }
    // 18 is the 16 common bytes plus the two-byte extra size; ADPCM's additional bytes follow
    // directly behind them.
    auto *format = static_cast<host_wave_format *>(mem_calloc(1, 18 + extra, SRC, __LINE__));
    if (!format) return 0;
    entry->format = format;
    *format = read;
    format->extra_size = extra;
    if (tag == HOST_WAVE_FORMAT_ADPCM) {
        if (extra && !read_exact(reinterpret_cast<uint8_t *>(format) + 18, extra, file)) return 0;
        // One whole chunk (the fact chunk) lies between the format and the data.
        uint8_t skip[8];
        if (!read_exact(skip, 8, file)) return 0;
        uint32_t size = byte_reader(skip, sizeof skip).u32_at(4);
        if (!file_seek(file, int32_t(file_tell(file) + padded(size)))) return 0;
    }
    if (!expect_id("data", file) || !read_exact(word, 4, file)) return 0;
    entry->size = byte_reader(word, 4).u32();
    entry->offset = uint32_t(file_tell(file));
    int64_t length = file_size(file);
    // Compared in 64 bits, so a huge stated size cannot wrap round. A cut-off file plays as far as
    // it goes.
    if (int64_t(entry->offset) + entry->size > length) {
        debug_printf("ERROR: WAV data runs past the end of %s\n", g_sound.music_path);
        entry->size = uint32_t(length - entry->offset);
    }
    int64_t at = int64_t(entry->offset) + padded(entry->size);
    uint8_t chunk[8];
    // Each step advances by at least the 8-byte chunk head, so the walk ends even with chunks of
    // size zero.
    while (at + 8 <= length && file_seek(file, int32_t(at)) && read_exact(chunk, 8, file)) {
        uint32_t size = byte_reader(chunk, sizeof chunk).u32_at(4);
        if (memcmp(chunk, "smpl", 4) == 0) {
            // The first sample loop's start and end frames lie at 44 and 48.
            uint8_t smpl[WAV_SAMPLE_LOOP_SIZE];
            if (size >= sizeof smpl && read_exact(smpl, sizeof smpl, file)) {
                byte_reader r(smpl, sizeof smpl);
                wav_sample_loop loop{};
                io_fields(r, loop);
                uint32_t start = loop.start;
                uint32_t end = loop.end;
                entry->loop = 1;
                if (tag == HOST_WAVE_FORMAT_PCM) {
                    // PCM restarts at a position in the file: data at 44, start frame 1000 and 4
                    // bytes per frame give 4044. ADPCM frames have no such fixed place, so its
                    // loop is counted in bytes of 16-bit samples: 1000 stereo frames give 4000.
                    entry->loop_restart = entry->offset + start * format->block_align;
                } else {
                    entry->loop_start = start * format->channels * 2;
                    entry->loop_end = end * format->channels * 2;
                }
            } else {
                debug_printf("ERROR: short smpl chunk in %s\n", g_sound.music_path);
            }
        }
        at += 8 + padded(size);
    }
    // The chunk walk moved the read position, so it goes back to the data for the stream.
    return file_seek(file, int32_t(entry->offset));
}

int sound_music_open(void) {
    mem_free(g_sound.music_entry.format, SRC, __LINE__);
    g_sound.music_entry.format = nullptr;
    file_close(g_sound.music_file);
    g_sound.music_file = file_open(FILE_MODE_READ, g_sound.music_path);
    if (!g_sound.music_file) return 0;
    sound_stream *stream = &g_sound.music_stream;
    stream->entry = &g_sound.music_entry;
    if (!sound_read_wav(&g_sound.music_entry)) {
        file_close(g_sound.music_file);
        g_sound.music_file = nullptr;
        return 0;
    }
    // Wipes the buffer handle too, so an open stream must be closed before this call. The entry
    // pointer is set again afterwards.
    memset(stream, 0, sizeof *stream);
    stream->entry = &g_sound.music_entry;
    stream->source_left = int32_t(g_sound.music_entry.size);
    stream->music = 1;
    stream->loop = g_sound.music_entry.loop;
    return sound_stream_open(stream, g_sound.music_file);
}

void sound_play_music(int32_t id) {
    // Checked before anything is stopped, so an id out of range leaves the present music playing.
    if (!g_sound.on || id < 1 || id > SOUND_MUSIC_COUNT) return;
    sound_stream *stream = &g_sound.music_stream;
    if (stream->playing) {
        // playing stays 1 during a pause, so asking for the same piece neither restarts nor
        // resumes it.
        if (id == g_sound.music_id) return;
        stream->playing = stream->paused = 0;
        // The timer refills this stream: it stops before the stream closes.
        sound_music_timer_stop();
        close_music();
    }
    g_sound.music_id = id;
    const char *name = g_sound.music_names[id];
    if (!name || !name[0]) return;
    int n = snprintf(g_sound.music_path, sizeof g_sound.music_path, "%s\\%s.wav",
                     g_sound.music_folder, name);
    if (n < 0 || n >= int(sizeof g_sound.music_path)) {
        debug_printf("music path too long: %s\n", name);
        return;
    }
    if (sound_music_open()) {
        stream->playing = 1;
        dx_sound_buffer_play(stream->buffer, HOST_DSBPLAY_LOOPING);
        sound_music_timer_start();
    } else {
        // The open can fail after the file was opened, so both stream and file are given up here.
        close_music();
        sound_music_timer_stop();
    }
}

void sound_stop_music(void) {
    if (!g_sound.on) return;
    // The same order as in sound_play_music: no refill may reach a stream that is being closed.
    sound_music_timer_stop();
    close_music();
}

int sound_music_playing(void) {
    return g_sound.on ? g_sound.music_stream.playing : 0;
}

void sound_pause_music(void) {
    sound_stream *stream = &g_sound.music_stream;
    if (!g_sound.on || !stream->buffer) return;
    // Set before the buffer stops, and cleared in sound_resume_music only after it plays again, so
    // the flag covers the whole time it stands still.
    stream->paused = 1;
    dx_sound_buffer_stop(stream->buffer);
}

void sound_resume_music(void) {
    sound_stream *stream = &g_sound.music_stream;
    if (!g_sound.on || !stream->buffer) return;
    dx_sound_buffer_play(stream->buffer, HOST_DSBPLAY_LOOPING);
    stream->paused = 0;
}

void sound_music_set(int32_t id) {
    if (id != 0) {
        sound_play_music(id);
    } else {
        sound_stop_music();
    }
}
