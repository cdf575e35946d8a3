// The sample's field maps: the map list and the start state's map (458), whose one
// entity waits two seconds of field frames and then ends play.
#include <cstdio>

#include "bytes/bytes.h"
#include "event_writer.h"
#include "field_writer.h"
#include "sample.h"

namespace {

constexpr int SAMPLE_MAP = 458;
constexpr uint16_t SAMPLE_MAP_FRAMES = 60;
constexpr uint8_t OP_WAIT = 0x24;
constexpr uint8_t OP_END_PLAY = 0xFF;

std::vector<uint8_t> event_section(std::string *error) {
    event_writer_input in;
    in.map_scale = 512;
    event_writer_entity director;
    director.name = "director";
    // Script 0 ends at once; the main loop after it waits, then ends play.
    director.scripts[0] = {0x00, OP_WAIT, uint8_t(SAMPLE_MAP_FRAMES & 0xFF),
                           uint8_t(SAMPLE_MAP_FRAMES >> 8), OP_END_PLAY};
    in.entities.push_back(director);
    std::vector<uint8_t> out;
    if (!event_section_build(in, &out, error)) return {};
    return out;
}

// The camera: an identity rotation in 4.12, no translation, projection distance 300.
std::vector<uint8_t> camera_section(void) {
    std::vector<uint8_t> out(40, 0);
    byte_writer w(out.data(), out.size());
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            w.i16(row == column ? 4096 : 0);
    w.seek(36);
    w.i16(300);
    return out;
}

} // namespace

int sample_field_members(std::vector<lgp_writer_file> *members, std::string *error) {
    std::vector<std::string> names;
    for (int id = 0; id < SAMPLE_MAP; id++) {
        char name[16];
        snprintf(name, sizeof name, "map%03d", id);
        names.push_back(name);
    }
    names.push_back("sample");
    std::vector<uint8_t> maplist;
    if (!maplist_build(names, &maplist, error)) return 0;

    std::vector<uint8_t> events = event_section(error);
    if (events.empty()) return 0;
    std::vector<std::vector<uint8_t>> sections(FIELD_WRITER_SECTIONS, std::vector<uint8_t>(64, 0));
    sections[0] = events;
    sections[1] = camera_section();
    sections[2] = {0, 0, 0, 0, 0, 0}; // a model list without models
    std::vector<uint8_t> map;
    if (!field_file_build(sections, &map, error)) return 0;
    members->push_back({"MAPLIST", maplist});
    members->push_back({names[SAMPLE_MAP], map});
    return 1;
}
