// The map information (section 7), gateways, trigger lines, doors and talking. All tests
// run for the player only and work in world units (positions shifted down by 12).
#include "field/triggers.h"

#include <cstdlib>
#include <cstring>

#include "field/event_sound.h"
#include "field/field_module.h"
#include "field/walkmesh.h"
#include "graphics/dx_dbg.h"

// Tests the player's position, and the step to a new point, against line segments placed on the
// map, and records the outcome as line flags, door bits or a map jump request. Positions are
// reduced to world units, segment_distance finds the nearest point of a line, and side or
// byte-direction comparisons refine the result. track_trigger_lines stores the touchable flag and
// facing that check_trigger_lines later needs for the action button, and both update the same
// inside flag. Crossing a gateway only fills field_request. Talking compares actors instead of
// lines, by angle and range.
map_info field_map_info;

namespace {

constexpr uint32_t PAD_ACTION = 0x20;
constexpr int32_t SOUND_PAN_CENTRE = 64;
// Lies above the starting best score of 64 in talk_check, so an actor given this score can never
// be chosen.
constexpr int32_t NO_SCORE = 256;

// The world-unit point of an actor, and of a step's new point at the actor's height.
void world_point(const field_actor_state *actor, int32_t out[3]) {
    out[0] = actor->x >> 12;
    out[1] = actor->y >> 12;
    out[2] = actor->z >> 12;
}
void step_point(const field_actor_state *actor, const psx_vector *to, int32_t out[3]) {
    out[0] = to->x >> 12;
    out[1] = to->y >> 12;
    // The height does not affect the crossing test, because line_side uses x and y only.
    out[2] = actor->z >> 12;
}

int sign_of(int64_t v) {
    return (v > 0) - (v < 0);
}

// Near: the nearest point lies on the segment and within the actor's collision radius.
int near_line(const int16_t a[3], const int16_t b[3], const int32_t p[3], int32_t radius,
              int32_t m[3]) {
    int32_t d = segment_distance(a, b, p, m);
    // The -1 must be ruled out first, as it would pass for a distance below any squared radius.
    // The comparison is strict: with radius 30, a squared distance of 900 is not near.
    return d != -1 && int64_t(d) < int64_t(radius) * radius;
}

// The difference of two directions, plus a bias, as a byte: below 2 x bias when the
// first lies within bias of the second.
int within(int32_t direction, int32_t facing, int32_t bias) {
    // The cast to a byte makes the test work across the wrap from 255 to 0. Direction 250, facing
    // 10 and bias 32 give 272, which becomes 16 and is below 64. The range is half open: a
    // difference of -32 passes, +32 does not.
    return uint8_t(direction - facing + bias) < 2 * bias;
}

psx_vector vec(const int32_t p[3]) {
    return psx_vector{p[0], p[1], p[2]};
}

int32_t direction_to(const int32_t from[3], const int32_t to[3]) {
    psx_vector f = vec(from), t = vec(to);
    int32_t distance = 0;
    return get_direction_to(&f, &t, &distance) & 0xFF;
}

int action_newly_pressed(void) {
    const field_request_record &r = field_request;
    // True only in the frame where the button goes down, so holding it does not repeat the action.
    return (r.pad_window[PAD_HELD] & PAD_ACTION) && !(r.pad_window[PAD_PREVIOUS] & PAD_ACTION);
}

field_actor_state *player_actor(void) {
    uint16_t index = field_request.player_actor;
    return index < FIELD_ACTOR_COUNT ? &field_actors[index] : nullptr;
}

} // namespace

// --- the section ---------------------------------------------------------------------------

void map_info_clear(map_info *info) {
    *info = map_info{};
    // Zeroing alone is not enough: 0 differs from the unused marker, so every empty slot would be
    // tested as a real gateway or door.
    for (gateway &g : info->gateways)
        g.dest_map = GATEWAY_UNUSED;
    for (map_trigger &t : info->triggers)
        t.door_byte = MAP_TRIGGER_UNUSED;
}

int read_map_info(const uint8_t *data, uint32_t size, map_info *out) {
    byte_reader in(data, size);
    // Read into a local first, so that a short section never leaves half-read tables in the
    // output.
    map_info info;
    io_fields(in, info);
    if (in.ok()) {
        *out = info;
        return 1;
    }
    debug_printf("MAP INFO SECTION HAS %u BYTES, NEEDS %u: NO GATEWAYS OR DOORS\n", unsigned(size),
                 unsigned(MAP_INFO_SIZE));
    // The header words the section holds whole are kept; the tables are not.
    map_info header;
    map_info_clear(&header);
    byte_reader whole(data, size);
    auto take = [&](auto &field, size_t at) {
        // A field is taken only if all its bytes are present; otherwise it keeps its cleared zero.
        // With 27 bytes, plain_size[0] at 24 fits, but plain_size[1] at 26 would need 28.
        if (at + sizeof field <= whole.size && whole.seek(at)) whole.field(field);
    };
    take(header.pad_direction, 9);
    take(header.camera_height, 10);
    take(header.limit_left, 12);
    take(header.limit_top, 14);
    take(header.limit_right, 16);
    take(header.limit_bottom, 18);
    take(header.limit_line_mode, 20);
    for (int k = 0; k < 4; k++) {
        take(header.plain_size[k], 24 + 2 * k);
        take(header.plain_pos[k], 32 + 2 * k);
        take(header.plain_factor[k], 40 + 2 * k);
    }
    *out = header;
    return 0;
}

int load_map_info(const uint8_t *data, uint32_t size) {
    return read_map_info(data, size, &field_map_info);
}

int16_t map_info_camera_height(void) {
    return field_map_info.camera_height;
}

// --- line geometry ---------------------------------------------------------------------------

int32_t segment_distance(const int16_t a[3], const int16_t b[3], const int32_t p[3], int32_t m[3]) {
    int64_t d[3], ap[3];
    int64_t length = 0, dot = 0;
    for (int k = 0; k < 3; k++) {
        d[k] = int64_t(b[k]) - a[k];
        ap[k] = int64_t(a[k]) - p[k];
        length += d[k] * d[k];
        dot += ap[k] * d[k];
    }
    for (int k = 0; k < 3; k++)
        m[k] = a[k];
    if (length == 0) return -1; // both ends in one place: never near
    // The position of the nearest point along the segment in 1/256 of its length; the minus sign
    // is there because ap runs from p to a. For a = (0,0,0), b = (100,0,0), p = (50,30,0), dot is
    // -5000 and length 10000, so t is 128, m is (50,0,0) and the result 900.
    int64_t t = -(dot * 256) / length;
    for (int k = 0; k < 3; k++)
        m[k] = int32_t(a[k] + ((t * d[k]) >> 8));
    // Only x and y decide whether m lies between the ends; z counts in the distance alone.
    for (int k = 0; k < 2; k++) {
        int64_t from_a = int64_t(a[k]) - m[k], from_b = int64_t(b[k]) - m[k];
        if (!((from_a >= 0 && from_b <= 0) || (from_a <= 0 && from_b >= 0))) return -1;
    }
    int64_t squared = 0;
    for (int k = 0; k < 3; k++) {
        int64_t e = int64_t(m[k]) - p[k];
        squared += e * e;
    }
    // Capped so that a far point cannot wrap to a negative value and be mistaken for -1 or for a
    // near one.
    return squared > INT32_MAX ? INT32_MAX : int32_t(squared);
}

int32_t line_side(const int16_t a[3], const int16_t b[3], const int32_t q[3]) {
    int64_t s = (int64_t(b[0]) - a[0]) * (int64_t(q[1]) - a[1]) -
                (int64_t(q[0]) - a[0]) * (int64_t(b[1]) - a[1]);
    return sign_of(s);
}

int32_t step_crosses(const int16_t a[3], const int16_t b[3], const int32_t p[3],
                     const int32_t n[3]) {
    // This tests the endless line through a and b, so callers pair it with near_line to confine it
    // to the segment. A step ending exactly on the line counts, and so does the next step off it.
    return line_side(a, b, p) != line_side(a, b, n);
}

// --- script trigger lines --------------------------------------------------------------------

void check_trigger_lines(int32_t actor) {
    const field_request_record &r = field_request;
    if (current_map_id == MAP_LINES_LOCKED && r.control_lock == 1) return;
    if (actor < 0 || actor >= FIELD_ACTOR_COUNT) return;
    const field_actor_state &a = field_actors[actor];
    int32_t p[3], m[3];
    world_point(&a, p);
    for (trigger_line &line : trigger_lines) {
        if (line.enabled != 1) continue;
        if (near_line(line.end1, line.end2, p, a.collision_radius, m)) {
            // Entered and left are raised only when inside changes, not on each frame spent near
            // the line.
            if (!line.inside) line.entered = 1;
            line.inside = 1;
        } else {
            if (line.inside == 1) line.left = 1;
            line.inside = 0;
        }
        // A narrower angle than the 64 used for touching: the player must move within an eighth of
        // a turn of the line's stored facing.
        if (line.touchable == 1 && within(line.facing, a.move_direction, 32) &&
            action_newly_pressed())
            line.action = 1;
    }
}

int32_t track_trigger_lines(field_actor_state *actor, const psx_vector *new_point) {
    int32_t p[3], n[3], m[3];
    world_point(actor, p);
    step_point(actor, new_point, n);
    int32_t contact = 0;
    for (trigger_line &line : trigger_lines) {
        if (line.enabled != 1) continue;
        // Cleared before the distance test, so a line the player has moved away from no longer
        // answers the action button.
        line.touchable = 0;
        if (!near_line(line.end1, line.end2, p, actor->collision_radius, m)) {
            if (line.inside == 1) line.left = 1;
            line.inside = 0;
            continue;
        }
        if (line.kind == 1) contact = 1;
        if (!line.inside) line.entered = 1;
        line.inside = 1;
        if (step_crosses(line.end1, line.end2, p, n)) line.crossed = 1;
        // Standing exactly on the nearest point gives no direction to compare, so it counts as
        // touched and facing keeps its last value.
        if (p[0] == m[0] && p[1] == m[1]) {
            line.touched = line.touchable = 1;
        } else {
            line.facing = uint8_t(direction_to(p, m));
            if (within(line.facing, actor->move_direction, 64)) line.touched = line.touchable = 1;
        }
    }
    return contact;
}

void clear_trigger_touchable(void) {
    for (trigger_line &line : trigger_lines)
        line.touchable = 0;
}

// --- gateways ----------------------------------------------------------------------------------

void check_gateways(field_actor_state *actor, const psx_vector *new_point) {
    int32_t p[3], n[3], m[3];
    world_point(actor, p);
    step_point(actor, new_point, n);
    for (const gateway &g : field_map_info.gateways) {
        if (g.dest_map == GATEWAY_UNUSED) continue;
        // The loop does not stop at a hit, so if one step crosses two gateways the later slot
        // overwrites the request.
        if (near_line(g.end1, g.end2, p, actor->collision_radius, m) &&
            step_crosses(g.end1, g.end2, p, n))
            take_gateway(&g);
    }
}

void take_gateway(const gateway *g) {
    field_request_record &r = field_request;
    r.reason = REASON_MAP_JUMP;
    r.parameter = g->dest_map;
    r.dest_x = g->dest_x;
    r.dest_y = g->dest_y;
    r.dest_triangle = g->dest_triangle;
    r.dest_direction = g->dest_direction;
}

// --- door triggers -----------------------------------------------------------------------------

int32_t door_bit_op(const map_trigger *t, int32_t op) {
    if (t->door_byte >= FIELD_LAYER_BYTES) return 0;
    uint8_t &door = field_request.layer_bits[t->door_byte];
    uint8_t bit = uint8_t(1u << (t->door_bit & 7));
    switch (op) {
    case 0:
    case 2:
    case 4:
        // Returning 0 when the bit already has the wanted state lets the caller play the sound
        // only on a real change.
        if (door & bit) return 0;
        door |= bit;
        return 1;
    case 1:
    case 3:
    case 5:
        if (!(door & bit)) return 0;
        door &= uint8_t(~bit);
        return 1;
    default:
        return 0;
    }
}

int32_t door_sound_id(int32_t choice) {
    static const int32_t ids[4] = {0, 54, 122, 298};
    return ids[choice & 3];
}

void check_map_triggers(field_actor_state *actor, const psx_vector *new_point) {
    int32_t p[3], m[3];
    world_point(actor, p);
    for (const map_trigger &t : field_map_info.triggers) {
        if (t.door_byte == MAP_TRIGGER_UNUSED) continue;
        int32_t changed = 0;
        if (near_line(t.end1, t.end2, p, actor->collision_radius, m)) {
            // Near but moving elsewhere skips both branches, so the door bit stays as it is.
            if ((p[0] != m[0] || p[1] != m[1]) &&
                !within(direction_to(p, m), actor->move_direction, 64))
                continue; // the line is not ahead
            changed = door_bit_op(&t, t.kind);
        } else {
            // Kinds 4 and 5 revert only when the player is away on the zero or negative side of
            // the line; on the positive side the door keeps its state.
            if ((t.kind == 4 || t.kind == 5) && line_side(t.end1, t.end2, p) > 0) continue;
            // Away from the line, kinds 2 to 5 undo what touching did, while kinds 0 and 1 keep
            // their change.
            if (t.kind == 2 || t.kind == 4)
                changed = door_bit_op(&t, 1);
            else if (t.kind == 3 || t.kind == 5)
                changed = door_bit_op(&t, 0);
        }
        if (changed)
            event_sound_command(SOUND_PLAY_MULTI1, SOUND_PAN_CENTRE, door_sound_id(t.sound), 0, 0,
                                0);
    }
}

void init_door_bits(void) {
    for (const map_trigger &t : field_map_info.triggers) {
        if (t.door_byte == MAP_TRIGGER_UNUSED || t.kind > 5) continue;
        // Each door starts in the state opposite to what touching gives it: touching clears odd
        // kinds, so their bits start set. The result is ignored, so no sound plays.
        door_bit_op(&t, (t.kind & 1) ? 0 : 1);
    }
}

// --- talking -----------------------------------------------------------------------------------

void talk_check(void) {
    if (!action_newly_pressed()) return;
    field_actor_state *player = player_actor();
    if (!player) return;
    int32_t player_index = field_request.player_actor;
    int32_t p[3];
    world_point(player, p);
    int32_t count = field_request.actor_count < FIELD_ACTOR_COUNT ? field_request.actor_count
                                                                  : FIELD_ACTOR_COUNT;
    // Starting at 64 limits the choice to actors less than a quarter turn from the player's
    // facing.
    int32_t best = -1, best_score = 64;
    for (int32_t i = 0; i < count; i++) {
        if (i == player_index) continue;
        const field_actor_state &other = field_actors[i];
        if (other.talk_off) continue;
        int32_t q[3];
        world_point(&other, q);
        // An actor at the same x and y has no direction from the player, and one more than 255
        // units above or below is out of reach.
        if ((q[0] == p[0] && q[1] == p[1]) || std::abs(p[2] - q[2]) > 255) continue;
        psx_vector from = vec(p), to = vec(q);
        int32_t distance = 0;
        int32_t angle = uint8_t(player->facing - get_direction_to(&from, &to, &distance));
        // Folds the byte difference into the smaller turn: facing 250 and direction 10 give 240,
        // which becomes 16.
        if (angle > 128) angle = 256 - angle;
        int32_t score = angle;
        if (distance >= int32_t(other.talk_radius) + player->collision_radius) score = NO_SCORE;
        // The smallest angle wins, not the shortest distance; on a tie the lower actor index
        // stays.
        if (score < best_score) {
            best_score = score;
            best = i;
        }
    }
    if (best >= 0) field_actors[best].talk_request = 1;
}
