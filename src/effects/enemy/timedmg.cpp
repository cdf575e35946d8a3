// The grabbed layer is kept until the mesh that draws it ends (the timeline's last frame
// comes ten frames earlier); the mesh draws nothing without it. Only the first target is
// warped and struck; a timeline that cannot be added strikes it at once.
#include "effects/enemy/timedmg.h"

#include <cstdint>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "graphics/render_layer.h"

// Warps the picture around the first target and lays spinning dials and clock hands over it. A
// tracking task projects the target's hit point to a screen centre each frame; the main timeline
// grabs the patch there, later adds the mesh, dials and hands, and queues the hit as it ends. The
// mesh redraws the patch by moving its grid offsets while the texture coordinates stay fixed. The
// centre, offsets and layer index are shared globals, so one run's state exists at a time. The
// layer belongs to the main timeline until a mesh takes it over.
render_object *timedmg_handle;
int32_t timedmg_layer = -1;
int16_t timedmg_centre[2];
int16_t timedmg_offset[TIMEDMG_RINGS][TIMEDMG_SPOKES][2];
int32_t timedmg_push[TIMEDMG_RINGS];

namespace {

constexpr int32_t SOUND = 385, PATCH = 120;
constexpr int16_t MAIN_LIFE = 40, PIECES_FRAME = 4, HIT_FRAME = 39, PIECE_LIFE = 45;
constexpr int32_t ROW_HANDS = 0, ROW_DIAL = 1;
constexpr int32_t CELLS = (TIMEDMG_RINGS - 1) * TIMEDMG_SPOKES;

// The corners point into timedmg_offset, so rewriting the offsets moves every quad that shares
// them. The 40 bytes are a console textured-quad packet: a 4-byte tag, then nine words of colour,
// code, positions and texture coordinates.
struct cell {
    int16_t *corner[4];
    uint8_t quad[40];
};
cell cells[CELLS];

float kept_z, kept_w = 1.0f;
int32_t mesh_holds_layer; // the mesh frees the layer when it ends
void *timedmg_cursor;
effect_sprite_draw dial_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw hands_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct point_data {
    psx_svector point; // words 2-5: the first target's hit joint
    int16_t pad[4];    // words 6-9
    int16_t target;    // word 10 (the timeline)
};
struct dial_data {
    int16_t pad[4];     // words 2-5
    psx_svector angles; // words 6-9
};

// How the picture's screen relates to camera space: the point where the view axis meets
// it and the pixels that one unit across spans at depth one unit (the focal length). Where
// the projection cannot tell, the console's own: its offset and its projection distance.
struct screen_frame {
    int32_t x, y, focal;
};
// Measures the projection by sending two points through it with an identity matrix. At depth h, a
// point h to the side lies one unit across per unit of depth, so its pixel distance from the axis
// point is the focal length. This replaces the current rotation and translation, so callers must
// set their own matrix afterwards.
screen_frame screen_of_camera(void) {
    const int32_t h = psx_get_geom_screen() > 0 ? psx_get_geom_screen() : 1;
    screen_frame out{};
    psx_get_geom_offset(&out.x, &out.y);
    out.focal = h;
    psx_matrix one{};
    psx_identity_matrix(&one);
    psx_set_rot_matrix(&one);
    psx_set_trans_matrix(&one);
    const psx_svector axis = {0, 0, int16_t(h), 0}, side = {int16_t(h), 0, int16_t(h), 0};
    int16_t a[2] = {int16_t(out.x), int16_t(out.y)}, b[2] = {a[0], a[1]};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers_float(&axis, a, &p, &flag);
    psx_rot_trans_pers_float(&side, b, &p, &flag);
    if (b[0] > a[0]) out = {a[0], a[1], b[0] - a[0]};
    return out;
}

// May be called repeatedly: the index goes back to -1, so a layer is given back once.
void free_layer(void) {
    if (timedmg_layer >= 0) fx_world.free_layer(timedmg_layer);
    timedmg_layer = -1;
    mesh_holds_layer = 0;
}

void grab_patch(void) {
    // Frees a layer left from an earlier run first, as its index would be overwritten below. If
    // the allocation fails, the index stays -1 and the mesh draws nothing.
    free_layer();
    render_layer_desc *desc = fx_world.alloc_layer ? fx_world.alloc_layer() : nullptr;
    if (!desc) return;
    desc->model_kind = RENDER_LAYER_NOTHING;
    desc->model = nullptr;
    desc->color_key = 1;
    desc->batch_kind = 12;
    desc->blend_mode = 4;
    // The patch starts one radius left of and above the centre, which is why the texture
    // coordinates are the rest offset plus the radius.
    desc->x = timedmg_centre[0] - TIMEDMG_RADIUS;
    desc->y = timedmg_centre[1] - TIMEDMG_RADIUS;
    desc->width = desc->height = PATCH + 1;
    desc->grab_source = 0;
    desc->x_step = desc->y_step = 1;
    timedmg_layer = desc->index;
}

void fx_timedmg_track(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    // A point the projection cannot place leaves the centre where it was.
    int16_t screen[2] = {timedmg_centre[0], timedmg_centre[1]};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers_float(&d.point, screen, &p, &flag);
    kept_z = psx_get_last_z();
    kept_w = psx_get_last_w();
    timedmg_clamp_centre(screen[0], screen[1]);
    // Once this is the last live task, the pieces have finished and the stage can brighten again.
    if (effect_tasks.live <= 1) {
        start_stage_dim(0, 4);
        fx_end(s);
    }
}

void fx_timedmg_mesh(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t a = s.word1;
    if (a >= PIECE_LIFE) {
        if (mesh_holds_layer) free_layer();
        fx_end(s);
        return;
    }
    int32_t d = 0, b = 0, c = 0;
    timedmg_warp(a, &d, &b, &c);
    // The push's projection in the console's own terms: the warp matrix (scale 4, at four
    // projection distances) takes an offset x pushed back by z to x h / (h + z) from the
    // centre, whatever the host's resolution.
    const int32_t h = psx_get_geom_screen() > 0 ? psx_get_geom_screen() : 1;
    // The outermost ring is not rewritten. It keeps its rest offsets, so the patch's rim stays
    // still while the inside moves.
    for (int32_t ring = 0; ring < TIMEDMG_RINGS - 1; ring++) {
        const int32_t c_ring = TIMEDMG_RADIUS * ring / 16;
        // The push is strongest in the middle. At full depth 1500, ring 0 has push 4096 and z
        // 1500, while ring 8, half-way out, has push 1024 and z 375. z is never negative and h is
        // at least 1, so the division below cannot be by zero.
        const int32_t z = d * timedmg_push[ring] / 4096;
        for (int32_t spoke = 0; spoke < TIMEDMG_SPOKES; spoke++) {
            const int32_t angle = 256 * spoke;
            int32_t dx = c_ring * psx_rsin(angle) / 4096 * h / (h + z);
            int32_t dy = c_ring * psx_rcos(angle) / 4096 * h / (h + z);
            if (c) {
                const int32_t r = psx_sqrt(dx * dx + dy * dy);
                // A ripple along the radius: c is at most 512, so an offset changes by up to an
                // eighth. The phase is 100 * r - 512 * a, so a full wave is about 41 pixels long
                // and its crests move outwards by about 5 pixels a frame.
                const int32_t k = c * psx_rsin(b + 100 * r) / 4096 + 4096;
                dx = dx * k / 4096;
                dy = dy * k / 4096;
            }
            timedmg_offset[ring][spoke][0] = int16_t(dx);
            timedmg_offset[ring][spoke][1] = int16_t(dy);
        }
    }
    prim_batch *picture = timedmg_layer >= 0 && fx_world.layer_object
                              ? fx_world.layer_object(timedmg_layer)
                              : nullptr;
    if (picture)
        for (cell &q : cells) {
            // Just the positions follow the centre; the texture coordinates stay as built, so the
            // grabbed picture travels with the target.
            for (int32_t k = 0; k < 4; k++) {
                put_le16(q.quad + 8 + 8 * k, uint16_t(timedmg_centre[0] + q.corner[k][0]));
                put_le16(q.quad + 10 + 8 * k, uint16_t(timedmg_centre[1] + q.corner[k][1]));
            }
            psx_set_2d(0.9f, kept_w);
            psx_bind_texture(11, 4, picture);
            psx_bind_texture(11, 1, picture);
            fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(q.quad));
        }
    // Counted even when there was no picture to draw, so the task still reaches its end; a pause
    // redraws the same frame.
    if (!fx_paused()) s.word1++;
}

// A dial's or the hands' frame: its record coloured and the dials' radius; 0, with the task
// ended, once its 45 frames are over.
int32_t piece_frame(task_slot &s, effect_sprite_draw &record, int32_t *radius) {
    if (s.word1 >= PIECE_LIFE) {
        fx_end(s);
        return 0;
    }
    int32_t c = 0;
    timedmg_dial(s.word1, &c, radius);
    record.r = record.g = record.b = uint8_t(c < 0 ? 0 : c > 255 ? 255 : c);
    return 1;
}

void fx_timedmg_dial(int32_t) {
    task_slot &s = fx_running_slot();
    dial_data &d = slot_data<dial_data>(s);
    const int32_t b = s.word1;
    int32_t radius = 0;
    if (!piece_frame(s, dial_sprite, &radius)) return;
    const int32_t h = psx_get_geom_screen() > 0 ? psx_get_geom_screen() : 1;
    const int32_t depth = h * 5 / 2;
    psx_matrix frame{};
    psx_rot_matrix_yxz(&d.angles, &frame);
    frame.t[2] = depth;
    // The ring is projected onto the picture (640 x 480) and each dial stands at that point
    // less the picture's centre, moved by five times the centre's offset in the console's
    // 320 x 240 screen, at the ring's depth.
    const int32_t shift_x = 5 * (timedmg_centre[0] / 2 - 160) - 320;
    const int32_t shift_y = 5 * (timedmg_centre[1] / 2 - 120) - 240;
    for (int32_t p = 0; p < 16; p++) {
        // Sixteen dials stand on a circle whose height waves four times around: at radius 1000, y
        // runs 0, 125, 0, -125 and repeats.
        const psx_svector at = {int16_t(radius * psx_rsin(256 * p) / 4096),
                                int16_t(radius * psx_rsin(1024 * p) / 32768),
                                int16_t(radius * psx_rcos(256 * p) / 4096), 0};
        // Set again for each dial, because the sprite's own matrix below replaces the ring's.
        psx_set_rot_matrix(&frame);
        psx_set_trans_matrix(&frame);
        int16_t sxy[2] = {0, 0};
        int32_t pz = 0, flag = 0;
        psx_rot_trans_pers_float(&at, sxy, &pz, &flag);
        psx_matrix m{};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = 512;
        m.t[0] = sxy[0] + shift_x;
        m.t[1] = sxy[1] + shift_y;
        m.t[2] = depth;
        psx_set_rot_matrix(&m);
        psx_set_trans_matrix(&m);
        limit_draw_sprite(&dial_sprite, timedmg_handle, ROW_DIAL, 0, &timedmg_cursor);
    }
    if (fx_paused()) return;
    // The spin stops at frame 35, the same frame from which timedmg_dial makes the radius shoot
    // outwards.
    if (b < 35) {
        d.angles.x = int16_t(d.angles.x + 16);
        d.angles.y = int16_t(d.angles.y + 192);
        d.angles.z = int16_t(d.angles.z + 64);
    }
    s.word1++;
}

void draw_hand(int32_t angle, const psx_vector &scale, const screen_frame &screen) {
    psx_matrix m{};
    const psx_svector angles = {0, 0, int16_t(angle), 0};
    psx_rot_matrix_yxz(&angles, &m);
    psx_scale_matrix(&m, &scale);
    const int32_t depth = 2 * (psx_get_geom_screen() > 0 ? psx_get_geom_screen() : 1);
    // The projection run backwards: a point at x shows x * focal / depth pixels from the axis, so
    // the pixel distance is multiplied by depth / focal to land on the centre.
    m.t[0] = (timedmg_centre[0] - screen.x) * depth / screen.focal;
    m.t[1] = (timedmg_centre[1] - screen.y) * depth / screen.focal;
    m.t[2] = depth;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    limit_draw_sprite(&hands_sprite, timedmg_handle, ROW_HANDS, 0, &timedmg_cursor);
}

void fx_timedmg_hands(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t b = s.word1;
    int32_t radius = 0;
    if (!piece_frame(s, hands_sprite, &radius)) return;
    const screen_frame screen = screen_of_camera();
    // One hand turns a sixteenth of a circle a frame, a full turn in 16 frames. The other turns at
    // a twelfth of that rate, as on a clock face, and is three quarters as long.
    draw_hand(256 * b, {512, 512, 512}, screen);
    draw_hand(256 * b / 12, {512, 384, 512}, screen);
    if (!fx_paused()) s.word1++;
}

void fx_timedmg_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(1024, 4);
        grab_patch();
    }
    if (f == PIECES_FRAME) {
        // Ownership passes on only if the mesh was really added. Otherwise the flag stays 0 and
        // this timeline frees the layer at its hit frame.
        if (fx_add_task(fx_timedmg_mesh)) mesh_holds_layer = timedmg_layer >= 0;
        for (int32_t i = 0; i < 4; i++)
            if (dial_data *p = fx_add<dial_data>(fx_timedmg_dial))
                p->angles = {0, 0, int16_t(512 * i), 0};
        fx_add_task(fx_timedmg_hands);
        play_effect_sound(' ', pan_of_point(&d.point), SOUND);
    }
    if (f == HIT_FRAME) {
        queue_hit_event(d.target);
        // The mesh still draws the layer for ten frames: it gives it back itself.
        if (!mesh_holds_layer) free_layer();
        fx_end(s);
        return;
    }
    s.word1++;
}

void begin_fx_timedmg(uint16_t targets, int32_t) {
    if (!fx_has_targets(targets)) return;
    const int16_t first = int16_t(fx_first_target(targets));
    psx_svector point{};
    limit_hit_point(first, &point);
    fx_timedmg_build_mesh();
    // The middle of the view serves as a starting centre, so the grab has a valid place even if
    // the tracking task cannot be added.
    timedmg_clamp_centre((fx_view.x + fx_view.right) / 2, (fx_view.y + fx_view.bottom) / 2);
    if (point_data *p = fx_add<point_data>(fx_timedmg_track)) p->point = point;
    point_data *p = fx_add<point_data>(fx_timedmg_main);
    if (!p) {
        limit_strike_now(first);
        return;
    }
    p->point = point;
    p->target = first;
}

} // namespace

void fx_timedmg_build_mesh(void) {
    for (int32_t a = 0; a < TIMEDMG_RINGS; a++) {
        const int32_t c = TIMEDMG_RADIUS * a / 16;
        const int32_t k = (TIMEDMG_RADIUS - c) * 4096 / TIMEDMG_RADIUS;
        timedmg_push[a] = k * k / 4096;
        for (int32_t i = 0; i < TIMEDMG_SPOKES; i++) {
            timedmg_offset[a][i][0] = int16_t(c * psx_rsin(256 * i) / 4096);
            timedmg_offset[a][i][1] = int16_t(c * psx_rcos(256 * i) / 4096);
        }
    }
    for (int32_t i = 0; i < TIMEDMG_RINGS - 1; i++)
        for (int32_t j = 0; j < TIMEDMG_SPOKES; j++) {
            cell &q = cells[i * TIMEDMG_SPOKES + j];
            // The last spoke joins back to the first, closing the ring.
            const int32_t next = (j + 1) % TIMEDMG_SPOKES;
            q.corner[0] = timedmg_offset[i][j];
            q.corner[1] = timedmg_offset[i][next];
            q.corner[2] = timedmg_offset[i + 1][j];
            q.corner[3] = timedmg_offset[i + 1][next];
            std::memset(q.quad, 0, sizeof q.quad);
            q.quad[3] = 9;
            q.quad[4] = q.quad[5] = q.quad[6] = 128;
            q.quad[7] = 0x2c;
            for (int32_t k = 0; k < 4; k++) {
                // Taken from the rest offsets, so an offset of -radius reads texel 0 and +radius
                // reads twice the radius.
                q.quad[12 + 8 * k] = uint8_t(q.corner[k][0] + TIMEDMG_RADIUS);
                q.quad[13 + 8 * k] = uint8_t(q.corner[k][1] + TIMEDMG_RADIUS);
            }
            put_le16(q.quad + 22, 268);
        }
}

int32_t clamped(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

void timedmg_clamp_centre(int32_t x, int32_t y) {
    // Keeping the centre one radius inside the view keeps the whole patch within the picture.
    timedmg_centre[0] =
        int16_t(clamped(x, fx_view.x + TIMEDMG_RADIUS, fx_view.right - TIMEDMG_RADIUS));
    timedmg_centre[1] =
        int16_t(clamped(y, fx_view.y + TIMEDMG_RADIUS, fx_view.bottom - TIMEDMG_RADIUS));
}

// The push d grows to 1500 over frames 0-10, holds until 15, then drops (1200 at 16, 300 at 19)
// while the ripple c rises in its place to 512 at 20. From 35 the ripple dies away, reaching 52 at
// frame 44. The caller ends at 45, where c would be 0; later frames would turn it negative.
void timedmg_warp(int32_t a, int32_t *d, int32_t *b, int32_t *c) {
    *d = *b = *c = 0;
    if (a < 10) {
        *d = 1500 * a / 10;
    } else if (a < 15) {
        *d = 1500;
    } else if (a < 20) {
        *d = (22500 - 1500 * a) / 5 + 1500;
        *b = -512 * a;
        *c = 512 * (a - 15) / 5;
    } else if (a < 35) {
        *b = -512 * a;
        *c = 512;
    } else {
        *b = -512 * a;
        *c = (17920 - 512 * a) / 10 + 512;
    }
}

// Colour and radius grow together for ten frames, hold at 128 and 1000, then part: by frame 44 the
// colour has sunk to 13 while the radius has reached 4600, so the dials fly apart as they darken.
void timedmg_dial(int32_t b, int32_t *colour, int32_t *radius) {
    if (b < 10) {
        *colour = 128 * b / 10;
        *radius = 1000 * b / 10;
    } else if (b < 35) {
        *colour = 128;
        *radius = 1000;
    } else {
        *colour = (4480 - 128 * b) / 10 + 128;
        *radius = 4000 * (b - 35) / 10 + 1000;
    }
}

void load_fx_timedmg(void) {
    fx_load_module(&timedmg_handle, "SPECIAL/TIMEDMG");
}

int32_t start_fx_timedmg(uint16_t targets, int32_t actor) {
    load_fx_timedmg();
    begin_fx_timedmg(targets, actor);
    return 0;
}
