// The battle camera: the camera file of the layout, three channels each with an eye and a
// focus script, the move, follow and orbit tasks those scripts start, the choice of the
// live camera, and the view matrix builders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

// The camera file was laid out for a memory image at this address: every table and script
// pointer in it is an address there.
constexpr uint32_t CAMERA_FILE_BASE = 0x801A0000u;
constexpr int32_t CAMERA_CHANNELS = 3;
constexpr int32_t CAMERA_RETURN_ROW = 3;
// Built-in cameras: -1 holds, -2 glides from a built-in pair, -3 the file's second tables.
constexpr int32_t CAMERA_HOLD = -1;
constexpr int32_t CAMERA_GLIDE = -2;
constexpr int32_t CAMERA_SECOND = -3;
constexpr int32_t GLIDE_PAIRS = 103;
constexpr size_t CAMERA_FILE_MAX = 65536;

struct camera_channel_row {
    int16_t x, y, z;
    int16_t spare;
    uint16_t pos; // 255 asks for a restart
    int16_t wait;
    uint8_t flag_a;
    uint8_t flag_b;
};

struct battle_camera_record {
    psx_svector eye;
    psx_svector focus;
    psx_matrix view;
};

struct scene_camera {
    int16_t eye[3];
    int16_t focus[3];
};

extern camera_channel_row eye_rows[4];
extern camera_channel_row focus_rows[4];
extern battle_camera_record battle_camera;
// The scene's four fixed cameras (from the battle scene's camera block).
extern scene_camera scene_cameras[4];

extern int16_t action_camera_id;
extern uint8_t camera_variant;
extern uint8_t scene_camera_index;
extern uint8_t glide_camera_index;
extern uint8_t camera_actor;
extern uint8_t camera_lock;
extern uint8_t camera_returning;
extern uint8_t focus_on_ground;
// The camera option (0-3) of the configuration: 1 keeps the scene camera.
extern uint8_t camera_option;
// 1 while no action is being played.
extern uint8_t scene_ready;

// Takes the camera file (copied). Its four table addresses are checked against the file;
// a file that fails keeps nothing (every camera then holds) and gives 0 with a debug line.
int32_t camera_file_set(const uint8_t *data, size_t size);
void camera_file_clear(void);
// The script of camera id, channel 0-2, eye (focus 0) or focus (1), with the bytes it may
// read; null when the id, table entry or address lies outside the table or the file (a
// debug line says which) or for an id below -3.
const uint8_t *camera_script(int32_t camera, int32_t channel, int32_t focus, size_t *size);
// The name of the camera file of a battle layout 0-8.
const char *camera_file_name(int32_t layout);

// The four fixed cameras from the scene's 48-byte camera block.
void set_scene_cameras(const uint8_t *block);
// Restarts all eight rows, clears the lock and the camera tasks, and picks the channel,
// for an action whose camera is `camera` (-4: the camera stays).
void set_up_action_camera(int32_t camera, uint32_t frame_counter);
// One frame of the six scripts and the camera tasks (nothing while camera_lock is set).
void step_camera_scripts(int32_t camera, int32_t action_id);
// Copies the chosen eye and focus into battle_camera; nothing while effect_busy is set.
void select_action_camera(int32_t camera, int32_t stage_id);

// ease(a, b, T, i): from a to b in T steps, leaving and arriving slowly.
int32_t camera_ease(int32_t a, int32_t b, int32_t total, int32_t i);

void build_look_at_matrix(psx_matrix *out, const psx_svector *eye, const psx_svector *target,
                          const psx_vector *up);
void build_look_at_matrix_plain(psx_matrix *out, const psx_svector *eye, const psx_svector *target,
                                const psx_vector *up);
void build_view_from_angles(psx_matrix *out, const psx_svector *eye, const psx_svector *angles);
void copy_psx_matrix(psx_matrix *out, const psx_matrix *in);

// The camera's state at battle start.
void reset_battle_camera(void);

// Integer 4.12 products of the console's matrices, out = m.v and out = a.b (rotation).
void scene_rotate(const psx_matrix *m, const psx_vector *v, psx_vector *out);
void scene_mul_rotation(const psx_matrix *a, const psx_matrix *b, psx_matrix *out);
