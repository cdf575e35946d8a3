// The burst of magic 29 on several targets: all of it shares one centre above the targets'
// middle; the stage is tinted dark red by hand (not through the dim ramp) and the targets
// are struck together at frame 57 of the timeline.
#include "effects/magic/durma3.h"

#include <cmath>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/targeting.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/mesh.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *durma3_handle;
// Bit n set means target n takes part. The setup task reads it for the centre and the main task
// reads it again at the hit frame, so it has to stay unchanged through the timeline.
int32_t durma3_targets;

namespace {

constexpr int32_t DURMA3_SOUND = 169;
constexpr int16_t CENTRE_HEIGHT = -1792;
constexpr int16_t RADIUS = 1536;
constexpr int16_t FLARE_SCALE = 10941;
constexpr int32_t ROW_TRI_TEXTURE = 0, ROW_QUAD_TEXTURE = 1, ROW_FLARE = 2, ROW_RING = 3;
constexpr int32_t TARGET_BITS = 10;

// The timeline's frames.
constexpr int32_t TINT_FRAMES = 8;
// The shell and the ring started here each last 25 frames, so 32 + 25 brings them to their end
// around HIT_FRAME.
constexpr int32_t BOWL_FRAME = 32;
constexpr int32_t HIT_FRAME = 57;
constexpr int32_t LAST_FRAME = 66;
constexpr uint8_t TINT_RED = 32;
// Eight steps of 448 make exactly 3584, so the ramp meets TINT_FULL without a jump. Six falls of
// 597 leave 2, and the seventh is clamped to 0.
constexpr int16_t TINT_RAMP = 448, TINT_FULL = 3584, TINT_FALL = 597;

// The scale is the live value, start is the size the second pulse returns to, and shrink is taken
// off on the other frames.
struct flare_data {
    psx_svector position; // words 2-5
    int16_t spare[3];
    int16_t scale, shrink, start; // words 9-11
};
struct main_data {
    psx_svector position;
    int16_t spare[3];
    int16_t radius;
};
// The bias is added to the random size of new sparks and rises by bias_step on each spawning
// frame, so later sparks tend to be larger.
struct sparks_data {
    psx_svector position;
    int16_t spare[3];
    int16_t radius, bias, bias_step;
};
struct spark_data {
    psx_svector position;
    int16_t spare[3];
    int16_t scale, shrink;
};
struct shell_data {
    psx_svector position;
    int16_t spare[3];
    int16_t scale, growth;
};
// The ring grows by 2169 a frame for 24 frames, past what an i16 holds from its frame 16:
// its scale is kept in 32 bits so that it goes on growing rather than wrapping negative.
struct ring_data {
    psx_svector position;
    int32_t scale;
    int16_t growth;
};

// Shared by the flare and its sparks; draw_flare sets the model and the fade before each draw, so
// neither value carries over from one task to the other.
effect_model_draw flare_model = {};
void *durma3_cursor;

// ---- the bowl's mesh

struct ring_row {
    int16_t r, z, t; // radius, depth, texture radius (-1: no textured face reaches it)
    uint8_t rgb[3];
};
// Ring 0 lies at the apex's depth, so the fan closes the bowl with a flat disc of radius 227. The
// colours run from white in the middle to black at the rim, which lets the outer edge fade out.
constexpr ring_row BOWL_RINGS[DURMA3_RINGS] = {
    {227, -909, 17, {255, 255, 255}}, {668, -800, 53, {255, 255, 128}},
    {1071, -589, 82, {255, 0, 0}},    {1411, -288, 108, {255, 0, 0}},
    {1669, 85, 125, {128, 0, 0}},     {1830, 83, -1, {64, 0, 0}},
    {2394, 85, -1, {0, 0, 0}},
};
constexpr int16_t APEX_Z = -909;
constexpr int32_t APEX = DURMA3_VERTICES - 1;
constexpr uint16_t BOWL_PAGE = 0xac;
constexpr uint16_t BOWL_PALETTE = 0x3ff0;
constexpr uint8_t BOWL_GREY = 128;
constexpr int32_t TEXTURED_GAPS = 4;
constexpr int32_t FAN = DURMA3_SPOKES;
constexpr int32_t TEX_QUADS = DURMA3_SPOKES * TEXTURED_GAPS;
constexpr int32_t SHADED_QUADS = DURMA3_SPOKES * (DURMA3_RINGS - 1);
// Must equal what build_bowl writes, since its writer checks no bound. With 113 vertices the parts
// are 908, 260, 1284, 324 and 2308 bytes, 5084 in all; a changed face record needs its size
// changed here too.
constexpr size_t BOWL_BYTES = 4 + 8 * DURMA3_VERTICES + 4 + FAN * 16 + 4 + TEX_QUADS * 20 + 4 +
                              FAN * 20 + 4 + SHADED_QUADS * 24;

uint8_t bowl_bytes[BOWL_BYTES];
mesh_blob bowl;
int32_t bowl_built;

// The modulo makes spoke 16 the same angle as spoke 0, so the last face of a ring closes on the
// first without a seam. Spokes are 22.5 degrees apart; spoke 4 is at 90.
double spoke_angle(int32_t s) {
    return double(s % DURMA3_SPOKES) * (2.0 * M_PI / DURMA3_SPOKES);
}
// Faces name a vertex by its byte offset in the table, at 8 bytes each: spoke 1, ring 2 is vertex
// 9, offset 72. Spoke 16 wraps to spoke 0.
uint16_t ref(int32_t s, int32_t k) {
    return uint16_t(8 * ((s % DURMA3_SPOKES) * DURMA3_RINGS + k));
}
constexpr uint16_t APEX_REF = uint16_t(8 * APEX);
// Planar texture coordinates: the texture's middle under the apex.
uint16_t uv_of(int32_t s, int32_t k) {
    // Valid for rings 0 to 4 only, the ones with a real texture radius. The largest, 125, keeps u
    // in 3..253 and v in 2..252, so both fit a byte. Spoke 4 of ring 0 gives u = 145, v = 127.
    const double a = spoke_angle(s), t = BOWL_RINGS[k].t;
    const int32_t u = int32_t(std::lround(128.0 + t * std::sin(a)));
    const int32_t v = int32_t(std::lround(127.0 + t * std::cos(a)));
    return uint16_t(u | v << 8);
}
constexpr uint16_t APEX_UV = 128 | 127 << 8;
// Red goes in the lowest byte and the packet code in the highest: ring 1 with code 0x38 gives
// 0x3880FFFF. Colour words after a face's first pass code 0.
uint32_t colour_of(int32_t k, uint8_t code) {
    const uint8_t *c = BOWL_RINGS[k].rgb;
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(code) << 24;
}

// Writes the blob front to back through one moving pointer: vertices, textured fan, textured
// quads, shaded fan, shaded quads. The order of the sections and of the fields in a record is the
// format itself, so nothing can be moved on its own.
void build_bowl(void) {
    uint8_t *p = bowl_bytes;
    auto put16 = [&p](uint16_t v) {
        put_le16(p, v);
        p += 2;
    };
    auto put32 = [&p](uint32_t v) {
        put_le32(p, v);
        p += 4;
    };
    // This header is the vertex table's size in bytes, 904, whereas the face sections below start
    // with a count of faces.
    put32(8 * DURMA3_VERTICES);
    for (int32_t s = 0; s < DURMA3_SPOKES; s++)
        for (int32_t k = 0; k < DURMA3_RINGS; k++) {
            const double a = spoke_angle(s), r = BOWL_RINGS[k].r;
            put16(uint16_t(int16_t(std::lround(r * std::sin(a)))));
            put16(uint16_t(int16_t(std::lround(r * std::cos(a)))));
            put16(uint16_t(BOWL_RINGS[k].z));
            put16(0);
        }
    // The apex has to follow all the spokes, because APEX_REF is the offset of the last vertex.
    put16(0), put16(0), put16(uint16_t(APEX_Z)), put16(0);
    // The fan: ring 0 of spoke s + 1, ring 0 of spoke s, the apex.
    put32(uint32_t(FAN) | uint32_t(BOWL_PAGE) << 16);
    for (int32_t s = 0; s < DURMA3_SPOKES; s++) {
        put16(ref(s + 1, 0)), put16(ref(s, 0)), put16(APEX_REF), put16(BOWL_GREY);
        put16(uv_of(s + 1, 0)), put16(BOWL_PALETTE), put16(uv_of(s, 0)), put16(APEX_UV);
    }
    // A quad of spokes s, s + 1 and rings k, k + 1: (s, k+1), (s, k), (s+1, k+1), (s+1, k).
    put32(TEX_QUADS);
    // Stops at the gap between rings 3 and 4, as rings 5 and 6 have no texture radius to map.
    for (int32_t k = 0; k < TEXTURED_GAPS; k++)
        for (int32_t s = 0; s < DURMA3_SPOKES; s++) {
            put16(ref(s, k + 1)), put16(ref(s, k)), put16(ref(s + 1, k + 1)), put16(ref(s + 1, k));
            put16(uv_of(s, k + 1)), put16(BOWL_PALETTE), put16(uv_of(s, k));
            put16(uv_of(s + 1, k + 1)), put16(uv_of(s + 1, k)), put16(BOWL_GREY);
        }
    // The shaded faces carry their packet codes in the first colour word.
    put32(FAN);
    for (int32_t s = 0; s < DURMA3_SPOKES; s++) {
        put16(ref(s + 1, 0)), put16(ref(s, 0)), put16(APEX_REF), put16(0);
        put32(colour_of(0, 0x30)), put32(colour_of(0, 0)), put32(colour_of(0, 0));
    }
    put32(SHADED_QUADS);
    // Covers all six gaps, so the inner four are drawn twice, once textured and once shaded, and
    // the outer two are shaded alone.
    for (int32_t k = 0; k < DURMA3_RINGS - 1; k++)
        for (int32_t s = 0; s < DURMA3_SPOKES; s++) {
            put16(ref(s, k + 1)), put16(ref(s, k)), put16(ref(s + 1, k + 1)), put16(ref(s + 1, k));
            put32(colour_of(k + 1, 0x38)), put32(colour_of(k, 0));
            put32(colour_of(k + 1, 0)), put32(colour_of(k, 0));
        }
}

// The bowl's drawer: the whole page word of the fan's header, every face semi-transparent
// and drawn whichever way it turns, textured faces at their own grey, all cued by p.
constexpr mesh_form BOWL_FORM = {0xFFFF, MESH_SEMI | MESH_BOTH_SIDES | MESH_OWN_INTENSITY, -1, 1, 0,
                                 0};
constexpr uint32_t BOWL_FLAGS = MESH_SEMI | MESH_BOTH_SIDES | MESH_OWN_INTENSITY;

// ---- tasks

void draw_flare(const psx_svector &position, int32_t scale, int16_t fade) {
    // The push grows with the size, an eighth of the scale: a flare of 10941 is moved by 1367
    // toward the camera.
    effect_matrix_at(&position, scale, -(scale >> 3));
    flare_model.model = render_object_get_model(ROW_FLARE, durma3_handle);
    flare_model.fade = fade;
    durma3_cursor = draw_effect_model(&flare_model, nullptr, 12, durma3_cursor);
}

void fx_durma3_flare(int32_t) {
    task_slot &s = fx_running_slot();
    flare_data &d = slot_data<flare_data>(s);
    draw_flare(d.position, d.scale, 0);
    // The pause is tested after the draw: a paused flare stays on screen while its size, its frame
    // and the screen flashes stand still.
    if (fx_paused()) return;
    const int16_t f = s.word1;
    // Two pulses: the drawn scale falls from 10941 by 1367 a frame to 5473 at frame 4, is reset
    // for frame 5, then falls again to 1372 at frame 12.
    if (f == 4)
        d.scale = d.start;
    else
        d.scale = int16_t(d.scale - d.shrink);
    if (f == 2 || f == 6) screen_flash_in(1);
    if (f == 3) screen_flash_out(2);
    if (f == 7) screen_flash_out(4);
    fx_draw_advance(s, 13);
}

void fx_durma3_spark(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    // The fade runs toward the far colour, so black has to be set before the draw. It reaches 5 *
    // 682 = 3410 of 4096 on the spark's last frame.
    psx_set_far_color(0, 0, 0);
    draw_flare(d.position, d.scale, int16_t(s.word1 * 682));
    if (fx_paused()) return;
    d.scale = int16_t(d.scale - d.shrink);
    fx_draw_advance(s, 6);
}

void fx_durma3_sparks(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    sparks_data &d = slot_data<sparks_data>(s);
    const int16_t f = s.word1;
    if (f >= 46) {
        fx_end(s);
        return;
    }
    // Thirty-two frames of three sparks make at most 96. The task then idles until frame 46, when
    // it ends.
    if (f >= 3 && f <= 34) {
        // With radius 1536, h is 2304 and k is 3145. Sparks are scattered through a cube reaching
        // h to either side of the centre, and their first scales run from about 1572 upward.
        const int32_t h = d.radius + d.radius / 2;
        const int32_t k = (d.radius * 4096) / 2000;
        for (int32_t i = 0; i < 3; i++) {
            spark_data *p = fx_add<spark_data>(fx_durma3_spark);
            if (!p) continue;
            p->position = d.position;
            p->position.x = int16_t(p->position.x + fx_rand_mod(2 * h) - h);
            p->position.y = int16_t(p->position.y + fx_rand_mod(2 * h) - h);
            p->position.z = int16_t(p->position.z + fx_rand_mod(2 * h) - h);
            p->scale = int16_t(((d.bias + 2048 + fx_rand_mod(4096)) * k) >> 12);
            // A sixth per frame over a life of six frames, so the last one drawn is about a sixth
            // of the first size.
            p->shrink = int16_t(p->scale / 6);
        }
        d.bias = int16_t(d.bias + d.bias_step);
    }
    s.word1++;
}

void fx_durma3_shell(int32_t) {
    task_slot &s = fx_running_slot();
    shell_data &d = slot_data<shell_data>(s);
    effect_matrix_at(&d.position, d.scale, 0);
    // Full colour for frames 0 to 12, then 341 more a frame toward black: frame 24 gets 4092 of
    // 4096, so the bowl is all but gone when it ends.
    const int32_t p = s.word1 < 12 ? 0 : (s.word1 - 12) * 341;
    mesh_draw record = {durma3_mesh(), BOWL_FLAGS, 0, 0, 0, 0};
    psx_set_far_color(0, 0, 0);
    psx_update_transform();
    psx_bind_texture(9, 1, render_object_get_batch(ROW_TRI_TEXTURE, durma3_handle));
    psx_bind_texture(11, 1, render_object_get_batch(ROW_QUAD_TEXTURE, durma3_handle));
    effect_cursor_cell = static_cast<uint8_t *>(durma3_draw_mesh(&record, p));
    if (fx_paused()) return;
    d.scale = int16_t(d.scale + d.growth);
    // Growth loses an eighth of itself each frame: 2419, 2117, 1853 and so on. The bowl opens fast
    // and settles, and the sum stays under 20000, well inside 16 bits.
    d.growth = int16_t(d.growth - (d.growth >> 3));
    fx_draw_advance(s, 25);
}

// The ring comes out of black, from 4096 down to 1111 at frame 5, holds at 512 through frame 11,
// shows in full colour at frame 12, then darkens by 298 a frame to 3576 at frame 24.
int16_t ring_fade(int32_t f) {
    if (f < 6) return int16_t(4096 - f * 597);
    if (f < 12) return 512;
    return int16_t((f - 12) * 298);
}

void fx_durma3_ring(int32_t) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    psx_matrix m = {};
    // A quarter turn back about x, 1024 of 4096, lays the ring's model flat.
    const psx_svector turn = {-1024, 0, 0, 0};
    psx_rot_matrix(&turn, &m);
    m.t[0] = d.position.x;
    // The ring takes x and z from the shared centre but lies at height 0, on the floor, not at the
    // burst's height.
    m.t[1] = 0;
    m.t[2] = d.position.z;
    // The console matrix holds 4.12 elements in 16 bits: a larger scale would wrap there.
    const int32_t scale = d.scale < 32767 ? d.scale : 32767;
    const psx_vector k = {scale, scale, scale};
    psx_scale_matrix(&m, &k);
    psx_comp_matrix(fx_camera(), &m, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    effect_model_draw ring = {};
    ring.model = render_object_get_model(ROW_RING, durma3_handle);
    ring.fade = ring_fade(s.word1);
    durma3_cursor = draw_effect_model(&ring, nullptr, 12, durma3_cursor);
    if (fx_paused()) return;
    d.scale += d.growth;
    fx_draw_advance(s, 25);
}

// Driven by the frame alone. The colour is written during the ramp and merely kept afterwards, so
// the timeline has to start at frame 0. On the fall, frame 58 is still 3584, frame 59 is 2987 and
// frame 64 is 2.
void stage_tint(int32_t f) {
    if (f < TINT_FRAMES) {
        stage_colour[0] = TINT_RED;
        stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(f * TINT_RAMP);
    } else if (f <= HIT_FRAME) {
        stage_fade_level = TINT_FULL;
    } else if (f < LAST_FRAME) {
        const int32_t level = TINT_FULL - (f - 58) * TINT_FALL;
        stage_fade_level = int16_t(level > 0 ? level : 0);
    } else {
        stage_fade_level = 0;
        stage_colour[0] = 0;
    }
}

void fx_durma3_main(int32_t) {
    // A held timeline returns before anything else, so the frame number does not move and no spawn
    // or hit is repeated or skipped.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    stage_tint(f);
    if (f == BOWL_FRAME) {
        if (shell_data *b = fx_add<shell_data>(fx_durma3_shell)) {
            b->position = d.position;
            // For radius 1536 this is 4839 / 2 = 2419, the first step of the bowl's opening; the
            // ring's divisor below gives 2169.
            b->growth = int16_t(((d.radius * 4096) / 1300) / 2);
        }
        if (ring_data *r = fx_add<ring_data>(fx_durma3_ring)) {
            r->position = d.position;
            r->growth = int16_t(((d.radius * 4096) / 1450) / 2);
        }
    }
    if (f == HIT_FRAME)
        for (int16_t a = 0; a < TARGET_BITS; a++)
            if (durma3_targets & (1 << a)) queue_hit_event(a);
    // Tested after stage_tint, so the last frame has already cleared the level and the red before
    // the task ends.
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Runs once: it ends its own slot first, then works from globals and locals alone. The three tasks
// are added separately, so one that finds no slot does not stop the others.
void fx_durma3_setup(int32_t) {
    task_slot &s = fx_running_slot();
    fx_end(s);
    psx_svector centre;
    targets_centre(uint32_t(durma3_targets), &centre);
    // The height is fixed whatever the targets' own height, so only x and z of their centre count.
    centre.y = CENTRE_HEIGHT;
    centre.pad = 0;
    if (flare_data *f = fx_add<flare_data>(fx_durma3_flare)) {
        f->position = centre;
        f->scale = f->start = FLARE_SCALE;
        f->shrink = FLARE_SCALE / 8;
    }
    if (main_data *m = fx_add<main_data>(fx_durma3_main)) {
        m->position = centre;
        m->radius = RADIUS;
    }
    if (sparks_data *p = fx_add<sparks_data>(fx_durma3_sparks)) {
        p->position = centre;
        p->radius = RADIUS;
        p->bias = 0;
        p->bias_step = 128;
    }
}

// The mask is stored after the setup task is added; that works because setup reads it when the
// task list runs it, not here.
void begin_fx_durma3(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    fx_add_task(fx_durma3_setup);
    durma3_targets = targets;
    fx_opening_sound(targets, DURMA3_SOUND);
}

} // namespace

const mesh_blob *durma3_mesh(void) {
    if (!bowl_built) {
        build_bowl();
        // Holds the result of the open, so a failed open leaves it zero and the next call builds
        // the blob again.
        bowl_built = mesh_blob_open(bowl_bytes, sizeof bowl_bytes, "DURMA3 BOWL", &bowl);
    }
    return &bowl;
}

void *durma3_draw_mesh(const mesh_draw *record, int32_t p) {
    // The caller's record is const, so the shade is set in a copy.
    mesh_draw r = *record;
    r.shade = int16_t(p);
    return draw_mesh_form(&r, &BOWL_FORM);
}

void load_fx_durma3(void) {
    fx_load_module(&durma3_handle, "magic/durma3");
}

int32_t start_fx_durma3_entry(uint16_t targets, int32_t actor) {
    load_fx_durma3();
    begin_fx_durma3(targets, actor);
    return 0;
}
