// The field's overlays filled by the frame's logic: the animated arrows over the map's
// gateways and arrow points (drawn in the marker batch, which the player marker shares),
// the rain of 64 falling lines around the player, and the field's sound hooks.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "field/triggers.h"

struct app_record;
struct prim_batch;
struct psx_matrix;
struct render_setup;

// --- the marker batch and the arrows ---------------------------------------------------------

// The textured batch of the player marker and the arrows, and whether a quad was added
// to it this frame (the end-of-frame step resets the batch then).
extern prim_batch *field_marker_batch;
extern int32_t field_marker_used;

// One textured quad of the marker batch; corners in the order top-left, bottom-left,
// top-right, bottom-right.
struct arrow_quad_record {
    prim_batch *batch;
    float x[4], y[4];
    float u[4], v[4];
    float z;
    int32_t palette; // the low byte is the primitive's palette
};
constexpr int32_t ARROW_QUADS = 5;
extern arrow_quad_record arrow_quads[ARROW_QUADS];
// Advances once a frame while arrows are shown; the cell changes every 4 frames.
extern uint16_t arrow_frame_counter;

// Creates the marker batch with "hand_1.tim" (640x480) or "hand.tim" from the field data
// folder.
void marker_textures_load(app_record *app, render_setup *setup);
void marker_textures_free(void);
void arrows_setup(void);
// 1 when the marker mode and the control lock let the arrows show.
int arrows_shown(void);
void arrows_update(const psx_matrix *camera, const map_info *map);
// Reserves one primitive of the record's batch and writes its quad; nothing when none
// can be reserved.
void marker_quad(const arrow_quad_record *record);

// --- rain ------------------------------------------------------------------------------------

constexpr int32_t RAIN_DROPS = 64;
struct rain_drop {
    int16_t x0, y0, z0; // top end
    int16_t x1, y1, z1; // bottom end
    int16_t countdown;  // frames left in the current fall
    int16_t counter;    // falls started; seeds the position
    int16_t base_z;     // ground height of the current fall
    int16_t active;
};
extern rain_drop rain_drops[RAIN_DROPS];
// 0..255; intensity / 4 drops may fall.
extern int32_t field_rain_intensity;
extern prim_batch *rain_batch;
extern int32_t rain_has_lines;

prim_batch *rain_init(app_record *app, render_setup *setup);
void rain_free(void);
void rain_update(void);
void rain_add_lines(const psx_matrix *camera);
void rain_draw(app_record *app);
void rain_reset(void);

// --- sound hooks and shared records ----------------------------------------------------------

// A sound effect at the centre pan through the scripts' sound-command record.
void field_sound_effect(int32_t sound_id);
// Stops the music unless the music opcodes hold it.
void field_music_stop(void);
void field_sound_record_setup(void);
void field_shared_record_setup(void);
// The second shared record, read by one actor opcode; its contents are its reader's.
constexpr int32_t FIELD_SHARED_RECORD_WORDS = 16;
extern int32_t *field_shared_record;

// The next map from the nearest gateway (no part of the frame calls it), and the clear
// of its state that the encounter start makes.
void field_pick_next_map(const field_actor_state *actor, const map_info *map);
void field_clear_next_map_state(void);
