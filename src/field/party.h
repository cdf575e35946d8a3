// The field party: the three characters who walk the map (script bank 2 bytes 9-11 of
// the saved game state; slot 0 the leader, whose actor is the player's), kept in step
// with the menu and battle party slots.
#pragma once

#include <cstdint>

constexpr uint8_t PARTY_EMPTY = 255;
// An id that set_field_party turns into an empty slot after the others have moved up.
constexpr uint8_t PARTY_CLEAR = 254;

// The field party's slots in place (three bytes of the game state).
uint8_t *field_party(void);
// 1 when the id is one of the three.
int32_t party_has(const uint8_t list[3], uint8_t id);
// The entries of b that a lacks (in b's order) and of a that b lacks, padded with 255.
void party_difference(const uint8_t a[3], const uint8_t b[3], uint8_t b_only[3], uint8_t a_only[3]);
// Every entry of the list that equals one of the names becomes 255.
void party_remove_listed(uint8_t list[3], const uint8_t names[3]);
// Each name in order takes the first empty entry; a name without room is dropped.
void party_fill_empty(uint8_t list[3], const uint8_t names[3]);
// The party slots become the set of the field party (members in both keep their slots);
// the hub then recomputes the party.
void merge_field_party_into_party(void);
// The player's actor becomes the leader's, when the leader has an entity with an actor.
void set_player_from_party(void);
// The three ids become the field party after the members they do not name move into
// their empty entries; 254 clears a slot.
void set_field_party(const uint8_t ids[3]);
// The party mask bit of a character (available to the party screen) and the lock bit.
void party_set_available(uint8_t character, int32_t on);
int32_t party_available(uint8_t character);
void party_set_locked(uint8_t character, int32_t on);
