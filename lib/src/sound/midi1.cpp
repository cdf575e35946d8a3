// MIDI start-up and shutdown, the device volume and tempo, the SoundFont manager, and
// the standard MIDI file reader that fills the six stream buffers in time order.
#include "sound/midi1.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "dbg/dbg.h"
#include "file/file.h"
#include "mem/mem.h"
#include "sound/snd_err.h"
#include "sound/sound.h"
#include "sound/sound_settings.h"

// Turns a standard MIDI file held in memory into timed events for a MIDI stream, and prepares the
// output device before and restores it after. midi_init picks the device and data type;
// midi_read_file or midi_use_file then supplies the bytes, and midi_fill_streams parses the
// tracks, opens the stream, queues up to six buffers and starts it. From then on midi_stream_proc
// refills returned buffers through midi_fill_buffer, which merges the tracks by time. The
// functions share g_midi, and g_midi_lock keeps the callback apart from filling and stopping.
static const char SRC[] = "lib/src/sound/midi1";

// Values that hold before midi_init runs. A base tempo of 500000 microseconds per quarter note is
// the 120 beats per minute that a MIDI file has until its first tempo event; 0xffff in sf_device
// means that no SoundFont device is chosen.
midi_state g_midi = [] {
    midi_state s{};
    s.device_id = HOST_MIDI_MAPPER;
    s.volume = 127;
    s.master = 100;
    s.base_tempo = 500000;
    s.sf_device = 0xffff;
    return s;
}();

// Guards the buffers and track table against the stream callback.
static std::recursive_mutex g_midi_lock;

// Declared apart from its body because the format attribute is not accepted on a definition. It
// lets the compiler check the arguments against the format text.
static void midi_log(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void midi_log(const char *format, ...) {
    // Stays silent until midi_init sets the flag; text beyond 511 characters is cut.
    if (!g_midi.logging) return;
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    debug_print(text);
}

// A macro rather than a function, so that __LINE__ gives the line of the call being checked. The
// result is true on success.
#define MM_CHECK(call) snd_mm_check((call), SRC, __LINE__)

// --- music names -----------------------------------------------------------------------

const char *midi_music_name(int32_t music_id) {
    // Each name is built on first use and kept here, so a returned pointer stays valid after later
    // calls. Ids run from 0 to 98, and 7 gives "MIDI07".
    static char names[MIDI_MUSIC_COUNT][12];
    if (music_id < 0 || music_id >= MIDI_MUSIC_COUNT) return nullptr;
    if (music_id == 0) return "NONE";
    if (!names[music_id][0]) snprintf(names[music_id], sizeof names[0], "MIDI%02d", music_id);
    return names[music_id];
}

// Null becomes the empty folder, and a longer path is cut to 127 characters. The path builders add
// their own backslash, so the folder comes without one at its end.
void midi_set_folder(const char *folder) {
    snprintf(g_midi.folder, sizeof g_midi.folder, "%s", folder ? folder : "");
}

// --- volume and tempo ------------------------------------------------------------------

uint32_t midi_volume_word(int32_t volume, int32_t master, uint16_t saved) {
    // Scales the saved device level, so full volume gives back exactly that level and never more.
    // With volume 64, master 50 and saved 0xffff: 64 * 50 / 100 is 32, and 32 * 65535 / 127 is
    // 16512, or 0x4080. Both halves of the result carry it, one for each stereo channel.
    uint32_t w = uint32_t(volume * master / 100 * int32_t(saved) / 127) & 0xffffu;
    return w | w << 16;
}

uint32_t midi_tempo_value(uint32_t base_tempo, int32_t tempo) {
    // Only the low byte counts, read as signed, so 200 acts as -56. A tempo is a duration, so
    // positive values shorten it: from a base of 500000, 127 gives 250000 (double speed), -64
    // gives 750000 and -128 gives 1000000 (half speed).
    int32_t t = int8_t(tempo);
    double factor = t >= 0 ? 1.0 - 0.5 * t / 127.0 : 1.0 + t / -128.0;
    return uint32_t(base_tempo * factor);
}

static void apply_volume(void) {
    // Without an open stream the setters only store their value in g_midi.
    if (!g_midi.stream) return;
    MM_CHECK(host_midi_out_set_volume(
        g_midi.stream, midi_volume_word(g_midi.volume, g_midi.master, g_midi.saved_volume)));
}

void midi_set_master(int32_t percent) {
    g_midi.master = percent > 100 ? 100 : percent < 0 ? 0 : percent;
    apply_volume();
}

void midi_set_volume(int32_t volume) {
    g_midi.volume = volume > 127 ? 127 : volume < 0 ? 0 : volume;
    apply_volume();
}

void midi_set_tempo(int32_t tempo) {
    if (!g_midi.stream) return;
    // Scales base_tempo, which the file reader replaces whenever it parses a tempo event. A tempo
    // event that the stream plays later overrides the value set here.
    MM_CHECK(host_midi_stream_set_tempo(g_midi.stream, midi_tempo_value(g_midi.base_tempo, tempo)));
}

void midi_volume_fade(int32_t a, int32_t b) {
    midi_set_volume(a);
}
void midi_volume_from_c(int32_t a, int32_t b, int32_t c) {
    midi_set_volume(a);
    midi_set_volume(c);
}
void midi_tempo_fade(int32_t a, int32_t b) {
    midi_set_tempo(a);
}
void midi_tempo_from_c(int32_t a, int32_t b, int32_t c) {
    midi_set_tempo(a);
    midi_set_tempo(c);
}

// --- stream state ----------------------------------------------------------------------

int midi_pause(void) {
    // stream_state is 1 for playing, 2 for paused and 0 after start-up or shutdown. It is set
    // before the device call and keeps its value even if that call fails.
    g_midi.stream_state = 2;
    return MM_CHECK(host_midi_stream_pause(g_midi.stream));
}

int midi_restart(void) {
    g_midi.stream_state = 1;
    return MM_CHECK(host_midi_stream_restart(g_midi.stream));
}

void midi_stop(void) {
    sound_stop_music();
}

int midi_is_playing(void) {
    return g_midi.stream_state == 1;
}

void midi_play_music(int32_t music_id, int32_t unused1, int32_t unused2) {
    sound_play_music(music_id);
}

void midi_play(int32_t music_id, int32_t unused) {
    sound_play_music(music_id);
}

int midi_stream_open(void) {
    // An earlier stream is closed first, so its handle is not lost when the new one is stored over
    // it.
    midi_stream_close();
    midi_log("opening midi device\n");
    uint32_t device = g_midi.device_id;
    return MM_CHECK(host_midi_stream_open(&g_midi.stream, &device, midi_stream_proc, 0));
}

void midi_stream_close(void) {
    if (!g_midi.stream) return;
    {
        // A buffer finishing meanwhile must not be queued again on a closing stream.
        std::lock_guard<std::recursive_mutex> guard(g_midi_lock);
        // Set under the lock, so a callback that runs afterwards only unprepares its buffer.
        // midi_read_tracks clears the flag again before the next playback.
        g_midi.end_of_data = 1;
        MM_CHECK(host_midi_stream_stop(g_midi.stream));
    }
    midi_log("closing midi device\n");
    // Closed only once the lock is released: a callback still waiting for the lock has to finish
    // before the close can return.
    MM_CHECK(host_midi_stream_close(g_midi.stream));
    g_midi.stream = nullptr;
    for (midi_stream_buffer &b : g_midi.buffers)
        b.header.flags = 0;
}

// --- SoundFont manager -----------------------------------------------------------------

static void sf_free_library(void) {
    // The function table belongs to the library, so its pointer is dropped together with the
    // library handle.
    if (g_midi.sf_library) host_free_library(g_midi.sf_library);
    g_midi.sf_library = nullptr;
    g_midi.sf_table = nullptr;
}

static uint16_t sf_device_count(void) {
    // The manager writes into a pair of words, of which the first is the count. A manager without
    // this entry counts as having no devices.
    uint16_t count[2] = {0, 0};
    if (g_midi.sf_table->get_devices) g_midi.sf_table->get_devices(count);
    return count[0];
}

// 1 with the device's flags and name (80 bytes) filled.
static int sf_device_caps(uint16_t device, uint32_t *flags, char *name) {
    uint8_t caps[102] = {};
    // The record starts with its own size, which is filled in before the call. The flags lie at
    // byte 6 and the name at 22, and 22 + 80 makes up the 102 bytes.
    byte_writer(caps, sizeof caps).u32(sizeof caps);
    if (!g_midi.sf_table->get_caps || g_midi.sf_table->get_caps(device, caps) != 0) return 0;
    byte_reader record(caps, sizeof caps);
    *flags = record.u32_at(6);
    record.seek(22);
    record.bytes(name, 80);
    name[79] = 0;
    return 1;
}

static uint32_t sf_memory(uint16_t device) {
    uint32_t total = 0, available = 0;
    if (g_midi.sf_table->query_memory) g_midi.sf_table->query_memory(device, &total, &available);
    return total;
}

// Scores the first eight devices, then tries to open them from the best score down. Returns the
// first that opens, closed again, or 0xffff when none does.
static uint16_t sf_best_device(void) {
    const host_sf_table *t = g_midi.sf_table;
    int32_t count = sf_device_count();
    if (count > 8) count = 8;
    int32_t score[8] = {};
    for (int32_t i = 0; i < count; i++) {
        uint32_t flags = 0;
        char name[80];
        if (!sf_device_caps(uint16_t(i), &flags, name) || (flags & 0x40000000u)) continue;
        // A device with this flag scores 128 without being opened. The others are opened briefly
        // so that their memory can be measured.
        if (flags & 0x80000000u) {
            score[i] = 128;
            continue;
        }
        if (!t->open || t->open(uint16_t(i)) != 0) continue;
        // One point for each 512 KB on top of 64: 2 MB is 0x200000 / 0x80000 = 4, so 68. A device
        // with less than 512 KB stays at 64 and is ruled out by the next line.
        score[i] = 64 + uint8_t(sf_memory(uint16_t(i)) / 0x80000);
        if (score[i] == 64) score[i] = 0;
        if (t->close) t->close(uint16_t(i));
    }
    // Each round either returns or sets one score to zero, so count rounds are enough to try every
    // candidate. On equal scores the lower index wins.
    for (int32_t tries = 0; tries < count; tries++) {
        int32_t best = -1;
        for (int32_t i = 0; i < count; i++)
            if (score[i] > 0 && (best < 0 || score[i] > score[best])) best = i;
        if (best < 0) break;
        if (t->open && t->open(uint16_t(best)) == 0) {
            if (t->close) t->close(uint16_t(best));
            return uint16_t(best);
        }
        score[best] = 0;
    }
    return 0xffff;
}

// Links a MIDI output to a SoundFont device by name, the one thing both lists share. If several
// devices carry the name the last one is taken; with no match the result is 0xffff.
static uint16_t sf_device_for(uint32_t midi_device) {
    uint16_t chosen = 0xffff;
    uint16_t count = sf_device_count();
    uint32_t outs = host_midi_out_count();
    for (uint16_t i = 0; i < count; i++) {
        uint32_t flags = 0;
        char name[80];
        if (!sf_device_caps(i, &flags, name)) continue;
        for (uint32_t j = 0; j < outs; j++) {
            host_midi_out_caps caps{};
            if (host_midi_out_get_caps(j, &caps, sizeof caps) != 0) continue;
            if (strncmp(caps.name, name, sizeof caps.name) == 0 && j == midi_device) chosen = i;
        }
    }
    return chosen;
}

static void sf_free_banks(void) {
    while (g_midi.sf_banks) {
        // The link is read before the node that holds it is freed.
        sf_bank_node *next = g_midi.sf_banks->next;
        mem_free(g_midi.sf_banks, SRC, __LINE__);
        g_midi.sf_banks = next;
    }
}

static void sf_clear_banks(void) {
    if (!g_midi.sf_table->clear_bank) return;
    for (uint32_t bank = 0; bank < 128; bank++) {
        // The call gets a pointer, so it is handed a copy and cannot disturb the loop counter.
        uint32_t number = bank;
        if (g_midi.sf_table->clear_bank(g_midi.sf_device, &number) != 0) break;
    }
}

// Records the user banks in use with their file names, so they can be loaded again.
static void sf_record_banks(void) {
    const host_sf_table *t = g_midi.sf_table;
    if (!t->is_bank_used) return;
    // tail points at the link to fill next, so the list keeps ascending bank order and
    // sf_manager_close reloads the banks in that order.
    sf_bank_node **tail = &g_midi.sf_banks;
    for (uint16_t bank = 1; bank < 128; bank++) {
        uint16_t record[2] = {bank, 0};
        if (t->is_bank_used(g_midi.sf_device, record) == -1 || record[0] != bank) continue;
        sf_bank_node *node = (sf_bank_node *)mem_calloc(1, sizeof(sf_bank_node), SRC, __LINE__);
        if (!node) {
            // Without memory for a node the whole list is dropped, so a partial set of banks is
            // never reloaded.
            sf_free_banks();
            return;
        }
        node->bank = bank;
        // A bank whose name cannot be read still gets its node, and the error text is only
        // printed.
        if (t->bank_file_name) {
            uint16_t which[2] = {bank, 0};
            host_sf_text_record out = {128, node->file_name, 0};
            int32_t code = t->bank_file_name(g_midi.sf_device, which, &out);
            node->file_name[sizeof node->file_name - 1] = 0;
            debug_printf("%s\n", snd_sf_error_text(code));
        }
        *tail = node;
        tail = &node->next;
    }
}

// Takes over the SoundFont device: finds the manager, picks and opens a device, notes its present
// banks and setting, then empties the banks. The early exits unload the library again and return
// 0.
uint32_t sf_manager_open(uint32_t midi_device) {
    g_midi.sf_library = host_load_library("SFMAN32.DLL");
    auto entry = g_midi.sf_library ? reinterpret_cast<host_sf_manager_proc>(
                                         host_library_entry(g_midi.sf_library, "SFManager"))
                                   : nullptr;
    const host_sf_table *table = nullptr;
    if (!entry || entry(0x10001, &table) != 0 || !table) {
        sf_free_library();
        return 0;
    }
    g_midi.sf_table = table;
    g_midi.sf_device =
        midi_device == HOST_MIDI_MAPPER ? sf_best_device() : sf_device_for(midi_device);
    if (g_midi.sf_device == 0xffff) {
        sf_free_library();
        return 0;
    }
    g_midi.sf_device_opened = table->open && table->open(g_midi.sf_device) == 0;
    if (!g_midi.sf_device_opened) {
        sf_free_library();
        return 0;
    }
    // Has to come before sf_clear_banks, which wipes the very banks that are listed here. The
    // setting is likewise noted now for sf_manager_close to put back.
    sf_record_banks();
    if (table->query_setting) {
        char text[256] = "";
        host_sf_text_record record = {255, text, 0};
        table->query_setting(g_midi.sf_device, &record);
        g_midi.sf_setting = record.value;
    }
    sf_clear_banks();
    return sf_memory(g_midi.sf_device);
}

static int sf_load_into(uint16_t bank, const char *path) {
    if (!g_midi.sf_device_opened || !path || !g_midi.sf_table->load_bank) return 0;
    uint16_t record[2] = {bank, 0};
    // The record's text field is not const, since other calls write through it; hence the cast.
    host_sf_text_record file = {128, const_cast<char *>(path), 0};
    int32_t code = g_midi.sf_table->load_bank(g_midi.sf_device, record, &file);
    if (code == 0) return 1;
    debug_printf("%s\n", snd_sf_error_text(code));
    return 0;
}

int sf_load_bank(const char *path) {
    if (!g_midi.sf_table) return 0;
    // The module's own font goes into bank 1. If the user had a font there, it is already on the
    // recorded list and comes back at close.
    return sf_load_into(1, path);
}

void sf_manager_close(void) {
    if (g_midi.sf_table && g_midi.sf_device_opened) {
        const host_sf_table *t = g_midi.sf_table;
        // Undoes sf_manager_open: the module's font goes first, then the setting and the user's
        // banks return, and the device closes. Reloading stops at the first bank that fails.
        sf_clear_banks();
        if (t->restore_setting) t->restore_setting(g_midi.sf_device, g_midi.sf_setting);
        for (sf_bank_node *n = g_midi.sf_banks; n; n = n->next)
            if (!sf_load_into(uint16_t(n->bank), n->file_name)) break;
        if (t->close) t->close(g_midi.sf_device);
    }
    sf_free_banks();
    g_midi.sf_device_opened = 0;
    g_midi.sf_device = 0xffff;
    // Last, because the steps above call through the table inside the library.
    sf_free_library();
}

// --- start-up and shutdown -------------------------------------------------------------

int midi_init(const char *midi_folder, host_window window) {
    // Set before the first message, which would otherwise be dropped.
    g_midi.logging = 1;
    midi_log("INITIALIZING MIDI...\n");
    midi_set_folder(midi_folder);
    // A repeated call still takes over the new folder, but leaves device, data type and saved
    // volume as they are.
    if (g_midi.initialised) {
        midi_log("...Again!!!\n");
        return 1;
    }
    g_midi.volume = 127;
    g_midi.master = 100;
    g_midi.data_type = 0;

    int key = sound_settings_open_key();
    uint32_t device = 0;
    if (!key || !sound_settings_read_midi_device(&device)) {
        midi_log("no registry entry... selecting MIDI_MAPPER\n");
        device = HOST_MIDI_MAPPER;
    }
    g_midi.device_id = device;
    host_midi_out_caps caps{};
    MM_CHECK(host_midi_out_get_caps(device, &caps, sizeof caps));
    midi_log("selecting device %d, mid=%d, pid=%d,\n", int32_t(device), caps.mid, caps.pid);

    // The device gives a first guess at the data type. A recognised text in the settings is read
    // afterwards and so overrides it; any other text leaves the guess standing.
    if (caps.mid == 37) g_midi.data_type = 1;
    if (strncmp(caps.name, "YAMAHA SXG70 Driver", sizeof caps.name) == 0) g_midi.data_type = 2;
    char data[SOUND_SETTING_TEXT_SIZE];
    if (key && sound_settings_read_midi_data(data)) {
        if (strcmp(data, "YAMAHA_XG") == 0)
            g_midi.data_type = 1;
        else if (strcmp(data, "YAMAHA_GM") == 0)
            g_midi.data_type = 2;
        else if (strcmp(data, "GENERAL_MIDI") == 0)
            g_midi.data_type = 0;
    }
    if (key) sound_settings_close_key();
    static const char *const type_names[] = {"GENERAL MIDI", "YAMAHA XG", "YAMAHA GM"};
    midi_log("selecting data type: %s\n", type_names[g_midi.data_type]);

    if (caps.mid == 2) {
        uint32_t memory = sf_manager_open(device);
        if (memory != 0) {
            g_midi.sf_loaded = 1;
            char path[sizeof g_midi.folder + 16];
            // Devices with more than 2 MB get kv3.sf2; exactly 0x200000 bytes still gets kv3s.sf2.
            snprintf(path, sizeof path, "%s%s", g_midi.folder,
                     memory > 0x200000 ? "\\sf2\\kv3.sf2" : "\\sf2\\kv3s.sf2");
            if (sf_load_bank(path)) midi_log("loading soundfont %s\n", path);
        }
    }

    // Opened here only to prove that the device works and to read its volume. The level is kept
    // both as the scale for midi_volume_word and for midi_shutdown to restore; playback opens its
    // own stream later.
    if (midi_stream_open()) {
        uint32_t volume = 0;
        MM_CHECK(host_midi_out_get_volume(g_midi.stream, &volume));
        // The low word is the left channel's level and stands for both sides from here on.
        g_midi.saved_volume = uint16_t(volume & 0xffff);
        g_midi.initialised = 1;
        midi_stream_close();
        g_midi.stream_state = 0;
        midi_log("MIDI INITIALIZED\n");
    } else {
        midi_log("MIDI INIT FAILED - SADNESS :(\n");
    }
    return g_midi.initialised;
}

void midi_shutdown(void) {
    midi_stop();
    // Setting the volume needs an open stream, so one is opened just for that. Without a
    // successful midi_init there is no saved level to give back.
    if (g_midi.initialised && midi_stream_open()) {
        uint32_t saved = g_midi.saved_volume;
        MM_CHECK(host_midi_out_set_volume(g_midi.stream, saved << 16 | saved));
    }
    midi_stream_close();
    g_midi.stream_state = 0;
    // Freed only after the stream is closed, because the callback fills buffers from track readers
    // that point into these bytes.
    if (g_midi.file) mem_free(g_midi.file, SRC, __LINE__);
    g_midi.file = nullptr;
    g_midi.file_size = 0;
    g_midi.file_read = nullptr;
    if (g_midi.sf_loaded) sf_manager_close();
    g_midi.sf_loaded = 0;
    g_midi.initialised = 0;
}

// --- the MIDI file ---------------------------------------------------------------------

int midi_read_file(int32_t music_id) {
    const char *name = midi_music_name(music_id);
    if (!name) return 0;
    // The data type selects a subfolder: id 5 with type 1 and the folder "midi" gives
    // "midi\XG\MIDI05.mid".
    const char *sub = g_midi.data_type == 1 ? "\\XG" : g_midi.data_type == 2 ? "\\GM" : "";
    char path[sizeof g_midi.folder + 32];
    snprintf(path, sizeof path, "%s%s\\%s.mid", g_midi.folder, sub, name);
    midi_log("reading midi file: %s\n", path);
    if (g_midi.file) mem_free(g_midi.file, SRC, __LINE__);
    g_midi.file = nullptr;
    int32_t size = 0;
    g_midi.file = (uint8_t *)file_load(&size, path);
    g_midi.file_size = g_midi.file ? size : 0;
    g_midi.file_read = g_midi.file;
    return g_midi.file != nullptr;
}

int midi_use_file(const uint8_t *bytes, int32_t size) {
    // The old file goes first, so a failing call leaves no file rather than the previous one.
    // Track readers still point into the freed bytes until midi_read_tracks runs again, so that
    // must come before the next fill.
    if (g_midi.file) mem_free(g_midi.file, SRC, __LINE__);
    g_midi.file = nullptr;
    g_midi.file_size = 0;
    g_midi.file_read = nullptr;
    if (!bytes || size <= 0) return 0;
    g_midi.file = (uint8_t *)mem_malloc(size, SRC, __LINE__);
    if (!g_midi.file) return 0;
    // The module owns this copy; the caller keeps its own bytes.
    memcpy(g_midi.file, bytes, size_t(size));
    g_midi.file_size = size;
    g_midi.file_read = g_midi.file;
    return 1;
}

// The next byte of a track; an exhausted track ends.
static int track_byte(midi_track *t, uint8_t *out) {
    if (!t->bytes.has(1)) {
        t->ended = 1;
        return 0;
    }
    *out = t->bytes.u8();
    return 1;
}

// Reads a MIDI variable-length number: seven bits per byte, the high bit meaning that another
// follows, at most four bytes. 0x83 0x60 gives 3 * 128 + 96 = 480. If the track runs out, it is
// marked ended and the value so far is returned.
static uint32_t track_varlen(midi_track *t) {
    uint32_t value = 0;
    uint8_t b = 0x80;
    for (int i = 0; i < 4 && (b & 0x80); i++) {
        if (!track_byte(t, &b)) return value;
        value = value << 7 | (b & 0x7f);
    }
    return value;
}

static void track_skip(midi_track *t, uint32_t count) {
    // Clamped, so a length that lies about the file stops at the end of the track.
    t->bytes.skip(count < t->bytes.left() ? count : t->bytes.left());
}

// A big-endian value of the file's headers and tempo events.
static uint32_t read_be(byte_reader &r, int bytes) {
    // Does no range check of its own, so callers make sure the bytes are there. 07 A1 20 gives
    // 500000.
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++)
        v = v << 8 | r.u8();
    return v;
}

static void pick_smallest(void) {
    g_midi.current_track = -1;
    for (int32_t i = 0; i < g_midi.track_count; i++) {
        midi_track *t = &g_midi.tracks[i];
        if (t->ended) continue;
        // The strict comparison keeps the lowest track index on equal times, so simultaneous
        // events come out in track order. current_track stays -1 once every track has ended.
        if (g_midi.current_track < 0 || t->time < g_midi.smallest_time) {
            g_midi.current_track = i;
            g_midi.smallest_time = t->time;
        }
    }
}

static int has_id(byte_reader &r, const char *id) {
    const uint8_t *p = r.span(4);
    return p && memcmp(p, id, 4) == 0;
}

int midi_read_tracks(void) {
    g_midi.last_event_time = 0;
    g_midi.smallest_time = 0;
    g_midi.next_buffer = 0;
    g_midi.end_of_data = 0;
    g_midi.loop_start_found = 0;
    g_midi.loop_start = 0;
    g_midi.loop_end = 0;
    for (int32_t i = 0; i < MIDI_TRACK_MAX; i++)
        g_midi.tracks[i] = g_midi.loop_tracks[i] = midi_track{};
    g_midi.track_count = 0;
    g_midi.file_read = g_midi.file;
    if (!g_midi.file) return 0;
    byte_reader file(g_midi.file, size_t(g_midi.file_size));
    // Fourteen bytes cover the id, the length and the three header words read below.
    if (!file.has(14) || !has_id(file, "MThd")) {
        debug_print("midi file: no MThd header\n");
        return 0;
    }
    uint32_t header_length = read_be(file, 4);
    size_t header_start = file.pos;
    g_midi.format = uint16_t(read_be(file, 2));
    uint16_t tracks = uint16_t(read_be(file, 2));
    g_midi.division = uint16_t(read_be(file, 2));
    // The three words are already consumed, so a shorter stated length counts as 6. A longer
    // header is skipped to its stated end, but not past the file.
    if (header_length < 6) header_length = 6;
    file.seek(header_start + (header_length < file.size - header_start ? header_length
                                                                       : file.size - header_start));
    if (tracks > MIDI_TRACK_MAX) {
        debug_printf("midi file: %d tracks, only %d are played\n", tracks, MIDI_TRACK_MAX);
        tracks = MIDI_TRACK_MAX;
    }
    int32_t count = 0;
    for (; count < tracks; count++) {
        // The table ends at the first chunk that is not a track; the tracks found before it are
        // still played.
        if (!file.has(8) || !has_id(file, "MTrk")) break;
        uint32_t length = read_be(file, 4);
        if (length > file.left()) length = uint32_t(file.left());
        midi_track *t = &g_midi.tracks[count];
        t->bytes = byte_reader(file.span(length), length);
        t->index = count;
        // Sets up the rule the reader relies on: time is the absolute tick of the next event, and
        // the read position is just behind that event's delta.
        t->time = track_varlen(t);
    }
    g_midi.track_count = uint16_t(count);
    g_midi.file_read = g_midi.file + file.pos;
    pick_smallest();
    return 1;
}

static void write_event(midi_stream_buffer *b, uint32_t delta, uint32_t word) {
    // A stream event is three 32-bit words: delta ticks, a stream id of zero and the event. used
    // moves on only if all 12 bytes fitted.
    byte_writer w(b->data, MIDI_BUFFER_SIZE);
    w.seek(size_t(b->used));
    w.u32(delta);
    w.u32(0);
    w.u32(word);
    if (w.ok()) b->used = int32_t(w.pos);
}

static void next_delta(midi_track *t) {
    // Called after an event's data is consumed, to restore the rule that time belongs to the event
    // about to be read.
    t->time += track_varlen(t);
}

// Space the loop end needs: all-notes-off on 16 channels.
constexpr int32_t LOOP_END_BYTES = 16 * 12;

// Writes the current track's next event. Returns 0 when it did not fit (the track is
// left as it was for the next buffer), else 1.
static int write_track_event(midi_stream_buffer *b) {
    midi_track *t = &g_midi.tracks[g_midi.current_track];
    if (t->ended) return 1;
    // Kept so that an event that does not fit can be put back whole, read position and running
    // status included.
    const midi_track before = *t;
    int32_t room = MIDI_BUFFER_SIZE - b->used;
    uint8_t status = 0;
    if (!track_byte(t, &status)) return 1;
    if (status < 0x80) {
        if (!t->running_status) {
            next_delta(t);
            return 1;
        }
        // A data byte in place of a status means that the previous status is repeated. The byte is
        // given back, since it is the first data byte.
        t->bytes.seek(t->bytes.pos - 1);
        status = t->running_status;
    }
    t->running_status = status;

    if (status == 0xF0) {
        uint32_t length = track_varlen(t);
        // The stated length leaves out the 0xF0, and the data is rounded up to four bytes: length
        // 5 makes 6 bytes, padded to 8, so the event takes 12 + 8 = 20.
        uint32_t padded = (length + 1 + 3) & ~3u;
        // A message larger than an empty buffer could never be written; returning 0 for it would
        // stall the track, so it is passed over.
        if (int64_t(padded) + 12 > MIDI_BUFFER_SIZE) {
            debug_printf("midi sysex of %u bytes skipped\n", length);
            track_skip(t, length);
            next_delta(t);
            return 1;
        }
        if (int32_t(padded) + 12 > room) {
            *t = before;
            return 0;
        }
        // write_event moves used past the 12-byte head, so the data starts right behind it.
        write_event(b, t->time - g_midi.last_event_time, HOST_MEVT_LONG | padded);
        byte_writer out(b->data + b->used, padded);
        uint32_t n = 0;
        out.u8(0xF0);
        n++;
        uint8_t c = 0;
        while (n < length + 1 && track_byte(t, &c)) {
            out.u8(c);
            n++;
            if (c == 0xF7) break;
        }
        // Bytes after an early end marker are not part of the message.
        if (n < length + 1) track_skip(t, length + 1 - n);
        out.skip(padded - n);
        b->used += int32_t(padded);
        g_midi.last_event_time = t->time;
        next_delta(t);
        return 1;
    }

    if (status == 0xFF) {
        uint8_t type = 0;
        track_byte(t, &type);
        uint32_t length = track_varlen(t);
        if (type == 6) {
            char text[80];
            size_t n = length < 79 ? length : 79;
            if (n > t->bytes.left()) n = t->bytes.left();
            t->bytes.bytes(text, n);
            text[n] = 0;
            track_skip(t, uint32_t(length - n));
            // Matches by prefix, whereas loopStart below must match in full. Without an earlier
            // loopStart the marker is ignored.
            if (strncmp(text, "loopEnd", 7) == 0 && g_midi.loop_start_found) {
                if (LOOP_END_BYTES > room) {
                    *t = before;
                    return 0;
                }
                g_midi.loop_end = t->time;
                // Taken before last_event_time jumps back. With a loop from 960 to 4800 and the
                // last event at 4700, the first note-off waits 100 ticks; a next event at 1000
                // then gets 1000 - 960 = 40.
                uint32_t delta = g_midi.loop_end - g_midi.last_event_time;
                g_midi.last_event_time = g_midi.loop_start;
                // Every track returns to its state at the loop start, including tracks that have
                // ended since. No delta is read here, as the restored times already include it.
                std::copy(std::begin(g_midi.loop_tracks), std::end(g_midi.loop_tracks),
                          g_midi.tracks);
                for (uint32_t channel = 0; channel < 16; channel++)
                    write_event(b, channel == 0 ? delta : 0, 0x7BB0 | channel);
                return 1;
            }
            if (strcmp(text, "loopStart") == 0) {
                g_midi.loop_start_found = 1;
                g_midi.loop_start = t->time;
                next_delta(t);
                // Copied after next_delta, so the saved track stands behind the marker and does
                // not meet it again on each pass.
                std::copy(std::begin(g_midi.tracks), std::end(g_midi.tracks), g_midi.loop_tracks);
                return 1;
            }
            next_delta(t);
            return 1;
        }
        if (type == 0x2F) {
            t->ended = 1;
            return 1;
        }
        if (type == 0x51 && length >= 3 && t->bytes.left() >= 3) {
            if (12 > room) {
                *t = before;
                return 0;
            }
            uint32_t tempo = read_be(t->bytes, 3);
            track_skip(t, length - 3);
            // Changes while the buffer is being filled, which is ahead of the moment the device
            // plays the event. Three bytes leave the top byte of the event word free for its type.
            g_midi.base_tempo = tempo;
            write_event(b, t->time - g_midi.last_event_time, HOST_MEVT_TEMPO | tempo);
            g_midi.last_event_time = t->time;
            next_delta(t);
            return 1;
        }
        track_skip(t, length);
        next_delta(t);
        return 1;
    }

    uint8_t data1 = 0, data2 = 0;
    uint32_t word = 0;
    int write = 1;
    uint8_t kind = status & 0xF0;
    // Program change has one data byte; the two-byte messages are packed low byte first, so 90 3C
    // 64 becomes 0x643C90.
    if (kind == 0xC0) {
        track_byte(t, &data1);
        word = status | uint32_t(data1) << 8;
    } else if (kind == 0xD0) {
        track_byte(t, &data1);
        // Channel pressure is read but not sent. last_event_time stays as it is, so the time up to
        // it is counted in the next event's delta.
        write = 0;
    } else {
        track_byte(t, &data1);
        track_byte(t, &data2);
        word = status | uint32_t(data1) << 8 | uint32_t(data2) << 16;
    }
    if (write) {
        if (12 > room) {
            *t = before;
            return 0;
        }
        write_event(b, t->time - g_midi.last_event_time, word);
        g_midi.last_event_time = t->time;
    }
    next_delta(t);
    return 1;
}

int midi_fill_buffer(midi_stream_buffer *buffer) {
    buffer->used = 0;
    if (g_midi.end_of_data) return 0;
    for (;;) {
        pick_smallest();
        if (g_midi.current_track < 0) break;
        // Below 960 used bytes more than 64 are free, so a 12-byte event always fits. Only sysex
        // data and the loop end can be put off to the next buffer.
        if (buffer->used >= MIDI_BUFFER_FULL) return buffer->used > 0;
        if (!write_track_event(buffer)) return buffer->used > 0;
    }
    // All tracks have ended, but this buffer may still hold the last events, so the result depends
    // on used.
    g_midi.end_of_data = 1;
    return buffer->used > 0;
}

static void queue_buffer(midi_stream_buffer *b) {
    b->header.data = b->data;
    b->header.buffer_length = MIDI_BUFFER_SIZE;
    b->header.bytes_recorded = uint32_t(b->used);
    // The flags must be zero when a header is prepared, also when the buffer has been round
    // before.
    b->header.flags = 0;
    b->header.user = uintptr_t(b);
    if (!MM_CHECK(host_midi_prepare_header(g_midi.stream, &b->header, sizeof b->header))) {
        host_midi_unprepare_header(g_midi.stream, &b->header, sizeof b->header);
        return;
    }
    MM_CHECK(host_midi_stream_out(g_midi.stream, &b->header, sizeof b->header));
}

int midi_fill_streams(void) {
    // Closed before taking the lock: closing waits for the callback's thread.
    midi_stream_close();
    std::lock_guard<std::recursive_mutex> guard(g_midi_lock);
    // Must follow the close above, which set end_of_data; here it is cleared, along with the loop
    // state and the buffer index.
    if (!midi_read_tracks()) return 0;
    if (!midi_stream_open()) return 0;
    // The file's ticks per quarter note have to be set before the stream runs, or the deltas would
    // be timed by the default.
    MM_CHECK(host_midi_stream_set_time_division(g_midi.stream, g_midi.division));
    for (int32_t i = 0; i < MIDI_BUFFER_COUNT; i++) {
        midi_log("filling midi stream %d\n", i);
        if (!midi_fill_buffer(&g_midi.buffers[i])) {
            midi_log("no more streams!!!\n");
            break;
        }
        midi_log("sending midi stream %d\n", i);
        queue_buffer(&g_midi.buffers[i]);
    }
    g_midi.stream_state = 1;
    midi_log("starting playback\n");
    midi_restart();
    return 1;
}

void midi_stream_proc(host_midi_stream stream, uint32_t message, uintptr_t instance,
                      uintptr_t param1, uintptr_t param2) {
    if (message != HOST_MOM_DONE) return;
    std::lock_guard<std::recursive_mutex> guard(g_midi_lock);
    // Buffers return in the order they were queued, so a running index identifies the finished
    // one. It wraps from 5 to 0 and also advances when nothing is refilled, to stay in step.
    midi_stream_buffer *b = &g_midi.buffers[g_midi.next_buffer];
    host_midi_unprepare_header(stream, &b->header, sizeof b->header);
    if (!g_midi.end_of_data) {
        if (midi_fill_buffer(b)) queue_buffer(b);
    }
    g_midi.next_buffer = (g_midi.next_buffer + 1) % MIDI_BUFFER_COUNT;
}
