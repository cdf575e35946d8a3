// Streamed sounds: a ring of four chunks kept filled from the data file by a 40 ms
// timer, MS-ADPCM converted one chunk ahead; looping effects with a repeated loop body;
// the queue of streamed effects; the two stream timers.
#include <algorithm>
#include <cstring>

#include "dbg/dbg.h"
#include "file/file.h"
#include "host/host_time.h"
#include "mem/mem.h"
#include "sound/acm.h"
#include "sound/dx_snd.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

// Feeds a playing ring buffer from a file in step with its play cursor. sound_stream_open fills
// the first three chunks; the caller then starts the buffer, sets playing and starts a timer. On a
// tick the timer proc calls sound_stream_refill, which calls sound_stream_chunk until the ring is
// over three chunks ahead and returns 1 when the timer should stop. Sounds too short for a ring
// become one-shot buffers. File reads go on from the current position, with a seek only when an
// effect opens or a loop restarts.
static const char SRC[] = "lib/src/sound/sound_stream";

sound_timer g_effect_timer;
sound_timer g_music_timer;
int sound_manual_timers;

static constexpr uint32_t MIN_CHUNK = 22050;
static constexpr uint32_t TIMER_PERIOD = 40;

static file_handle *source_file(const sound_stream *stream) {
    return stream->music ? g_sound.music_file : g_sound.audio_dat;
}

static int is_adpcm(const sound_stream *stream) {
    return stream->entry && stream->entry->format &&
           stream->entry->format->format_tag == HOST_WAVE_FORMAT_ADPCM;
}

// Writes size bytes at position, the source first and then zeros, across both regions when the
// lock wraps at the buffer's end. With length 100 and size 150 split into 120 and 30, the first
// region gets 100 bytes and 20 zeros, the second 30 zeros. A null source with length 0 writes
// silence.
void sound_buffer_write(const uint8_t *source, uint32_t length, host_ds_buffer buffer,
                        uint32_t position, uint32_t size) {
    if (length == 0 && size == 0) return;
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!dx_sound_buffer_lock(buffer, size, &p1, &n1, &p2, &n2, position)) return;
    uint32_t copy = std::min(length, size);
    uint32_t first = std::min(copy, n1);
    if (first) memcpy(p1, source, first);
    memset(static_cast<uint8_t *>(p1) + first, 0, n1 - first);
    if (p2) {
        uint32_t second = copy - first;
        if (second) memcpy(p2, source + first, second);
        memset(static_cast<uint8_t *>(p2) + second, 0, n2 - second);
    }
    dx_sound_buffer_unlock(buffer, p1, n1, p2, n2);
}

static void advance(sound_stream *stream, uint32_t bytes) {
    if (stream->ring_size)
        stream->write_position = (stream->write_position + bytes) % stream->ring_size;
}

static void close_conversion(sound_stream *stream) {
    if (!stream->conversion) return;
    if (stream->header.status & HOST_ACMSTREAMHEADER_STATUSF_PREPARED)
        acm_unprepare(stream->conversion, &stream->header);
    acm_close(stream->conversion);
    stream->conversion = nullptr;
}

// Also cleans up after a failed open, when only some of these exist. The pointers are nulled, so a
// second close frees nothing twice.
void sound_stream_close(sound_stream *stream) {
    stream->playing = 0;
    dx_sound_buffer_release(stream->buffer);
    stream->buffer = nullptr;
    mem_free(stream->source, SRC, __LINE__);
    stream->source = nullptr;
    mem_free(stream->decoded, SRC, __LINE__);
    stream->decoded = nullptr;
    close_conversion(stream);
}

// Reads up to a source chunk of MS-ADPCM; a short read clears the rest of the source
// buffer, and the conversion ends when no source bytes are left.
static void read_source(sound_stream *stream, file_handle *file) {
    uint32_t want = stream->source_left < 0 ? 0 : uint32_t(stream->source_left);
    want = std::min(want, stream->source_chunk);
    stream->last_read_position = uint32_t(file_tell(file));
    int32_t got = want ? file_read_some(int32_t(want), stream->source, file) : 0;
    if (got < 0) got = 0;
    memset(stream->source + got, 0, stream->source_chunk - uint32_t(got));
    stream->source_left -= int32_t(want);
    if (stream->source_left <= 0 || uint32_t(got) < want) stream->conversion_ended = 1;
}

static void convert(sound_stream *stream) {
    // Cleared first, so a conversion that writes nothing does not count as the last chunk's size.
    stream->header.dst_length_used = 0;
    acm_convert(stream->conversion, &stream->header, 1);
}

// Records where the loop start lies the first time the decoded total reaches it.
static void note_loop_start(sound_stream *stream, uint32_t n) {
    sound_effect_entry *e = stream->entry;
    // The chunk that holds the loop start: a loop starting right at a chunk's end
    // belongs to the next chunk.
    if (e->loop_restart != 0 || stream->total <= e->loop_start || stream->total - n > e->loop_start)
        return;
    e->loop_restart = stream->last_read_position;
    stream->total_before_loop = stream->total - n;
    stream->loop_offset = e->loop_start - stream->total_before_loop;
}

// A chunk covers one timer period but is at least MIN_CHUNK: at 176400 bytes a second, 176 * 40 =
// 7040 is raised to 22050, giving a ring of 88200 with 66150 filled before play. A sound smaller
// than the ring is read whole into a one-shot buffer of its own size.
static int open_pcm(sound_stream *stream, file_handle *file) {
    sound_effect_entry *e = stream->entry;
    uint32_t chunk = std::max(e->format->avg_bytes_per_sec / 1000 * TIMER_PERIOD, MIN_CHUNK);
    uint32_t ring = 4 * chunk;
    uint32_t first = 3 * chunk;
    if (e->size < ring) {
        chunk = ring = first = e->size;
        stream->source_finished = stream->one_shot = 1;
    }
    stream->chunk_size = chunk;
    stream->ring_size = ring;
    // Bytes still to be heard, known from the start for PCM; the MS-ADPCM path adds to it as
    // chunks are decoded.
    stream->play_left = int32_t(e->size);
    stream->source = static_cast<uint8_t *>(mem_malloc(int32_t(chunk), SRC, __LINE__));
    if (!stream->source) return 0;
    stream->buffer = dx_sound_buffer_create(ring, e->format);
    if (!stream->buffer) return 0;
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!dx_sound_buffer_lock(stream->buffer, first, &p1, &n1, &p2, &n2, 0)) return 0;
    int32_t got = file_read_some(int32_t(n1), p1, file);
    if (got < 0) got = 0;
    memset(static_cast<uint8_t *>(p1) + got, 0, n1 - uint32_t(got));
    stream->source_left -= int32_t(first);
    advance(stream, first);
    dx_sound_buffer_unlock(stream->buffer, p1, n1, p2, n2);
    return 1;
}

// A looping effect whose ring holds it with its loop body repeated to the ring's end.
static int open_loop_ring(sound_stream *stream, file_handle *file, const host_wave_format *pcm,
                          uint32_t chunk) {
    sound_effect_entry *e = stream->entry;
    if (e->loop_end <= e->loop_start) {
        debug_printf("ERROR: bad loop in sound effect (start %u end %u)\n", e->loop_start,
                     e->loop_end);
        return 0;
    }
    uint32_t body = e->loop_end - e->loop_start;
    // Chunk and ring are whole numbers of loop bodies, which lets the ring's end run on into its
    // start once finish_loop_ring has replaced the head. For a loop from 42000 to 47000 the body
    // is 5000; a chunk of 22050 shrinks to 20000, and the ring grows from 40000 to 60000 to hold
    // the loop end.
    chunk = body < chunk ? body * (chunk / body) : body;
    uint32_t ring = 2 * chunk;
    while (ring < e->loop_end)
        ring += chunk;
    stream->chunk_size = chunk;
    stream->ring_size = ring;
    stream->source = static_cast<uint8_t *>(mem_malloc(int32_t(e->size), SRC, __LINE__));
    // Zeroed, because the repeated bodies are copied from here up to loop_end even when less was
    // decoded.
    stream->decoded = static_cast<uint8_t *>(mem_calloc(1, int32_t(ring), SRC, __LINE__));
    if (!stream->source || !stream->decoded) return 0;
    uint32_t made = 0;
    if (file_read(int32_t(e->size), stream->source, file) &&
        acm_prepare(stream->conversion, &stream->header, stream->source, e->size, stream->decoded,
                    ring)) {
        acm_convert(stream->conversion, &stream->header, 0);
        made = stream->header.dst_length_used;
    }
    close_conversion(stream);
    e->loop_restart = e->offset;
    stream->buffer = dx_sound_buffer_create(ring, pcm);
    if (!stream->buffer) return 0;
    // Decoded bytes short of the loop end stay silent rather than read past the block.
    sound_buffer_write(stream->decoded, std::min(made, e->loop_end), stream->buffer, 0,
                       e->loop_end);
    stream->source_left = int32_t(e->loop_end);
    for (uint32_t at = e->loop_end; at < ring; at += body) {
        uint32_t n = std::min(body, ring - at);
        sound_buffer_write(stream->decoded + e->loop_start, n, stream->buffer, at, n);
        // Notes the rest of a body cut off by the ring's end. With a body of 5000 and a ring of
        // 60000, the copy at 57000 fits 3000 bytes and leaves 2000 for finish_loop_ring.
        if (n < body) stream->source_left = int32_t(body - n);
    }
    return 1;
}

static int open_adpcm(sound_stream *stream, file_handle *file) {
    sound_effect_entry *e = stream->entry;
    host_wave_format pcm;
    acm_pcm_format(e->format, &pcm);
    if (!acm_open(&stream->conversion, e->format, &pcm, 0)) return 0;
    uint32_t align = e->format->block_align;
    // Rounds up to whole blocks: with a block_align of 1024, 22050 becomes 22 blocks or 22528
    // bytes.
    uint32_t chunk = align * ((MIN_CHUNK + align - 1) / align);
    uint32_t ring = 4 * chunk;
    if (e->loop && e->loop_start != 0 && !stream->music)
        return open_loop_ring(stream, file, &pcm, chunk);
    uint32_t output = acm_output_size(stream->conversion, e->size);
    if (output < ring) {
        // The sound is shorter than a ring, so one whole buffer is built. sound_build_buffer opens
        // its own conversion, hence this one is closed; the end flags are set because refills will
        // not read the file.
        close_conversion(stream);
        stream->conversion_ended = stream->source_finished = stream->one_shot = 1;
        stream->ring_size = stream->chunk_size = output;
        stream->play_left = int32_t(output);
        stream->source_left = 0;
        stream->buffer = sound_build_buffer(e, file);
        return stream->buffer != nullptr;
    }
    stream->chunk_size = chunk;
    stream->ring_size = ring;
    stream->source_chunk = acm_input_size(stream->conversion, chunk);
    if (stream->source_chunk == 0) return 0;
    if (stream->source_chunk >= e->size) {
        stream->source_chunk = e->size;
        stream->conversion_ended = 1;
    }
    stream->source =
        static_cast<uint8_t *>(mem_malloc(int32_t(stream->source_chunk), SRC, __LINE__));
    stream->decoded = static_cast<uint8_t *>(mem_malloc(int32_t(chunk), SRC, __LINE__));
    if (!stream->source || !stream->decoded) return 0;
    stream->buffer = dx_sound_buffer_create(ring, &pcm);
    if (!stream->buffer) return 0;
    if (!acm_prepare(stream->conversion, &stream->header, stream->source, stream->source_chunk,
                     stream->decoded, chunk))
        return 0;
    // The entry outlives the stream, while an effect stream starts with total_before_loop and
    // loop_offset at 0. A restart position left from earlier play would keep note_loop_start from
    // setting them.
    if (e->loop) e->loop_restart = 0;
    for (int i = 0; i < 3; i++) {
        read_source(stream, file);
        convert(stream);
        uint32_t n = stream->header.dst_length_used;
        sound_buffer_write(stream->decoded, n, stream->buffer, stream->write_position, n);
        stream->total += n;
        advance(stream, n);
        stream->play_left += int32_t(n);
        if (e->loop) note_loop_start(stream, n);
        if (stream->conversion_ended) {
            stream->source_finished = 1;
            stream->play_left = int32_t(stream->write_position);
            close_conversion(stream);
            break;
        }
    }
    // Leaves one decoded chunk waiting: sound_stream_chunk writes it first and only then reads the
    // next.
    if (stream->conversion) {
        read_source(stream, file);
        convert(stream);
    }
    return 1;
}

// Expects entry and source_left to be set and the file to stand at the sound's data. A result of 0
// may leave parts allocated, which the caller frees with sound_stream_close.
int sound_stream_open(sound_stream *stream, file_handle *source) {
    const sound_effect_entry *e = stream->entry;
    if (!e || !e->format || e->size == 0 || e->size > 0x7FFFFFFFu) return 0;
    if (e->format->format_tag == HOST_WAVE_FORMAT_PCM) return open_pcm(stream, source);
    if (e->format->format_tag == HOST_WAVE_FORMAT_ADPCM) return open_adpcm(stream, source);
    return 0;
}

int sound_effect_stream_open(int32_t id, sound_stream *stream) {
    if (id < 1 || id > SOUND_EFFECT_COUNT) return 0;
    // Wipes the stream without freeing anything, so an open stream must be closed first.
    memset(stream, 0, sizeof *stream);
    sound_effect_entry *e = &g_sound.effects[id];
    stream->entry = e;
    stream->loop = e->loop;
    stream->source_left = int32_t(e->size);
    if (!file_seek(g_sound.audio_dat, int32_t(e->offset))) return 0;
    return sound_stream_open(stream, g_sound.audio_dat);
}

// Writes the next piece at write_position and returns how many bytes the ring gained. PCM is read
// and written in the same call; for MS-ADPCM the chunk decoded last time is written, then the next
// one is decoded.
int32_t sound_stream_chunk(sound_stream *stream, file_handle *source) {
    sound_effect_entry *e = stream->entry;
    if (!is_adpcm(stream)) {
        uint32_t n = stream->chunk_size;
        if (stream->source_left <= int32_t(n)) {
            n = stream->source_left < 0 ? 0 : uint32_t(stream->source_left);
            stream->source_finished = 1;
        }
        int32_t got = n ? file_read_some(int32_t(n), stream->source, source) : 0;
        if (got < 0) got = 0;
        stream->source_left -= int32_t(n);
        if (stream->source_finished && stream->loop) {
            // A restart outside the sound's data starts the loop from its beginning.
            uint32_t restart = e->loop_restart;
            if (restart < e->offset || restart - e->offset > e->size) restart = e->offset;
            file_seek(source, int32_t(restart));
            stream->source_finished = 0;
            stream->source_left += int32_t(e->size - (restart - e->offset));
        }
        sound_buffer_write(stream->source, uint32_t(got), stream->buffer, stream->write_position,
                           n);
        advance(stream, n);
        return int32_t(n);
    }
    uint32_t n = stream->header.dst_length_used;
    stream->total += n;
    // Must run before read_source below, while last_read_position still belongs to the chunk being
    // written.
    note_loop_start(stream, n);
    uint32_t start = 0, end = n;
    if (stream->loop) {
        // The chunk holding the loop end is cut there; a restarted loop begins mid-chunk.
        if (stream->conversion_ended) {
            // The loop end as an offset into this chunk: with a loop end of 60000, total 66150 and
            // n 22050, it is 60000 - 44100 = 15900.
            int64_t cut = int64_t(e->loop_end) - int64_t(stream->total - n);
            end = uint32_t(std::clamp<int64_t>(cut, 0, stream->chunk_size));
        }
        if (stream->loop_skip) {
            start = std::min(stream->loop_offset, n);
            stream->loop_skip = 0;
        }
    }
    uint32_t r = end > start ? end - start : 0;
    uint32_t available = n > start ? n - start : 0;
    sound_buffer_write(stream->decoded + start, std::min(r, available), stream->buffer,
                       stream->write_position, r);
    stream->play_left += int32_t(r);
    if (stream->conversion_ended) {
        acm_unprepare(stream->conversion, &stream->header);
        if (stream->loop) {
            uint32_t restart = e->loop_restart;
            if (restart < e->offset || restart - e->offset > e->size) restart = e->offset;
            file_seek(source, int32_t(restart));
            stream->source_left = int32_t(e->size - (restart - e->offset));
            stream->conversion_ended = 0;
            // total goes back to where the chunk holding the loop start begins, so positions keep
            // counting from the sound's beginning. loop_skip then drops that chunk's first
            // loop_offset bytes on the next call.
            stream->total = stream->total_before_loop;
            stream->loop_skip = 1;
            acm_prepare(stream->conversion, &stream->header, stream->source, stream->source_chunk,
                        stream->decoded, stream->chunk_size);
        } else {
            close_conversion(stream);
            stream->source_finished = 1;
            advance(stream, r);
            return int32_t(r);
        }
    }
    // Only now may the next chunk be decoded, since it overwrites the bytes just copied to the
    // ring.
    read_source(stream, source);
    convert(stream);
    advance(stream, r);
    return int32_t(r);
}

// The end of an effect stream: the next queued one starts, else no stream plays.
static int effect_stream_ended(void) {
    if (sound_stream_next()) return 0;
    g_sound.playing_stream = 0;
    return 1;
}

// Rewrites the ring up to the loop start so that it runs on seamlessly from its end.
static void finish_loop_ring(sound_stream *stream) {
    const sound_effect_entry *e = stream->entry;
    uint32_t body = e->loop_end - e->loop_start;
    uint32_t lacking = std::min(uint32_t(std::max(stream->source_left, 0)), e->loop_start);
    stream->source_finished = 1;
    sound_buffer_write(stream->decoded + (e->loop_end - lacking), lacking, stream->buffer, 0,
                       lacking);
    for (uint32_t at = lacking; at < e->loop_start; at += body) {
        uint32_t n = std::min(body, e->loop_start - at);
        sound_buffer_write(stream->decoded + e->loop_start, n, stream->buffer, at, n);
    }
}

int sound_stream_refill(sound_stream *stream) {
    if (stream->paused) return 0;
    const sound_effect_entry *e = stream->entry;
    int loop_ring = !stream->music && stream->loop && e && e->loop_start != 0 && is_adpcm(stream);
    if (stream->loop && e && e->loop_start != 0 && stream->source_finished && is_adpcm(stream))
        return 0;
    if (stream->stop_request) {
        sound_stream_close(stream);
        return 1;
    }
    if (!stream->playing) return 0;
    if (stream->one_shot) {
        if (dx_sound_buffer_playing(stream->buffer)) return 0;
        sound_stream_close(stream);
        if (stream->music) return 0;
        return effect_stream_ended();
    }
    uint32_t cursor = dx_sound_buffer_get_position(stream->buffer);
    // A wrapped cursor is counted across the ring's end: from 80000 to 10000 in a ring of 88200 is
    // 8200 + 10000 = 18200.
    uint32_t played = stream->last_cursor < cursor
                          ? cursor - stream->last_cursor
                          : stream->ring_size - stream->last_cursor + cursor;
    if (loop_ring) {
        // The head may be replaced only after it was heard, as finish_loop_ring overwrites what
        // lies before loop_start.
        if (played < e->loop_start) return 0;
        finish_loop_ring(stream);
        return 0;
    }
    uint32_t ahead = stream->write_position - cursor;
    if (stream->write_position < cursor) ahead += stream->ring_size;
    stream->last_cursor = cursor;
    stream->play_left -= int32_t(played);
    file_handle *file = source_file(stream);
    int32_t empty = 0;
    // Being at most three chunks ahead means that at least one chunk of the ring is free, so a
    // write does not touch bytes still to be heard.
    while (ahead <= 3 * stream->chunk_size) {
        if (stream->source_finished && !stream->loop) break;
        int32_t n = sound_stream_chunk(stream, file);
        // A loop may restart with an empty chunk once; a source that keeps giving nothing
        // ends the stream rather than spin.
        if (n <= 0 && ++empty == 2) {
            stream->source_finished = 1;
            stream->loop = 0;
            break;
        }
        ahead += uint32_t(n);
    }
    if (ahead > 3 * stream->chunk_size) return 0;
    if (stream->play_left <= 0) {
        sound_stream_close(stream);
        if (stream->music) return 1;
        return effect_stream_ended();
    }
    // The source has run out but its tail still plays, so a chunk of silence goes behind it;
    // otherwise the ring would repeat old sound. play_left is not raised, so the silence does not
    // delay the end.
    sound_buffer_write(nullptr, 0, stream->buffer, stream->write_position, stream->chunk_size);
    advance(stream, stream->chunk_size);
    return 0;
}

// Uses up the current slot, then opens the next one if it holds an id. The timer keeps running and
// finds the new stream through playing_stream. When the open fails the result is 0 and later slots
// are not tried.
int sound_stream_next(void) {
    int32_t k = g_sound.playing_stream;
    if (k < 1 || k > SOUND_STREAM_COUNT) return 0;
    g_sound.queued[k] = 0;
    if (k == SOUND_STREAM_COUNT || g_sound.queued[k + 1] == 0) return 0;
    sound_stream *stream = &g_sound.streams[k + 1];
    if (!sound_effect_stream_open(g_sound.queued[k + 1], stream)) {
        sound_stream_close(stream);
        return 0;
    }
    g_sound.playing_stream = k + 1;
    const sound_channel *c = &g_sound.channels[k + 1];
    dx_sound_buffer_set_volume(stream->buffer, sound_volume_value(c->volume.current));
    dx_sound_buffer_set_pan(stream->buffer, sound_pan_value(c->pan.current));
    dx_sound_buffer_set_frequency(
        stream->buffer, uint32_t(sound_pitch_to_frequency(c->pitch.current, c->base_frequency)));
    sound_stream_start(stream);
    stream->playing = 1;
    return 1;
}

// --- timers ------------------------------------------------------------------------------

static int timer_start(sound_timer *timer, host_timer_proc proc) {
    if (timer->running) return 1;
    if (host_timer_begin_period(TIMER_PERIOD) == 97) return 0;
    timer->busy.store(0);
    if (sound_manual_timers) {
        timer->running = 1;
        return 1;
    }
    timer->id = host_timer_set(TIMER_PERIOD, proc, 0);
    if (timer->id) timer->running = 1;
    return timer->running;
}

static void timer_stop(sound_timer *timer) {
    if (timer->id) {
        host_timer_kill(timer->id);
        timer->id = 0;
    }
    if (timer->running) host_timer_end_period(TIMER_PERIOD);
    timer->running = 0;
}

int sound_effect_timer_start(void) {
    return timer_start(&g_effect_timer, sound_effect_timer_proc);
}

void sound_effect_timer_stop(void) {
    timer_stop(&g_effect_timer);
    // Without this the channels would go on refusing new effects.
    g_sound.playing_stream = 0;
}

void sound_effect_timer_proc(uint32_t id, uintptr_t user) {
    // A tick that comes while an earlier one is still at work is dropped, not queued; a later tick
    // catches up, since the refill goes by the play cursor.
    if (g_effect_timer.busy.exchange(1) == 1) return;
    int32_t n = g_sound.playing_stream;
    if (n >= 1 && n <= SOUND_STREAM_COUNT && sound_stream_refill(&g_sound.streams[n]))
        sound_effect_timer_stop();
    g_effect_timer.busy.store(0);
}

int sound_music_timer_start(void) {
    return timer_start(&g_music_timer, sound_music_timer_proc);
}

void sound_music_timer_stop(void) {
    timer_stop(&g_music_timer);
}

void sound_music_timer_proc(uint32_t id, uintptr_t user) {
    // Music has its own busy flag, so an effect refill in progress does not make this tick drop
    // out.
    if (g_music_timer.busy.exchange(1) == 1) return;
    if (sound_stream_refill(&g_sound.music_stream)) sound_music_timer_stop();
    g_music_timer.busy.store(0);
}
