// The camera scroll opcodes: each writes a scroll command into the request for the camera
// to take up (state 0), and the wait opcode holds the script until the camera reports
// arrival (state 2).
#include "field/event.h"
#include "menu/game_state.h"

namespace {

// There is no queue: a new command overwrites one still under way.
void command(uint8_t mode, uint8_t actor, uint16_t frames) {
    field_request_record &r = field_request;
    r.scroll_mode = mode;
    r.followed_actor = actor;
    r.scroll_frames = frames;
    r.scroll_state = 0;
}

// The actor of an entity, or 255 when the entity does not exist or has none.
uint8_t entity_actor(uint8_t entity) {
    if (entity >= event_file.entity_count || entity >= EVENT_MAX_ENTITIES) return EVENT_NONE;
    uint8_t actor = event_entities.actor[entity];
    return actor < EVENT_MAX_ACTORS ? actor : EVENT_NONE;
}

// The mode is a literal at 4 and the frame count a word at 2, read through nibble 2.
int op_scroll_to_player(void) {
    command(event_operand(4), uint8_t(field_request.player_actor), event_read_word(2, 2));
    event_advance(5);
    return 0;
}

int op_scroll_to_entity(void) {
    uint8_t actor = entity_actor(event_operand(4));
    // Without an actor no command is given and the previous one stays in force; the opcode is
    // still stepped over.
    if (actor != EVENT_NONE) command(event_operand(5), actor, event_read_word(2, 2));
    event_advance(6);
    return 0;
}

// Goes from party slot to character to entity to actor, and gives no command if a link is missing.
int op_scroll_to_party(void) {
    uint8_t slot = event_operand(4);
    if (slot < 3) {
        uint8_t character = game_state[GS_FIELD_PARTY + slot];
        uint8_t entity =
            character < EVENT_CHARACTERS ? event_vars.character_entity[character] : EVENT_NONE;
        uint8_t actor = entity_actor(entity);
        if (actor != EVENT_NONE) command(event_operand(5), actor, event_read_word(2, 2));
    }
    event_advance(6);
    return 0;
}

// Mode 4 holds the camera at a point and needs no frame count. It is also the mode in which
// op_scroll_wait leaves a finished scroll to a point.
int op_scroll_fixed(void) {
    field_request_record &r = field_request;
    r.scroll_mode = 4;
    r.scroll_target_x = int16_t(event_read_word(1, 2));
    r.scroll_target_y = int16_t(event_read_word(2, 4));
    r.scroll_state = 0;
    event_advance(6);
    return 0;
}

// Mode 0 with the player's actor as the one followed.
int op_scroll_reset(void) {
    field_request_record &r = field_request;
    r.scroll_mode = 0;
    r.followed_actor = uint8_t(r.player_actor);
    r.scroll_state = 0;
    event_advance(1);
    return 0;
}

// Both modes read the same operands. The frame count uses nibble 4, so two bank bytes come first
// and the values start at position 3.
template <uint8_t Mode> int op_scroll_to_point(void) {
    field_request_record &r = field_request;
    r.scroll_mode = Mode;
    r.scroll_target_x = int16_t(event_read_word(1, 3));
    r.scroll_target_y = int16_t(event_read_word(2, 5));
    r.scroll_frames = event_read_word(4, 7);
    r.scroll_state = 0;
    event_advance(9);
    return 0;
}

// Gives 1 without advancing until arrival, so the opcode is tried again. It then turns a timed
// move into its lasting form: modes 2 and 3 become 1, modes 5 and 6 become 4, and 0 and 4 stay.
int op_scroll_wait(void) {
    field_request_record &r = field_request;
    if (r.scroll_state != 2) return 1;
    if (r.scroll_mode >= 1 && r.scroll_mode <= 3)
        r.scroll_mode = 1; // keep following
    else if (r.scroll_mode == 5 || r.scroll_mode == 6)
        r.scroll_mode = 4; // stay at the point
    // Uses up the arrival, so a later wait needs a new one.
    r.scroll_state = 0;
    event_advance(1);
    return 0;
}

} // namespace

void event_install_scroll_ops(event_handler *table) {
    table[0x62] = op_scroll_to_player;
    table[0x63] = op_scroll_to_entity;
    table[0x6F] = op_scroll_to_party;
    table[0x64] = op_scroll_fixed;
    table[0x65] = op_scroll_reset;
    table[0x66] = op_scroll_to_point<6>;
    table[0x68] = op_scroll_to_point<5>;
    table[0x67] = op_scroll_wait;
}
