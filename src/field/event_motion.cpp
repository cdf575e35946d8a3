// The actor motion opcodes: walking, jumping, ladders, facing, offsets and positions.
// A motion opcode fills the actor's motion fields and waits; the movement step of the
// frame carries the motion out and sets the move status to 2 when it has arrived, and the
// opcode, seeing that, clears the motion and goes on.
#include "field/event.h"
#include "field/walkmesh.h"
#include "menu/game_state.h"

namespace {

// Returned without advancing the script, so the same opcode runs again later and its handler must
// tell a first run from a repeat by the actor's motion fields.
constexpr int WAIT = 1;
// Actor positions carry 12 fractional bits, so script units are multiplied by this on the way in
// and positions are shifted right by 12 on the way out.
constexpr int32_t UNIT = 4096;

field_actor_state *actor_table(void) {
    return event_vars.actors ? event_vars.actors : field_actors;
}

// An actor number at or past the table's end gives null, and each caller treats null as nothing to
// move while still stepping over its operands.
field_actor_state *actor_at(uint8_t a) {
    return a < EVENT_MAX_ACTORS ? &actor_table()[a] : nullptr;
}

// Valid only for a pointer into the table that actor_table currently returns; the result indexes
// the parallel event_actors arrays and names the model to animate.
int32_t actor_index(const field_actor_state *a) {
    return int32_t(a - actor_table());
}

field_actor_state *own_actor(void) {
    // The remainder keeps the entity lookup inside its array, and actor_at then turns an
    // out-of-range actor number into null.
    return actor_at(event_entities.actor[event_vars.current_entity % EVENT_MAX_ENTITIES]);
}

field_actor_state *entity_actor(uint8_t entity) {
    // The script supplies this number, so it is held to both the loaded file's entity count and
    // the fixed array size before it is used as an index.
    if (entity >= event_file.entity_count || entity >= EVENT_MAX_ENTITIES) return nullptr;
    return actor_at(event_entities.actor[entity]);
}

// The actor of the character in a field party slot (0-2); null for an empty slot or a
// character without an entity.
field_actor_state *party_actor(uint8_t slot) {
    if (slot > 2) return nullptr;
    uint8_t character = gs_get_u8(GS_FIELD_PARTY + slot);
    if (character >= EVENT_CHARACTERS) return nullptr;
    return entity_actor(event_vars.character_entity[character]);
}

// Steps over the opcode but returns the same value as WAIT, so the script resumes at the next
// opcode instead of repeating this one.
int yield(int32_t length) {
    event_advance(length);
    return 1;
}

int16_t signed_word(int32_t n, int32_t k) {
    return int16_t(event_read_word(n, k));
}

// The direction from one actor to another in whole units; one at the same place is
// taken as standing one unit to the side.
uint8_t direction_between(const field_actor_state &from, const field_actor_state &to) {
    // Dropping the fraction means two actors less than a unit apart can count as being at the same
    // place.
    psx_vector p = {from.x >> 12, from.y >> 12, 0}, q = {to.x >> 12, to.y >> 12, 0};
    // Only the local copy is shifted, so the actor itself does not move.
    if (p.x == q.x && p.y == q.y) p.x += 1;
    int32_t distance;
    return uint8_t(get_direction_to(&p, &q, &distance));
}

// Starts the walking or the running animation by the actor's walk speed.
void start_moving_animation(field_actor_state &a) {
    int32_t i = actor_index(&a);
    // With a map scale of 512 the limit is 1536: a walk speed of 1536 still selects animation 1,
    // and 1537 selects animation 2.
    uint8_t anim = a.walk_speed > 3 * field_request.map_scale ? 2 : 1;
    // Callers run this repeatedly during a walk, so the frame position is reset only when the
    // animation changes; otherwise the model would stay on its first frame.
    if (a.animation != anim) {
        a.animation = anim;
        a.animation_speed = 16;
        a.frame_position = 0;
        int32_t frames = set_model_animation(i, anim);
        if (frames > 0) a.last_frame = int16_t(frames - 1);
    }
    event_actors.anim_state[i] = 1;
}

void clear_turn(field_actor_state &a) {
    a.turn_state = 0;
    a.turn_step = 0;
    a.turn_steps = 0;
}

// The end of a turn by its rotation: 0 increasing, 1 decreasing, 2 the shorter way.
int16_t turn_end_by_rotation(int32_t start, int32_t end, uint8_t rotation) {
    // The end may leave 0..255 so that the path from start to end runs the requested way. From 200
    // to 40 increasing, the end becomes 296; from 40 to 200 decreasing, it becomes -56. For the
    // shorter way, 250 to 10 differs by 240, so the end becomes 266, a turn of 16. A difference of
    // exactly 128 is left as it is, as is the end for any other rotation value.
    if (rotation == 0 && end < start) end += 256;
    if (rotation == 1 && end > start) end -= 256;
    if (rotation == 2 && (end - start > 128 || start - end > 128)) end += end > start ? -256 : 256;
    return int16_t(end);
}

// A8, AD, A9: walk to a point.
template <uint8_t OP> int op_walk_to(void) {
    // All three forms share this body: A8 plays the moving animation, A9 keeps the facing during
    // the walk, and AD does neither.
    field_actor_state *a = own_actor();
    if (!a) return event_next(6);
    a->stop_distance = 0;
    a->keep_facing = OP == 0xA9;
    // The target is written on every run, not just the first, so operands whose values change
    // during the walk redirect it.
    a->target_x = signed_word(1, 2) * UNIT;
    a->target_y = signed_word(2, 4) * UNIT;
    // This runs before the arrival test and sets the animation state to 1, so the arrival branch
    // must come later to put it back to 0. Repeating it also lets a change of walk speed switch
    // the animation midway.
    if (OP == 0xA8) start_moving_animation(*a);
    if (a->move_mode == 1) {
        if (a->move_status != 2) return WAIT;
        a->move_mode = 0;
        a->move_status = 0;
        if (OP == 0xA8) event_actors.anim_state[actor_index(a)] = 0;
        if (OP == 0xA9) a->keep_facing = 0;
        return event_next(6);
    }
    // The first run only arms the motion; status 0 clears any earlier arrival mark that would
    // otherwise end this walk at once.
    a->move_mode = 1;
    a->move_status = 0;
    return WAIT;
}

// AA and 2A: walk to another actor, stopping at its collision radius.
int walk_to_actor(field_actor_state *target) {
    field_actor_state *a = own_actor();
    if (!a || !target) return event_next(2);
    a->stop_distance = int16_t(target->collision_radius);
    a->keep_facing = 0;
    // Copied afresh on each run, so the walk follows a target that is itself moving.
    a->target_x = target->x;
    a->target_y = target->y;
    // The animation starts only once the status has become 1, not on the run that arms the walk.
    if (a->move_mode == 1 && a->move_status == 1) {
        start_moving_animation(*a);
        return WAIT;
    }
    if (a->move_mode == 1 && a->move_status == 2) {
        a->move_mode = 0;
        event_actors.anim_state[actor_index(a)] = 0;
        return event_next(2);
    }
    a->move_mode = 1;
    a->move_status = 0;
    return WAIT;
}

int op_walk_to_entity(void) {
    return walk_to_actor(entity_actor(event_operand(1)));
}

int op_walk_to_party(void) {
    return walk_to_actor(party_actor(event_operand(1)));
}

int op_jump(void) {
    field_actor_state *a = own_actor();
    if (!a) return event_next(11);
    // Mode 3 marks a jump already under way. Unlike a walk, its target and step count are read
    // once, when it starts, and later runs only poll for arrival.
    if (a->move_mode == 3) {
        if (a->move_status != 2) return WAIT;
        a->move_mode = 0;
        a->move_status = 0;
        return event_next(11);
    }
    a->move_mode = 3;
    a->move_status = 0;
    a->target_x = signed_word(1, 3) * UNIT;
    a->target_y = signed_word(2, 5) * UNIT;
    a->target_triangle = event_read_word(3, 7);
    a->path_steps = signed_word(4, 9);
    return WAIT;
}

int op_ladder(void) {
    field_actor_state *a = own_actor();
    if (!a) return event_next(15);
    if (a->move_mode == 4 || a->move_mode == 5) {
        if (a->move_status != 2) return WAIT;
        a->move_mode = 0;
        a->move_status = 0;
        return event_next(15);
    }
    uint8_t kind = event_operand(11);
    if (kind > 3) return WAIT; // no climb of that kind: the mode stays as it was
    int32_t i = actor_index(a);
    // Kinds 0 and 1 use mode 4, kinds 2 and 3 use mode 5, and the low bit goes into stop_distance,
    // which here holds a flag and not a distance. Kind 3 thus gives mode 5 with 1.
    a->move_mode = kind < 2 ? 4 : 5;
    a->stop_distance = kind & 1;
    a->move_status = 0;
    a->target_x = signed_word(1, 3) * UNIT;
    a->target_y = signed_word(2, 5) * UNIT;
    a->target_z = signed_word(3, 7) * UNIT;
    a->target_triangle = event_read_word(4, 9);
    a->animation = event_operand(12);
    // A divisor of 0 counts as 1, which avoids a division by zero; a base speed of 16 with divisor
    // 2 gives 8.
    uint8_t divisor = event_operand(14);
    a->animation_speed = int16_t(event_actors.base_speed[i] / (divisor ? divisor : 1));
    a->frame_position = 0;
    int32_t frames = set_model_animation(i, a->animation);
    if (frames > 0) a->last_frame = int16_t(frames - 1);
    event_actors.anim_state[i] = 0;
    a->facing = event_operand(13);
    return WAIT;
}

int op_set_facing(void) {
    field_actor_state *a = own_actor();
    if (!a) return event_next(3);
    a->facing = event_read_byte(2, 2);
    // Drops any turn in progress, which would otherwise go on from its own start and end values
    // and override the new facing.
    a->turn_state = 0;
    a->turn_step = 0;
    return yield(3);
}

// Records the present facing as the start, so it must not be repeated once the turn has begun to
// change the facing.
void start_turn(field_actor_state &a, uint8_t kind, uint8_t steps, int16_t end) {
    a.turn_start = a.facing;
    a.turn_state = kind;
    a.turn_steps = steps;
    a.turn_end = end;
}

int op_turn(void) {
    field_actor_state *a = own_actor();
    if (!a) return event_next(6);
    uint8_t rotation = event_operand(3), steps = event_operand(4), kind = event_operand(5);
    // State 3 marks a finished turn; clearing it here keeps the next turn opcode from taking it
    // for its own completion.
    if (a->turn_state == 3) {
        clear_turn(*a);
        return event_next(6);
    }
    // A nonzero step with the same kind and step count is taken as this opcode's turn in progress.
    // Restarting it would measure the turn again from the facing reached so far.
    if (a->turn_step != 0 && a->turn_state == kind && a->turn_steps == steps) return WAIT;
    start_turn(*a, kind, steps, turn_end_by_rotation(a->facing, event_read_byte(2, 2), rotation));
    return WAIT;
}

int op_turn_word(void) {
    field_actor_state *a = own_actor();
    if (!a) return event_next(6);
    // The end is used as given, without the rotation adjustment, so values outside 0..255 such as
    // 300 or -56 are stored unchanged.
    int16_t end = signed_word(2, 2);
    uint8_t steps = event_operand(4), kind = event_operand(5);
    if (a->turn_state == 3) {
        clear_turn(*a);
        return event_next(6);
    }
    // The end can be compared here because it comes straight from the operand and does not depend
    // on the current facing, unlike in op_turn.
    if (a->turn_step != 0 && a->turn_end == end && a->turn_state == kind && a->turn_steps == steps)
        return WAIT;
    start_turn(*a, kind, steps, end);
    return WAIT;
}

int turn_to_actor(field_actor_state *target) {
    field_actor_state *a = own_actor();
    if (!a || !target) return event_next(4);
    uint8_t steps = event_operand(2), rotation = event_operand(3);
    if (a->turn_state == 3) {
        clear_turn(*a);
        return event_next(4);
    }
    if (a->turn_step != 0 && a->turn_state == 2 && a->turn_steps == steps) return WAIT;
    // The direction is taken when the turn starts; a target that moves afterwards does not change
    // the end of a turn in progress.
    start_turn(*a, 2, steps,
               turn_end_by_rotation(a->facing, direction_between(*a, *target), rotation));
    return WAIT;
}

int op_turn_to_entity(void) {
    return turn_to_actor(entity_actor(event_operand(1)));
}

int op_turn_to_party(void) {
    return turn_to_actor(party_actor(event_operand(1)));
}

int face_actor(field_actor_state *target) {
    field_actor_state *a = own_actor();
    if (!a || !target) return event_next(2);
    // Sets the facing at once, with no turn, then cancels any turn in progress and yields.
    a->facing = direction_between(*a, *target);
    a->turn_state = 0;
    a->turn_step = 0;
    return yield(2);
}

int op_face_entity(void) {
    return face_actor(entity_actor(event_operand(1)));
}

int op_face_party(void) {
    return face_actor(party_actor(event_operand(1)));
}

int op_wait_turn(void) {
    field_actor_state *a = own_actor();
    // With no turn pending there is nothing to wait for; a finished one is cleared below, and any
    // other state keeps the script here.
    if (!a || a->turn_state == 0) return event_next(1);
    if (a->turn_state == 3) {
        clear_turn(*a);
        return event_next(1);
    }
    return WAIT;
}

int op_offset(void) {
    field_actor_state *a = own_actor();
    if (!a) return event_next(12);
    a->offset_step = 0;
    a->offset_steps = int16_t(event_read_word(4, 10));
    a->offset_end_x = signed_word(1, 4);
    a->offset_end_y = signed_word(2, 6);
    a->offset_end_z = signed_word(3, 8);
    a->offset_mode = event_operand(3);
    // Mode 0 applies the offset immediately. Other modes record the current offset as the start
    // and leave the change to later steps; the script goes on in both cases, and op_wait_offset
    // does the waiting.
    if (a->offset_mode == 0) {
        a->offset_x = a->offset_end_x;
        a->offset_y = a->offset_end_y;
        a->offset_z = a->offset_end_z;
    } else {
        a->offset_start_x = int16_t(a->offset_x);
        a->offset_start_y = int16_t(a->offset_y);
        a->offset_start_z = int16_t(a->offset_z);
    }
    return event_next(12);
}

int op_wait_offset(void) {
    field_actor_state *a = own_actor();
    if (!a) return event_next(1);
    // Only modes 1 and 2 hold the script; any other value counts as finished and the step counters
    // are reset.
    if (a->offset_mode == 1 || a->offset_mode == 2) return WAIT;
    a->offset_mode = 0;
    a->offset_step = 0;
    a->offset_steps = 0;
    return event_next(1);
}

int op_place(void) {
    if (field_actor_state *a = own_actor()) {
        a->x = signed_word(1, 3) * UNIT;
        a->y = signed_word(2, 5) * UNIT;
        a->z = signed_word(3, 7) * UNIT;
        // The triangle is stored as a plain index, without the fractional scaling of the
        // coordinates. The opcode advances and yields even when there is no actor.
        a->triangle = event_read_word(4, 9);
    }
    return yield(11);
}

// Leaves the actor's triangle as it was, unlike op_place.
int op_place_xyz(void) {
    if (field_actor_state *a = own_actor()) {
        a->x = signed_word(1, 3) * UNIT;
        a->y = signed_word(2, 5) * UNIT;
        a->z = signed_word(3, 7) * UNIT;
    }
    return yield(9);
}

// Sets the triangle but leaves z as it was.
int op_place_xy(void) {
    if (field_actor_state *a = own_actor()) {
        a->x = signed_word(1, 3) * UNIT;
        a->y = signed_word(2, 5) * UNIT;
        a->triangle = event_read_word(3, 7);
    }
    return yield(9);
}

int op_get_facing(void) {
    // Without an actor nothing is written, so the script's destination keeps its former value; the
    // other reading opcodes below behave the same way.
    if (const field_actor_state *a = entity_actor(event_operand(2)))
        event_write_byte(2, 3, a->facing);
    return event_next(4);
}

int op_get_party_facing(void) {
    if (const field_actor_state *a = party_actor(event_operand(2)))
        event_write_byte(2, 3, a->facing);
    return event_next(4);
}

int op_get_triangle(void) {
    if (const field_actor_state *a = entity_actor(event_operand(2)))
        event_write_word(2, 3, a->triangle);
    return event_next(4);
}

int op_get_xy(void) {
    if (const field_actor_state *a = entity_actor(event_operand(2))) {
        // The shift rounds down and drops the fraction: -6144, or -1.5 units, becomes -2 and is
        // stored as 65534, which signed_word reads back as -2.
        event_write_word(1, 3, uint16_t(a->x >> 12));
        event_write_word(2, 4, uint16_t(a->y >> 12));
    }
    return event_next(5);
}

// Shared by the entity and party forms, which have the same operand layout; a null actor writes
// nothing, and both callers still advance 8 bytes.
void write_position(const field_actor_state *a) {
    if (!a) return;
    event_write_word(1, 4, uint16_t(a->x >> 12));
    event_write_word(2, 5, uint16_t(a->y >> 12));
    event_write_word(3, 6, uint16_t(a->z >> 12));
    event_write_word(4, 7, a->triangle);
}

int op_get_position(void) {
    write_position(entity_actor(event_operand(3)));
    return event_next(8);
}

int op_get_party_position(void) {
    write_position(party_actor(event_operand(3)));
    return event_next(8);
}

} // namespace

void event_install_motion_ops(event_handler *table) {
    // The opcode is passed as a template argument because handlers take no parameters; the number
    // in each pair must match for the right variant to run.
    table[0xA8] = op_walk_to<0xA8>;
    table[0xAD] = op_walk_to<0xAD>;
    table[0xA9] = op_walk_to<0xA9>;
    table[0xAA] = op_walk_to_entity;
    table[0x2A] = op_walk_to_party;
    table[0xC0] = op_jump;
    table[0xC2] = op_ladder;
    table[0xB3] = op_set_facing;
    table[0xB4] = op_turn;
    table[0xB5] = op_turn_word;
    table[0xAB] = op_turn_to_entity;
    table[0x35] = op_turn_to_party;
    table[0xB6] = op_face_entity;
    table[0x34] = op_face_party;
    table[0xDE] = op_wait_turn;
    table[0xC3] = op_offset;
    table[0xC4] = op_wait_offset;
    table[0xA5] = op_place;
    table[0xA7] = op_place_xyz;
    table[0xA6] = op_place_xy;
    table[0xB7] = op_get_facing;
    table[0x73] = op_get_party_facing;
    table[0xB9] = op_get_triangle;
    table[0xB8] = op_get_xy;
    table[0xC1] = op_get_position;
    table[0x75] = op_get_party_position;
}
