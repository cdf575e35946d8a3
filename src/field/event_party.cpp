// The party and character opcodes: the field party, the party screen's masks, the bind
// of characters to entities, the join and split choreography, and the menu request.
#include "field/event.h"
#include "field/event_request.h"
#include "field/field_module.h"
#include "field/party.h"
#include "field/walkmesh.h"
#include "menu/game_state.h"

namespace {

// A member's phase is kept in event_entities.suspended between runs of the opcode. Join goes 0, 2,
// 1, 3 (turn, then walk) and split goes 0, 1, 2, 3 (walk, then turn), so the numbers don't give
// the order of the steps. finish_members sets them back to 0.
constexpr uint8_t PHASE_START = 0, PHASE_WALK = 1, PHASE_TURN = 2, PHASE_DONE = 3;
constexpr int32_t MEMBER_TURN_STEPS = 16;
constexpr int32_t RUN_SPEED = 1537; // a member walk this fast runs

uint8_t character_entity(uint8_t character) {
    return character < EVENT_CHARACTERS ? event_vars.character_entity[character] : EVENT_NONE;
}

// Gives nullptr for an entity out of range or without an actor. The walk and turn helpers below
// rely on this and treat such a member as having nothing to do.
field_actor_state *entity_actor(uint8_t entity) {
    if (entity >= EVENT_MAX_ENTITIES) return nullptr;
    uint8_t actor = event_entities.actor[entity];
    return actor < EVENT_MAX_ACTORS ? &field_actors[actor] : nullptr;
}

uint8_t leader_entity(void) {
    uint8_t leader = field_party()[0];
    return leader == PARTY_EMPTY ? EVENT_NONE : character_entity(leader);
}

// Positions carry 12 fractional bits. The shift rounds down, so 8191 gives 1 and -1 gives -1.
psx_vector whole_units(const field_actor_state &a) {
    return psx_vector{a.x >> 12, a.y >> 12, a.z >> 12};
}

// Sets up a turn in state 2; member_turn_done waits for state 3.
void start_member_turn(uint8_t entity, int32_t from, int32_t to) {
    field_actor_state *a = entity_actor(entity);
    if (!a) return;
    a->turn_start = uint8_t(from);
    a->turn_state = 2;
    a->turn_step = 0;
    a->turn_steps = MEMBER_TURN_STEPS;
    a->turn_end = uint8_t(to);
    // Turns the shorter way round the 256-step circle by letting the end leave 0 to 255. From 10
    // to 250 the end becomes -6, a turn of -16; from 250 to 10 it becomes 266, a turn of +16. A
    // difference of exactly 128 is left as it is.
    if (a->turn_end - a->turn_start > 128)
        a->turn_end -= 256;
    else if (a->turn_start - a->turn_end > 128)
        a->turn_end += 256;
}

// A missing actor counts as done, so that the script does not wait for it. A finished turn is
// reported once: the state is cleared here, and a second call would give 0, so the caller has to
// move to its next phase at once.
int member_turn_done(uint8_t entity) {
    field_actor_state *a = entity_actor(entity);
    if (!a) return 1;
    if (a->turn_state != 3) return 0;
    a->turn_state = 0;
    a->turn_step = 0;
    a->turn_steps = 0;
    return 1;
}

// Sends a member to x, y in whole units at a speed that covers the distance in the given steps.
// With copy set it first takes the leader's position and triangle, so a split member starts from
// inside the leader. Collision and talking are off for the whole walk.
void start_member_walk(uint8_t entity, int32_t x, int32_t y, int32_t steps, int copy) {
    field_actor_state *leader = entity_actor(leader_entity());
    field_actor_state *a = entity_actor(entity);
    if (!leader || !a) return;
    int32_t actor = event_entities.actor[entity];
    a->visible = 1;
    a->collision_off = 1;
    a->talk_off = 1;
    if (copy) {
        a->x = leader->x;
        a->y = leader->y;
        a->z = leader->z;
        a->triangle = leader->triangle;
    }
    a->stop_distance = 0;
    a->keep_facing = 0;
    // Back to 12 fractional bits, the reverse of whole_units.
    a->target_x = x * 4096;
    a->target_y = y * 4096;
    // Saved before the early return below, because member_walk_done restores the speed even when
    // there was no distance to walk.
    event_actors.saved_walk_speed[actor] = int16_t(a->walk_speed);
    psx_vector from = whole_units(*a), to{x, y, from.z};
    int32_t distance = 0;
    get_direction_to(&from, &to, &distance);
    if (distance == 0) {
        // Already there: no walk, and the facing stays; the walk counts as finished.
        a->move_mode = 0;
        a->move_status = 2;
        return;
    }
    // The step count comes from an opcode byte and may be 0, which would divide by zero below.
    if (steps <= 0) steps = 1;
    // Speed is in 1/256 units per step. A distance of 60 in 30 steps gives 512, a walk; 300 in 30
    // steps gives 2560, which reaches RUN_SPEED and runs.
    a->walk_speed = uint16_t(distance * 256 / steps);
    uint8_t moving = a->walk_speed >= RUN_SPEED ? 2 : 1;
    // Restarted only on a change, so a member already playing this animation keeps its frame.
    if (a->animation != moving) {
        a->animation = moving;
        a->animation_speed = 16;
        a->frame_position = 0;
        a->last_frame = int16_t(set_model_animation(actor, moving) - 1);
    }
    event_actors.anim_state[actor] = 1;
    a->move_mode = 1;
    a->move_status = 0;
}

// Undoes what start_member_walk set for the movement and puts the saved speed back. Like the turn,
// the end of a walk is reported only once.
int member_walk_done(uint8_t entity) {
    field_actor_state *a = entity_actor(entity);
    if (!a) return 1;
    if (a->move_status != 2) return 0;
    int32_t actor = event_entities.actor[entity];
    a->move_mode = 0;
    a->move_status = 0;
    event_actors.anim_state[actor] = 0;
    a->walk_speed = uint16_t(event_actors.saved_walk_speed[actor]);
    return 1;
}

void hide(field_actor_state *a) {
    a->collision_off = 1;
    a->talk_off = 1;
    a->visible = 0;
}

// One run of a member's way into the leader: turn towards it, walk to it, vanish. Gives 1 when
// finished and 0 while under way; a member or leader without an entity or actor counts as
// finished.
int join_member(uint8_t entity, int32_t steps) {
    uint8_t leader = leader_entity();
    field_actor_state *lead = entity_actor(leader);
    field_actor_state *a = entity_actor(entity);
    if (leader == EVENT_NONE || entity == EVENT_NONE || !lead || !a) return 1;
    // A reference, so that the phase set here is still there when the opcode runs again.
    uint8_t &phase = event_entities.suspended[entity];
    switch (phase) {
    case PHASE_START: {
        psx_vector from = whole_units(*a), to = whole_units(*lead);
        int32_t distance = 0;
        int32_t direction = get_direction_to(&from, &to, &distance);
        if (distance == 0) {
            // Standing on the leader already: it vanishes where it is.
            hide(a);
            phase = PHASE_DONE;
            return 1;
        }
        start_member_turn(entity, a->facing, direction);
        phase = PHASE_TURN;
        return 0;
    }
    case PHASE_TURN:
        if (member_turn_done(entity)) {
            // The leader's position is read again here, and the walk starts from where the member
            // stands. Its end is first tested on the next run.
            start_member_walk(entity, lead->x >> 12, lead->y >> 12, steps, 0);
            phase = PHASE_WALK;
        }
        return 0;
    case PHASE_WALK:
        if (!member_walk_done(entity)) return 0;
        hide(a);
        phase = PHASE_DONE;
        return 1;
    // A member that is done keeps answering 1 while the other one is still walking.
    default:
        return 1;
    }
}

// The reverse of join_member: walk out of the leader to x, y, then turn to the given facing.
int split_member(uint8_t entity, int32_t x, int32_t y, int32_t facing, int32_t steps) {
    // Without a leader there is nowhere to walk out of: the member would wait for good.
    if (entity == EVENT_NONE || !entity_actor(entity) || !entity_actor(leader_entity())) return 1;
    field_actor_state *a = entity_actor(entity);
    uint8_t &phase = event_entities.suspended[entity];
    switch (phase) {
    case PHASE_START:
        start_member_walk(entity, x, y, steps, 1);
        phase = PHASE_WALK;
        return 0;
    case PHASE_WALK:
        if (!member_walk_done(entity)) return 0;
        // The member is clear of the leader now, so it can be bumped into and talked to again,
        // even before its last turn ends.
        a->collision_off = 0;
        a->talk_off = 0;
        start_member_turn(entity, a->facing, facing);
        phase = PHASE_TURN;
        return 0;
    case PHASE_TURN:
        if (!member_turn_done(entity)) return 0;
        phase = PHASE_DONE;
        return 1;
    default:
        return 1;
    }
}

// The end shared by join and split: 0 and advanced when both members are done, else 1
// with the player held.
int finish_members(int both_done, int32_t length) {
    uint8_t *party = field_party();
    uint8_t leader = leader_entity();
    if (both_done) {
        // Covers slot 0 as well, since the hold below marks the leader too. With the phases at 0
        // the next join or split starts afresh.
        for (int32_t slot = 0; slot < 3; slot++) {
            uint8_t entity =
                party[slot] == PARTY_EMPTY ? EVENT_NONE : character_entity(party[slot]);
            if (entity < EVENT_MAX_ENTITIES) event_entities.suspended[entity] = 0;
        }
        if (field_actor_state *lead = entity_actor(leader)) lead->collision_off = 0;
        // Not simply 0: if the script had locked the controls itself, they stay locked.
        field_request.control_lock = event_saved_control_lock;
        event_vars.exempt_entity = EVENT_NONE;
        event_advance(length);
        return 0;
    }
    field_request.control_lock = 1;
    // The leader stands still with its collision off, so that members can walk into or out of its
    // place.
    if (leader < EVENT_MAX_ENTITIES) {
        event_entities.suspended[leader] = 1;
        if (field_actor_state *lead = entity_actor(leader)) {
            lead->move_mode = 0;
            lead->move_status = 0;
            lead->collision_off = 1;
        }
    }
    return 1;
}

uint8_t member_entity(int32_t slot) {
    uint8_t character = field_party()[slot];
    return character == PARTY_EMPTY ? EVENT_NONE : character_entity(character);
}

// The program counter stays put until finish_members advances it, so this runs again each turn.
// The &= calls join_member for both slots even when the first is unfinished, and the two move
// together.
int op_party_join(void) {
    event_vars.exempt_entity = event_vars.current_entity;
    int32_t steps = event_operand(1);
    int done = 1;
    for (int32_t slot = 1; slot < 3; slot++)
        if (field_party()[slot] != PARTY_EMPTY) done &= join_member(member_entity(slot), steps);
    return finish_members(done, 2);
}

// Bank bytes lie at 1 to 3, then x, y and facing for slot 1 at 4, 6 and 8 and for slot 2 at 9, 11
// and 13, with the shared step count at 14. The operands are read on each run, but x and y count
// only when the walk starts and facing only when it ends.
int op_party_split(void) {
    event_vars.exempt_entity = event_vars.current_entity;
    int32_t steps = event_operand(14);
    int done = 1;
    if (field_party()[1] != PARTY_EMPTY)
        done &= split_member(member_entity(1), int16_t(event_read_word(1, 4)),
                             int16_t(event_read_word(2, 6)), event_read_byte(3, 8), steps);
    if (field_party()[2] != PARTY_EMPTY)
        done &= split_member(member_entity(2), int16_t(event_read_word(4, 9)),
                             int16_t(event_read_word(5, 11)), event_read_byte(6, 13), steps);
    return finish_members(done, 15);
}

// Ties the character to the entity running this. The character in slot 0 becomes the player's
// actor; others are hidden, including those in slots 1 and 2. Without an actor only the tie is
// recorded, so the entity needs its actor beforehand.
int op_bind_character(void) {
    uint8_t character = event_operand(1);
    uint8_t entity = event_vars.current_entity;
    if (character < EVENT_CHARACTERS) {
        event_vars.character_entity[character] = entity;
        if (field_actor_state *a = entity_actor(entity)) {
            if (field_party()[0] == character)
                field_request.player_actor = event_entities.actor[entity];
            else
                hide(a);
        }
    }
    event_advance(2);
    return 0;
}

int op_party_add(void) {
    uint8_t character = event_operand(1);
    uint8_t *party = field_party();
    if (!party_has(party, character)) {
        // With no empty slot the newcomer replaces the member in the last slot; otherwise it takes
        // the first gap.
        int32_t slot = 2;
        for (int32_t k = 0; k < 3; k++) {
            if (party[k] == PARTY_EMPTY) {
                slot = k;
                break;
            }
        }
        party[slot] = character;
        party_set_available(character, 1);
        set_player_from_party();
        merge_field_party_into_party();
    }
    event_advance(2);
    return 0;
}

// Empties the slot without moving later members up, and leaves the character's availability alone.
int op_party_remove(void) {
    uint8_t character = event_operand(1);
    uint8_t *party = field_party();
    for (int32_t k = 0; k < 3; k++) {
        if (party[k] == character) {
            party[k] = PARTY_EMPTY;
            break;
        }
    }
    merge_field_party_into_party();
    set_player_from_party();
    event_advance(2);
    return 0;
}

int op_party_set(void) {
    const uint8_t ids[3] = {event_operand(1), event_operand(2), event_operand(3)};
    set_field_party(ids);
    event_advance(4);
    return 0;
}

int op_party_set_var(void) {
    const uint8_t ids[3] = {event_read_byte(1, 3), event_read_byte(2, 4), event_read_byte(3, 5)};
    set_field_party(ids);
    event_advance(6);
    return 0;
}

int op_party_get(void) {
    const uint8_t *party = field_party();
    // Copied first, so that no variable write can change what a later slot reports.
    uint8_t slots[3] = {party[0], party[1], party[2]};
    for (int32_t k = 0; k < 3; k++)
        event_write_byte(k + 1, k + 3, slots[k]);
    event_advance(6);
    return 0;
}

// CB and CC: on to the next opcode when the test holds, else forward by the skip.
int skip_unless(int holds) {
    // The skip counts from its own byte at position 2: a skip of 10 moves the program counter by
    // 12.
    event_advance(holds ? 3 : 2 + event_operand(2));
    return 0;
}

int op_if_in_party(void) {
    return skip_unless(party_has(field_party(), event_operand(1)));
}

int op_if_available(void) {
    return skip_unless(party_available(event_operand(1)));
}

// Taking availability away also drops the character from the field party, while giving it does not
// add the character.
int op_set_available(void) {
    uint8_t flag = event_operand(1), character = event_operand(2);
    if (flag) {
        party_set_available(character, 1);
    } else {
        party_set_available(character, 0);
        uint8_t *party = field_party();
        for (int32_t k = 0; k < 3; k++)
            if (party[k] == character) party[k] = PARTY_EMPTY;
    }
    event_advance(3);
    return 0;
}

template <int On> int op_lock_character(void) {
    party_set_locked(event_operand(1), On);
    event_advance(2);
    return 0;
}

// An out-of-range slot leaves the variable as it was.
int op_get_party_slot(void) {
    uint8_t slot = event_operand(2);
    if (slot < PARTY_SLOT_COUNT) event_write_byte(2, 3, party_slot_id(slot));
    event_advance(4);
    return 0;
}

// The menu number serves directly as the request's reason. The first run makes the request, later
// runs wait for it to be served, and the last one clears it and brings the party back into the
// field party.
int op_menu(void) {
    field_request_record &r = field_request;
    uint8_t menu = event_operand(2);
    if (r.reason == REASON_NONE) {
        r.reason = menu;
        r.parameter = event_read_byte(2, 3);
        r.status = REQUEST_PENDING;
        event_vars.close_windows = 1;
        // The main menu without a script goes on after this frame without waiting.
        if (menu == REASON_MAIN_MENU && r.parameter == 0) event_advance(4);
        return 1;
    }
    if (r.reason == menu) {
        if (r.status != REQUEST_DONE) return 1;
        event_advance(4);
        r.reason = REASON_NONE;
        r.status = 0;
        merge_party_into_field_party();
        return 0;
    }
    // A movie stop does not wait for the play request to finish but takes its place; from the next
    // run on it is waited for as this opcode's own request.
    if (r.reason == REASON_MOVIE_PLAY && menu == REASON_MOVIE_STOP) {
        r.reason = REASON_MOVIE_STOP;
        r.status = REQUEST_PENDING;
    }
    return 1;
}

} // namespace

void event_install_party_ops(event_handler *table) {
    table[0xA0] = op_bind_character;
    table[0xC8] = op_party_add;
    table[0xC9] = op_party_remove;
    table[0xCA] = op_party_set;
    table[0x0A] = op_party_set_var;
    table[0x0B] = op_party_get;
    table[0xCB] = op_if_in_party;
    table[0xCC] = op_if_available;
    table[0xCD] = op_set_available;
    table[0xCE] = op_lock_character<1>;
    table[0xCF] = op_lock_character<0>;
    table[0x74] = op_get_party_slot;
    table[0x08] = op_party_join;
    table[0x09] = op_party_split;
    table[0x49] = op_menu;
}
