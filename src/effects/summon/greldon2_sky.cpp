// The sky and the attack of the second form's summon: the high sky, the mask before the
// eye, the sliding sheets over a blue strip and the light lines while the ground rises;
// the low sky, the blue backdrop and the horizon glow; the orbs, the flash and the turning
// rays at the breath point, the beam with its rings, the rocks flung at the breath point,
// and the second flash high above with its rain of rocks and its yellow rays.
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/greldon2.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

constexpr uint8_t FILLED_RECT = 0x60, GOURAUD_QUAD_SEMI = 0x3a, GOURAUD_TRI_SEMI = 0x32;
// Colours are packed with red in the low byte, so 0x802000 is red 0, green 32, blue 128.
constexpr uint32_t TILE_BLUE = 0x802000, STRIP_BLUE = 0x804000, WHITE = 0xffffff, GREY = 0x808080;

// Each record is shared by all running slots of its task, so whatever differs between slots, such
// as the model or a changing fade, is written into it just before the draw.
effect_model_draw high_sky_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw sheet_a_record = {nullptr, 0x80, 0, 0, 0x20, 0};
effect_model_draw sheet_b_record = {nullptr, 0x88, 0, 0, 0x20, 0};
effect_model_draw mask_record = {nullptr, 0xa8, 0, 0, 0x40, 0};
effect_model_draw line_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw low_sky_record = {nullptr, 0x80, 0, 0, 0x20, 0};
effect_model_draw shadow_record = {nullptr, 0x88, 0, 0, 0x40, 0};
effect_model_draw flash_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw beam_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw ring_record = {nullptr, 0x88, 0, 0, 0x20, 0};
effect_model_draw burst_record = {nullptr, 0x80, 0, 0, 0x20, 0};
effect_model_draw high_flash_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw falling_record = {nullptr, 0x80, 0, 0, 0x20, 0};
effect_sprite_draw orb_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// In these matrices 4096 stands for one, so 26624 scales the model 6.5 times. Negative y is up:
// the sky hangs 20000 units above the origin.
const psx_matrix HIGH_SKY = {{{26624, 0, 0}, {0, 26624, 0}, {0, 0, 26624}}, {0, -20000, 0}};
const psx_matrix SHADOW = {{{16384, 0, 0}, {0, 16384, 0}, {0, 0, 16384}}, {0, 5000, 0}};
const psx_svector RAY_TRIANGLE[3] = {{0, 0, 0, 0}, {-50, 400, 0, 0}, {50, 400, 0, 0}};
// The middle, top and bottom heights of the glow, in that order: the top lies 1500 units above the
// middle and the bottom 1200 below it. The horizon task uses just their projected y.
const psx_svector HORIZON[3] = {{0, 1428, 9000, 0}, {0, -72, 9000, 0}, {0, 2628, 9000, 0}};
const psx_svector HIGH_POINT = {-5000, -20000, 0, 0};

// The backdrop's colours as the horizon task leaves them (0x00BBGGRR).
uint32_t tile_colour, glow_colour;
// Kept between frames: the mask task rewrites three cells, and the rest stay as
// fx_greldon2_reset_packets left them.
psx_matrix mask_matrix;
// Scratch shared by the orbs and both flashes. Each fills it right before drawing, so nothing may
// rely on its value from an earlier draw.
psx_matrix point_matrix;

// ---- drawing

void draw_with(effect_model_draw &record, int32_t row, const psx_matrix &m) {
    // A negative row keeps the model already in the record; the shadow uses this, since its model
    // comes from fx_world and not from the summon's set.
    if (row >= 0) record.model = render_object_get_model(row, greldon2.set);
    summon_load_matrix(&m);
    // The draw returns the advanced packet cursor, which must be stored back so that the next
    // model continues from there.
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 0, effect_cursor_cell));
}

// VE x (rotation of the angles, the translation, scaled by (sx, sy, sz)).
psx_matrix placed(const psx_svector &angles, const psx_svector &at, int32_t sx, int32_t sy,
                  int32_t sz, const psx_matrix *frame = nullptr) {
    psx_matrix own, m;
    psx_rot_matrix_yxz(&angles, &own);
    own.t[0] = at.x, own.t[1] = at.y, own.t[2] = at.z;
    const psx_vector scale = {sx, sy, sz};
    psx_scale_matrix(&own, &scale);
    // With a frame the result is view x frame x own, so position and angles are read in that
    // frame's axes. The product is built in m and copied back, which keeps source and destination
    // apart.
    if (frame) {
        psx_comp_matrix(frame, &own, &m);
        own = m;
    }
    psx_comp_matrix(&greldon2.view_effect, &own, &m);
    return m;
}

// Sets the colour that depth cueing blends towards. It is shared state, so tasks that fade set it
// again before they draw.
void far_black(void) {
    psx_set_far_color(0, 0, 0);
}

// Blends a packed colour towards the far colour: p = 0 keeps it and p = 4096 gives the far colour
// itself. Call far_black first to fade to black.
uint32_t cue(uint32_t rgb, int32_t p) {
    const uint8_t in[3] = {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)};
    uint8_t out[3];
    psx_depth_cue(in, p, out);
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16;
}

// A filled rectangle over the view at the 2-D depth given.
void draw_tile(uint32_t rgb, int32_t x, int32_t y, int32_t w, int32_t h, float depth) {
    // Room for the recorder, which reads a tile as three points.
    uint8_t p[24] = {};
    // The length counts the words after the tag: colour with code, position, and size make 3.
    p[3] = 3;
    p[4] = uint8_t(rgb), p[5] = uint8_t(rgb >> 8), p[6] = uint8_t(rgb >> 16);
    p[7] = FILLED_RECT;
    const int16_t place[4] = {int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
    // Writes x, y, w and h as little-endian halfwords. Going through uint16_t keeps the bit
    // pattern of a negative coordinate.
    for (int32_t k = 0; k < 4; k++) {
        p[8 + 2 * k] = uint8_t(place[k]);
        p[9 + 2 * k] = uint8_t(uint16_t(place[k]) >> 8);
    }
    psx_set_2d(depth, 1.0f);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

// Packs x into the low half and y into the high half. The uint16_t casts stop a negative x from
// spilling its sign into y: (-1, 2) becomes 0x0002ffff.
uint32_t packed(int32_t x, int32_t y) {
    return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

// A band of the horizon: colours and screen y by corner pairs (top pair, bottom pair).
void draw_band(uint32_t top, int32_t top_y, uint32_t bottom, int32_t bottom_y) {
    fx_packet p;
    const int32_t x0 = fx_view.x, x1 = fx_view.x + fx_view.width;
    const uint32_t rgb[4] = {top, top, bottom, bottom};
    const uint32_t xy[4] = {packed(x0, top_y), packed(x1, top_y), packed(x0, bottom_y),
                            packed(x1, bottom_y)};
    fx_fill_gouraud_quad(&p, GOURAUD_QUAD_SEMI, rgb, xy);
    // Four colour words and four position words make the length 8.
    reinterpret_cast<uint8_t *>(&p)[3] = 8;
    // Slightly nearer than the 0.99999 used for the tiles, so the bands lie over the backdrop but
    // behind nearer things.
    psx_set_2d(0.9999f, 1.0f);
    fx_draw_prim(&p.head);
}

// The wedge of a ray about the centre's screen point, its width d, its tip white and its
// other corners in the colour given.
void draw_ray(const psx_svector &centre, const psx_svector &angles, int32_t d, uint32_t side) {
    summon_load_matrix(&greldon2.view_effect);
    psx_update_transform();
    int16_t screen[2] = {};
    int32_t depth = 0, flag = 0;
    // First pass: project the centre through the view to find where on the screen the ray starts.
    psx_rot_trans_pers(&centre, screen, &depth, &flag);
    int32_t ofx = 0, ofy = 0;
    psx_get_geom_offset(&ofx, &ofy);
    psx_matrix m;
    psx_rot_matrix_yxz(&angles, &m);
    // Second pass: place the wedge in screen space. Projection adds the geometry offset again, so
    // it is taken off here, and a depth equal to the projection distance makes one model unit one
    // pixel.
    m.t[0] = screen[0] - ofx, m.t[1] = screen[1] - ofy, m.t[2] = psx_get_geom_screen();
    // Scales the width alone: d = 4096 keeps the base corners 50 units either side, d = 2048
    // brings them to 25, and d = 0 collapses the wedge to a line. Its length stays 400.
    const psx_vector scale = {d, 4096, 4096};
    psx_scale_matrix(&m, &scale);
    summon_load_matrix(&m);
    psx_update_transform();
    uint32_t sxy[3] = {};
    psx_rot_average3_sxy(&RAY_TRIANGLE[0], &RAY_TRIANGLE[1], &RAY_TRIANGLE[2], &sxy[0], &sxy[1],
                         &sxy[2], nullptr, &flag);
    uint8_t *p = psx_get_prim_buffer();
    // 28 bytes are the tag word plus three pairs of colour and position, which also gives the
    // length of 6 words below.
    std::memset(p, 0, 28);
    p[3] = 6;
    const uint32_t colours[3] = {GREY, side, side};
    // Colours land at bytes 4, 12 and 20 and positions at 8, 16 and 24. The loop leaves byte 7
    // alone, because the primitive code goes there.
    for (int32_t k = 0; k < 3; k++) {
        uint8_t *c = p + 4 + 8 * k;
        c[0] = uint8_t(colours[k]), c[1] = uint8_t(colours[k] >> 8),
        c[2] = uint8_t(colours[k] >> 16);
        std::memcpy(p + 8 + 8 * k, &sxy[k], 4);
    }
    p[7] = GOURAUD_TRI_SEMI;
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

// ---- task records

struct line_data {
    psx_svector position;
    psx_svector angles;
    int16_t scale;
    int16_t birth;
};

// An orb's velocity is fixed when it spawns, so it heads for where the breath point was at that
// moment even if the point moves later.
struct orb_data {
    psx_svector position;
    int16_t speed[3];
    int16_t scale;
};

// Used by both kinds of ray. The lower rays turn by `turn` each frame, while the high rays hold
// their angle and use `birth` to end together.
struct ray_data {
    psx_svector centre;
    psx_svector angles;
    int16_t size;
    int16_t turn;
    int16_t birth;
};

struct ring_data {
    psx_svector position;
    psx_svector angles;
};

// Each burst rock keeps its own spin and size.
struct burst_data {
    psx_svector position;
    int16_t speed[3];
    // Added to the x and z speeds each frame; y has no such term and just decays.
    int16_t pull[2]; // x, z
    int16_t kind;
    int16_t angles[3];
    int16_t scale;
};

struct falling_data {
    int16_t kind;
    int16_t x, y, z;
    int16_t speed;
    int16_t scale;
    // Angles in 1/256 turns, multiplied by 16 to reach the 4096-unit turn, so byte wrap-around is
    // a seamless full turn.
    uint8_t angles[3];
    uint8_t pad;
};

// Draw, then advance unless paused; 1 when it advanced.
int32_t advance(task_slot &s) {
    // word1 is the task's age in frames. Holding it during a pause freezes every value worked out
    // from it, while the drawing goes on.
    if (fx_paused()) return 0;
    s.word1++;
    return 1;
}

// ---- the sky while the ground rises

void fx_greldon2_line(int32_t) {
    task_slot &s = fx_running_slot();
    line_data &d = slot_data<line_data>(s);
    const int32_t f = s.word1;
    if (f >= 25) {
        fx_end(s);
        return;
    }
    // Fades in over frames 0 to 9, is fully lit for 10 to 14 and fades out from 15. At f = 5 the
    // fade is 4096 - 2048 = 2048, halfway.
    line_record.fade = int16_t(f <= 9 ? 4096 - f * 4096 / 10 : f <= 14 ? 0 : (f - 15) * 4096 / 10);
    const psx_matrix m = placed(d.angles, d.position, d.scale, 8192, 8192);
    far_black();
    draw_with(line_record, GRELDON2_ROW_LINE, m);
    if (advance(s) && s.word1 + d.birth > 69) fx_end(s);
}

// ---- the breath

void fx_greldon2_orb(int32_t) {
    task_slot &s = fx_running_slot();
    orb_data &d = slot_data<orb_data>(s);
    const int32_t f = s.word1;
    if (f >= 20) {
        fx_end(s);
        return;
    }
    uint32_t colour = GREY;
    // The orb brightens from black over ten frames: at f = 0 the blend is 4096, all black, and at
    // f = 5 it is 2048, about half the grey.
    if (f <= 9) {
        far_black();
        colour = cue(GREY, 4096 - f * 4096 / 10);
    }
    orb_record.r = uint8_t(colour), orb_record.g = uint8_t(colour >> 8);
    orb_record.b = uint8_t(colour >> 16);
    fx_greldon2_point_matrix(d.position, d.scale, 0, &point_matrix);
    summon_draw_sprite(&orb_record, GRELDON2_ROW_ORB, greldon2.set);
    if (!advance(s)) return;
    d.position.x = int16_t(d.position.x + d.speed[0]);
    d.position.y = int16_t(d.position.y + d.speed[1]);
    d.position.z = int16_t(d.position.z + d.speed[2]);
}

void fx_greldon2_ray(int32_t) {
    task_slot &s = fx_running_slot();
    ray_data &d = slot_data<ray_data>(s);
    const int32_t f = s.word1;
    if (f >= 15) {
        fx_end(s);
        return;
    }
    // The width opens over five frames, holds for five and closes over five. For size 4096, f = 2
    // gives 1638, frames 5 to 9 give 4096 and f = 14 gives 820.
    const int32_t w = f <= 4   ? (f * 4096 / 5) * d.size >> 12
                      : f <= 9 ? d.size
                               : d.size * (4096 - (f - 10) * 4096 / 5) >> 12;
    draw_ray(d.centre, d.angles, w, 0x808040);
    if (advance(s)) d.angles.z = int16_t(d.angles.z + d.turn);
}

void fx_greldon2_high_ray(int32_t) {
    task_slot &s = fx_running_slot();
    ray_data &d = slot_data<ray_data>(s);
    const int32_t f = s.word1;
    if (f >= 10) {
        fx_end(s);
        return;
    }
    // Opens for five frames, peaks at f = 5 with the full size, then narrows to about a fifth at f
    // = 9.
    const int32_t k = f <= 4 ? f * 4096 / 5 : 4096 - (f - 5) * 4096 / 5;
    draw_ray(d.centre, d.angles, d.size * k >> 12, 0x208080);
    // Caps age plus birth at 39, so rays born late are cut short and all are gone with the
    // spawner's 40 frames. One born at 35 ends after five frames, one born at 39 after a single
    // frame.
    if (advance(s) && s.word1 + d.birth > 39) fx_end(s);
}

void fx_greldon2_beam_ring(int32_t) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    const int32_t f = s.word1;
    if (f >= 10) {
        fx_end(s);
        return;
    }
    // One eased value drives both growth and fade: e = 0 gives size 1024 with no fade, and e =
    // 4096 gives size 2048 fully faded.
    const int32_t e = ease_curve(f * 4096 / 10, 511, CAMERA_EASE_BLEND);
    const int32_t size = (e * 1024 >> 12) + 1024;
    ring_record.fade = int16_t(e);
    // The ring is placed in the beam's tilted frame, so its z position runs along the beam.
    const psx_matrix m = placed(d.angles, d.position, size, size, size, &greldon2.tilt);
    far_black();
    draw_with(ring_record, GRELDON2_ROW_RING, m);
    if (advance(s)) d.angles.z = int16_t(d.angles.z + 128);
}

void fx_greldon2_burst_rock(int32_t) {
    task_slot &s = fx_running_slot();
    burst_data &d = slot_data<burst_data>(s);
    const int32_t f = s.word1;
    if (f >= 30) {
        fx_end(s);
        return;
    }
    burst_record.fade = int16_t(f <= 19 ? 0 : (f - 20) * 4096 / 10);
    const psx_svector angles = {d.angles[0], d.angles[1], d.angles[2], 0};
    const psx_matrix m = placed(angles, d.position, d.scale, d.scale, d.scale);
    far_black();
    draw_with(burst_record, GRELDON2_ROCK_ROWS[d.kind], m);
    if (fx_paused()) return;
    // The position moves by the old speed before the speed is updated.
    d.position.x = int16_t(d.position.x + d.speed[0]);
    d.position.y = int16_t(d.position.y + d.speed[1]);
    d.position.z = int16_t(d.position.z + d.speed[2]);
    // Speed keeps 3968/4096, about 97 percent, and then takes the pull, which opposes the launch
    // direction. A speed of 400 with a pull of -80 goes 307, 217, 130, 45, -37, so the rock curves
    // back on x and z after five updates.
    d.speed[0] = int16_t((d.speed[0] * 3968 >> 12) + d.pull[0]);
    d.speed[1] = int16_t(d.speed[1] * 3968 >> 12);
    d.speed[2] = int16_t((d.speed[2] * 3968 >> 12) + d.pull[1]);
    const int32_t spin = ease_curve(f * 4096 / 30, -736, CAMERA_EASE_BLEND);
    d.angles[0] = int16_t(d.angles[0] + (spin * 786 >> 12));
    d.angles[2] = int16_t(d.angles[2] + (spin * 37 >> 12));
    s.word1++;
}

void fx_greldon2_falling_rock(int32_t) {
    task_slot &s = fx_running_slot();
    falling_data &d = slot_data<falling_data>(s);
    const psx_svector angles = {int16_t(d.angles[0] * 16), int16_t(d.angles[1] * 16),
                                int16_t(d.angles[2] * 16), 0};
    // The slot keeps x without the slant; the offset for the current height is added just for
    // drawing, so it doesn't accumulate.
    const psx_svector at = {int16_t(d.x + fx_greldon2_slant(d.y)), d.y, d.z, 0};
    const psx_matrix m = placed(angles, at, d.scale, d.scale, d.scale);
    draw_with(falling_record, GRELDON2_ROCK_ROWS[d.kind], m);
    if (fx_paused()) return;
    d.y = int16_t(d.y + d.speed);
    // y grows downwards from -20000, and reaching 0 ends the rock before it is drawn there.
    if (d.y >= 0) {
        fx_end(s);
        return;
    }
    // Drag of 4032/4096 plus 60 a frame: from rest the speed goes 60, 119 and on towards a limit
    // of about 3840, so a step past the end test can't overflow y.
    d.speed = int16_t((d.speed * 4032 >> 12) + 60);
    d.angles[0] = uint8_t(d.angles[0] + 1);
    d.angles[1] = uint8_t(d.angles[1] + 8);
    d.angles[2] = uint8_t(d.angles[2] + 16);
    s.word1++;
}

// A spawner of `life` frames: nothing at all while paused; ends at its last frame.
int32_t spawner_frame(task_slot &s, int32_t life) {
    // Both the paused and the ended case give -1, so callers just return. On any other frame the
    // caller must raise word1 itself after spawning, or the spawner would never end.
    if (fx_paused()) return -1;
    if (s.word1 >= life) {
        fx_end(s);
        return -1;
    }
    return s.word1;
}

} // namespace

// Must run before the mask and horizon tasks. The horizon draws with these colours from its first
// frame without setting them, and the mask takes its translation and zero cells from here.
void fx_greldon2_reset_packets(void) {
    tile_colour = TILE_BLUE;
    glow_colour = WHITE;
    mask_matrix = {{{3840, 0, 0}, {0, 0, -2000}, {0, 3840, 0}}, {0, -592, 768}};
}

void fx_greldon2_high_sky(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 45) {
        fx_end(s);
        return;
    }
    // Fully lit for 15 frames, then fades over 30: f = 30 gives 2048.
    high_sky_record.fade = int16_t(f < 15 ? 0 : (f - 15) * 4096 / 30);
    psx_matrix m;
    psx_comp_matrix(&greldon2.view_effect, &HIGH_SKY, &m);
    far_black();
    draw_with(high_sky_record, GRELDON2_ROW_HIGH_SKY, m);
    advance(s);
}

// The mask stands before the eye (no view in its matrix) and widens.
void fx_greldon2_mask(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 100) {
        fx_end(s);
        return;
    }
    int32_t side = 3840, depth = -2000;
    // Holds its first size for ten frames, then grows over 90. At f = 55, c is 2048, so side is
    // 4800 and depth is -2500.
    if (f >= 10) {
        const int32_t c = (f - 10) * 4096 / 90;
        side = (c * 1920 >> 12) + 3840;
        depth = -((c * 1000 >> 12) + 2000);
    }
    mask_matrix.m[0][0] = mask_matrix.m[2][1] = int16_t(side);
    mask_matrix.m[1][2] = int16_t(depth);
    draw_with(mask_record, GRELDON2_ROW_MASK, mask_matrix);
    advance(s);
}

void fx_greldon2_sky_sheets(int32_t) {
    task_slot &s = fx_running_slot();
    greldon2_sheets_data &d = slot_data<greldon2_sheets_data>(s);
    const int32_t f = s.word1;
    // The strip is 160 scaled pixels wide and centred in the view, except on frame 15, when it
    // fills the whole width for that single frame.
    int32_t x = fx_view.x + (fx_view.width - 160 * fx_view.scale) / 2, w = 160 * fx_view.scale;
    if (f == 15) x = fx_view.x, w = fx_view.width;
    if (f >= 85) {
        fx_end(s);
        return;
    }
    sheet_a_record.fade = sheet_b_record.fade = int16_t(f < 30 ? 4096 - f * 4096 / 30 : 0);
    const int32_t e = ease_curve(f * 4096 / 85, 448, CAMERA_EASE_BLEND);
    // x slides from 9600 outwards to 30000 as the curve goes from 0 to 4096, which still fits 16
    // bits. The mirrored sheets use the negated x and turn the other way.
    d.position[0] = int16_t((e * 20400 >> 12) + 9600);
    const psx_svector at = {d.position[0], d.position[1], d.position[2], 0};
    const psx_svector mirrored = {int16_t(-at.x), at.y, at.z, 0};
    far_black();
    const struct {
        effect_model_draw &record;
        int32_t row, turn, scale;
        const psx_svector &at;
    } sheets[] = {{sheet_a_record, GRELDON2_ROW_SKY_SHEET_A, 24 * f, d.scale, at},
                  {sheet_a_record, GRELDON2_ROW_SKY_SHEET_A, -24 * f, d.scale, mirrored},
                  {sheet_b_record, GRELDON2_ROW_SKY_SHEET_B, 64 * f, 8192, at},
                  {sheet_b_record, GRELDON2_ROW_SKY_SHEET_B, -64 * f, 8192, mirrored}};
    for (const auto &sheet : sheets) {
        const psx_svector angles = {0, 0, int16_t(sheet.turn), 0};
        draw_with(sheet.record, sheet.row,
                  placed(angles, sheet.at, sheet.scale, sheet.scale, sheet.scale));
    }
    // The strip lies behind everything else.
    draw_tile(STRIP_BLUE, x, fx_view.y, w, fx_view.height + fx_view.y, 0.99999f);
    advance(s);
}

void fx_greldon2_line_spawner(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = spawner_frame(s, 30);
    if (f < 0) return;
    // Spreads 96/256 of a line per frame without a counter: the low byte of f * 96 is the
    // remainder so far, and adding 96 carries past 256 when a line is due. Frames 0 to 7 spawn on
    // 2, 5 and 7, and 30 frames give 11 lines.
    const int32_t n = ((f * 96) & 255) + 96;
    for (int32_t k = 0; k < n >> 8; k++) {
        line_data *d = fx_add<line_data>(fx_greldon2_line);
        if (!d) break;
        d->birth = int16_t(f);
        int32_t x = host_rand() % 1000 + 5000;
        const int32_t z = host_rand() % 20000 - 10000;
        int32_t tilt = (host_rand() & 63) + 64;
        // Side and tilt flip together, so lines on the left lean as mirror images of those on the
        // right.
        if (host_rand() & 0x1000) x = -x, tilt = -tilt;
        d->position = {int16_t(x), -20000, int16_t(z), 0};
        d->angles = {int16_t(tilt), 1024, 0, 0};
        // The largest result is 12287 + 20480 = 32767, exactly the limit of the 16-bit field.
        d->scale = int16_t(host_rand() % 0x3000 + 20480);
    }
    s.word1++;
}

void fx_greldon2_low_sky(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 260) {
        fx_end(s);
        return;
    }
    // Builds the quarter turn and the 3.5 times scale once. Later frames change just the x
    // translation, so rotation and scale must survive in the shared matrix.
    if (f == 0) {
        const psx_svector quarter = {0, 1024, 0, 0};
        psx_rot_matrix_yxz(&quarter, &greldon2.low_sky);
        greldon2.low_sky.t[0] = 1000, greldon2.low_sky.t[1] = 5000, greldon2.low_sky.t[2] = 0;
        const psx_vector scale = {14336, 14336, 14336};
        psx_scale_matrix(&greldon2.low_sky, &scale);
    }
    // Over the last 42 frames the fade rises towards three quarters, reaching 2998 of 4096 at f =
    // 259, so the sky is dimmed and not fully black when it ends.
    low_sky_record.fade = int16_t(f <= 217 ? 0 : ((f - 218) * 4096 / 42 * 3) >> 2);
    psx_matrix m;
    psx_comp_matrix(&greldon2.view_effect, &greldon2.low_sky, &m);
    far_black();
    draw_with(low_sky_record, GRELDON2_ROW_LOW_SKY, m);
    shadow_record.model = fx_world.shadow_model(1);
    psx_comp_matrix(&greldon2.view_effect, &SHADOW, &m);
    draw_with(shadow_record, -1, m);
    if (!advance(s)) return;
    // Drifts x from 1000 to -1000 over the task's life, passing 0 at frame 130.
    greldon2.low_sky.t[0] = ((s.word1 * 4096 / 260) * -2000 >> 12) + 1000;
}

void fx_greldon2_horizon(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 370) {
        fx_end(s);
        return;
    }
    // -1 means no blend this frame, so the stored colours stand. The blend climbs towards 3072
    // over frames 218 to 259, the same ramp as the low sky's fade, and falls back over 260 to 274;
    // f = 239 gives 1536.
    int32_t p = -1;
    if (f >= 218 && f < 260) p = ((f - 218) * 4096 / 42) * 3072 >> 12;
    if (f >= 260 && f < 275) p = (4096 - (f - 260) * 4096 / 15) * 3072 >> 12;
    if (p >= 0) {
        far_black();
        tile_colour = cue(TILE_BLUE, p);
        glow_colour = cue(WHITE, p);
    } else if (f == 275) {
        tile_colour = TILE_BLUE;
        glow_colour = WHITE;
    }
    draw_tile(tile_colour, fx_view.x, fx_view.y, fx_view.width, fx_view.height, 0.99999f);
    psx_matrix m = greldon2.view_effect;
    // Removes any scale or skew from the view's rotation before the fixed 3.5 scale goes on, so
    // the glow's height doesn't depend on the view's own scaling.
    orthonormalize(&m);
    const psx_vector scale = {14336, 14336, 14336};
    psx_scale_matrix(&m, &scale);
    summon_load_matrix(&m);
    psx_update_transform();
    uint32_t sxy[3] = {};
    int32_t flag = 0;
    psx_rot_average3_sxy(&HORIZON[0], &HORIZON[1], &HORIZON[2], &sxy[0], &sxy[1], &sxy[2], nullptr,
                         &flag);
    // The casts through int16_t restore the sign of y, which can be negative when the point is
    // above the screen.
    const int32_t y0 = int16_t(sxy[0] >> 16), y1 = int16_t(sxy[1] >> 16),
                  y2 = int16_t(sxy[2] >> 16);
    // The glow stops 20 frames before the task does; the plain backdrop carries on alone.
    if (f < 350) {
        // Black above the horizon point fading into the glow, and the glow into black below.
        draw_band(0, y1, glow_colour, y0);
        draw_band(glow_colour, y0, 0, y2);
    }
    advance(s);
}

void fx_greldon2_orb_spawner(int32_t) {
    task_slot &s = fx_running_slot();
    if (spawner_frame(s, 22) < 0) return;
    for (int32_t k = 0; k < 3; k++) {
        orb_data *d = fx_add<orb_data>(fx_greldon2_orb);
        if (!d) break;
        psx_svector angles;
        angles.x = int16_t(host_rand() & 0xfff);
        angles.y = -1024;
        angles.z = int16_t(host_rand() % 768);
        angles.pad = 0;
        psx_matrix r;
        psx_rot_matrix_yxz(&angles, &r);
        // A random arm of 3000 to 4999 units is rotated to give the orb's start around the breath
        // point.
        const psx_svector out = {int16_t(host_rand() % 2000 + 3000), 0, 0, 0};
        psx_svector v;
        psx_apply_matrix_sv(&r, &out, &v);
        const psx_svector &b = greldon2.breath;
        d->position = {int16_t(b.x + v.x), int16_t(b.y + v.y), int16_t(b.z + v.z), 0};
        // A twentieth of the way back per frame matches the orb's 20-frame life: an offset of 3000
        // gives speed -150 and closes to 150 on the last drawn frame.
        d->speed[0] = int16_t(-v.x / 20), d->speed[1] = int16_t(-v.y / 20);
        d->speed[2] = int16_t(-v.z / 20);
        d->scale = int16_t(host_rand() % 768 + 768);
    }
    s.word1++;
}

// Follows the breath point as it moves.
void fx_greldon2_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 62) {
        fx_end(s);
        return;
    }
    // Grows slowly to 2048 at frame 37, swells to 8192 at frame 47, then shrinks, reaching 2459 on
    // the last drawn frame. The pieces meet at 2048 and 8192, so there is no jump.
    const int32_t size = f <= 36   ? (f * 4096 / 37) >> 1
                         : f <= 46 ? (((f - 37) * 4096 / 10) * 3 >> 1) + 2048
                                   : (((f - 47) * 4096 / 15) * -3 >> 1) + 8192;
    fx_greldon2_point_matrix(greldon2.breath, size, 0, &point_matrix);
    draw_with(flash_record, GRELDON2_ROW_FLASH, point_matrix);
    advance(s);
}

void fx_greldon2_ray_spawner(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = spawner_frame(s, 27);
    if (f < 0) return;
    // Odd frames from 1 to 25 spawn, which makes at most 13 rays.
    if (f & 1) {
        if (ray_data *d = fx_add<ray_data>(fx_greldon2_ray)) {
            d->birth = int16_t(f);
            d->centre = greldon2.breath;
            // Steps the shared angle by 1024 to 3071 of a 4096-unit turn, so a new ray starts at
            // least a quarter turn away from the previous one's starting angle.
            greldon2.ray_angle += (host_rand() & 0x7ff) + 1024;
            d->angles = {0, 0, int16_t(greldon2.ray_angle), 0};
            int32_t turn = (host_rand() & 31) + 32;
            if (host_rand() & 0x800) turn = -turn;
            d->turn = int16_t(turn);
            d->size = int16_t((host_rand() & 0xfff) + 2048);
        }
    }
    s.word1++;
}

void fx_greldon2_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 109) {
        fx_end(s);
        return;
    }
    psx_matrix &beam = greldon2.beam;
    // The beam shoots out to its full length in three steps, from 0 at f = 0 to -10752 at f = 3,
    // and keeps that length afterwards.
    if (f <= 3) {
        beam.m[2][2] = int16_t(-3584 * f);
        // f stands still while paused, so without this test the same two rings would be added
        // again on each paused frame.
        if (!fx_paused())
            for (int32_t k = 0; k < 2; k++) {
                ring_data *d = fx_add<ring_data>(fx_greldon2_beam_ring);
                if (!d) break;
                // The rings follow the growing beam, two per frame about 3937 apart: frame 0
                // places them at -500 and -4437, frame 1 at 7375 and 3438.
                d->position = {0, 0, int16_t(7875 * f - 500 - 3937 * k), 0};
                d->angles = {0, 0, int16_t(host_rand() & 0xfff), 0};
            }
    } else if (f >= 39 && f < 79) {
        // Widens the beam from 1280 towards 12288 as the curve goes from 0 to 4096: 4096 * 43 / 16
        // is 11008, plus 1280. Outside these frames the width cells keep their last value.
        const int32_t b =
            (ease_curve((f - 39) * 4096 / 40, 384, CAMERA_EASE_BLEND) * 43 >> 4) + 1280;
        beam.m[0][0] = int16_t(-b), beam.m[1][1] = int16_t(b);
    }
    psx_matrix world, m;
    psx_comp_matrix(&greldon2.tilt, &beam, &world);
    const psx_svector &b = greldon2.breath;
    // Added after the tilt is applied, so the offset from the breath point runs along world axes
    // and isn't tilted.
    world.t[0] += b.x, world.t[1] += b.y + 1500, world.t[2] += b.z + 7500;
    psx_comp_matrix(&greldon2.view_effect, &world, &m);
    draw_with(beam_record, GRELDON2_ROW_BEAM, m);
    advance(s);
}

void fx_greldon2_burst_spawner(int32_t) {
    task_slot &s = fx_running_slot();
    if (spawner_frame(s, 40) < 0) return;
    if (burst_data *d = fx_add<burst_data>(fx_greldon2_burst_rock)) {
        d->kind = int16_t(host_rand() % 3);
        const int32_t x = host_rand() % 6000 - 3000;
        const int32_t z = host_rand() % 6000 - 3000;
        d->position = {int16_t(x), 0, int16_t(z), 0};
        const psx_svector &b = greldon2.breath;
        psx_vector to = {b.x - x, b.y, b.z - z};
        // Halves all three parts together until each is within 16384, which keeps the direction
        // and holds the sum of squares inside 32 bits. A y of -20000 becomes -10000.
        while (to.x < -16384 || to.x > 16384 || to.y < -16384 || to.y > 16384 || to.z < -16384 ||
               to.z > 16384)
            to.x >>= 1, to.y >>= 1, to.z >>= 1;
        psx_vector n;
        psx_vector_normal(&to, &n);
        const int32_t m = host_rand() % 200 + 300;
        // The normal has length 4096 for one, so the rock leaves at 300 to 499 units per frame
        // towards the breath point.
        d->speed[0] = int16_t(m * n.x >> 12), d->speed[1] = int16_t(m * n.y >> 12);
        d->speed[2] = int16_t(m * n.z >> 12);
        const int32_t o = host_rand() % 30;
        // The pull is 70 to 99 units per frame against the launch direction, with one random
        // strength for both axes so that it stays in line.
        d->pull[0] = int16_t(-n.x * (o + 70) >> 12);
        d->pull[1] = int16_t(-n.z * (o + 70) >> 12);
        d->scale = int16_t((host_rand() & 255) + 32);
    }
    s.word1++;
}

void fx_greldon2_high_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f >= 30) {
        fx_end(s);
        return;
    }
    high_flash_record.fade = int16_t(f < 15 ? 0 : (f - 15) * 4096 / 15);
    // The size goes from 1280 to 20480 as the curve runs from 0 to 4096, since 4096 * 75 / 16 is
    // 19200.
    const int32_t size = (ease_curve(f * 4096 / 30, -528, CAMERA_EASE_BLEND) * 75 >> 4) + 1280;
    fx_greldon2_point_matrix(HIGH_POINT, size, 0, &point_matrix);
    far_black();
    draw_with(high_flash_record, GRELDON2_ROW_HIGH_FLASH, point_matrix);
    advance(s);
}

void fx_greldon2_fall_spawner(int32_t) {
    task_slot &s = fx_running_slot();
    if (spawner_frame(s, 10) < 0) return;
    // Six rocks on each of 10 frames, 60 at most; a failed fx_add ends this frame's batch, and the
    // next frame tries again.
    for (int32_t k = 0; k < 6; k++) {
        falling_data *d = fx_add<falling_data>(fx_greldon2_falling_rock);
        if (!d) break;
        d->kind = int16_t(host_rand() % 3);
        d->x = int16_t(host_rand() % 4000 - 2000);
        d->y = -20000;
        d->z = int16_t(host_rand() % 4000 - 2000);
        d->speed = int16_t(host_rand() % 100);
        d->scale = int16_t(host_rand() % 496 + 80);
        // One random number supplies all three starting angles, a byte each.
        const uint32_t bytes = uint32_t(host_rand());
        d->angles[0] = uint8_t(bytes), d->angles[1] = uint8_t(bytes >> 8);
        d->angles[2] = uint8_t(bytes >> 16);
    }
    s.word1++;
}

void fx_greldon2_high_ray_spawner(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = spawner_frame(s, 40);
    if (f < 0) return;
    if (ray_data *d = fx_add<ray_data>(fx_greldon2_high_ray)) {
        d->birth = int16_t(f);
        d->centre = HIGH_POINT;
        // The angle falls between -512 and 1535, so the rays fan over half a turn and not all the
        // way round.
        d->angles = {0, 0, int16_t((host_rand() & 0x7ff) - 512), 0};
        d->size = int16_t((host_rand() & 0xfff) + 2048);
    }
    s.word1++;
}
