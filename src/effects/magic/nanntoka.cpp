// The tile burst: every draw task places its model straight in view space (the camera's
// frame), and the streaks and tiles are packets projected there by hand.
#include "effects/magic/nanntoka.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "graphics/render_layer.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "graphics/directx.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *nanntoka_handle;

namespace {

constexpr int32_t OPENING_SOUND = 295, OPENING_SOUND_2 = 296;
constexpr int32_t ROW_MARK = 0, ROW_LIGHT = 4, ROW_STAR = 5;
constexpr int32_t ROCK_ROWS[3] = {1, 2, 3};
constexpr int32_t HIT_FRAME = 250, LAST_FRAME = 255;
constexpr int32_t TARGET_BITS = 10;
constexpr uint8_t STAGE_BITS = 0x07, ACTOR_BITS = 0x06;

uint16_t nanntoka_targets;
// Set when the effect begins and cleared by the first star to end, so two stars ending on the same
// frame start the tiles once.
int32_t layers_wanted;
// Entry 0 is the wide layer, 1 to 3 are the narrow ones beside it from top to bottom. -1 means the
// layer is not held.
int32_t layer_index[4] = {-1, -1, -1, -1};
void *nanntoka_cursor;

// ---- streaks

struct streak {
    // At ages 1 to 9 a streak moves unseen. Age 10 is the drawn state and is not counted any
    // further.
    psx_svector position; // pad: the age (0 free)
    int16_t vx, vy, vz;
    int16_t length;
    uint8_t rgb[3];
    uint8_t code;
};
static_assert(sizeof(streak) == 20);
// Spawning, drawing and counting stop at 300 entries; only the clearing loops cover all 400.
constexpr int32_t STREAK_SLOTS = 400, STREAKS_USED = 300;
streak streaks[STREAK_SLOTS];
// Streaks are born at this point, and their tails are drawn back toward it.
constexpr psx_svector EMITTER = {0, -1100, 20000, 0};

// ---- tiles

constexpr int32_t TILE_ROWS = 21, TILE_COLUMNS = 40;
// x and y are screen pixels from the centre, multiplied by 4 when the tile is placed. spin picks
// one of 15 shared rotations.
struct tile {
    int16_t x, y, z, spin;
    int16_t vx, vy, vz, spare;
    uint32_t uv_a, uv_b;
};
static_assert(sizeof(tile) == 24);
tile tiles[TILE_ROWS][TILE_COLUMNS];
// All 840 tiles share these, so a frame builds 15 rotation matrices and not one for each tile.
int16_t spin_angle[15][3], spin_speed[15][3];
// A square of 32 units at the starting depth of 4h projects to 32 * h / 4h = 8 pixels, the pitch
// of the tile grid. The corner order must match the texture coordinates written in emit_tile.
constexpr psx_svector TILE_CORNERS[4] = {
    {-16, -16, 0, 0}, {16, -16, 0, 0}, {-16, 16, 0, 0}, {16, 16, 0, 0}};

struct layer_rect {
    int32_t x, y, width, height;
};
// x and y count twice as finely as width and height: 480 is 2 * 240 and 112 is 2 * 56. The first
// rectangle holds 30 columns by 21 rows of 8-pixel tiles, each of the others 10 columns by 7 rows.
constexpr layer_rect LAYER_RECTS[4] = {
    {0, 0, 240, 168}, {480, 0, 80, 56}, {480, 112, 80, 56}, {480, 224, 80, 56}};

// ---- task records

struct piece_data {
    // One record serves the light, the stars, the rocks and the mark. Only the light reads step,
    // and only the rocks read row and the velocities.
    psx_svector position;
    int16_t vx, vy, vz;
    // The two turning angles: the star's Y and Z, a rock's X and Y, the mark's Y.
    int16_t angle_a, angle_b;
    int16_t speed_a, speed_b;
    int16_t scale, step;
    int16_t row;
};
struct main_data {
    int16_t stage;
};

// A view-space placement: rotation, uniform scale, translation; no camera in it.
void place_in_view(const psx_matrix &rotation, const psx_svector &at, int32_t scale) {
    psx_matrix m = rotation;
    const psx_vector k = {scale, scale, scale};
    psx_scale_matrix(&m, &k);
    // Written after the scaling, so the piece's position stays in plain view units whatever its
    // scale.
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

void draw_model(int32_t row, uint32_t mirror, int16_t fade, int16_t variant) {
    effect_model_draw record = {
        render_object_get_model(row, nanntoka_handle), mirror, 0, fade, variant, 0};
    // The returned pointer must be kept, because the next model's packets start where these end.
    nanntoka_cursor = draw_effect_model(&record, nullptr, 12, nanntoka_cursor);
}

// The timeline calls this with 1 at frame 23 and 0 at frame 225. The two calls must stay paired,
// or the stage and the actors keep the bits after the effect is over.
void set_hidden_bits(int32_t on) {
    if (on)
        stage_hide_flags |= STAGE_BITS;
    else
        stage_hide_flags &= uint8_t(~STAGE_BITS);
    for (fx_actor &a : fx_actors)
        a.draw_flags = on ? a.draw_flags | ACTOR_BITS : a.draw_flags & ~uint32_t(ACTOR_BITS);
}

// ---- the models

void fx_nanntoka_light(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    psx_matrix still;
    psx_identity_matrix(&still);
    place_in_view(still, d.position, d.scale);
    draw_model(ROW_LIGHT, 136, 0, 0);
    // In this and the other model tasks drawing comes before the pause test and motion after it,
    // so a pause freezes the picture and does not blank it.
    if (fx_paused()) return;
    const int16_t f = s.word1;
    if (f <= 19) d.scale = int16_t(d.scale + d.step);
    // Growth adds 163 on each of frames 0 to 19 and reaches 3260. Here the step becomes 3260 / 20
    // = 163 again, and frames 31 to 50 take the scale back to 0.
    if (f == 30) d.step = int16_t(d.scale / 20);
    if (f >= 31) d.scale = int16_t(d.scale - d.step);
    fx_draw_advance(s, 51);
}

void fx_nanntoka_tiles(int32_t);

// The first star to end while the layers are wanted takes them and starts the tiles.
void take_layers(void) {
    if (!layers_wanted) return;
    layers_wanted = 0;
    fx_add_task(fx_nanntoka_tiles);
    for (int32_t i = 0; i < 4; i++) {
        render_layer_desc *desc = fx_world.alloc_layer();
        // A layer that cannot be had leaves its index at -1. The effect goes on, and only the
        // tiles cut from that layer are not drawn.
        if (!desc) continue;
        desc->model_kind = RENDER_LAYER_NOTHING;
        desc->color_key = 1;
        desc->batch_kind = 12;
        desc->blend_mode = 4;
        desc->x = LAYER_RECTS[i].x, desc->y = LAYER_RECTS[i].y;
        desc->width = LAYER_RECTS[i].width, desc->height = LAYER_RECTS[i].height;
        desc->x_step = desc->y_step = 2;
        layer_index[i] = desc->index;
    }
}

void fx_nanntoka_star(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const psx_svector angles = {0, d.angle_a, d.angle_b, 0};
    psx_matrix r;
    psx_rot_matrix(&angles, &r);
    place_in_view(r, d.position, d.scale);
    draw_model(ROW_STAR, 8, 48, 32);
    if (fx_paused()) return;
    d.angle_a = int16_t(d.angle_a + d.speed_a);
    d.angle_b = int16_t(d.angle_b + d.speed_b);
    fx_draw_advance(s, 202);
    // word0 is tested right after the advance, since that call is what ends the task; any earlier
    // and the star's last frame would go unnoticed.
    if (s.word0 == -1) take_layers();
}

void fx_nanntoka_rock(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const psx_svector angles = {d.angle_a, d.angle_b, 0, 0};
    psx_matrix r;
    psx_rot_matrix(&angles, &r);
    place_in_view(r, d.position, d.scale);
    draw_model(ROCK_ROWS[d.row], 0, 128, 0);
    if (fx_paused()) return;
    // Rock 0 starts at x -1300 and gains 63 a frame, so after 21 steps it is just past the middle
    // at x 23, with z down from 2000 to 1286.
    d.position.x = int16_t(d.position.x + d.vx);
    d.position.y = int16_t(d.position.y + d.vy);
    d.position.z = int16_t(d.position.z + d.vz);
    d.angle_a = int16_t(d.angle_a + d.speed_a);
    d.angle_b = int16_t(d.angle_b + d.speed_b);
    fx_draw_advance(s, 66);
}

void fx_nanntoka_mark(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const psx_svector angles = {1024, d.angle_a, 0, 0};
    psx_matrix r;
    psx_rot_matrix_yxz(&angles, &r);
    place_in_view(r, d.position, d.scale);
    draw_model(ROW_MARK, 128, 0, 0);
    if (fx_paused()) return;
    // From x -200 the drift reaches the middle after 100 frames and stops there, while y and z
    // keep changing to the end.
    if (d.position.x < 0) d.position.x = int16_t(d.position.x + 2);
    d.position.y = int16_t(d.position.y - 3);
    d.position.z = int16_t(d.position.z + 80);
    // The turn starts a quarter circle off at -1024 and gains 17 on each of 60 frames, ending at
    // -4, almost square on.
    if (s.word1 <= 59) d.angle_a = int16_t(d.angle_a + d.speed_a);
    fx_draw_advance(s, 136);
}

// Returns null when no task could be added. Callers set only the fields that differ from zero, so
// they count on fx_add handing out a cleared record.
piece_data *add_piece(task_routine routine, psx_svector at, int16_t scale) {
    piece_data *p = fx_add<piece_data>(routine);
    if (p) {
        p->position = at;
        p->scale = scale;
    }
    return p;
}

void add_rock(psx_svector at, int16_t vx, int16_t vy, int16_t vz, int16_t sx, int16_t sy,
              int16_t scale, int16_t row) {
    if (piece_data *p = add_piece(fx_nanntoka_rock, at, scale)) {
        p->vx = vx, p->vy = vy, p->vz = vz;
        p->speed_a = sx, p->speed_b = sy;
        p->row = row;
    }
}

// ---- streaks

void emit_line(const psx_svector &head, const psx_svector &tail, const uint8_t *head_rgb) {
    // A line has two ends but the transform takes three vertices, so the tail is passed twice as
    // filler.
    psx_gte_set_vertices3(&head, &tail, &tail);
    psx_gte_project_vertices3();
    uint8_t *packet = psx_get_prim_buffer();
    std::memset(packet, 0, 20);
    packet[3] = 4;
    std::memcpy(packet + 4, head_rgb, 3);
    // 0x52 is a half-transparent line shaded between two colours, four words after the tag. It
    // runs from the streak's own colour at the head to nearly black (4, 3, 1) at the tail.
    packet[7] = 0x52;
    packet[12] = 4, packet[13] = 3, packet[14] = 1;
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
}

void draw_streaks(int32_t frame, int32_t paused) {
    psx_matrix eye;
    // With the identity as the transform, streak positions are already view space and the battle
    // camera has no part in them.
    psx_identity_matrix(&eye);
    psx_set_rot_matrix(&eye);
    psx_set_trans_matrix(&eye);
    psx_update_transform();
    for (int32_t i = 0; i < STREAKS_USED; i++) {
        streak &k = streaks[i];
        const int16_t age = k.position.pad;
        if (age == 0) continue;
        if (age < 10) {
            if (!paused) {
                k.position.x = int16_t(k.position.x + k.vx);
                k.position.y = int16_t(k.position.y + k.vy);
                k.position.z = int16_t(k.position.z + k.vz);
                k.position.pad = int16_t(age + 1);
            }
            continue;
        }
        const psx_svector head = {k.position.x, k.position.y, k.position.z, 0};
        // length is the share of the way back to the emitter in 4096ths, so 1024 puts the tail a
        // quarter of the way there. The products fit 32 bits: at worst about 32768 * 52768, or
        // 1.73 thousand million.
        const psx_svector tail = {int16_t(head.x + k.length * (EMITTER.x - head.x) / 4096),
                                  int16_t(head.y + k.length * (EMITTER.y - head.y) / 4096),
                                  int16_t(head.z + int32_t(k.length) * (EMITTER.z - head.z) / 4096),
                                  0};
        int16_t screen[2] = {};
        psx_rot_trans_pers(&head, screen, nullptr, nullptr);
        // A head at or behind the eye has no usable projection, so depth is tested along with the
        // screen bounds. A streak that fails gives its entry back for the next spawn.
        if (head.z <= 0 || screen[0] < -80 || screen[0] > 720 || screen[1] < -80 ||
            screen[1] > 400) {
            k.position.pad = 0;
            continue;
        }
        emit_line(head, tail, k.rgb);
        if (paused) continue;
        k.position.x = int16_t(k.position.x + k.vx);
        k.position.y = int16_t(k.position.y + k.vy);
        k.position.z = int16_t(k.position.z + k.vz);
        // A streak speeds up toward the viewer. At frame 100 a vz of -100 becomes -125 and then
        // -175, while a length of 100 grows to 100 + 50 + 3 = 153.
        k.vz = int16_t(k.vz + k.vz / 4);
        k.vz = int16_t(k.vz - frame / 2);
        k.length = int16_t(k.length + frame / 2 + k.length / 32);
    }
}

struct spawn_row {
    int16_t last, count, factor;
};
// Rows must stay sorted by last, because the first one that reaches the frame is used. Frame 99
// spawns 7 streaks of length 99, frame 100 spawns 10 of length 400.
constexpr spawn_row SPAWNS[] = {{99, 7, 1}, {139, 10, 4}, {159, 14, 8}, {215, 18, 17}};

void spawn_streaks(int32_t frame) {
    const spawn_row *row = nullptr;
    for (const spawn_row &r : SPAWNS)
        if (frame <= r.last) {
            row = &r;
            break;
        }
    if (!row) return;
    for (int32_t n = 0; n < row->count; n++) {
        streak *free = nullptr;
        for (int32_t i = 0; i < STREAKS_USED && !free; i++)
            if (streaks[i].position.pad == 0) free = &streaks[i];
        // With all 300 entries taken, the rest of this frame's streaks are dropped and none in
        // flight is replaced.
        if (!free) return;
        // x and y fall in -2730 to 2729 and z is never positive, so each streak heads sideways and
        // toward the viewer.
        const psx_vector raw = {host_rand() % 5460 - 2730, host_rand() % 5460 - 2730,
                                -(host_rand() % 4096)};
        psx_vector dir;
        psx_vector_normal(&raw, &dir);
        // Later streaks are faster: 145 to 314 at frame 30, 422 to 591 at frame 215. The
        // normalised direction uses 4096 as one, hence the divisions below.
        const int32_t speed = frame + frame / 2 + host_rand() % 170 + 100;
        *free = streak{};
        free->position = {EMITTER.x, EMITTER.y, EMITTER.z, 1};
        free->vx = int16_t(speed * dir.x / 4096);
        free->vy = int16_t(speed * dir.y / 4096);
        free->vz = int16_t(speed * dir.z / 4096);
        free->length = int16_t(row->factor * frame);
        // The low bits of the direction serve as a cheap random tint, 72 to 135 for red, with no
        // further random draws.
        free->rgb[0] = uint8_t((dir.x & 63) + 72);
        free->rgb[1] = uint8_t((dir.y & 63) + 74);
        free->rgb[2] = uint8_t((dir.z & 63) + 68);
    }
}

void fx_nanntoka_streaks(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t paused = fx_paused();
    draw_streaks(s.word1, paused);
    if (paused) return;
    // Spawning follows drawing, so a new streak first moves on the next frame. It stops at 215,
    // ten frames before the task's last, to let the screen empty.
    if (s.word1 >= 30 && s.word1 <= 215) spawn_streaks(s.word1);
    fx_draw_advance(s, 226);
}

// ---- tiles

void build_tiles(void) {
    const int32_t h = psx_get_geom_screen();
    for (int32_t i = 0; i < TILE_ROWS; i++)
        for (int32_t j = 0; j < TILE_COLUMNS; j++) {
            tile &t = tiles[i][j];
            // Column 0 has its centre at -156 and column 39 at 156, which spans 320 pixels in
            // steps of 8.
            t.x = int16_t(8 * j - 160 + 4);
            t.y = int16_t(8 * i - 120 + 4);
            t.z = int16_t(4 * h);
            t.spin = int16_t(host_rand() % 15);
            // Columns fly outward from the middle: -30 for column 0, 0 for column 20 and 29 for
            // column 39.
            t.vx = int16_t(2 * j - j / 2 - 30);
            const int32_t r = host_rand();
            // The upward throw is strongest in the top row, -48 to -51 against -8 to -11 in the
            // bottom one. The same random number also sets the speed toward the viewer, which is 0
            // for one remainder in five.
            t.vy = int16_t(2 * i - (r & 3) - 48);
            t.vz = int16_t(-(2 * (32 - i)) * (r % 5));
            t.spare = 0;
            // A texture coordinate has one byte, and 40 columns would need 320. The first 30
            // columns reach only 240, and the rest start again at 0 in the narrow layers.
            const int32_t u = j < 30 ? 8 * j : 8 * (j - 30);
            const int32_t v = j < 30 ? 8 * i : 8 * (i % 7);
            t.uv_a = uint32_t(u) | uint32_t(v) << 8;
            t.uv_b = uint32_t(u + 8) | uint32_t(v) << 8;
        }
    for (int32_t b = 0; b < 15; b++)
        for (int32_t a = 0; a < 3; a++) {
            spin_angle[b][a] = 0;
            // Each rotation has a wider range than the one before: -72 to 71 for the first, -744
            // to 743 for the last.
            spin_speed[b][a] = int16_t(host_rand() % (96 * b + 144) - (48 * b + 72));
        }
}

int32_t layer_of(int32_t i, int32_t j) {
    return j < 30 ? 0 : 1 + i / 7;
}

void emit_tile(const tile &t, prim_batch *texture) {
    psx_gte_set_vertices3(&TILE_CORNERS[0], &TILE_CORNERS[1], &TILE_CORNERS[2]);
    psx_gte_project_vertices3();
    int32_t flag = 0;
    psx_gte_store_flag(&flag);
    // These are the transform's depth-range and divide-overflow bits, raised when a corner is
    // behind the eye or too close to it. Such a tile is skipped before any packet is written.
    if (flag & 0x60000) return;
    psx_gte_set_vertex3(&TILE_CORNERS[3]);
    psx_gte_project_vertex3();
    uint8_t *packet = psx_get_prim_buffer();
    std::memset(packet, 0, 40);
    packet[3] = 9;
    // 128 is neutral brightness, so the tile shows the grabbed picture unchanged.
    packet[4] = packet[5] = packet[6] = 128;
    packet[7] = 0x2C;
    put_le16(packet + 12, uint16_t(t.uv_a));
    put_le16(packet + 20, uint16_t(t.uv_b));
    put_le16(packet + 28, uint16_t(t.uv_a + (8 << 8)));
    put_le16(packet + 36, uint16_t(t.uv_b + (8 << 8)));
    psx_bind_texture(0x2C >> 2, 4, texture);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(packet));
}

void fx_nanntoka_tiles(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t paused = fx_paused();
    psx_matrix spin[15];
    for (int32_t b = 0; b < 15; b++) {
        const psx_svector a = {spin_angle[b][0], spin_angle[b][1], spin_angle[b][2], 0};
        // The matrix is made before the angles advance. They start at 0, so on the first frame the
        // tiles lie flat and rebuild the grabbed picture.
        psx_rot_matrix(&a, &spin[b]);
        if (!paused)
            for (int32_t k = 0; k < 3; k++)
                spin_angle[b][k] = int16_t(spin_angle[b][k] + spin_speed[b][k]);
    }
    for (int32_t i = 0; i < TILE_ROWS; i++)
        for (int32_t j = 0; j < TILE_COLUMNS; j++) {
            tile &t = tiles[i][j];
            psx_matrix m = spin[t.spin % 15];
            m.t[0] = 4 * t.x, m.t[1] = 4 * t.y, m.t[2] = t.z;
            psx_set_rot_matrix(&m);
            psx_set_trans_matrix(&m);
            psx_update_transform();
            // A tile whose layer was not taken has no picture: it is not drawn.
            prim_batch *texture = fx_world.layer_object(layer_index[layer_of(i, j)]);
            if (texture) emit_tile(t, texture);
            if (paused) continue;
            t.x = int16_t(t.x + t.vx), t.y = int16_t(t.y + t.vy), t.z = int16_t(t.z + t.vz);
            t.vy = int16_t(t.vy + 5);
            // The speed toward the viewer dies away by a sixteenth a frame, -64 becoming -60,
            // while the line above adds a steady downward pull.
            t.vz = int16_t(t.vz - t.vz / 16);
        }
    fx_draw_advance(s, 31);
}

// ---- timeline

void fx_nanntoka_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (d.stage == 0 && f == 0) {
        if (piece_data *p = add_piece(fx_nanntoka_light, {-170, -130, 512, 0}, 0)) p->step = 163;
        d.stage = 1;
    } else if (d.stage == 1 && f == 23) {
        set_hidden_bits(1);
    } else if (d.stage == 1 && f == 24) {
        if (piece_data *p = add_piece(fx_nanntoka_star, {0, -1140, 19400, 0}, 3686)) {
            p->angle_b = 256, p->speed_b = 4, p->speed_a = 6;
        }
        if (piece_data *p = add_piece(fx_nanntoka_star, {0, -1120, 19100, 0}, 3481)) {
            p->speed_b = 3, p->speed_a = 4;
        }
        d.stage = 2;
    } else if (d.stage == 2 && f == 34) {
        add_rock({-1300, 100, 2000, 0}, 63, -11, -34, 32, 24, 512, 0);
    } else if (d.stage == 2 && f == 35) {
        add_rock({-1300, -100, 2200, 0}, 52, 3, -64, 20, 38, 500, 1);
    } else if (d.stage == 2 && f == 37) {
        add_rock({1300, 80, 1800, 0}, -39, -4, -22, 28, 36, 409, 2);
        d.stage = 3;
    } else if (d.stage == 3 && f == 90) {
        if (piece_data *p = add_piece(fx_nanntoka_mark, {-200, -40, 512, 0}, 2912)) {
            p->angle_a = -1024, p->speed_a = 17;
        }
        d.stage = 4;
    } else if (d.stage == 4 && f == 225) {
        set_hidden_bits(0);
        d.stage = 5;
    }
    if (f == HIT_FRAME)
        for (int16_t a = 0; a < TARGET_BITS; a++)
            if (nanntoka_targets & (1 << a)) queue_hit_event(a);
    if (f >= LAST_FRAME) {
        for (int32_t &i : layer_index)
            if (i != -1) {
                fx_world.free_layer(i);
                // Setting -1 along with the free keeps the tile task from looking up a layer that
                // has been given back.
                i = -1;
            }
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_nanntoka_setup(int32_t) {
    // Setup runs once: it ends its own task, then adds the timeline and the streaks. The tiles are
    // built here, long before the stars end and the tile task needs them.
    fx_end(fx_running_slot());
    fx_add<main_data>(fx_nanntoka_main);
    fx_add_task(fx_nanntoka_streaks);
    build_tiles();
    for (streak &k : streaks)
        k.position.pad = 0;
}

void begin_fx_nanntoka(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    nanntoka_cursor = psx_get_prim_buffer();
    load_fx_nanntoka();
    fx_add_task(fx_nanntoka_setup);
    nanntoka_targets = targets;
    layers_wanted = 1;
    play_effect_sound('!', 64, OPENING_SOUND, OPENING_SOUND_2);
}

} // namespace

// Read by the tests only, as is the next.
int32_t nanntoka_streaks_in_use(void) {
    int32_t n = 0;
    for (int32_t i = 0; i < STREAKS_USED; i++)
        n += streaks[i].position.pad != 0;
    return n;
}

// An index out of range answers -1, the same as a layer that is not held.
int32_t nanntoka_layer(int32_t i) {
    return i >= 0 && i < 4 ? layer_index[i] : -1;
}

void load_fx_nanntoka(void) {
    fx_load_module(&nanntoka_handle, "blue/nanntoka");
}

int32_t start_fx_nanntoka(uint16_t targets, int32_t actor) {
    // Cleared even when there are no targets, so the count of streaks in use reads 0 after a start
    // that does nothing.
    std::memset(streaks, 0, sizeof streaks);
    if (!fx_has_targets(targets)) return 0;
    begin_fx_nanntoka(targets, actor);
    return 0;
}
