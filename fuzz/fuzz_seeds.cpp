// Writes seeds made by the data writers for the fuzz targets whose inputs neither hmdata
// nor mksample produce whole: OUT/<target>/<name>, each behind the target's first byte
// and with its files separated by FUZZ_PART_MARK lines.
// Usage: fuzz_seeds OUT
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "anim_writer.h"
#include "audio_writer.h"
#include "avi_writer.h"
#include "battle_model_writer.h"
#include "field/field_file.h"
#include "field_writer.h"
#include "fuzz_support.h"
#include "host/host_replay.h"
#include "hrc_writer.h"
#include "midi_writer.h"
#include "model_list_writer.h"
#include "ply_text_writer.h"
#include "shp_writer.h"
#include "tool_text.h"

namespace {

// The length comes from the vector, so zero bytes inside binary data are kept.
std::string bytes_text(const std::vector<uint8_t> &bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A seed: the selector byte, then the parts.
bool seed(const std::filesystem::path &out, const char *target, const char *name, char selector,
          const std::vector<std::string> &parts) {
    // The mark goes between parts only, so a single part has none. The targets cut at the first
    // marks they find and nothing escapes them, so no part but the last may contain the mark's
    // bytes.
    std::string text(1, selector);
    for (size_t i = 0; i < parts.size(); i++) {
        if (i) text += FUZZ_PART_MARK;
        text += parts[i];
    }
    // A false result ends the && chains of the callers and, through main, the whole program with
    // exit code 1.
    if (fuzz_put(out / target / name, text)) return true;
    fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", target, name);
    return false;
}

// One set of three frames goes out in three forms, so that the readers meet the same content:
// binary tables built with 16 and with 32, and the 16 table again as hex text. Frame 1 keeps no
// items, to have an empty frame between filled ones.
bool sprites(const std::filesystem::path &out) {
    shp_writer_item a;
    a.flags = 1;
    a.x = -2;
    a.y = 3;
    a.u = 16;
    a.v = 8;
    a.page = 2;
    a.width = 4;
    a.height = 2;
    // A copy that differs in its page alone, so frame 2 changes page and back within its three
    // items.
    shp_writer_item b = a;
    b.page = 5;
    std::vector<shp_writer_frame> frames(3);
    frames[0].items = {a};
    frames[2].items = {a, b, a};
    std::vector<uint8_t> table = shp_table_bytes(frames, 16);
    return seed(out, "fuzz_textures", "shp", 1, {bytes_text(table)}) &&
           seed(out, "fuzz_textures", "spt_binary", 2, {bytes_text(shp_table_bytes(frames, 32))}) &&
           seed(out, "fuzz_textures", "spt_text", 3, {spt_hex_text(table)});
}

bool model_texts(const std::filesystem::path &out) {
    // Every kind of attribute, over a quadrilateral, a triangle, a line and a sprite.
    std::vector<ply_text_vertex> v = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 5}};
    std::vector<ply_text_vertex> n = {{0, 0, 1}, {0, 1, 0}};
    // Polygons 4 and 5 copy 0 and 1, so that the attribute range "4-5" below has polygons of its
    // own to name.
    std::vector<ply_text_polygon> p(6);
    p[0].type = 1;
    for (int c = 0; c < 4; c++)
        p[0].vertex[c] = c;
    p[1].vertex[1] = 1;
    p[1].vertex[2] = 3;
    p[1].normal[2] = 1;
    p[2].type = 2;
    p[3].type = 3;
    p[4] = p[0];
    p[5] = p[1];
    std::vector<ply_text_attribute> attributes(5);
    const char kinds[] = "CGTDH";
    for (int i = 0; i < 5; i++) {
        attributes[i].polygons = std::to_string(i);
        attributes[i].kind = kinds[i];
        // Bit 2 is set in each, the index sits from bit 3 up, and odd indices add bit 1: index 3
        // gives 4 + 24 + 2 = 30.
        attributes[i].flags = 0x4 | uint32_t(i) << 3 | (i & 1) << 1;
        attributes[i].texture = i & 1;
        for (int c = 0; c < 4; c++) {
            // Each corner gets its own values, all within 0 to 255: corner 3 has u = 120 and v =
            // 255 - 180 = 75.
            attributes[i].uv[c][0] = float(c * 40);
            attributes[i].uv[c][1] = float(255 - c * 60);
            attributes[i].rgb[c][0] = uint8_t(50 * c);
        }
    }
    // These replace the single numbers set in the loop, to cover a range and a list out of order.
    // All six polygons are still named, and polygon 0 twice, by attributes 0 and 3.
    attributes[4].polygons = "4-5";
    attributes[3].polygons = "3,0";
    std::string polygon = ply_polygon_text(v, n, p);
    std::string attribute = ply_attribute_text(attributes);

    anim_writer_text t;
    t.frames = 3;
    t.bones = 2;
    t.order = "zxy";
    t.resolution = "4096";
    t.root_channels = {{":TX", {"1", "2", "3"}}, {":RY", {"0", "1024", "2048"}}};
    t.bone_names = {"body", "head"};
    // One list of channels for each bone name, in the same order, with one value for each of the 3
    // frames. The "x" is there as a value that is not a number.
    t.bone_channels = {{{":RX", {"10", "20", "30"}}}, {{":RZ", {"-5", "x", "7.5"}}}};

    // The bone names match those of the text animation above, and "head" names "body" as its
    // parent, so the files of one seed fit together.
    std::vector<hrc_writer_bone> bones = {{"body", "root", 10.0f, {}}, {"head", "body", 5.0f, {}}};
    anim_writer_binary a;
    a.frame_count = 4;
    a.bone_count = 2;
    for (int f = 0; f < 4; f++) {
        anim_writer_frame frame{};
        frame.root[1] = float(f) * 30.0f;
        // Three values for each of the 2 bones, so the count must follow a.bone_count.
        frame.bones = {float(f), 0.0f, 0.0f, 0.0f, 45.0f, 0.0f};
        a.frames.push_back(frame);
    }
    std::string list = model_list_write_text(
        {{"\\in.hrc", "\\", "\\anim", "a", 15}, {"\\in.hrc", "\\", "\\anim", "a", 0}});
    std::string text_list = model_list_write_text({{"\\in.hrc", "\\", "\\anim", "a", 30}});
    // The parts stand in the order the target reads them. The two source seeds differ only in the
    // selector; of the two list seeds, "list" carries the binary animation and "list_text" the
    // text one.
    return seed(out, "fuzz_model_text", "sources", 1, {polygon, attribute}) &&
           seed(out, "fuzz_model_text", "sources_tims", 5, {polygon, attribute}) &&
           seed(out, "fuzz_model_text", "animation", 2, {anim_write_text(t)}) &&
           seed(out, "fuzz_model_text", "list", 3,
                {list, hrc_write_text("fuzz", bones), bytes_text(anim_write_binary(a))}) &&
           seed(out, "fuzz_model_text", "list_text", 7,
                {text_list, hrc_write_text("fuzz", bones), anim_write_text(t)});
}

bool midi(const std::filesystem::path &out) {
    // The tempo track holds no notes: 500000 microseconds a quarter note is 120 beats a minute,
    // and at 96 ticks a quarter the loop from 0 to 384 spans 4 quarters, or 2 seconds.
    midi_track_data tempo;
    tempo.events = {midi_tempo(0, 500000), midi_marker(0, "loopStart"),
                    midi_marker(384, "loopEnd")};
    midi_track_data notes;
    // One event of many kinds, in rising tick order. A 0x90 with velocity 0 counts as a note off
    // in MIDI, so the 0x80 at tick 380 releases a note that has already ended. The bend of 0, 64
    // is the centre, 64 * 128 = 8192.
    notes.events = {midi_program(0, 0, 5),
                    midi_short(0, 0x90, 60, 100),
                    midi_short(96, 0x90, 60, 0),
                    midi_short(96, 0xB0, 7, 90),
                    midi_sysex(120, {0x41, 0x10, 0x42, 0xF7}),
                    midi_short(200, 0xE0, 0, 64),
                    midi_short(300, 0xD0, 30, 0),
                    midi_meta(310, 0x01, {'h', 'i'}),
                    midi_short(380, 0x80, 60, 0)};
    // The same events without running status, so "loop" holds this track beside one that keeps the
    // writer's default.
    midi_track_data plain = notes;
    plain.running_status = false;
    // No selector byte here: these seeds go through fuzz_put as whole files. The second is format
    // 0, which allows one track only, so it takes the notes alone.
    return fuzz_put(out / "fuzz_midi" / "loop",
                    bytes_text(midi_file_bytes(1, 96, {tempo, notes, plain}))) &&
           fuzz_put(out / "fuzz_midi" / "single", bytes_text(midi_file_bytes(0, 480, {notes})));
}

bool sound(const std::filesystem::path &out) {
    std::vector<audio_effect> effects;
    // Odd ids are PCM and even ones ADPCM, and one of each kind loops: 3 and 4.
    for (int32_t id = 1; id <= 6; id++) {
        audio_effect e;
        e.id = id;
        if (id % 2) {
            // Short enough to end or loop within the fuzz target's first tick.
            e.format = wave_format_pcm(1, 22050, 16);
            // 80 samples at 22050 Hz last about 3.6 ms, less than the 5 ms the target mixes.
            e.data = pcm_bytes(tone_samples(80, 1, 22050, 440.0, 8000));
            e.loop = id == 3;
            e.loop_restart = 40;
        } else {
            std::vector<int16_t> tone = tone_samples(600, 1, 22050, 300.0, 6000);
            e.format = wave_format_adpcm(1, 22050, 256);
            // The block size of 256 must be the one given to wave_format_adpcm, as the decoder
            // finds the block borders from the format. The encoder gets a bare pointer, so the 600
            // must also match the samples made above.
            e.data = adpcm_encode(tone.data(), 600, 1, 256);
            e.loop = id == 4;
            e.loop_start = 400;
            e.loop_end = 2000;
        }
        effects.push_back(e);
    }
    std::vector<uint8_t> fmt, dat, none, no_dat;
    audio_build(effects, &fmt, &dat);
    // The directory ends after the effects the target plays (a short one leaves the rest
    // absent), so that the seeds fit the target's input size.
    audio_build({}, &none, &no_dat);
    // An empty set gives a directory of absent records alone, so its size over the count is the
    // size of one. Only absent records are cut, as the ids end at 6. The target plays ids up to 8
    // + 3 = 11, which 12 records cover.
    const size_t record = none.size() / AUDIO_EFFECT_COUNT, kept = 12;
    fmt.resize(fmt.size() - (AUDIO_EFFECT_COUNT - kept) * record);
    // The music is short so that the input stays small: 800 stereo samples at 44100 Hz are about
    // 18 ms, with a loop of 500 samples inside.
    wav_music pcm;
    pcm.format = wave_format_pcm(2, 44100, 16);
    pcm.data = pcm_bytes(tone_samples(800, 2, 44100, 220.0, 7000));
    pcm.loop = 1;
    pcm.loop_start = 200;
    pcm.loop_end = 700;
    wav_music adpcm;
    std::vector<int16_t> tone = tone_samples(1200, 2, 22050, 200.0, 5000);
    adpcm.format = wave_format_adpcm(2, 22050, 512);
    adpcm.data = adpcm_encode(tone.data(), 1200, 2, 512);
    adpcm.loop = 1;
    adpcm.loop_start = 300;
    adpcm.loop_end = 1100;
    // The index names two pieces, but only m1 gets a file: the target plays music 1 and has no
    // part for a second one.
    std::string idx = music_idx_text({"m1", "m2"});
    // The target plays four effects from selector % 8 + 1. Selector 0 plays 1 to 4, both looping
    // ones among them; selector 3 plays 4 to 7, where 7 is an absent record.
    return seed(out, "fuzz_sound", "pcm", 0,
                {bytes_text(fmt), bytes_text(dat), idx, bytes_text(wav_build(pcm))}) &&
           seed(out, "fuzz_sound", "adpcm", 3,
                {bytes_text(fmt), bytes_text(dat), idx, bytes_text(wav_build(adpcm))});
}

bool settings(const std::filesystem::path &out) {
    // The first part names the second by the name the target writes it under, opt.cfg. The two
    // option seeds differ in letter case, a leading backslash and the closing newline, to reach
    // each way of ending and matching a word. The registry text mixes line endings and both
    // comment signs, and repeats DataPath in lower case, which the target queries under both
    // spellings.
    return seed(out, "fuzz_settings", "options", 0,
                {"opt.cfg\n", "320 240 np hw sys window caps alpha d3d2 sw log debug sw_lock\n"}) &&
           seed(out, "fuzz_settings", "options_upper", 0, {"\\opt.cfg", "640 480 P SW X FULL"}) &&
           seed(out, "fuzz_settings", "registry", 1,
                {"# settings\r\nDataDrive=D:\nAppPath=\\kv3\\\nDataPath=\\kv3\\data\\\n"
                 "MoviePath=\\kv3\\data\\movies\\\nSound_GUID={00112233-4455-6677-8899-"
                 "aabbccddeeff}\nMIDI_DeviceID=0x2\nDD_GUID=display\nMIDI_data=GM\n"
                 "; comment\ndatapath = \\other\\\n"});
}

// Movies: silent and with sound, each behind the byte that picks the surface. The sound
// track is a tenth of a second: each run decodes it whole.
bool movies(const std::filesystem::path &out) {
    // Frame sizes and counts are tiny because a run decodes whole movies; the sound movie's 3
    // frames at 30 a second make the tenth of a second.
    std::vector<uint8_t> silent = avi_build(avi_colour_movie(16, 12, 4, 15, 0));
    std::vector<uint8_t> sound = avi_build(avi_colour_movie(20, 10, 3, 30, 1));
    return seed(out, "fuzz_movie", "silent", 0, {bytes_text(silent)}) &&
           seed(out, "fuzz_movie", "silent_555", 5, {bytes_text(silent)}) &&
           seed(out, "fuzz_movie", "sound", 8 | 2, {bytes_text(sound)});
}

// Replay files: keys and buttons in the recorder's own lines, a comment, blank and bad
// lines, and events out of frame order.
bool replays(const std::filesystem::path &out) {
    // The event at frame 2 follows the one at frame 5, and two share frame 12, so a reader has to
    // cope with both disorder and ties.
    const host_replay_event events[] = {
        {3, HOST_REPLAY_KEY, 0x1C, 1},   {5, HOST_REPLAY_KEY, 0x1C, 0},
        {2, HOST_REPLAY_BUTTON, 0, 1},   {9, HOST_REPLAY_BUTTON, 0, 0},
        {12, HOST_REPLAY_KEY, 0x2A, 1},  {12, HOST_REPLAY_KEY, 0xC8, 1},
        {14, HOST_REPLAY_KEY, 0xC8, 0},  {15, HOST_REPLAY_KEY, 0x2A, 0},
        {20, HOST_REPLAY_BUTTON, 14, 1}, {21, HOST_REPLAY_BUTTON, 14, 0},
    };
    std::string text = "# frame, key (scan code) or button (controller), down or up\n";
    for (const host_replay_event &e : events) {
        char line[96];
        // The formatter gives a line without its newline and a positive length on success; an
        // event it cannot format is left out rather than failing the seed.
        if (host_replay_format_line(&e, line, sizeof line) > 0) text += std::string(line) + "\n";
    }
    // Variations on the recorder's form: a blank line, leading spaces, mixed case and a comment
    // after the event.
    std::string keys_only = "1 key 0x01 down\n\n  2 KEY 1 Up # escape\n";
    std::string bad = "0 key 0x1C down\n5 key 0x7F down\n7 button z up\n8 key 0x1C\n";
    // The odd lines stand before the good events, so the seed also shows what a reader does with
    // lines that follow a bad one. These files have no selector byte.
    return fuzz_put(out / "fuzz_replay" / "events", text) &&
           fuzz_put(out / "fuzz_replay" / "keys", keys_only) &&
           fuzz_put(out / "fuzz_replay" / "bad", bad + text);
}

} // namespace

// Model headers whose scripts move, hop, wait, order other actors and start effects.
bool actor_scripts(const std::filesystem::path &out) {
    battle_model_header h;
    h.size = 120;
    h.joints[0] = 1;
    h.scripts = {{0x00, 0xEE},
                 {0xFC, 0xD1, 0x64, 0x00, 0x00, 0x00, 0x04, 0x02, 0xF7, 0x03, 0x9E, 0xA8, 0x00,
                  0x04, 0x01, 0xEE},
                 {0xD0, 0x00, 0x00, 0x05, 0xC7, 0xFF, 0xFF, 0x00, 0xF4, 0x03, 0xF3, 0xEE},
                 {0xE8, 0xC9, 0xF4, 0x01, 0xF3, 0xCA, 0xEC, 0xC2, 0x01, 0xF6, 0xFE, 0xC0}};
    // One block holds all four scripts and is written twice; the two seeds differ only in the
    // first byte.
    const std::string block = bytes_text(battle_model_header_bytes(h));
    return seed(out, "fuzz_actor_script", "moves", 0x04, {block}) &&
           seed(out, "fuzz_actor_script", "several", 0x0D, {block});
}

// The sample's battle fields (written by hmdata before this) cut to two records of each
// kind and field: every field is seen at a twentieth of the size, and the runs are short.
bool kernel_fields(const std::filesystem::path &out) {
    std::ifstream sample(out / "fuzz_kbattle" / "sample");
    // Without the sample this step counts as done, so the other seeds can be made on their own.
    if (!sample) return true;
    std::map<std::string, int> seen;
    std::string line, kept;
    while (std::getline(sample, line)) {
        const std::vector<std::string> words = tool_words(line);
        // Lines too short to hold a kind, an index and a value are kept without being counted.
        if (words.size() < 3) {
            kept += line + "\n";
            continue;
        }
        // A third word that starts with a letter is a field name and joins the key: "enemy 3 hp
        // 50" counts under "enemy hp", but "enemy 3 12" under "enemy" alone. The cast is needed
        // because isalpha is undefined for negative characters.
        const bool named = isalpha(uint8_t(words[2][0]));
        // A new key starts at 0 and the count rises after the test, so the first two lines of each
        // key see 0 and 1 and pass, and the third sees 2.
        if (seen[named ? words[0] + " " + words[2] : words[0]]++ < 2) kept += line + "\n";
    }
    return fuzz_put(out / "fuzz_kbattle" / "fields", kept);
}

// The sample's field files (extracted before this) with their event sections alone: the
// target reads no other section, and whole files of a megabyte make every run slow.
bool field_events(const std::filesystem::path &out) {
    for (const char *map : {"hm_gate", "hm_hall"}) {
        std::ifstream in(out / "fuzz_field" / map, std::ios::binary);
        // A map that is absent or does not split is passed over; only a failure to build or write
        // the new file ends the program with an error.
        if (!in) continue;
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        std::vector<field_file_section> split;
        std::string error;
        if (!field_file_split(file.data(), file.size(), &split, &error)) continue;
        // As many sections as the original, all empty but one, so that the event section keeps its
        // index in the rebuilt file.
        std::vector<std::vector<uint8_t>> sections(split.size());
        sections[FIELD_SECTION_EVENT] = split[FIELD_SECTION_EVENT].data;
        std::vector<uint8_t> events;
        if (!field_file_build(sections, &events, &error) ||
            !fuzz_put(out / "fuzz_field" / (std::string(map) + "_events"), bytes_text(events)))
            return false;
    }
    return true;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds OUT\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    // The && chain runs the steps in order and stops at the first failure; files already written
    // stay. The last two steps read samples from OUT itself, so those must be in place before the
    // program starts.
    return sprites(out) && model_texts(out) && midi(out) && sound(out) && settings(out) &&
                   movies(out) && replays(out) && actor_scripts(out) && kernel_fields(out) &&
                   field_events(out)
               ? 0
               : 1;
}
