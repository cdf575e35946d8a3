// The field's shared data: compiled into the game layer, since the hub, the movie code
// and the saved location read and write them, while the field module above sets them.
#include "field/field.h"

field_request_record field_request;
field_request_record *field_request_pointer;
int16_t prev_module;
uint16_t current_map_id;
uint8_t loaded_state_flag;
const uint8_t *menu_script_stream;
const uint8_t *menu_script_stream_end;
uint8_t party_changed;
uint8_t battle_music_off;

field_actor_state field_actors[FIELD_ACTOR_COUNT];
uint16_t field_leader_index;

uint32_t field_module_word;
uint16_t field_map_id_copy;
uint8_t field_random_index;
uint8_t field_random_offset;
uint16_t field_encounter_counters[3];
uint32_t field_start_word;
uint32_t field_state_words[2];
uint32_t field_flag_word;
int32_t field_entry_frames;

uint32_t save_crc;

field_module_table field_module;
