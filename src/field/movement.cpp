// Actor movement once a frame: the player's walk by the pad, the motions that scripts
// start (walks, jumps, ladders), turns and offset slides, and the actors' animation.
#include "field/encounter.h"
#include "field/event.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field/field_parts.h"
#include "field/map_settings.h"

#include <utility>

// Moves the field's actors by one frame. move_entities makes several passes over the actor table:
// first turns and offset slides, then one pass for each kind of motion, chosen by the actor's
// move_mode (0 pad, 1 walk, 3 jump, 4 and 5 climb). The motions keep their progress in
// field_actors, where move_status becomes 2 once a walk, jump or climb has ended; jumps and climbs
// need it at 0 to start. Positions carry 12 fraction bits, and directions are bytes, 256 to a full
// turn, so their sums wrap by themselves.
int32_t field_slide_flag;

namespace {

// Pad bits of the walk.
constexpr uint16_t PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;
constexpr uint16_t PAD_RUN = 0x40;
constexpr uint16_t PAD_TURN_LEFT = 0x8, PAD_TURN_RIGHT = 0x4;

bool is_player(int32_t i) {
    return i == field_request.player_actor;
}

int32_t actor_limit(void) {
    return field_request.actor_count < FIELD_ACTOR_COUNT ? field_request.actor_count
                                                         : FIELD_ACTOR_COUNT;
}

// The map information's signed direction byte, added to the pad's direction.
int32_t map_direction(void) {
    const uint8_t *info = get_field_section(FIELD_SECTION_INFO);
    if (!info || get_field_section_size(FIELD_SECTION_INFO) < 10) return 0;
    return int8_t(info[9]);
}

int32_t interpolate(int32_t kind, int32_t start, int32_t end, int32_t total, int32_t step) {
    return kind == 1 ? field_lerp(start, end, total, step) : field_ease(start, end, total, step);
}

// States 1 and 2 run, 3 is done. The facing is taken before the counter moves, so steps 0 and
// turn_steps are both shown: a turn of 4 steps started at 0 takes 5 calls.
void step_turn(field_actor_state &a) {
    if (a.turn_state != 1 && a.turn_state != 2) return;
    a.facing =
        uint8_t(interpolate(a.turn_state, a.turn_start, a.turn_end, a.turn_steps, a.turn_step));
    if (a.turn_step == a.turn_steps)
        a.turn_state = 3;
    else
        a.turn_step++;
}

void step_offset(int32_t i, field_actor_state &a) {
    if (a.offset_mode != 1 && a.offset_mode != 2) return;
    int32_t k = a.offset_mode;
    a.offset_x = interpolate(k, a.offset_start_x, a.offset_end_x, a.offset_steps, a.offset_step);
    a.offset_y = interpolate(k, a.offset_start_y, a.offset_end_y, a.offset_steps, a.offset_step);
    a.offset_z = interpolate(k, a.offset_start_z, a.offset_end_z, a.offset_steps, a.offset_step);
    if (a.offset_step == a.offset_steps)
        a.offset_mode = 3;
    else
        a.offset_step++;
    if (is_player(i)) clear_trigger_touchable();
}

// The move direction of the pad's direction bits; -1 when none is held.
int32_t pad_direction(uint16_t pad) {
    // Up is tested before Down and Left before Right, so opposite keys held together still give
    // one direction. Neighbouring directions lie 32 apart: Up with Right is 224, which is 32 short
    // of a full turn.
    if (pad & PAD_UP) return (pad & PAD_LEFT) ? 32 : (pad & PAD_RIGHT) ? 224 : 0;
    if (pad & PAD_DOWN) return (pad & PAD_LEFT) ? 96 : (pad & PAD_RIGHT) ? 160 : 128;
    if (pad & PAD_LEFT) return 64;
    if (pad & PAD_RIGHT) return 192;
    return -1;
}

void pad_move(uint16_t pad, int32_t i, field_actor_state &a) {
    field_request_record &r = field_request;
    if (is_player(i) && r.control_lock != 1) {
        a.animation = uint8_t(r.player_anims[0]);
        set_shoulder_offset(pad, i);
        // speed_up makes both paces half as fast again. With a map_scale of 512 a walk is 1024 and
        // a run 4096, or 1536 and 6144 with speed_up.
        int32_t factor = (pad & PAD_RUN) ? (r.speed_up ? 12 : 8) : (r.speed_up ? 3 : 2);
        a.walk_speed = uint16_t(r.map_scale * factor);
        int32_t dir = pad_direction(pad);
        if (dir >= 0) {
            a.move_direction = uint8_t(dir + map_direction() + a.input_turn_offset);
            int32_t moved = walk_step(i);
            if (!a.keep_facing) a.facing = a.move_direction;
            if (moved && r.reason != REASON_MAP_JUMP) check_encounter();
        }
    }
    update_actor_animation(i);
}

void walk_move(int32_t i, field_actor_state &a) {
    if (field_request.movement_freeze != 1) {
        // walk_toward_target subtracts this offset, so one left over from the pad would bend the
        // path.
        a.input_turn_offset = 0;
        if (walk_toward_target(&a, a.stop_distance)) {
            a.move_status = 1;
            walk_step(i);
            if (!a.keep_facing) a.facing = a.move_direction;
        } else {
            a.move_status = 2;
        }
    }
    update_actor_animation(i);
    if (is_player(i)) clear_trigger_touchable();
}

// The first call only plans the jump, the next path_steps calls place the actor on the curve, and
// one more sets the landing triangle and status 2.
void jump_move(int32_t i, field_actor_state &a) {
    if (a.move_status == 0) {
        a.input_turn_offset = 0;
        a.path_start_x = a.x;
        a.path_start_y = a.y;
        a.path_start_z = a.z;
        int32_t ground = a.z >> 12;
        walkmesh_height(a.target_triangle, a.target_x / 4096, a.target_y / 4096, &ground);
        a.target_z = ground * 4096;
        a.path_step = 0;
        a.move_status = 1;
        if (a.path_steps <= 0) {
            // A jump of no frames lands at once.
            a.jump_rise_speed = 0;
            a.x = a.target_x;
            a.y = a.target_y;
            a.z = a.target_z;
        } else {
            int32_t n = a.path_steps;
            // Solves the height formula below for the last step, so that the curve ends on
            // target_z but for rounding. With equal heights and 10 frames the speed is 5 *
            // JUMP_GRAVITY; at step 10 the rise and the fall are both 50 * JUMP_GRAVITY and
            // cancel.
            a.jump_rise_speed = (a.target_z - a.path_start_z) / n - (n * -JUMP_GRAVITY) / 2;
        }
    } else if (a.path_step >= a.path_steps) {
        a.triangle = a.target_triangle;
        a.move_status = 2;
    } else {
        int64_t s = ++a.path_step;
        a.x = field_lerp(a.path_start_x, a.target_x, a.path_steps, int32_t(s));
        a.y = field_lerp(a.path_start_y, a.target_y, a.path_steps, int32_t(s));
        a.z = int32_t(a.jump_rise_speed * s + (-JUMP_GRAVITY * s * s) / 2 + a.path_start_z);
    }
    update_actor_animation(i);
    if (is_player(i)) clear_trigger_touchable();
}

void climb_forward(field_actor_state &a) {
    if (a.path_step >= a.path_steps) {
        a.triangle = a.target_triangle;
        a.move_status = 2;
        return;
    }
    a.path_step++;
    a.frame_position = int16_t(a.frame_position + a.animation_speed);
    if (a.frame_position > a.last_frame * 16) a.frame_position = 0;
}

void climb_back(field_actor_state &a) {
    // Backing down to the start ends the climb too, but leaves the triangle alone, as the actor is
    // where it began.
    if (a.path_step <= 0) {
        a.move_status = 2;
        return;
    }
    a.path_step--;
    a.frame_position = int16_t(a.frame_position - a.animation_speed);
    if (a.frame_position < 0) a.frame_position = int16_t(a.last_frame * 16);
}

// Does not call update_actor_animation: climb_forward and climb_back move the frame themselves, so
// the animation runs backwards on the way back and stands still while the player holds no key.
void climb_move(uint16_t pad, int32_t i, field_actor_state &a) {
    if (a.move_status == 0) {
        a.input_turn_offset = 0;
        a.path_start_x = a.x;
        a.path_start_y = a.y;
        a.path_start_z = a.z;
        int64_t dx = (a.target_x >> 12) - (a.x >> 12), dy = (a.target_y >> 12) - (a.y >> 12);
        int64_t dz = (a.target_z >> 12) - (a.z >> 12);
        int64_t d2 = dx * dx + dy * dy + dz * dz;
        // One step for every 4 units: a climb 300 across and 400 high is 500 long and takes 125
        // steps. The clamp keeps the squared length within 32 bits for psx_sqrt.
        a.path_steps = int16_t(psx_sqrt(d2 > INT32_MAX ? INT32_MAX : int32_t(d2)) / 4);
        a.path_step = 0;
        a.move_status = 1;
        const int32_t frames = set_model_animation(i, a.animation);
        if (frames > 0) a.last_frame = int16_t(frames - 1);
        a.frame_position = 0;
        if (is_player(i)) clear_trigger_touchable();
        return;
    }
    if (a.move_status == 2) return;
    if (a.path_steps <= 0) {
        // A climb shorter than one step ends on the target at once.
        a.x = a.target_x;
        a.y = a.target_y;
        a.z = a.target_z;
        a.triangle = a.target_triangle;
        a.move_status = 2;
        return;
    }
    // The pad drives the climb only for the player with free control; otherwise it goes forward by
    // itself each frame. Mode 4 reads Up and Down, mode 5 Left and Right, and a nonzero
    // stop_distance serves here to swap the two.
    if (is_player(i) && field_request.control_lock == 0) {
        uint16_t back = a.move_mode == 4 ? PAD_UP : PAD_LEFT;
        uint16_t forward = a.move_mode == 4 ? PAD_DOWN : PAD_RIGHT;
        if (a.stop_distance != 0) std::swap(back, forward);
        if (pad & back) climb_back(a);
        if ((pad & forward) && a.move_status != 2) climb_forward(a);
    } else {
        climb_forward(a);
    }
    a.x = field_lerp(a.path_start_x, a.target_x, a.path_steps, a.path_step);
    a.y = field_lerp(a.path_start_y, a.target_y, a.path_steps, a.path_step);
    a.z = field_lerp(a.path_start_z, a.target_z, a.path_steps, a.path_step);
}

} // namespace

void set_shoulder_offset(uint16_t pad_word, int32_t actor) {
    if (field_request.control_lock != 0 || actor < 0 || actor >= FIELD_ACTOR_COUNT) return;
    field_actors[actor].input_turn_offset = (pad_word & PAD_TURN_LEFT)    ? 224
                                            : (pad_word & PAD_TURN_RIGHT) ? 32
                                                                          : 0;
}

// Returns 1 with move_direction set while there is way to go, 0 on arrival. Distances are in whole
// units and leave height out.
int32_t walk_toward_target(field_actor_state *actor, int32_t stop_distance) {
    field_actor_state &a = *actor;
    psx_vector p = {a.x >> 12, a.y >> 12, 0}, t = {a.target_x >> 12, a.target_y >> 12, 0};
    int64_t dx = t.x - p.x, dy = t.y - p.y;
    int64_t d = dx * dx + dy * dy;
    if (stop_distance != 0) {
        int64_t reach = int64_t(a.collision_radius) + stop_distance;
        // Stops short without snapping to the target. A radius of 30 and a stop distance of 10
        // give 1600 + 4096 = 5696, so about 75 units away.
        if (d <= reach * reach + 4096) return 0;
    }
    // The speed counts 256 to a unit: at 1024 the actor snaps to the target from less than 4
    // units, and a slow one from less than 2.
    if (d < int64_t(a.walk_speed) * a.walk_speed / 65536 || d < 4) {
        a.x = a.target_x;
        a.y = a.target_y;
        return 0;
    }
    int32_t distance;
    a.move_direction = uint8_t(get_direction_to(&p, &t, &distance) - a.input_turn_offset);
    return 1;
}

void update_actor_animation(int32_t i) {
    if (i < 0 || i >= FIELD_ACTOR_COUNT) return;
    field_actor_state &a = field_actors[i];
    // An actor without a model has no animation to start.
    const int32_t current = field_model_current_anim(i);
    if (current >= 0 && a.animation != current) {
        set_model_animation(i, a.animation);
        a.frame_position = 0;
    }
    if (field_request.movement_freeze) return;
    if (!(field_late_flag && i == field_map_settings.sync_actor))
        a.frame_position = int16_t(a.frame_position + a.animation_speed);
    if (is_player(i) && field_request.control_lock == 0) {
        // Frame positions count 16 to a frame. Past the last frame, the player under free control
        // starts over at 0, while another actor holds the last frame: with last_frame 9 a position
        // of 160 becomes 0 or 144.
        const int32_t frames = field_model_frame_count(i);
        if (frames > 0) a.last_frame = int16_t(frames - 1);
        if (a.frame_position > a.last_frame * 16) a.frame_position = 0;
    } else if (a.frame_position > a.last_frame * 16) {
        a.frame_position = int16_t(a.last_frame * 16);
    }
}

void move_entities(uint16_t pad_word) {
    int32_t n = actor_limit();
    for (int32_t i = 0; i < field_model_count && i < FIELD_ACTOR_COUNT; i++)
        field_model_set_shown(i, field_actors[i].visible);
    // Turns come before the motions, so the facing set by a walk in the same frame overrides the
    // turn's unless keep_facing is set.
    for (int32_t i = 0; i < n; i++)
        step_turn(field_actors[i]);
    for (int32_t i = 0; i < n; i++)
        step_offset(i, field_actors[i]);
    for (int32_t i = 0; i < n; i++)
        if (field_actors[i].move_mode == 0) pad_move(pad_word, i, field_actors[i]);
    for (int32_t i = 0; i < n; i++)
        if (field_actors[i].move_mode == 1) walk_move(i, field_actors[i]);
    for (int32_t i = 0; i < n; i++)
        if (field_actors[i].move_mode == 3) jump_move(i, field_actors[i]);
    for (int32_t i = 0; i < n; i++) {
        // Modes without a pass here, such as 2, get neither motion nor animation from this
        // function.
        uint8_t mode = field_actors[i].move_mode;
        if (mode == 4 || mode == 5) climb_move(pad_word, i, field_actors[i]);
    }
}
