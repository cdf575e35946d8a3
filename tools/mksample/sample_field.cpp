// The sample field maps: the map list of 1200 names and the packed field files of the
// gate (458, "hm_gate"), where the demonstration starts, and the hall (459, "hm_hall")
// behind its gateway. Both are built from the one description of their places
// (sample_layout.h): the walkmesh, the camera, the map information with its gateways,
// door and arrows, the people's places and the trigger line. The player walks the
// figure; a villager talks, a keeper opens the save screen, a merchant the shop and a
// scribe the name entry; a line and a door react to the steps, a torch palette turns,
// the hall has rain and random battles, and the gate's director starts the music and then
// waits: play lasts until the player ends it. The way out, a line across the west end of
// the gate's south edge, ends the demonstration through the closing movie when the player
// walks over it; a line in the gate's north-west corner, behind the pillar, starts the
// battle on the rainy field, and one at the terrace's north end the rites' battle.
// Pressing the action button at the trigger line opens the menu on a guided tour that
// drives it by itself.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "event_asm.h"
#include "field_model_list_writer.h"
#include "field_writer.h"
#include "map_info_writer.h"
#include "menu_script_writer.h"
#include "sample.h"
#include "sample_layout.h"
#include "walkmesh_writer.h"

namespace {

constexpr int MAP_COUNT = 1200;

std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *pattern, ...) {
    char text[4096];
    va_list args;
    va_start(args, pattern);
    vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// The number of entities a script's text defines so far: the next one's index.
int entity_count(const std::string &script) {
    int n = 0;
    for (size_t at = script.find("\nentity "); at != std::string::npos;
         at = script.find("\nentity ", at + 1))
        n++;
    return n;
}

// The notice board, entity `board`, and its three helpers after it. The board's action
// starts the helpers, each of which shows its notice in its own window, and shows the first
// notice in window 0 itself; the four windows are 4 lines high, one in each corner.
std::string notice_board(const sample_line &line, int board) {
    static const int CORNERS[4][2] = {{8, 8}, {164, 8}, {8, 151}, {164, 151}};
    constexpr int FIRST_TEXT = 5, WIDTH = 148, LINES = 4;
    auto message = [&](int w) {
        return format("    OP_WINDOW_GEOMETRY %d, %d, %d, %d, 0\n"
                      "    OP_WINDOW_LINES %d, %d\n"
                      "    OP_MESSAGE %d, %d\n"
                      "    OP_RETURN\n",
                      w, CORNERS[w][0], CORNERS[w][1], WIDTH, w, LINES, w, FIRST_TEXT + w);
    };
    std::string out = format("entity notice\n"
                             "script 0\n"
                             "    OP_LINE_DEFINE %d, %d, %d, %d, %d, %d\n"
                             "    OP_RETURN\n"
                             "    OP_RETURN\n"
                             "script 1\n"
                             "    OP_SET_BYTE b1[130], 1\n",
                             line.a.x, line.a.y, line.a.z, line.b.x, line.b.y, line.b.z);
    std::string helpers;
    for (int w = 1; w < 4; w++) {
        out += format("    OP_RUN_ASYNC %d, 1:1\n", board + w);
        helpers +=
            format("entity notice%d\nscript 0\n    OP_RETURN\n    OP_RETURN\nscript 1\n", w) +
            message(w);
    }
    return out + message(0) + helpers;
}

// Bank 1 bytes the gate's scripts leave behind: 100 its start-up ran, 104 its starts,
// 105 the first random byte, word 110 a saturating sum once the music starts; 120 the
// villager was talked to, 121 the player crossed the trigger line, 124 the answer to the
// villager's question (1 yes, 2 not yet); 127, 128 and 129 the arena's, the rites' and
// the rainy field's lines were crossed, 130 the notice board was read. In the hall, 126:
// its movie played this visit. Bank 5 byte 131 bit 7 is the rain: off on the
// gate, on in the hall. The villager's talk: a message with the first character's name and
// the count of the gate's starts, over two pages, then a question with two answers; to a
// yes the villager turns to the gateway and says so, to a not yet it replies otherwise.
// The notice board's action opens its four notices at once, one in each window and corner,
// window 0 by the board itself and 1-3 by three helpers it starts: each message holds its
// own script, and one confirm closes all four once they are typed.
// Each map names its location as it starts.
std::string gate_script(const sample_layout &l) {
    const sample_vertex &villager = l.people[0];
    const sample_line &line = l.trigger_lines[0];
    const sample_vertex &keeper = l.people[1];
    const sample_vertex &merchant = l.people[2];
    const sample_vertex &scribe = l.people[3];
    std::string script = format(
        R"(models 5
scale 512
entity director
script 0
    OP_SET_BYTE b1[100], 1
    OP_INC_BYTE b1[104]
    OP_RANDOM_BYTE b1[105]
    OP_BIT_CLEAR b5[131], 7
    OP_PLAIN_SCROLL 2, %d, %d
    OP_RETURN
    OP_SET_FIELD_MUSIC 0
    OP_MUSIC_PLAY 0
    OP_ADD_WORD_SAT w1[110], 30000
    OP_ADD_WORD_SAT w1[110], 30000
idle:
    OP_WAIT 30
    OP_JUMP_BACK idle
entity player
script 0
    OP_SET_MODEL 0
    OP_SET_PLAYER 1
    OP_LOCATION_NAME 4
    OP_RETURN
    OP_RETURN
entity villager
script 0
    OP_SET_MODEL 1
    OP_PLACE %d, %d, %d, %d
    OP_SET_FACING 64
    OP_RETURN
    OP_RETURN
script 1
    OP_SET_BYTE b1[120], 1
    OP_SOUND_EFFECT 1, 64
    OP_NUMBER_SLOT 0, 0, b1[104]
    OP_MESSAGE 0, 0
    OP_QUESTION 0, 1, 1, 2, b1[124]
    OP_IF_BYTE b1[124], 1, eq, later
    OP_SET_FACING 0
    OP_MESSAGE 0, 2
    OP_RETURN
later:
    OP_MESSAGE 0, 3
    OP_RETURN
entity keeper
script 0
    OP_SET_MODEL 2
    OP_PLACE %d, %d, %d, %d
    OP_SET_FACING 192
    OP_RETURN
    OP_RETURN
script 1
    OP_MENU 14, 0
    OP_RETURN
entity merchant
script 0
    OP_SET_MODEL 3
    OP_PLACE %d, %d, %d, %d
    OP_SET_FACING 192
    OP_RETURN
    OP_RETURN
script 1
    OP_MENU 8, 0
    OP_RETURN
entity scribe
script 0
    OP_SET_MODEL 4
    OP_PLACE %d, %d, %d, %d
    OP_SET_FACING 64
    OP_RETURN
    OP_RETURN
script 1
    OP_IF_BYTE b1[125], 0, eq, second
    OP_SET_BYTE b1[125], 1
    OP_MENU 6, 0
    OP_RETURN
second:
    OP_MENU 6, 1
    OP_RETURN
entity line
script 0
    OP_LINE_DEFINE %d, %d, %d, %d, %d, %d
    OP_RETURN
    OP_RETURN
script 1
    OP_SET_BYTE b1[123], 1
    OP_MENU_SCRIPT %d
    OP_RETURN
script 3
    OP_SET_BYTE b1[121], 1
    OP_RETURN
entity torch
script 0
    OP_RETURN
turn:
    OP_PAL_STORE 3, 0, 15
    OP_PAL_ROTATE 0, 1, 1, 7
    OP_PAL_LOAD_PART 1, 3, 1, 7
    OP_WAIT 4
    OP_JUMP_BACK turn
entity way_out
script 0
    # North of it a walk west along y -200..-150 meets neither this line nor the arena's.
    OP_LINE_DEFINE -256, -150, 0, -256, 0, 0
    OP_RETURN
    OP_RETURN
script 3
    OP_END_PLAY
    OP_RETURN
entity arena
script 0
    # South of the lane below the villager (y -555..-475) that the walk to the rainy field
    # takes: a walk west after a second's walk south meets it.
    OP_LINE_DEFINE -320, -460, 0, -320, -200, 0
    OP_RETURN
    OP_RETURN
script 3
    OP_SET_BYTE b1[127], 1
    OP_BATTLE_OPTIONS 64, 0
    OP_BATTLE %d
    OP_BATTLE_OPTIONS 0, 0
    OP_RETURN
entity rainy
script 0
    OP_LINE_DEFINE -448, -800, 0, -300, -800, 0
    OP_RETURN
    OP_RETURN
script 3
    OP_SET_BYTE b1[129], 1
    OP_BATTLE %d
    OP_RETURN
entity rites
script 0
    # Short of the north wall, which the walker's collision radius keeps it 37 units off.
    OP_LINE_DEFINE 336, -900, 64, 420, -900, 64
    OP_RETURN
    OP_RETURN
script 3
    OP_SET_BYTE b1[128], 1
    OP_BATTLE %d
    OP_RETURN
)",
        l.lower_plain.speed_x, l.lower_plain.speed_y, villager.x, villager.y, villager.z,
        sample_triangle_at(l, villager.x, villager.y), keeper.x, keeper.y, keeper.z,
        sample_triangle_at(l, keeper.x, keeper.y), merchant.x, merchant.y, merchant.z,
        sample_triangle_at(l, merchant.x, merchant.y), scribe.x, scribe.y, scribe.z,
        sample_triangle_at(l, scribe.x, scribe.y), line.a.x, line.a.y, line.a.z, line.b.x, line.b.y,
        line.b.z, SAMPLE_TOUR_BLOCK, SAMPLE_ARENA_BATTLE, SAMPLE_RAIN_BATTLE, SAMPLE_RITES_BATTLE);
    script += notice_board(l.trigger_lines[1], entity_count(script));
    return script +
           R"(text 0 "Good day, {name 0}! Welcome to the gate.{nl}You have started here {colour 6}{num}{colour 7} times.{page}The hall lies beyond the gateway.{nl}Mind the rain in there."
text 1 "Will you go to the hall?{nl}        Yes, I will.{nl}        Not yet."
text 2 "Then go north, through the gateway.{nl}I will watch the way for you."
text 3 "As you like. Rest here a while;{nl}the gate is quiet at this hour."
text 4 "Harrowmere Gate"
text 5 "GATE NOTICES{nl}The hall opens{nl}at dawn and shuts{nl}at dusk."
text 6 "Lost: a grey cloak{nl}by the pillar.{nl}Ask the keeper{nl}at the save point."
text 7 "The merchant sells{nl}tonics and salves{nl}on the ramp to{nl}the terrace."
text 8 "Beware the crystal{nl}stage in the hall:{nl}it moves when you{nl}least expect it."
block 0 music 1
)";
}

// The block of the gate's event section that holds the menu tour.
std::string tour_block(std::string *error) {
    std::vector<uint8_t> bytes;
    if (!menu_script_pack(sample_menu_tour(), &bytes, error)) {
        *error = "the menu tour: " + *error;
        return "";
    }
    std::string block = "block " + std::to_string(SAMPLE_TOUR_BLOCK) + " bytes";
    for (size_t i = 0; i < bytes.size(); i++)
        block += (i ? ", " : " ") + std::to_string(bytes[i]);
    return block + "\n";
}

std::string hall_script(const sample_layout &l) {
    const sample_line &line = l.trigger_lines[0];
    const sample_line &vista = l.trigger_lines[1];
    return format(R"(models 1
scale 512
entity hall
script 0
    OP_SET_BYTE b1[102], 7
    OP_SET_BYTE b1[126], 0
    OP_BIT_SET b5[131], 7
    OP_PLAIN_SCROLL 2, %d, %d
    OP_RETURN
    OP_RETURN
entity player
script 0
    OP_SET_MODEL 0
    OP_SET_PLAYER 1
    OP_LOCATION_NAME 0
    OP_RETURN
    OP_RETURN
entity crystals
script 0
    OP_LINE_DEFINE %d, %d, %d, %d, %d, %d
    OP_RETURN
    OP_RETURN
script 3
    OP_BATTLE %d
    OP_RETURN
entity vista
script 0
    OP_LINE_DEFINE %d, %d, %d, %d, %d, %d
    OP_RETURN
    OP_RETURN
script 3
    OP_IF_BYTE b1[126], 0, eq, seen
    OP_SET_BYTE b1[126], 1
    OP_CONTROL_LOCK 1
    OP_MOVIE_SET %d
    OP_MOVIE_PLAY
    OP_CONTROL_LOCK 0
seen:
    OP_RETURN
text 0 "Harrowmere Hall"
)",
                  l.lower_plain.speed_x, l.lower_plain.speed_y, line.a.x, line.a.y, line.a.z,
                  line.b.x, line.b.y, line.b.z, SAMPLE_CRYSTAL_BATTLE, vista.a.x, vista.a.y,
                  vista.a.z, vista.b.x, vista.b.y, vista.b.z, SAMPLE_FIELD_MOVIE);
}

std::string map_name(int id) {
    if (id == SAMPLE_GATE_MAP) return "hm_gate";
    if (id == SAMPLE_HALL_MAP) return "hm_hall";
    char name[16];
    snprintf(name, sizeof name, "hm_%04d", id);
    return name;
}

std::vector<uint8_t> camera_section(const sample_camera &c) {
    camera_spec spec;
    for (int i = 0; i < 9; i++)
        spec.rotation[i] = c.rotation[i];
    for (int i = 0; i < 3; i++)
        spec.translation[i] = c.translation[i];
    spec.offset_x = c.offset_x;
    spec.offset_y = c.offset_y;
    spec.distance = c.distance;
    return camera_build(spec);
}

void copy_point(const sample_vertex &v, int16_t out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

std::vector<uint8_t> map_info_section(const sample_layout &l) {
    map_info_spec info;
    info.limits[0] = l.limit_left;
    info.limits[1] = l.limit_top;
    info.limits[2] = l.limit_right;
    info.limits[3] = l.limit_bottom;
    // The lower plain: its wrap size, start position and parallax factors.
    info.plain_size[0] = l.lower_plain.width;
    info.plain_size[1] = l.lower_plain.height;
    info.plain_pos[0] = l.lower_plain.x;
    info.plain_pos[1] = l.lower_plain.y;
    info.plain_factor[0] = l.lower_plain.factor_x;
    info.plain_factor[1] = l.lower_plain.factor_y;
    for (size_t k = 0; k < l.gateways.size() && k < MAP_INFO_WRITER_SLOTS; k++) {
        const sample_gateway &g = l.gateways[k];
        gateway_spec &out = info.gateways[k];
        copy_point(g.line.a, out.end1);
        copy_point(g.line.b, out.end2);
        out.dest_x = g.dest_x;
        out.dest_y = g.dest_y;
        out.dest_triangle = g.dest_triangle;
        out.dest_map = uint16_t(g.dest_map);
        out.dest_direction = g.dest_direction;
        // The arrow stands over the gateway's middle.
        arrow_spec &arrow = info.arrows[k];
        arrow.shown = 1;
        arrow.x = (g.line.a.x + g.line.b.x) / 2;
        arrow.y = (g.line.a.y + g.line.b.y) / 2;
        arrow.z = (g.line.a.z + g.line.b.z) / 2;
        arrow.kind = 0;
    }
    for (size_t k = 0; k < l.doors.size() && k < MAP_INFO_WRITER_SLOTS; k++) {
        door_trigger_spec &door = info.triggers[k];
        copy_point(l.doors[k].a, door.end1);
        copy_point(l.doors[k].b, door.end2);
        door.door_byte = uint8_t(k);
        door.door_bit = 0;
        door.kind = 0;
        door.sound = 0;
    }
    return map_info_build(info);
}

int walkmesh_section(const sample_layout &l, std::vector<uint8_t> *out, std::string *error) {
    std::vector<walkmesh_tri> tris;
    for (const sample_triangle &t : l.walkmesh) {
        walkmesh_tri w;
        for (int k = 0; k < 3; k++)
            w.v[k] = {t.v[k].x, t.v[k].y, t.v[k].z};
        tris.push_back(w);
    }
    return walkmesh_build(tris, out, error);
}

// The player's figure, and on the gate the villager's, with the standing, walking and
// running animations.
int model_section(int models, std::vector<uint8_t> *out, std::string *error) {
    field_model_list_input list;
    for (int k = 0; k < models; k++) {
        field_model_list_model m;
        static const char *const NAMES[] = {"player", "villager", "keeper", "merchant", "scribe"};
        m.name = NAMES[k < 5 ? k : 4];
        m.skeleton = k == 0 ? SAMPLE_FIGURE_SKELETON : SAMPLE_VILLAGER_SKELETON;
        m.scale = SAMPLE_FIGURE_SCALE;
        for (int l = 0; l < 3; l++)
            for (int c = 0; c < 3; c++)
                m.light_colour[l][c] = uint8_t(l == 0 ? 200 : 60);
        m.light_dir[0][2] = -4096;
        m.light_dir[1][0] = 4096;
        m.light_dir[2][1] = 4096;
        m.ambient[0] = m.ambient[1] = m.ambient[2] = 90;
        m.anims = {{SAMPLE_FIGURE_IDLE, 1}, {SAMPLE_FIGURE_WALK, 1}, {SAMPLE_FIGURE_RUN, 1}};
        list.models.push_back(m);
    }
    return field_model_list_write(list, 0, out, error);
}

// The hall's battles: three formations, rolled with the fastest step divisor; the
// roll that passes the three rates meets the first.
std::vector<uint8_t> encounter_section(bool on) {
    encounter_set_words set0{}, set1{};
    if (on) {
        set0[0] = encounter_flags(true, 1);
        set0[1] = encounter_battle(SAMPLE_HALL_BATTLE, 22);
        set0[2] = encounter_battle(SAMPLE_HALL_BATTLE + 1, 21);
        set0[3] = encounter_battle(SAMPLE_HALL_BATTLE + 2, 20);
        set0[6] = encounter_battle(SAMPLE_HALL_BATTLE, 0);
    }
    return encounter_build(set0, set1);
}

int field_map(int map_id, std::vector<uint8_t> *out, std::string *error) {
    const sample_layout &l = sample_map_layout(map_id);
    const bool gate = map_id == SAMPLE_GATE_MAP;
    std::vector<std::vector<uint8_t>> sections(FIELD_WRITER_SECTIONS);
    std::string script = gate ? gate_script(l) : hall_script(l);
    if (gate) {
        std::string block = tour_block(error);
        if (block.empty()) return 0;
        script += block;
    }
    if (!event_assemble(script, &sections[0], error)) return 0;
    sections[1] = camera_section(l.camera);
    if (!model_section(gate ? 5 : 1, &sections[2], error)) return 0;
    if (!sample_background_sections(map_id, sections[1], &sections[3], &sections[5], &sections[8],
                                    error))
        return 0;
    if (!walkmesh_section(l, &sections[4], error)) return 0;
    sections[6] = encounter_section(!gate);
    sections[7] = map_info_section(l);
    return field_file_build(sections, out, error);
}

} // namespace

// The gate's menu tour: it waits for the menu to settle, walks the command column, opens
// the item screen and, after choosing the second member, the equipment screen, leaves each
// again, swaps the first two members with the order command, and ends with a popup. The
// popup waits for the player's button; then the tour closes the menu and the field goes
// on. The swap is what the tour leaves in the game state.
std::string sample_menu_tour(void) {
    return R"(# Where the tour's popup opens: over the party window's foot.
position 40, 384
wait 30
# Down the command column and back to the top.
down
down
down
down
up
up
up
up
# Items: the item screen, which opens on its list; cancel to its command bar, then back
# to the commands.
confirm
wait 40
cancel
wait 10
cancel
wait 20
# Equip: choose the second member, open the equipment screen, and leave it.
down
down
down
confirm
down
confirm
wait 40
cancel
wait 20
# Order: back on Equip, down to the order command; pick the first member, then the
# second, which swaps them; leave the order mode.
down
down
confirm
confirm
down
confirm
cancel
text "That is the menu. Press a button to go on."
# Close the menu; the field takes over.
cancel
end
)";
}

int sample_field_files(std::vector<lgp_writer_file> *files, std::string *error) {
    std::vector<std::string> names;
    for (int id = 0; id < MAP_COUNT; id++)
        names.push_back(map_name(id));
    std::vector<uint8_t> maplist, gate, hall;
    if (!maplist_build(names, &maplist, error)) return 0;
    if (!field_map(SAMPLE_GATE_MAP, &gate, error) || !field_map(SAMPLE_HALL_MAP, &hall, error)) {
        *error = "sample field maps: " + *error;
        return 0;
    }
    files->push_back({"MAPLIST", maplist});
    files->push_back({map_name(SAMPLE_GATE_MAP), gate});
    files->push_back({map_name(SAMPLE_HALL_MAP), hall});
    return 1;
}
