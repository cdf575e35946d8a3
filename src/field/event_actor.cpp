// The actor opcodes: binding entities to actors and their models, visibility, animations
// and radii.
#include "field/event.h"
#include "field/field_models.h"
#include "field/map_settings.h"
#include "graphics/dx_dbg.h"

namespace {

// While event_vars.actors is null the table is field_actors, so the handlers below index the
// result without a null test of their own.
field_actor_state *actors(void) {
    return event_vars.actors ? event_vars.actors : field_actors;
}

// The current entity's actor number, or -1 when it has none.
int32_t own_actor(void) {
    // Any stored number at or past EVENT_MAX_ACTORS counts as no actor; callers test for a
    // negative result before indexing.
    uint8_t a = event_entities.actor[event_vars.current_entity];
    return a < EVENT_MAX_ACTORS ? a : -1;
}

// The quotient drops its fraction toward zero and is then cut to 16 bits.
int16_t divide(int32_t value, int32_t divisor) {
    if (divisor == 0) {
        debug_printf("Actor animation with a divisor of 0 taken as 1\n");
        divisor = 1;
    }
    return int16_t(value / divisor);
}

// A distance in scale units: value x scale / 512, toward zero.
uint16_t scaled(int32_t value) {
    // With a map_scale of 256 a value of 30 gives 30 x 256 / 512 = 15; at 512 it passes unchanged.
    return uint16_t(value * field_request.map_scale / 512);
}

// Decides whether the plain whole-animation opcodes end in the held state 3 or in 0.
int lighting_hold(void) {
    return field_map_settings.lighting_flag != 0;
}

// Stores a flag operand (position 1) into a byte of the current actor.
template <uint8_t field_actor_state::*Field> int op_actor_flag(void) {
    // An entity without an actor still steps over the operand, or its flag byte would be run as an
    // opcode. Returning 0 lets the entity's turn go on; 1 ends it.
    int32_t a = own_actor();
    if (a >= 0) actors()[a].*Field = event_operand(1);
    event_advance(2);
    return 0;
}

// Actor numbers are handed out in the order entities run this opcode. Running it again for the
// same entity takes a further number and rebinds the entity to it.
int op_set_model(void) {
    uint8_t e = event_vars.current_entity;
    uint8_t a = event_vars.next_actor;
    if (a >= EVENT_MAX_ACTORS) {
        debug_printf("Actor refused: entity %u asks for a model past %d actors\n", unsigned(e),
                     int(EVENT_MAX_ACTORS));
        // A refused entity keeps its earlier binding and goes on with its script.
        event_advance(2);
        return 0;
    }
    event_vars.next_actor = uint8_t(a + 1);
    event_entities.actor[e] = a;
    field_actor_state &actor = actors()[a];
    actor.model_number = event_operand(1);
    actor.visible = 1;
    actor.owner_entity = e;
    event_advance(2);
    return 0;
}

// The operand names an entity, not an actor. If that entity has no actor yet, player_actor stays
// as it was, so the model must be bound first.
int op_set_player(void) {
    uint8_t e = event_operand(1);
    if (e < EVENT_MAX_ENTITIES && event_entities.actor[e] < EVENT_MAX_ACTORS)
        field_request.player_actor = event_entities.actor[e];
    event_advance(2);
    return 0;
}

int op_model_subop(void) {
    uint8_t length = event_operand(1);
    int32_t a = own_actor();
    if (a >= 0) {
        uint8_t subop = event_operand(2);
        field_actor_state &actor = actors()[a];
        field_model_set_script_byte(a, subop);
        // Holds a later op_wait_model_view until this value changes from 1.
        actor.view_wait = 1;
        actor.subop_step = 0;
        // The parameters start after the opcode, length and sub-operation bytes. The sum is made
        // in 32 bits so that a position near the top of a 16-bit range cannot wrap past the size
        // test.
        uint32_t params = uint32_t(event_pc()) + 3;
        // Points into the event file itself, so it is good only while that data stays loaded.
        actor.subop_params = params < event_file.size ? event_file.data + params : nullptr;
        if (subop == 0) {
            // Sub-operation 0 controls blinking: parameters 1, 1, 0 turn it on, anything else
            // turns it off. Three header bytes plus three parameters make the 6 tested here, which
            // keeps the test from reading the next opcode.
            bool wake = length >= 6 && event_operand(3) == 1 && event_operand(4) == 1 &&
                        event_operand(5) == 0;
            if (wake) {
                actor.blink_off = 0;
                actor.blink_countdown = 0;
            } else {
                actor.blink_off = 1;
            }
        }
    }
    // The length counts the opcode, the length and the sub-operation bytes: anything
    // shorter would leave the entity on this opcode for good.
    if (length < 3) {
        debug_printf("Model sub-operation of length %u taken as 3\n", unsigned(length));
        length = 3;
    }
    event_advance(length);
    return 0;
}

int op_wait_model_view(void) {
    int32_t a = own_actor();
    if (a >= 0) {
        // Returning without advancing makes the entity run this same opcode again on its next
        // turn.
        if (actors()[a].view_wait == 1) return 1;
        actors()[a].view_wait = 0;
    }
    event_advance(1);
    return 0;
}

int op_idle_anim(void) {
    int32_t a = own_actor();
    if (a >= 0) {
        event_actors.idle_anim[a] = event_operand(1);
        event_actors.idle_speed[a] = divide(event_actors.base_speed[a], event_operand(2));
        // Only the held state is released; an animation still playing keeps its state.
        if (event_actors.anim_state[a] == 3) event_actors.anim_state[a] = 0;
    }
    event_advance(3);
    return 1;
}

int op_anim_speed(void) {
    int32_t a = own_actor();
    if (a >= 0) {
        int16_t speed = int16_t(event_read_word(2, 2));
        actors()[a].animation_speed = speed;
        // The base speed is kept apart because each play divides it afresh; dividing
        // animation_speed instead would slow the actor further with every play.
        event_actors.base_speed[a] = speed;
    }
    event_advance(4);
    return 0;
}

int op_player_anims(void) {
    uint8_t which = event_operand(3);
    // There are three slots, 0 to 2; a larger index writes nothing.
    if (which < 3) field_request.player_anims[which] = event_operand(1);
    event_advance(4);
    return 0;
}

// A frame range of an animation: its first frame and where it ends.
void start_range(int32_t a, int32_t animation, int32_t first, int32_t last, int32_t divisor) {
    field_actor_state &actor = actors()[a];
    actor.animation = uint8_t(animation);
    actor.animation_speed = divide(event_actors.base_speed[a], divisor);
    // Positions count in 16ths of a frame. With first 10, last 30 and divisor 2, play starts at 5
    // x 16 = 80 and ends at frame 15.
    actor.frame_position = int16_t(divide(first, divisor) * 16);
    int16_t end = divide(last, divisor);
    int32_t frames = set_model_animation(a, animation);
    // Frames count from 0, so a 12-frame animation cuts an end of 15 to 11. Without a frame count
    // the end stands as asked.
    if (frames > 0 && end > frames - 1) end = int16_t(frames - 1);
    actor.last_frame = end;
}

// Plays once and waits for the end; then the state `after`.
template <bool Range> int play_and_wait(uint8_t after) {
    int32_t a = own_actor();
    int32_t length = Range ? 5 : 3;
    if (a < 0) {
        event_advance(length);
        return 0;
    }
    // The state is a reference, so the assignments below are what the next run of this opcode
    // sees. The first run starts the animation and sets 2, later runs hold there, and 4 lets the
    // script move on.
    uint8_t &state = event_actors.anim_state[a];
    switch (state) {
    case 4:
        state = after;
        event_advance(length);
        return 0;
    case 0:
    case 1:
    case 3:
        if (Range)
            start_range(a, event_operand(1), event_operand(2), event_operand(3), event_operand(4));
        else
            start_actor_animation(a, event_operand(1), event_operand(2));
        state = 2;
        return 1;
    default:
        return 1;
    }
}

// Starts without waiting: the state `playing` while it plays, `after` once a finished
// play is seen.
template <bool Range> int play(uint8_t playing, uint8_t after) {
    int32_t a = own_actor();
    int32_t length = Range ? 5 : 3;
    if (a < 0) {
        event_advance(length);
        return 0;
    }
    uint8_t &state = event_actors.anim_state[a];
    switch (state) {
    case 4:
        state = after;
        break;
    case 0:
    case 1:
    case 3:
        if (Range)
            start_range(a, event_operand(1), event_operand(2), event_operand(3), event_operand(4));
        else
            start_actor_animation(a, event_operand(1), event_operand(2));
        state = playing;
        break;
    default:
        // An animation still playing (2, 5 or 6) keeps the entity here, so a new one does not cut
        // it short.
        return 1;
    }
    event_advance(length);
    return 0;
}

int op_play_anim_wait(void) {
    return play_and_wait<false>(lighting_hold() ? 3 : 0);
}
int op_play_anim_hold_wait(void) {
    return play_and_wait<false>(3);
}
int op_play_anim(void) {
    return play<false>(5, lighting_hold() ? 3 : 0);
}
// Playing state 6 marks a play that is to be held, 5 a plain one; op_wait_anim waits on both
// alike.
int op_play_anim_hold(void) {
    return play<false>(6, 3);
}
// Ranges ignore lighting_hold: the plain forms end in 0 on every map.
int op_play_range_wait(void) {
    return play_and_wait<true>(0);
}
int op_play_range_hold_wait(void) {
    return play_and_wait<true>(3);
}
int op_play_range(void) {
    return play<true>(5, 0);
}
int op_play_range_hold(void) {
    return play<true>(6, 3);
}

int op_wait_anim(void) {
    int32_t a = own_actor();
    if (a >= 0) {
        uint8_t &state = event_actors.anim_state[a];
        // The held state 3 falls through unchanged, since nothing is left to wait for.
        if (state == 2 || state == 5 || state == 6) return 1;
        if (state == 4) state = 0;
    }
    event_advance(1);
    return 0;
}

int op_freeze_anim(void) {
    int32_t a = own_actor();
    if (a >= 0) {
        // Makes the frame now showing the last one: position 83 gives frame 5.
        actors()[a].last_frame = int16_t(actors()[a].frame_position / 16);
        event_actors.anim_state[a] = 3;
    }
    event_advance(1);
    return 0;
}

// A radius or speed in scale units, from a byte (length 3) or a word (length 4).
template <uint16_t field_actor_state::*Field, bool Word> int op_scaled(void) {
    int32_t a = own_actor();
    if (a >= 0) {
        // A word is signed, while a byte covers 0 to 255.
        int32_t v = Word ? int32_t(int16_t(event_read_word(2, 2))) : int32_t(event_read_byte(2, 2));
        actors()[a].*Field = scaled(v);
    }
    event_advance(Word ? 4 : 3);
    return 0;
}

} // namespace

void start_actor_animation(int32_t actor_number, int32_t animation, int32_t divisor) {
    // Unlike the opcode handlers, this function takes its actor number from the caller, so it
    // checks the range itself.
    if (actor_number < 0 || actor_number >= EVENT_MAX_ACTORS) return;
    field_actor_state &actor = actors()[actor_number];
    actor.animation = uint8_t(animation);
    int16_t speed = divide(event_actors.base_speed[actor_number], divisor);
    int32_t factor = field_model_speed_factor(actor_number, animation);
    // The model's factor applies only to slowed plays: base speed 16 with divisor 4 gives 4, and a
    // factor of 2 raises it to 8. Divisors 0 and 1 keep the full base speed.
    if (factor > 1 && divisor > 1) speed = int16_t(speed * factor);
    actor.animation_speed = speed;
    actor.frame_position = 0;
    int32_t frames = set_model_animation(actor_number, animation);
    // With no frames reported, last_frame keeps its earlier value.
    if (frames > 0) actor.last_frame = int16_t(frames - 1);
}

// Entries are indexed by opcode byte, so the table must reach at least 0xDD.
void event_install_actor_ops(event_handler *table) {
    table[0xA1] = op_set_model;
    table[0xBF] = op_set_player;
    table[0xA4] = op_actor_flag<&field_actor_state::visible>;
    table[0x7E] = op_actor_flag<&field_actor_state::talk_off>;
    table[0xC7] = op_actor_flag<&field_actor_state::collision_off>;
    table[0xDB] = op_actor_flag<&field_actor_state::keep_facing>;
    table[0x26] = op_actor_flag<&field_actor_state::blink_off>;
    table[0x28] = op_model_subop;
    table[0x29] = op_wait_model_view;
    table[0xA2] = op_idle_anim;
    table[0xBD] = op_anim_speed;
    table[0xDC] = op_player_anims;
    table[0xA3] = op_play_anim_wait;
    table[0xBA] = op_play_anim_hold_wait;
    table[0xAE] = op_play_anim;
    table[0xAF] = op_play_anim_hold;
    table[0xBB] = op_play_range_wait;
    table[0xBC] = op_play_range_hold_wait;
    table[0xB0] = op_play_range;
    table[0xB1] = op_play_range_hold;
    table[0xAC] = op_wait_anim;
    table[0xDD] = op_freeze_anim;
    // The radii have a byte and a word form each; both forms write the same field, and the flag
    // must match the operand size or the script loses its place.
    table[0xC6] = op_scaled<&field_actor_state::collision_radius, false>;
    table[0xD7] = op_scaled<&field_actor_state::collision_radius, true>;
    table[0xC5] = op_scaled<&field_actor_state::talk_radius, false>;
    table[0xD6] = op_scaled<&field_actor_state::talk_radius, true>;
    table[0xB2] = op_scaled<&field_actor_state::walk_speed, true>;
}
