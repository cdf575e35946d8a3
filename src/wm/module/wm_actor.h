// The world map's actors as far as the terrain pass and the scripts use them: a pool of
// 16 records with position, movement, script context, model and ground triangle cache;
// the list in which scripts run them and the player.
#pragma once

#include <cstdint>

#include "wm/script/wm_script.h"
#include "wm/terrain/wm_ground.h"

constexpr int32_t WM_ACTORS = 16;

enum : uint8_t {
    WM_ACTOR_MOVED = 0x01,
    WM_ACTOR_ON_READY = 0x02,
    WM_ACTOR_KEEP_HEIGHT = 0x04,
    WM_ACTOR_HOLD_LAST = 0x20, // the animation holds its last frame
};

struct wm_actor {
    int32_t in_use;
    int32_t x, y, z, w;
    int32_t prev_x, prev_y, prev_z;
    uint8_t flags;
    uint8_t hidden;
    uint8_t refuses; // refuses touches and requests
    uint8_t fine_speed;
    int32_t model;
    uint16_t terrain;
    int16_t direction;      // facing, 4096 a turn
    int16_t move_direction; // direction of the move step
    int16_t turn;
    int16_t facing;    // the direction the model faces; turns towards `direction`
    wm_actor *carried; // out of the list, drawn at this one's place
    wm_actor *touched; // what its last move ran into
    uint8_t animation, animation_frame;
    int32_t speed;
    int32_t vertical_speed, vertical_offset;
    int32_t height_step;
    int32_t fixed_height;
    int32_t ground_height; // of the triangle under it
    wm_script_context script;
    wm_triangle_cache cache;
};

extern wm_actor wm_actors[WM_ACTORS];
// The actors in script order (indices), and the player (-1 none).
extern int16_t wm_actor_list[WM_ACTORS];
extern int32_t wm_actor_count;
extern int32_t wm_player;
// The rider record: an actor of model 9 outside the pool and the list, which model 3
// carries unless the carried-model flag (set at load from the progress stage) is on.
extern wm_actor wm_rider;
// The system context's record: an actor of model 0 outside the pool and the list, so that
// its own turns have a current actor of their own.
extern wm_actor wm_system_actor;
extern int32_t wm_carried_model_flag;
// 1 for a record of the pool (the rider is not one).
int wm_actor_in_pool(const wm_actor *actor);
// The player's tilt set by the flying control (pitch, yaw, roll) and model 6's two lean
// angles, in 4096ths of a turn.
extern int32_t wm_player_tilt[3];
extern int32_t wm_lean[2];

void wm_actors_reset(void);
// The actor of a model, or null.
wm_actor *wm_actor_of_model(int32_t model);
// A new actor of the model at the end of the list; null (error 50) when the pool is full.
wm_actor *wm_actor_create(int32_t model);
// A free record at the end of the list, its model not yet given; null (error 50) when the
// pool is full.
wm_actor *wm_actor_take(void);
// Gives a model: model 3 carries the rider record unless the carried-model flag is on, and
// the position saved for the model is restored.
void wm_actor_set_model(wm_actor *actor, int32_t model);
void wm_actor_remove(wm_actor *actor);
// Takes an actor out of the script order, its record kept, or puts it back at the end.
void wm_actor_leave_list(wm_actor *actor);
void wm_actor_enter_list(wm_actor *actor);
wm_actor *wm_player_actor(void);
// Makes an actor of the pool the player; 0 (with an error line) for any other record.
int wm_set_player(const wm_actor *actor);
// Remembers the position as the previous one and clears the moved flag.
void wm_actor_frame_start(wm_actor *actor);

// Moves by (dx, dz) on the wrapping world and marks the actor moved; (0, 0) does nothing.
void wm_actor_move(wm_actor *actor, int32_t dx, int32_t dz);
// The facing turns a quarter of the way towards the target, the short way round.
void wm_actor_turn(wm_actor *actor, int32_t target);
// The turn offset eases toward the value: slowly while the actor moves, halfway at once
// while it stands.
void wm_actor_turn_offset(wm_actor *actor, int32_t value);
void wm_actor_undo_move(wm_actor *actor);
// 0 no collision, 1 the mover approaches the other, 2 it does not.
int32_t wm_actor_collide(const wm_actor *mover, const wm_actor *other);
// Tests the actor against the others: the first it touches is returned in *touched; a
// move towards it is undone. 1 when blocked.
int wm_actor_blocked(wm_actor *actor, wm_actor **touched);
// Takes a ground point (x, ground height, z, w) on the actor's terrain word: wrapped,
// only x and z with fixed height, else y = ground + the height offset; moved when x or z
// differs from the previous position.
void wm_actor_set_ground(wm_actor *actor, int32_t x, int32_t ground, int32_t z, int32_t w);
// The player's ground with the shoreline easing: after sand the height follows the
// ground in doubling steps rather than jumping. `terrain` is the new ground's word.
void wm_player_set_ground(int32_t x, int32_t ground, int32_t z, int32_t w, uint16_t terrain);
// The shoreline easing's running step (0 none) and its counter.
extern int32_t wm_shoreline_step, wm_shoreline_counter;
struct wm_block;
// Every actor but the player that stands in the block takes its ground there (the
// block's float vertices are those of the drawing) and is marked placed.
void wm_place_actors_on_block(const wm_block *block, const wm_float_vertex *vertices);
// The block (column, row) is being freed: no actor's triangle cache names it any more.
void wm_forget_block_triangles(int32_t column, int32_t row);
// The height offset of a model on a terrain word; model 19 reads the sink offset.
int32_t wm_height_offset(uint16_t terrain, int32_t model);
// Model 19's sink while the player stands in water or bog; once a frame.
void wm_sink_step(void);
extern int32_t wm_sink_offset;

// The actor save table: 6 entries of two words, by save slot.
constexpr int32_t WM_SAVE_ENTRIES = 6;
int32_t wm_actor_save_slot(int32_t model);
void wm_actors_save(uint8_t table[WM_SAVE_ENTRIES * 8]);
// Puts the actor where its model's entry saved it; 0 when there is no entry for it.
int wm_actor_restore_position(wm_actor *actor, const uint8_t table[WM_SAVE_ENTRIES * 8]);
// The table the actors are restored from as models are given (the state block's).
extern const uint8_t *wm_actor_save_table;
