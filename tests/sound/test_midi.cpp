// The MIDI module: standard MIDI files into stream buffers (running status, sysex,
// markers, tempo, loops), volume and tempo maths, start-up and shutdown with and
// without a device or SoundFont bank, and playback through the emulated device.
#include "sound/midi1.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bytes/bytes.h"
#include "host/host_file.h"
#include "midi_writer.h"
#include "settings_fixture.h"
#include "support/capture.h"
#include "support/test_folder.h"

namespace {

// Turns built MIDI files into stream buffers and compares the decoded events, then follows the
// module through start-up, SoundFont loading, playback and shutdown on an emulated device. An
// event is compared as its wait in ticks since the one before and its packed word. Most parsing
// tests load a file, read its tracks and then fill buffers until the data ends, in that order. The
// module keeps its state in one global, so the fixture shuts it down and puts the host back after
// each test.
struct ev {
    uint32_t delta;
    uint32_t word;
    bool operator==(const ev &o) const { return delta == o.delta && word == o.word; }
};
std::ostream &operator<<(std::ostream &os, const ev &e) {
    return os << "{" << e.delta << ", 0x" << std::hex << e.word << std::dec << "}";
}

// Each event is 12 bytes: the wait, a zero word and the event word. When the top bit of the event
// word is set, its low 24 bits give the number of data bytes that follow, and these are stepped
// over to reach the next event.
std::vector<ev> events_of(const midi_stream_buffer &b) {
    std::vector<ev> out;
    byte_reader r(b.data, size_t(b.used));
    while (r.has(12)) {
        uint32_t delta = r.u32();
        EXPECT_EQ(r.u32(), 0u);
        uint32_t word = r.u32();
        out.push_back({delta, word});
        if (word & 0x80000000u) r.skip(word & 0xffffff);
    }
    EXPECT_TRUE(r.ok());
    return out;
}

// Fills buffers until the data ends (or `limit` buffers) and returns all events.
std::vector<ev> fill_all(int limit = 1000) {
    std::vector<ev> all;
    midi_stream_buffer b{};
    // The limit matters for looping songs, whose data never ends.
    for (int i = 0; i < limit && midi_fill_buffer(&b); i++) {
        EXPECT_LE(b.used, MIDI_BUFFER_SIZE);
        std::vector<ev> e = events_of(b);
        all.insert(all.end(), e.begin(), e.end());
    }
    return all;
}

// The file must be set before its tracks are read. A failed ASSERT in here leaves only this
// helper, not the test that called it.
void load(const std::vector<midi_track_data> &tracks, uint16_t division = 96) {
    std::vector<uint8_t> bytes = midi_file_bytes(1, division, tracks);
    ASSERT_TRUE(midi_use_file(bytes.data(), int32_t(bytes.size())));
    ASSERT_TRUE(midi_read_tracks());
}

class midi_test : public testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
        // The file does not exist until settings() writes it, so by default the readers find no
        // entry.
        setenv("HARROWMERE_REGISTRY", (root + "/settings.reg").c_str(), 1);
        test_settings::hand_down();
        host_midi_set_device(1, 1, 102, "Harrowmere MIDI Out", 0xffffffffu);
        // In manual mode the emulated player moves only when a test steps it, so results do not
        // hang on thread timing.
        host_midi_set_manual(1);
    }
    void TearDown() override {
        // Shutdown comes first, while the SoundFont table, the device and the setting readers it
        // may need are still installed. The rest undoes process-wide state that would leak into
        // the next test.
        midi_shutdown();
        midi_use_file(nullptr, 0);
        host_sf_install(nullptr);
        host_midi_set_manual(0);
        host_midi_set_device(1, 1, 102, "Harrowmere MIDI Out", 0xffffffffu);
        sound_set_settings(nullptr);
        unsetenv("HARROWMERE_REGISTRY");
        host_set_data_root(nullptr);
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before midi_init reads it.
    void settings(const std::string &text) { std::ofstream(root + "/settings.reg") << text; }
    std::string root;
};

TEST_F(midi_test, events_with_running_status_sysex_and_tempo) {
    midi_track_data t;
    t.events = {
        midi_tempo(0, 0x07a120),       midi_program(0, 2, 5),
        midi_short(10, 0x92, 60, 100), midi_short(20, 0x92, 62, 90), // running status in the file
        midi_short(30, 0xd2, 40, 0), // channel pressure: consumed, not written
        midi_short(40, 0xb2, 7, 99),   midi_sysex(50, {0x43, 0x10, 0x4c, 0xf7}),
        midi_short(60, 0x82, 60, 0),
    };
    load({t});
    EXPECT_EQ(g_midi.division, 96);
    midi_stream_buffer b{};
    ASSERT_EQ(midi_fill_buffer(&b), 1);
    // The status is the low byte and the data bytes follow above it: 0x92, 60, 100 becomes
    // 0x643c92. A tempo has 1 in the top byte. The dropped channel pressure at tick 30 still takes
    // up time, so the controller at 40 waits 20 ticks from the note at 20.
    std::vector<ev> want = {{0, 0x01000000u | 0x07a120},
                            {0, 0x05c2},
                            {10, 0x64'3c92},
                            {10, 0x5a'3e92},
                            {20, 0x63'07b2},
                            {10, 0x80000008u},
                            {10, 0x00'3c82}};
    EXPECT_EQ(events_of(b), want);
    EXPECT_EQ(g_midi.base_tempo, 0x07a120u);
    // The sysex bytes follow its event word, zero-padded to 8.
    const uint8_t *sx = b.data + 5 * 12 + 12;
    // Five 12-byte events and the sysex's own 12 bytes come before this data. The leading 0xf0 is
    // written too, though the event above was built without it, and the length of 8 in the event
    // word includes the padding.
    EXPECT_EQ(std::vector<uint8_t>(sx, sx + 8),
              (std::vector<uint8_t>{0xf0, 0x43, 0x10, 0x4c, 0xf7, 0, 0, 0}));
    // The end is already marked by the call that delivered the last event; only the next call
    // returns 0.
    EXPECT_EQ(g_midi.end_of_data, 1);
    EXPECT_EQ(midi_fill_buffer(&b), 0);
}

TEST_F(midi_test, tracks_merge_in_time_order_and_buffers_stop_at_960) {
    midi_track_data a, c;
    for (uint32_t i = 0; i < 100; i++) {
        a.events.push_back(midi_short(i * 10, 0x90, uint8_t(i), 1));
        c.events.push_back(midi_short(i * 10, 0x91, uint8_t(i), 2)); // same ticks: a first
    }
    load({a, c});
    midi_stream_buffer b{};
    ASSERT_EQ(midi_fill_buffer(&b), 1);
    // 960 bytes are 80 events of 12 bytes, so the other 120 must come from later buffers.
    EXPECT_EQ(b.used, 960);
    std::vector<ev> first = events_of(b);
    EXPECT_EQ(first[0], (ev{0, 0x01'0090}));
    EXPECT_EQ(first[1], (ev{0, 0x02'0091}));
    EXPECT_EQ(first[2], (ev{10, 0x01'0190}));
    std::vector<ev> rest = fill_all();
    // Nothing is lost or doubled where one buffer ends and the next begins.
    EXPECT_EQ(first.size() + rest.size(), 200u);
}

TEST_F(midi_test, loop_end_silences_and_returns_to_the_start_marker) {
    // A second track over 32 entries deep in the table must come back too.
    std::vector<midi_track_data> tracks(40);
    tracks[0].events = {midi_short(0, 0x90, 1, 1),    midi_marker(480, "loopStart"),
                        midi_short(480, 0x90, 2, 1),  midi_short(960, 0x90, 3, 1),
                        midi_marker(7680, "loopEnd"), midi_short(8000, 0x90, 4, 1)};
    tracks[39].events = {midi_short(100, 0x95, 9, 9), midi_short(1000, 0x95, 10, 9)};
    load(tracks);
    // This song loops for ever, so three buffers are taken and cut to the length of two passes
    // below.
    std::vector<ev> all = fill_all(3);
    // The part between the markers: notes at ticks 480 and 960 on the first track and 1000 on the
    // last. Ticks 0 and 100 lie before the start marker and are not repeated; tick 8000 lies
    // behind the end marker and is never reached.
    std::vector<ev> pass = {{480, 0x01'0290}, {480, 0x01'0390}, {40, 0x09'0a95}};
    std::vector<ev> want = {{0, 0x01'0190}, {100, 0x09'0995}};
    auto add_pass = [&](uint32_t first_delta) {
        std::vector<ev> p = pass;
        p[0].delta = first_delta;
        want.insert(want.end(), p.begin(), p.end());
        // The loop end sends controller 0x7b, all notes off, to all 16 channels. The first message
        // carries the wait from tick 1000 to 7680, 6680 ticks, and the others follow at once.
        want.push_back({7680 - 1000, 0x7bb0});
        for (uint32_t ch = 1; ch < 16; ch++)
            want.push_back({0, 0x7bb0 | ch});
    };
    // The first pass comes after the note at tick 100, so it waits 480 - 100 = 380. The second
    // starts right on the marker, so its first note waits 0.
    add_pass(380);
    add_pass(0);
    ASSERT_GE(all.size(), want.size());
    all.resize(want.size());
    EXPECT_EQ(all, want);
    EXPECT_EQ(g_midi.loop_start, 480u);
    EXPECT_EQ(g_midi.loop_end, 7680u);
}

TEST_F(midi_test, loop_end_never_overruns_a_buffer) {
    midi_track_data t;
    t.events.push_back(midi_marker(0, "loopStart"));
    for (uint32_t i = 0; i < 79; i++) // 948 bytes, then the 192-byte loop end
        t.events.push_back(midi_short(i, 0x90, 1, 1));
    t.events.push_back(midi_marker(100, "loopEnd"));
    load({t});
    midi_stream_buffer b{};
    ASSERT_EQ(midi_fill_buffer(&b), 1);
    // The 16 loop-end messages are not split: the buffer closes at 948 bytes and all of them move
    // to the next one.
    EXPECT_EQ(b.used, 79 * 12);
    ASSERT_EQ(midi_fill_buffer(&b), 1);
    // The wait is counted from the last note, at tick 78, although that note went out in the
    // buffer before: 100 - 78 = 22.
    EXPECT_EQ(events_of(b)[0], (ev{100 - 78, 0x7bb0}));
}

TEST_F(midi_test, refusals_and_bounds) {
    std::string text = capture_debug([] {
        // Only the four-letter tag is wrong; the length 6, format 0, one track and division 96 are
        // well formed. midi_use_file accepts the bytes, and the refusal comes when the tracks are
        // read.
        std::vector<uint8_t> bad = {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
        ASSERT_TRUE(midi_use_file(bad.data(), int32_t(bad.size())));
        EXPECT_EQ(midi_read_tracks(), 0);
    });
    EXPECT_NE(text.find("MThd"), std::string::npos);

    // More tracks than the table holds: the first 64 play, with one line.
    std::vector<midi_track_data> many(70);
    for (size_t i = 0; i < many.size(); i++)
        many[i].events = {midi_short(uint32_t(i), 0x90, uint8_t(i), 1)};
    std::vector<uint8_t> bytes = midi_file_bytes(1, 96, many);
    ASSERT_TRUE(midi_use_file(bytes.data(), int32_t(bytes.size())));
    text = capture_debug([] { EXPECT_EQ(midi_read_tracks(), 1); });
    EXPECT_EQ(text, "midi file: 70 tracks, only 64 are played\n");
    EXPECT_EQ(g_midi.track_count, 64);
    // Each track holds one note, so 64 events mean that the six surplus tracks add nothing.
    EXPECT_EQ(fill_all().size(), 64u);

    // A sysex larger than a buffer is skipped; a cut-off track just ends.
    midi_track_data t;
    std::vector<uint8_t> big(2000, 0x11);
    big.back() = 0xf7;
    t.events = {midi_sysex(0, big), midi_short(5, 0x90, 1, 1)};
    std::vector<uint8_t> file = midi_file_bytes(0, 96, {t});
    // The length in the track header is not changed, so it now reaches past the end of the data
    // and the reader has to stop at the real end.
    file.resize(file.size() - 3); // lose the end-of-track event
    ASSERT_TRUE(midi_use_file(file.data(), int32_t(file.size())));
    ASSERT_TRUE(midi_read_tracks());
    std::vector<ev> events;
    text = capture_debug([&] { events = fill_all(); });
    EXPECT_EQ(text, "midi sysex of 2000 bytes skipped\n");
    // The skipped sysex leaves no event behind, and the note keeps its wait of 5 ticks.
    EXPECT_EQ(events, (std::vector<ev>{{5, 0x01'0190}}));
}

TEST(midi_maths, volume_and_tempo) {
    // Volume runs to 127 and master to 100: 65535 x 100/127 x 50/100 is 25801, or 0x64c9, written
    // into both halves of the word for left and right.
    EXPECT_EQ(midi_volume_word(100, 50, 0xffff), 0x64c964c9u);
    EXPECT_EQ(midi_volume_word(127, 100, 0x1234), 0x12341234u);
    EXPECT_EQ(midi_volume_word(0, 100, 0xffff), 0u);
    // The tempo is read as a signed byte. Upwards, 127 halves the value; downwards, -128 doubles
    // it, so -64 gives 500000 x 1.5 = 750000. 255 counts as -1 and gives 500000 x (1 + 1/128), cut
    // to 503906.
    struct {
        int32_t tempo;
        uint32_t want;
    } cases[] = {{0, 500000},   {127, 250000}, {-128, 1000000},
                 {-64, 750000}, {255, 503906}, {64, uint32_t(500000 * (1 - 0.5 * 64 / 127.0))}};
    for (auto c : cases)
        EXPECT_EQ(midi_tempo_value(500000, c.tempo), c.want) << c.tempo;
}

TEST_F(midi_test, start_up_restores_the_device_volume) {
    host_midi_set_device(1, 1, 102, "Harrowmere MIDI Out", 0x9abc1234u);
    std::string text = capture_debug([] { EXPECT_EQ(midi_init("\\midi", nullptr), 1); });
    EXPECT_EQ(text, "INITIALIZING MIDI...\n"
                    "no registry entry... selecting MIDI_MAPPER\n"
                    "selecting device -1, mid=1, pid=102,\n"
                    "selecting data type: GENERAL MIDI\n"
                    "opening midi device\n"
                    "closing midi device\n"
                    "MIDI INITIALIZED\n");
    // Only the low half of 0x9abc1234 is kept, so a later restore puts 0x1234 on both sides.
    EXPECT_EQ(g_midi.saved_volume, 0x1234);
    // Start-up opens the device only for a moment; a stream has to be opened separately before
    // volumes can be heard.
    EXPECT_EQ(g_midi.stream, nullptr);
    // A second start-up without a shutdown does no work but still reports success.
    text = capture_debug([] { EXPECT_EQ(midi_init("\\midi", nullptr), 1); });
    EXPECT_EQ(text, "INITIALIZING MIDI...\n...Again!!!\n");

    // With a stream open, the volume follows volume x master.
    ASSERT_TRUE(midi_stream_open());
    // 150 and 200 both lie above their ranges, and the result is that of 100 and 127, the device's
    // full saved volume.
    midi_set_master(150);
    midi_set_volume(200);
    uint32_t volume = 0;
    host_midi_out_get_volume(g_midi.stream, &volume);
    EXPECT_EQ(volume, 0x12341234u);
    midi_set_master(50);
    midi_set_volume(100);
    host_midi_out_get_volume(g_midi.stream, &volume);
    EXPECT_EQ(volume, midi_volume_word(100, 50, 0x1234));
    midi_stream_close();

    midi_shutdown();
    EXPECT_EQ(g_midi.initialised, 0);
    // The module's own stream is gone, so the test opens one of its own to read what volume the
    // device was left with.
    host_midi_stream s = nullptr;
    uint32_t device = HOST_MIDI_MAPPER;
    ASSERT_EQ(host_midi_stream_open(&s, &device, nullptr, 0), 0u);
    host_midi_out_get_volume(s, &volume);
    EXPECT_EQ(volume, 0x12341234u);
    host_midi_stream_close(s);
}

TEST_F(midi_test, start_up_without_a_device) {
    host_midi_set_device(0, 0, 0, "", 0);
    std::string text = capture_debug([] { EXPECT_EQ(midi_init("\\midi", nullptr), 0); });
    EXPECT_NE(text.find("MULTIMEDIA ERROR: The specified device identifier is out of range."),
              std::string::npos);
    EXPECT_NE(text.find("MIDI INIT FAILED - SADNESS :(\n"), std::string::npos);
    // Pause and restart still keep their state, with the failure printed.
    text = capture_debug([] { EXPECT_EQ(midi_pause(), 0); });
    EXPECT_EQ(g_midi.stream_state, 2);
    EXPECT_NE(text.find("MULTIMEDIA ERROR"), std::string::npos);
    midi_restart();
    // The playing state follows the calls made, not the device: it is 1 here although no device
    // exists.
    EXPECT_EQ(midi_is_playing(), 1);
    midi_shutdown();
}

TEST_F(midi_test, data_type_from_device_and_settings) {
    // Without a setting the device decides between 0, 1 and 2, and each has its own folder. A
    // known MIDI_data value overrides the device, and an unknown one, such as SOMETHING, leaves
    // the device's choice in place.
    struct {
        uint16_t mid;
        const char *name;
        const char *setting;
        int32_t want;
        const char *folder;
    } cases[] = {
        {37, "XG Synth", "", 1, "\\midi\\XG\\"},
        {37, "XG Synth", "MIDI_data=GENERAL_MIDI\n", 0, "\\midi\\"},
        {1, "YAMAHA SXG70 Driver", "", 2, "\\midi\\GM\\"},
        {1, "Synth", "MIDI_data=YAMAHA_XG\n", 1, "\\midi\\XG\\"},
        {37, "XG Synth", "MIDI_data=SOMETHING\n", 1, "\\midi\\XG\\"},
    };
    for (auto c : cases) {
        // Written before midi_init, which reads the settings. The device number picks device 0 in
        // place of the mapper.
        settings(std::string("MIDI_DeviceID=0\n") + c.setting);
        host_midi_set_device(1, c.mid, 7, c.name, 0xffffffffu);
        std::string text = capture_debug([] { midi_init("\\midi", nullptr); });
        EXPECT_EQ(g_midi.data_type, c.want) << c.setting;
        EXPECT_EQ(g_midi.device_id, 0u);
        // The file path follows the data type; the file itself is absent.
        text = capture_debug([] { EXPECT_EQ(midi_read_file(1), 0); });
        EXPECT_NE(text.find(std::string("reading midi file: ") + c.folder + "MIDI01.mid\n"),
                  std::string::npos)
            << text;
        // Needed between cases, because a second midi_init without it would keep the data type of
        // the case before.
        midi_shutdown();
    }
    EXPECT_STREQ(midi_music_name(0), "NONE");
    EXPECT_EQ(midi_music_name(99), nullptr);
}

// A SoundFont manager with one device and a settable memory size.
struct fake_sf {
    uint32_t memory = 0;
    // Any value but 0 makes load_bank report a failure; the attempt is still recorded in loads.
    int32_t load_result = 0;
    std::vector<std::string> loads;
    // Open calls minus close calls, so 0 after shutdown means they balance.
    int opened = 0;
    int restored = 0;
};
// Global because the table holds plain function pointers, and lambdas that become those cannot
// capture anything.
fake_sf g_sf;

const host_sf_table *fake_table(void) {
    // Static, so the pointer handed to the module stays valid after this function returns.
    static host_sf_table t = [] {
        host_sf_table t{};
        t.get_devices = [](uint16_t *count) -> int32_t {
            count[0] = 1;
            return 0;
        };
        t.get_caps = [](uint16_t, uint8_t *caps) -> int32_t {
            // The name goes in at byte 22, and the 11 bytes include the closing zero. It is the
            // same name the test gives its MIDI device.
            memcpy(caps + 22, "Bank Synth", 11);
            return 0;
        };
        t.open = [](uint16_t) -> int32_t {
            g_sf.opened++;
            return 0;
        };
        t.close = [](uint16_t) -> int32_t {
            g_sf.opened--;
            return 0;
        };
        // Bank 3 keeps its number and any other becomes 0, so 3 is the one bank that appears to be
        // in use by the user.
        t.is_bank_used = [](uint16_t, uint16_t *bank) -> int32_t {
            if (bank[0] != 3) bank[0] = 0;
            return 0;
        };
        t.bank_file_name = [](uint16_t, uint16_t *, host_sf_text_record *out) -> int32_t {
            snprintf(out->text, out->size, "user3.sf2");
            return 0;
        };
        t.query_memory = [](uint16_t, uint32_t *total, uint32_t *avail) -> int32_t {
            *total = g_sf.memory;
            *avail = g_sf.memory;
            return 0;
        };
        // 77 is a marker: the test expects the same number back through restore_setting at
        // shutdown.
        t.query_setting = [](uint16_t, host_sf_text_record *r) -> int32_t {
            r->value = 77;
            return 0;
        };
        t.restore_setting = [](uint16_t, uint16_t value) -> int32_t {
            g_sf.restored = value;
            return 0;
        };
        t.load_bank = [](uint16_t, uint16_t *bank, host_sf_text_record *path) -> int32_t {
            g_sf.loads.push_back(std::to_string(bank[0]) + " " + path->text);
            return g_sf.load_result;
        };
        t.clear_bank = [](uint16_t, uint32_t *bank) -> int32_t { return *bank < 128 ? 0 : 1; };
        return t;
    }();
    return &t;
}

TEST_F(midi_test, soundfont_bank_by_memory_size_and_restored_at_shutdown) {
    host_sf_install([](uint32_t version, const host_sf_table **out) -> int32_t {
        *out = version == 0x10001 ? fake_table() : nullptr;
        return 0;
    });
    // Exactly 0x200000 bytes still takes the small bank, and one byte more takes the large one. In
    // the third case the load fails: start-up succeeds all the same, but the loading line is not
    // printed.
    struct {
        uint32_t memory;
        int32_t result;
        const char *bank;
    } cases[] = {{0x200000, 0, "\\midi\\sf2\\kv3s.sf2"},
                 {0x200001, 0, "\\midi\\sf2\\kv3.sf2"},
                 {0x400000, 5, "\\midi\\sf2\\kv3.sf2"}};
    for (auto c : cases) {
        g_sf = fake_sf{};
        g_sf.memory = c.memory;
        g_sf.load_result = c.result;
        host_midi_set_device(1, 2, 1, "Bank Synth", 0xffffffffu);
        std::string text = capture_debug([] { EXPECT_EQ(midi_init("\\midi", nullptr), 1); });
        // One load so far, into bank 1. The user's bank is added to this list only by the shutdown
        // below.
        EXPECT_EQ(g_sf.loads, (std::vector<std::string>{std::string("1 ") + c.bank}));
        EXPECT_EQ(text.find(std::string("loading soundfont ") + c.bank) != std::string::npos,
                  c.result == 0)
            << text;
        EXPECT_EQ(g_sf.opened, 1);
        midi_shutdown();
        // The user's bank 3 goes back in and the setting is given back.
        EXPECT_EQ(g_sf.loads.back(), "3 user3.sf2");
        EXPECT_EQ(g_sf.restored, 77);
        EXPECT_EQ(g_sf.opened, 0);
    }
    // No SoundFont memory: nothing is loaded, start-up goes on.
    g_sf = fake_sf{};
    EXPECT_EQ(midi_init("\\midi", nullptr), 1);
    EXPECT_TRUE(g_sf.loads.empty());
    EXPECT_EQ(g_midi.sf_loaded, 0);
}

// The whole path: buffers queued, finished on the player thread and refilled.
TEST_F(midi_test, playback_refills_buffers_from_the_done_callback) {
    midi_track_data t;
    // One microsecond per quarter note lets the whole song pass almost at once, so the threaded
    // run does not wait on real time.
    t.events.push_back(midi_tempo(0, 1));
    // Data bytes hold 7 bits, so the index is split over two: note 300 carries 44 and 2. This
    // shows a lost, repeated or swapped event by its number.
    for (uint32_t i = 0; i < 1000; i++)
        t.events.push_back(midi_short(i, 0x90, uint8_t(i & 0x7f), uint8_t(i >> 7)));
    std::vector<uint8_t> bytes = midi_file_bytes(0, 960, {t});
    // The stepped run comes first, then the same song on the player thread. Its 1001 events need
    // 13 buffers at 80 each, so it cannot finish without refills.
    for (int manual = 1; manual >= 0; manual--) {
        host_midi_set_manual(manual);
        ASSERT_TRUE(midi_use_file(bytes.data(), int32_t(bytes.size())));
        ASSERT_EQ(midi_fill_streams(), 1);
        EXPECT_EQ(midi_is_playing(), 1);
        std::vector<uint32_t> got(1001);
        if (manual) {
            while (host_midi_step(g_midi.stream)) {
            }
        } else {
            // The time limit turns a stalled player into a failed count below instead of a test
            // that never ends.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // A size of 0 asks only for the number of events played so far and copies none.
            while (host_midi_consumed(g_midi.stream, got.data(), 0) < 1001 &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(host_midi_consumed(g_midi.stream, got.data(), got.size()), 1001u);
        EXPECT_EQ(got[0], 0x01000001u);
        for (uint32_t i = 0; i < 1000; i++)
            ASSERT_EQ(got[i + 1], 0x90u | (i & 0x7f) << 8 | (i >> 7) << 16) << i;
        // Closes this run's stream so that the next run opens its own in the other mode.
        midi_stream_close();
    }
}

} // namespace
