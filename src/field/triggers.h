// The map information (section 7): camera limits, the background plains, gateways and
// door triggers with their arrows; and the player's tests against these lines, the
// script trigger lines, and the talk check.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"
#include "field/event.h"
#include "field/field.h"
#include "graphics/psx.h"

constexpr int32_t MAP_GATEWAY_COUNT = 12;
constexpr int32_t MAP_TRIGGER_COUNT = 12;
constexpr uint32_t MAP_INFO_SIZE = 740;
constexpr uint16_t GATEWAY_UNUSED = 0x7FFF; // destination map of an empty gateway slot
constexpr uint8_t MAP_TRIGGER_UNUSED = 255; // door byte of an empty trigger slot
// The map on which the script lines are not tested while the controls are locked.
constexpr uint16_t MAP_LINES_LOCKED = 627;

// A gateway: crossing its line jumps to the destination map.
struct gateway {
    int16_t end1[3], end2[3]; // x, y, z
    int16_t dest_x, dest_y;
    uint16_t dest_triangle;
    uint16_t dest_map; // GATEWAY_UNUSED: no gateway
    uint8_t dest_direction;
};

// A door trigger: touching or leaving its line sets or clears one door bit (a layer byte
// of the request) and plays a sound.
struct map_trigger {
    int16_t end1[3], end2[3];
    uint8_t door_byte; // MAP_TRIGGER_UNUSED: no trigger
    uint8_t door_bit;
    uint8_t kind;  // 0-5
    uint8_t sound; // 0-3
};

// Where a gateway's arrow stands (the low 16 bits of x, y, z are used).
struct arrow_point {
    int32_t x, y, z;
    int32_t kind;
};

// Indexes of the plain words: the lower plain's x and y, then the upper plain's.
enum : int32_t { PLAIN_LOWER_X = 0, PLAIN_LOWER_Y = 1, PLAIN_UPPER_X = 2, PLAIN_UPPER_Y = 3 };

struct map_info {
    int8_t pad_direction;  // added to the player's pad direction
    int16_t camera_height; // the camera height offset at a fresh map start
    // The picture's extent in screen units.
    int16_t limit_left, limit_top, limit_right, limit_bottom;
    uint8_t limit_line_mode; // 0 none, 1 top-left to bottom-right, 2 bottom-left to top-right
    int16_t plain_size[4];   // width, height: the periods by which the plains wrap
    int16_t plain_pos[4];    // sixteenths of a pixel; the camera advances them every frame
    int16_t plain_factor[4]; // parallax factors in 1/256
    gateway gateways[MAP_GATEWAY_COUNT];
    map_trigger triggers[MAP_TRIGGER_COUNT];
    uint8_t arrow_flags[MAP_GATEWAY_COUNT]; // 1: an arrow at the gateway's middle
    arrow_point arrows[MAP_GATEWAY_COUNT];
};

// The field list of the 740-byte section, in both directions; bytes the field does not
// read are skipped (written as zeros).
template <class Io, record_of<gateway> R> void io_fields(Io &io, R &g) {
    io.field(g.end1);
    io.field(g.end2);
    io.field(g.dest_x);
    io.field(g.dest_y);
    io.field(g.dest_triangle);
    io.field(g.dest_map);
    io.field(g.dest_direction);
    io.skip(3);
}
template <class Io, record_of<map_trigger> R> void io_fields(Io &io, R &t) {
    io.field(t.end1);
    io.field(t.end2);
    io.field(t.door_byte);
    io.field(t.door_bit);
    io.field(t.kind);
    io.field(t.sound);
}
template <class Io, record_of<arrow_point> R> void io_fields(Io &io, R &a) {
    io.field(a.x);
    io.field(a.y);
    io.field(a.z);
    io.field(a.kind);
}
template <class Io, record_of<map_info> R> void io_fields(Io &io, R &m) {
    io.skip(9);
    io.field(m.pad_direction);
    io.field(m.camera_height);
    io.field(m.limit_left);
    io.field(m.limit_top);
    io.field(m.limit_right);
    io.field(m.limit_bottom);
    io.field(m.limit_line_mode);
    io.skip(3);
    io.field(m.plain_size);
    io.field(m.plain_pos);
    io.field(m.plain_factor);
    io.skip(8);
    for (auto &g : m.gateways)
        io_fields(io, g);
    for (auto &t : m.triggers)
        io_fields(io, t);
    io.field(m.arrow_flags);
    for (auto &a : m.arrows)
        io_fields(io, a);
}

// An empty map information: no gateways, triggers or arrows, zero limits and plains.
void map_info_clear(map_info *info);
// Reads a section 7. A section shorter than 740 bytes gives one debug line and keeps
// only the header words it holds whole: no gateways, triggers or arrows. 1 when whole.
int read_map_info(const uint8_t *data, uint32_t size, map_info *out);

// The loaded map's information; the section loader fills it, the camera advances its
// plain positions, the background and the arrows read it.
extern map_info field_map_info;
// Reads the loaded map's section 7 into field_map_info.
int load_map_info(const uint8_t *data, uint32_t size);
// The camera height word of the loaded map information.
int16_t map_info_camera_height(void);

// --- the line tests ----------------------------------------------------------------------

// Squared distance from p to the nearest point of the segment a-b (out m), or -1 when that
// point lies outside the segment's x or y range. A segment of no length is never near.
int32_t segment_distance(const int16_t a[3], const int16_t b[3], const int32_t p[3], int32_t m[3]);
// The side of q relative to the line through a and b (a cross product; its sign).
int32_t line_side(const int16_t a[3], const int16_t b[3], const int32_t q[3]);
// 1 when the step from p to n crosses the line: the sides differ, zero its own side.
int32_t step_crosses(const int16_t a[3], const int16_t b[3], const int32_t p[3],
                     const int32_t n[3]);

// Every frame for the player (actor index): entered / left and the action button.
void check_trigger_lines(int32_t actor);
void clear_trigger_touchable(void);

// Checks the player's step to new_point against the map's trigger lines, gateways and
// door triggers. track_trigger_lines returns 1 when a line of kind 1 is near.
int32_t track_trigger_lines(field_actor_state *actor, const psx_vector *new_point);
void check_gateways(field_actor_state *actor, const psx_vector *new_point);
void check_map_triggers(field_actor_state *actor, const psx_vector *new_point);
// Fills the request with the gateway's map jump.
void take_gateway(const gateway *g);

// Sets (op 0, 2, 4) or clears (1, 3, 5) the trigger's door bit: 1 when it changed.
int32_t door_bit_op(const map_trigger *t, int32_t op);
// At a fresh map start: kinds 1, 3, 5 set their bits, 0, 2, 4 clear them.
void init_door_bits(void);
// The sound id of a door trigger's sound choice (0, 54, 122, 298).
int32_t door_sound_id(int32_t choice);

// Every frame: on a new press of the action button, marks the best-aligned actor within
// talk range in front of the player for its talk script.
void talk_check(void);
