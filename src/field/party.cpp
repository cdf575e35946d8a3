// The field party kept in the saved game state (script bank 2 bytes 9-11) beside the
// menu's party slots.
#include "field/party.h"

#include "field/event.h"
#include "field/field_module.h"
#include "menu/game_state.h"

namespace {

// Character 3 gives 0x0008. An id of 16 or more, PARTY_EMPTY and PARTY_CLEAR included, gives no
// bit, so setting or clearing it leaves a mask unchanged.
uint16_t character_bit(uint8_t character) {
    return character < 16 ? uint16_t(1u << character) : 0;
}

void read_party_slots(uint8_t out[3]) {
    for (int32_t slot = 0; slot < 3; slot++)
        out[slot] = party_slot_id(slot);
}

void write_party_slots(const uint8_t in[3]) {
    for (int32_t slot = 0; slot < 3; slot++)
        set_party_slot_id(slot, in[slot]);
}

// `into` becomes the set of `from`: members of both keep their entries.
void merge_lists(uint8_t into[3], const uint8_t from[3]) {
    // Both differences are taken before the list changes, and the leavers go before the newcomers
    // come in, which frees the entries they need. Merging {0, 3, 2} into {0, 1, 2} removes 1, puts
    // 3 in its place and leaves 0 and 2 where they were.
    uint8_t from_only[3], into_only[3];
    party_difference(into, from, from_only, into_only);
    party_remove_listed(into, into_only);
    party_fill_empty(into, from_only);
}

} // namespace

// The pointer leads into the live game state, so a write through it changes the saved party at
// once.
uint8_t *field_party(void) {
    return game_state + GS_FIELD_PARTY;
}

// PARTY_EMPTY matches an empty entry like any other id, so the list functions here test for it
// before they ask.
int32_t party_has(const uint8_t list[3], uint8_t id) {
    return list[0] == id || list[1] == id || list[2] == id;
}

void party_difference(const uint8_t a[3], const uint8_t b[3], uint8_t b_only[3],
                      uint8_t a_only[3]) {
    int32_t nb = 0, na = 0;
    for (int32_t k = 0; k < 3; k++)
        b_only[k] = a_only[k] = PARTY_EMPTY;
    for (int32_t k = 0; k < 3; k++) {
        if (b[k] != PARTY_EMPTY && !party_has(a, b[k])) b_only[nb++] = b[k];
        if (a[k] != PARTY_EMPTY && !party_has(b, a[k])) a_only[na++] = a[k];
    }
}

void party_remove_listed(uint8_t list[3], const uint8_t names[3]) {
    for (int32_t k = 0; k < 3; k++)
        if (list[k] != PARTY_EMPTY && party_has(names, list[k])) list[k] = PARTY_EMPTY;
}

void party_fill_empty(uint8_t list[3], const uint8_t names[3]) {
    for (int32_t n = 0; n < 3; n++) {
        if (names[n] == PARTY_EMPTY) continue;
        for (int32_t k = 0; k < 3; k++) {
            // The search restarts at entry 0 for each name, so gaps are filled from the front.
            if (list[k] == PARTY_EMPTY) {
                list[k] = names[n];
                break;
            }
        }
    }
}

void merge_field_party_into_party(void) {
    uint8_t slots[3];
    read_party_slots(slots);
    // Works on a copy, since the party slots are reached only through their get and set calls.
    merge_lists(slots, field_party());
    write_party_slots(slots);
    party_changed = 1;
}

// The opposite direction: the field party changes in place and party_changed is not raised, as the
// party slots stay the same.
void merge_party_into_field_party(void) {
    uint8_t slots[3];
    read_party_slots(slots);
    merge_lists(field_party(), slots);
}

// Follows leader to entity to actor and checks each index before using it. If a link is missing
// the present player actor stays.
void set_player_from_party(void) {
    uint8_t leader = field_party()[0];
    if (leader >= EVENT_CHARACTERS) return;
    uint8_t entity = event_vars.character_entity[leader];
    if (entity >= EVENT_MAX_ENTITIES) return;
    uint8_t actor = event_entities.actor[entity];
    if (actor >= EVENT_MAX_ACTORS) return;
    field_request.player_actor = actor;
}

void set_field_party(const uint8_t ids[3]) {
    uint8_t *party = field_party();
    // Copied before the party is edited, so the ids remain valid even if they point at the field
    // party itself.
    uint8_t next[3] = {ids[0], ids[1], ids[2]};
    for (int32_t k = 0; k < 3; k++) {
        if (next[k] == PARTY_EMPTY) continue;
        // Members named again leave their old places first, so they cannot come back as staying
        // members. From {0, 1, 2} with ids {3, 255, 0}, 0 is taken out, 1 fills the gap and 2
        // finds no room: {3, 1, 0}.
        for (int32_t slot = 0; slot < 3; slot++)
            if (party[slot] == next[k]) party[slot] = PARTY_EMPTY;
    }
    uint8_t staying[3];
    for (int32_t slot = 0; slot < 3; slot++)
        staying[slot] = party[slot];
    party_fill_empty(next, staying);
    for (int32_t k = 0; k < 3; k++) {
        // The clear mark has to survive until after the fill; turned into an empty entry sooner,
        // it would be taken by a staying member.
        if (next[k] == PARTY_CLEAR) next[k] = PARTY_EMPTY;
        party[k] = next[k];
        if (next[k] != PARTY_EMPTY) party_set_available(next[k], 1);
    }
    // The party slots are merged and the player's actor chosen only now, because both read the
    // finished field party.
    merge_field_party_into_party();
    set_player_from_party();
}

void party_set_available(uint8_t character, int32_t on) {
    uint16_t mask = gs_party_mask();
    gs_set_party_mask(on ? uint16_t(mask | character_bit(character))
                         : uint16_t(mask & ~character_bit(character)));
}

int32_t party_available(uint8_t character) {
    return (gs_party_mask() & character_bit(character)) != 0;
}

// Uses the same bit per character as the availability mask, but in a separate word, so neither
// setting touches the other.
void party_set_locked(uint8_t character, int32_t on) {
    uint16_t lock = gs_party_lock();
    gs_set_u16(GS_PARTY_LOCK, on ? uint16_t(lock | character_bit(character))
                                 : uint16_t(lock & ~character_bit(character)));
}
