// The sample field maps: the map list of 1200 names and the packed field files of the
// demonstration map (458, "hm_gate") and of the map its script jumps to and back from
// (459, "hm_hall"). Their event scripts set script variables, wait, play music and a
// sound, jump maps, and at the end ask for the end of play, so that the game runs the
// real field and ends by itself. The other sections are minimal but valid.
#include <cstdio>

#include "bytes/bytes.h"
#include "event_asm.h"
#include "field_writer.h"
#include "sample.h"

namespace {

constexpr int MAP_COUNT = 1200;
constexpr int GATE_MAP = 458;
constexpr int HALL_MAP = 459;

// Bank 1 bytes the scripts leave behind: 100 the gate's start-up ran, 101 the hall has
// been visited, 102 the hall's start-up ran, 103 the hall's main loop ran, 104 the
// gate's starts, 105 a random byte, word 110 a saturating sum.
const char GATE_SCRIPT[] = R"(models 0
scale 512
entity gate
script 0
    OP_SET_BYTE b1[100], 1
    OP_INC_BYTE b1[104]
    OP_RETURN
    OP_SET_FIELD_MUSIC 0
    OP_MUSIC_PLAY 0
    OP_WAIT 30
    OP_IF_BYTE b1[101], 0, eq, back
    OP_SOUND_EFFECT 1, 64
    OP_SET_BYTE b1[101], 1
    OP_MAP_JUMP 459, 10, 20, 0, 64
    OP_RETURN
back:
    OP_RANDOM_BYTE b1[105]
    OP_ADD_WORD_SAT w1[110], 30000
    OP_ADD_WORD_SAT w1[110], 30000
    OP_WAIT 15
    OP_END_PLAY
block 0 music 1
)";

// The hall opens the menu through its scripted input (a stream that ends at once), so
// the hub stores the saved location on the hall before the party goes back.
const char HALL_SCRIPT[] = R"(models 0
scale 512
entity hall
script 0
    OP_SET_BYTE b1[102], 7
    OP_RETURN
    OP_WAIT 20
    OP_INC_BYTE b1[103]
    OP_MENU_SCRIPT 0
    OP_MAP_JUMP 458, 121, -611, 121, 128
    OP_RETURN
block 0 bytes 17
)";

std::string map_name(int id) {
    if (id == GATE_MAP) return "hm_gate";
    if (id == HALL_MAP) return "hm_hall";
    char name[16];
    snprintf(name, sizeof name, "hm_%04d", id);
    return name;
}

// Section 1: a camera looking down the z axis from 2000 units away, distance 300.
std::vector<uint8_t> camera_section(void) {
    std::vector<uint8_t> data;
    byte_writer w(&data);
    const int16_t rotation[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    for (int16_t r : rotation)
        w.i16(r);
    w.i16(0);
    w.i32(0);
    w.i32(0);
    w.i32(2000);
    w.i16(0);
    w.i16(0);
    w.i16(300);
    return data;
}

int field_map(const char *script, std::vector<uint8_t> *out, std::string *error) {
    std::vector<uint8_t> event;
    if (!event_assemble(script, &event, error)) return 0;
    // The sections the field's later parts read are zero-filled: no palettes, walkmesh,
    // tiles, encounters or map information yet, and a prebuilt background without tiles.
    std::vector<std::vector<uint8_t>> sections(FIELD_WRITER_SECTIONS, std::vector<uint8_t>(64, 0));
    sections[0] = event;
    sections[1] = camera_section();
    sections[2] = {0, 0, 0, 0, 0, 0}; // a model list without models
    sections[8].assign(134, 0);        // the whole of a prebuilt background without layers
    return field_file_build(sections, out, error);
}

} // namespace

int sample_field_files(std::vector<lgp_writer_file> *files, std::string *error) {
    std::vector<std::string> names;
    for (int id = 0; id < MAP_COUNT; id++)
        names.push_back(map_name(id));
    std::vector<uint8_t> maplist, gate, hall;
    if (!maplist_build(names, &maplist, error)) return 0;
    if (!field_map(GATE_SCRIPT, &gate, error) || !field_map(HALL_SCRIPT, &hall, error)) {
        *error = "sample field maps: " + *error;
        return 0;
    }
    files->push_back({"MAPLIST", maplist});
    files->push_back({map_name(GATE_MAP), gate});
    files->push_back({map_name(HALL_MAP), hall});
    return 1;
}
