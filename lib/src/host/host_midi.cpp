// Host MIDI output. The device is emulated silently: queued stream buffers are walked
// event by event, waiting each event's delta at the stream's tempo and time division,
// and every finished buffer goes back to the owner through its callback on the player
// thread (or on the caller's thread in manual mode).
#include "host/host_midi.h"

#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "bytes/bytes.h"

// A queued header travels from host_midi_stream_out through the stream's queue to the player
// thread, which takes the front buffer's events one at a time, sleeps out their deltas and hands
// the buffer back through finish. Opening starts that thread with the stream paused, so nothing is
// consumed until a restart. Manual streams have no thread, and host_midi_step does the same walk
// without the sleeps. The device settings are process-wide under their own lock, apart from each
// stream's. Closing needs an empty queue, so a stream with buffers left is stopped first.
struct host_midi_stream_rec {
    host_midi_stream_proc proc = nullptr;
    uintptr_t instance = 0;
    // Guards everything below it except the thread object, and the flags and offset of a header
    // while it is queued. The callback and its instance are set before the player starts and stay
    // fixed.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<host_midi_header *> queue;
    bool running = false;
    bool closing = false;
    // Tempo is the microseconds that `division` ticks last, so one tick at the defaults is 500000
    // / 96, about 5208 microseconds.
    uint32_t tempo = 500000;
    uint32_t division = 96;
    std::vector<uint32_t> consumed;
    std::thread player;
};

namespace {

// The one output device. It stays silent, with no synthesiser attached: the game plays
// its music as streamed WAV and never queues a MIDI file, so the device only opens,
// keeps its volume and gives buffers back at their times.
std::mutex g_device_lock;
int g_present = 1;
uint16_t g_mid = 1;
uint16_t g_pid = 102;
char g_name[32] = "Harrowmere MIDI Out";
uint32_t g_volume = 0xffffffffu;
int g_manual;
host_sf_manager_proc g_sf_proc;
// A non-null marker that is only compared, never dereferenced.
host_library_rec *const g_sf_library = reinterpret_cast<host_library_rec *>(uintptr_t(1));

// Both callers hold g_device_lock, since host_midi_set_device can change the device at run time.
bool device_ok(uint32_t device) {
    return g_present && (device == 0 || device == HOST_MIDI_MAPPER);
}

// The event at `header->offset`: consumes it and returns its delta in ticks; 0 when
// the buffer is finished (then *done is set).
uint32_t take_event(host_midi_stream_rec *s, host_midi_header *h, bool *done) {
    // The smaller of the two sizes bounds the walk, so a recorded count larger than the buffer
    // cannot lead past its end.
    uint32_t used = h->bytes_recorded < h->buffer_length ? h->bytes_recorded : h->buffer_length;
    byte_reader events(h->data, used);
    // An event is a delta, a stream id and the event word.
    if (!events.seek(h->offset) || !events.has(12)) {
        *done = true;
        return 0;
    }
    uint32_t delta = events.u32();
    events.skip(4);
    uint32_t word = events.u32();
    if (word & HOST_MEVT_LONG) {
        // The message bytes follow, padded to whole words; a message cut short ends
        // the buffer.
        uint32_t length = ((word & 0x00ffffffu) + 3) & ~3u;
        if (!events.skip(length)) {
            *done = true;
            return 0;
        }
    } else {
        // 0x0107A120 sets the tempo to 500000. The tempo word is also recorded as consumed,
        // whereas long messages are not.
        if ((word >> 24) == 1) s->tempo = word & 0x00ffffffu;
        s->consumed.push_back(word);
    }
    // Stored only once the whole event has been read, so the next call resumes at the following
    // event.
    h->offset = uint32_t(events.pos);
    return delta;
}

// Needs the lock held and a non-empty queue, and returns with the lock held again. The header is
// popped and marked before the callback runs, so the owner may queue it again from there; the lock
// is dropped because host_midi_stream_out takes the same non-recursive mutex. A prepared, queued
// header goes from flags 6 to 3, still prepared.
void finish(host_midi_stream_rec *s, std::unique_lock<std::mutex> &held) {
    host_midi_header *h = s->queue.front();
    s->queue.pop_front();
    h->flags = (h->flags | HOST_MHDR_DONE) & ~HOST_MHDR_INQUEUE;
    held.unlock();
    if (s->proc) s->proc(s, HOST_MOM_DONE, s->instance, uintptr_t(h), 0);
    held.lock();
}

void player(host_midi_stream_rec *s) {
    std::unique_lock<std::mutex> held(s->lock);
    for (;;) {
        s->wake.wait(held, [s] { return s->closing || (s->running && !s->queue.empty()); });
        if (s->closing) return;
        host_midi_header *h = s->queue.front();
        bool done = false;
        uint32_t delta = take_event(s, h, &done);
        if (done) {
            finish(s, held);
            continue;
        }
        if (delta) {
            // At tempo 500000 and division 96, a delta of 96 ticks gives 500000 microseconds. The
            // product is 64-bit because at that tempo 32 bits would overflow beyond 8589 ticks.
            uint64_t micros = uint64_t(delta) * s->tempo / (s->division ? s->division : 1);
            auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
            // Closing or stopping the stream ends the sleep early. A pause or a new tempo does
            // not: the deadline stands, and the pause takes hold before the next event.
            s->wake.wait_until(held, until, [s, h] {
                return s->closing || s->queue.empty() || s->queue.front() != h;
            });
        }
    }
}

// Passes the handle through unchanged; callers turn away only null, so a closed stream must not be
// used again.
host_midi_stream_rec *valid(host_midi_stream stream) {
    return stream;
}

} // namespace

void host_midi_set_device(int present, uint16_t mid, uint16_t pid, const char *name,
                          uint32_t volume) {
    std::lock_guard<std::mutex> guard(g_device_lock);
    g_present = present;
    g_mid = mid;
    g_pid = pid;
    snprintf(g_name, sizeof g_name, "%s", name ? name : "");
    g_volume = volume;
}

// Read when a stream opens, so it affects only streams opened afterwards.
void host_midi_set_manual(int on) {
    g_manual = on;
}

int host_midi_step(host_midi_stream stream) {
    host_midi_stream_rec *s = valid(stream);
    if (!s) return 0;
    std::unique_lock<std::mutex> held(s->lock);
    if (!s->running || s->queue.empty()) return 0;
    host_midi_header *h = s->queue.front();
    bool done = false;
    // Ends because each call either moves the offset on by at least 12 bytes or sets done.
    while (!done)
        take_event(s, h, &done);
    finish(s, held);
    return 1;
}

// Returns the full count even when fewer words fit: with 5 consumed and a capacity of 3, it writes
// 3 and returns 5. A capacity of 0 just asks for the count.
size_t host_midi_consumed(host_midi_stream stream, uint32_t *out, size_t capacity) {
    if (!stream) return 0;
    std::lock_guard<std::mutex> guard(stream->lock);
    size_t n = stream->consumed.size();
    for (size_t i = 0; i < n && i < capacity; i++)
        out[i] = stream->consumed[i];
    return n;
}

uint32_t host_midi_out_count(void) {
    return g_present ? 1 : 0;
}

uint32_t host_midi_out_get_caps(uint32_t device, host_midi_out_caps *caps, uint32_t size) {
    if (!caps || size < sizeof *caps) return HOST_MM_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(g_device_lock);
    if (!device_ok(device)) return HOST_MM_BAD_DEVICE;
    memset(caps, 0, sizeof *caps);
    caps->mid = g_mid;
    caps->pid = g_pid;
    caps->driver_version = 0x0100;
    memcpy(caps->name, g_name, sizeof caps->name);
    caps->technology = 7; // software synthesiser
    caps->voices = 32;
    caps->notes = 32;
    caps->channel_mask = 0xffff;
    caps->support = 1 | 2 | 8; // volume, left-right volume, stream
    return HOST_MM_OK;
}

// The volume belongs to the device, so all streams share it; the handle is only checked for null.
uint32_t host_midi_out_get_volume(host_midi_stream stream, uint32_t *volume) {
    if (!stream) return HOST_MM_INVALID_HANDLE;
    if (!volume) return HOST_MM_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(g_device_lock);
    *volume = g_volume;
    return HOST_MM_OK;
}

uint32_t host_midi_out_set_volume(host_midi_stream stream, uint32_t volume) {
    if (!stream) return HOST_MM_INVALID_HANDLE;
    std::lock_guard<std::mutex> guard(g_device_lock);
    g_volume = volume;
    return HOST_MM_OK;
}

uint32_t host_midi_stream_open(host_midi_stream *out, uint32_t *device, host_midi_stream_proc proc,
                               uintptr_t instance) {
    if (!out || !device) return HOST_MM_INVALID_PARAM;
    *out = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_device_lock);
        if (!device_ok(*device)) return HOST_MM_BAD_DEVICE;
    }
    host_midi_stream_rec *s = new host_midi_stream_rec;
    s->proc = proc;
    s->instance = instance;
    // Started after the callback fields are set, since the new thread reads them without further
    // setup.
    if (!g_manual) s->player = std::thread(player, s);
    *out = s;
    if (proc) proc(s, HOST_MOM_OPEN, instance, 0, 0);
    return HOST_MM_OK;
}

// Must not be called from a callback on the player thread, which would then be joining itself.
uint32_t host_midi_stream_close(host_midi_stream stream) {
    host_midi_stream_rec *s = valid(stream);
    if (!s) return HOST_MM_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        if (!s->queue.empty()) return HOST_MIDI_STILL_PLAYING;
        // Set under the lock so the player cannot miss it between testing its condition and going
        // to sleep.
        s->closing = true;
    }
    s->wake.notify_all();
    // The lock is released by now, as the player needs it to wake and return. Joining before the
    // close message and the delete means the thread no longer touches the record.
    if (s->player.joinable()) s->player.join();
    if (s->proc) s->proc(s, HOST_MOM_CLOSE, s->instance, 0, 0);
    delete s;
    return HOST_MM_OK;
}

uint32_t host_midi_prepare_header(host_midi_stream stream, host_midi_header *header,
                                  uint32_t size) {
    if (!stream) return HOST_MM_INVALID_HANDLE;
    if (!header || size < sizeof *header || !header->data) return HOST_MM_INVALID_PARAM;
    header->flags |= HOST_MHDR_PREPARED;
    return HOST_MM_OK;
}

uint32_t host_midi_unprepare_header(host_midi_stream stream, host_midi_header *header,
                                    uint32_t size) {
    if (!stream) return HOST_MM_INVALID_HANDLE;
    if (!header || size < sizeof *header) return HOST_MM_INVALID_PARAM;
    if (header->flags & HOST_MHDR_INQUEUE) return HOST_MIDI_STILL_PLAYING;
    header->flags &= ~HOST_MHDR_PREPARED;
    return HOST_MM_OK;
}

// The queue keeps the caller's pointer, so header and data must stay alive until the buffer is
// done. Resetting the offset lets a finished buffer be played again from its start.
uint32_t host_midi_stream_out(host_midi_stream stream, host_midi_header *header, uint32_t size) {
    host_midi_stream_rec *s = valid(stream);
    if (!s) return HOST_MM_INVALID_HANDLE;
    if (!header || size < sizeof *header) return HOST_MM_INVALID_PARAM;
    if (!(header->flags & HOST_MHDR_PREPARED)) return HOST_MIDI_UNPREPARED;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        header->flags = (header->flags | HOST_MHDR_INQUEUE) & ~HOST_MHDR_DONE;
        header->offset = 0;
        s->queue.push_back(header);
    }
    s->wake.notify_all();
    return HOST_MM_OK;
}

static uint32_t set_running(host_midi_stream stream, bool running) {
    host_midi_stream_rec *s = valid(stream);
    if (!s) return HOST_MM_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        s->running = running;
    }
    s->wake.notify_all();
    return HOST_MM_OK;
}

uint32_t host_midi_stream_restart(host_midi_stream stream) {
    return set_running(stream, true);
}

uint32_t host_midi_stream_pause(host_midi_stream stream) {
    return set_running(stream, false);
}

// Buffers are marked done here without a HOST_MOM_DONE callback, so the owner must look at the
// flags. Emptying the queue also ends a delta the player is sleeping through.
uint32_t host_midi_stream_stop(host_midi_stream stream) {
    host_midi_stream_rec *s = valid(stream);
    if (!s) return HOST_MM_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        s->running = false;
        for (host_midi_header *h : s->queue)
            h->flags = (h->flags | HOST_MHDR_DONE) & ~HOST_MHDR_INQUEUE;
        s->queue.clear();
    }
    s->wake.notify_all();
    return HOST_MM_OK;
}

// Applies from the next delta computed; a later tempo event in a buffer replaces it.
uint32_t host_midi_stream_set_tempo(host_midi_stream stream, uint32_t tempo) {
    if (!stream) return HOST_MM_INVALID_HANDLE;
    std::lock_guard<std::mutex> guard(stream->lock);
    stream->tempo = tempo;
    return HOST_MM_OK;
}

uint32_t host_midi_stream_set_time_division(host_midi_stream stream, uint32_t division) {
    if (!stream) return HOST_MM_INVALID_HANDLE;
    // The division is a divisor in the player's delta computation.
    if (division == 0) return HOST_MM_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(stream->lock);
    stream->division = division;
    return HOST_MM_OK;
}

uint32_t host_midi_stream_get_tempo(host_midi_stream stream, uint32_t *tempo) {
    if (!stream) return HOST_MM_INVALID_HANDLE;
    if (!tempo) return HOST_MM_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(stream->lock);
    *tempo = stream->tempo;
    return HOST_MM_OK;
}

void host_sf_install(host_sf_manager_proc proc) {
    g_sf_proc = proc;
}

host_library host_load_library(const char *name) {
    if (name && g_sf_proc && strcasecmp(name, "SFMAN32.DLL") == 0) return g_sf_library;
    return nullptr;
}

// The entry name is matched with case, unlike the library name. Once the manager is uninstalled, a
// handle obtained earlier yields null too.
void *host_library_entry(host_library library, const char *name) {
    if (library == g_sf_library && g_sf_proc && name && strcmp(name, "SFManager") == 0)
        return reinterpret_cast<void *>(g_sf_proc);
    return nullptr;
}

void host_free_library(host_library library) {}
