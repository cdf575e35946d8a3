// The scene tasks of the solar-system attack. Each draws first (placed in the world, in
// camera space, at a billboard point or at a view-space point), then returns while the
// battle is paused, else moves and counts. The two star fields build their own packets.
#include "effects/enemy/s_nova_scene.h"

#include <algorithm>
#include <cstring>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/enemy/s_nova.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Scales at the start and the end of a comet's flight, 4096 being full size. fx_s_nova_comet reads
// both again on each frame, so changing them also resizes comets already in flight.
psx_vector s_nova_comet_from, s_nova_comet_to;
// Tilt shared by the galaxy tasks and turned by them as they run, so two galaxies alive at once
// would turn it twice as fast.
psx_svector s_nova_galaxy_angles = {256, 0, 0, 0};
// Factor on a rock's speed per frame, in 4096ths: 3584 keeps 7/8 of it. fx_s_nova_debris raises it
// to 3840 (15/16) from its count 140, which also changes the rocks already flying.
int32_t s_nova_drag = 3584;
// Raised by a watched comet on its last frame and polled by the ice bursts, which have no life
// count of their own. It stays set until s_nova_reset_scene clears it.
int16_t s_nova_watched_comet_ended;
// Copied into a comet when s_nova_add creates it, so it must be set before the comet is added; a
// later change does not reach that comet.
int16_t s_nova_watching;

namespace {

// Rows of s_nova_handle's models and sprites. Some names are the first of a run reached by adding
// a variant: ROW_ICE covers 5 to 7, ROW_ROCK 31 to 33. Renumbering must also cover the plain
// numbers in fx_s_nova_formula (51, 53) and fx_s_nova_impact.
enum : int32_t {
    ROW_STARS = 0,
    ROW_SATURN = 2,
    ROW_SATURN_BODY = 3,
    ROW_SATURN_RING = 4,
    ROW_ICE = 5,
    ROW_ICE_BURST = 8,
    ROW_JUPITER = 9,
    ROW_RAY = 10,
    ROW_FLASH = 11,
    ROW_METEOR = 12,
    ROW_PLANET = 13,
    ROW_PLANET_SPRITE = 15,
    ROW_LENS = 17,
    ROW_SUN = 18,
    ROW_CORONA = 19,
    ROW_CORONA_2 = 21,
    ROW_IMPACT = 23,
    ROW_FLASH_RING = 27,
    ROW_EARTH = 30,
    ROW_ROCK = 31,
    ROW_NOVA_GLOW = 34,
    ROW_NOVA_RING = 35,
    ROW_NOVA_CORE = 36,
    ROW_SPARK = 37,
    ROW_SUN_X = 38,
    ROW_COSMOS = 45,
    ROW_CAPTION = 46,
    ROW_GALAXY = 47,
    ROW_COMET = 48,
    ROW_TENDOU = 49,
    ROW_FORMULA = 50,
};
// The rocks fade out through the record flag that takes the fade word as a level.
constexpr uint32_t FADE_FLAGS = 8;
// The 200 directions are drawn four times over, giving up to 800 stars. One stream task has at
// most 160 dots alive (8 a frame for 20 frames), so 256 entries leave room.
constexpr int32_t STARS = 200, STREAM = 256;

// One record of each kind serves all the tasks. model() and sprite() rewrite the fields that vary
// before each draw, so nothing carries over from the task before.
effect_model_draw model_draw = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw sprite_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Filled by scatter_background_stars, which must run before fx_s_nova_star_field draws. In
// star_look the low four bits pick the picture and the high four the palette.
psx_svector star_direction[STARS];
uint8_t star_look[STARS];

struct stream_dot {
    int16_t active, age, x, y, z, pad;
};
stream_dot stream[STREAM];

// ---- drawing and placement

void *cursor(void *next) {
    // Keeps the position a draw call hands back, from which the next draw starts. A draw whose
    // result is not stored here would leave the next one starting at the old position.
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

// The far colour is touched only when far_black is set; other draws use whichever was set last.
// The flags are written on each call, so a rock's FADE_FLAGS do not stick to the next model.
void model(int32_t row, int32_t fade, bool far_black = false, uint32_t flags = 0) {
    model_draw.model = render_object_get_model(row, s_nova_handle);
    model_draw.fade = int16_t(fade);
    model_draw.mirror = flags;
    if (far_black) psx_set_far_color(0, 0, 0);
    cursor(draw_effect_model(&model_draw, nullptr, 12, effect_cursor_cell));
}

// The clamp matters because grey is stored in a byte: a slightly negative sine such as -1 would
// otherwise become 255, a full-bright flash instead of black.
void sprite(int32_t row, int32_t frame, int32_t grey) {
    sprite_draw.table = static_cast<spt_record *>(render_object_get_sprite(row, s_nova_handle));
    sprite_draw.page_batch = render_object_get_batch(row, s_nova_handle);
    sprite_draw.frame = uint16_t(frame);
    sprite_draw.r = sprite_draw.g = sprite_draw.b = uint8_t(std::clamp(grey, 0, 255));
    cursor(draw_effect_sprite(&sprite_draw, nullptr, 12, effect_cursor_cell));
}

enum order { XYZ, YXZ, ZYX };

// A full turn is 4096. Narrowing to 16 bits drops multiples of 65536, which are whole turns, so an
// angle grown from a long count still points the same way.
psx_matrix rotation(order o, int32_t x, int32_t y, int32_t z) {
    const psx_svector a = {int16_t(x), int16_t(y), int16_t(z), 0};
    psx_matrix m{};
    if (o == XYZ) psx_rot_matrix(&a, &m);
    if (o == YXZ) psx_rot_matrix_yxz(&a, &m);
    if (o == ZYX) psx_rot_matrix_zyx(&a, &m);
    return m;
}

// Takes the matrix by value, so the caller's copy stays unscaled. A scale of 4096 leaves the size
// as it is.
psx_matrix scaled(psx_matrix m, const psx_vector &s) {
    psx_scale_matrix(&m, &s);
    return m;
}

psx_vector uniform(int32_t s) {
    return {s, s, s};
}

void make_current(const psx_matrix &m) {
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

// World: the rotation scaled, at the position, under the camera.
void world(psx_matrix m, const psx_vector &s, const psx_svector &p) {
    m = scaled(m, s);
    m.t[0] = p.x, m.t[1] = p.y, m.t[2] = p.z;
    psx_matrix work;
    fx_local_current(&m, &work);
}

// Camera: the same matrix made current without the view (placed relative to the camera).
void in_camera(psx_matrix m, const psx_vector &s, const psx_svector &p) {
    m = scaled(m, s);
    m.t[0] = p.x, m.t[1] = p.y, m.t[2] = p.z;
    make_current(m);
}

// View-point: the position carried into view space; the rotation without the view's.
void view_point(psx_matrix m, const psx_vector &s, const psx_svector &p) {
    const psx_matrix *view = fx_camera();
    psx_vector o{};
    // psx_apply_matrix only rotates; the view's translation is added by hand two lines below.
    // Without that the point would be placed as if the camera stood at the world origin.
    psx_apply_matrix(view, &p, &o);
    m = scaled(m, s);
    m.t[0] = o.x + view->t[0], m.t[1] = o.y + view->t[1], m.t[2] = o.z + view->t[2];
    make_current(m);
}

psx_matrix identity(void) {
    psx_matrix m{};
    psx_identity_matrix(&m);
    return m;
}

// A brightness that rises and falls with a sine, at most 128.
int32_t glow_of(int32_t sine, int32_t shift) {
    // The shift sets how long the light stays full. A sine peaks at 4096, so a shift of 5 just
    // touches 128, while 4 or 3 goes over and is cut to a plateau. Negative values pass through,
    // and sprite() turns them to 0.
    return std::min(sine >> shift, 128);
}

// A reference into the slot itself, so what a task writes here is what it finds on its next frame.
s_nova_piece &own(task_slot &s) {
    return slot_data<s_nova_piece>(s);
}

// Ends the task of the slot once its counter has run n times (the pause keeps it).
void advance(task_slot &s, int32_t n) {
    fx_draw_advance(s, n);
}

// The point moved by a vector of three words.
void step(psx_svector &p, const int16_t *v) {
    p.x = int16_t(p.x + v[0]);
    p.y = int16_t(p.y + v[1]);
    p.z = int16_t(p.z + v[2]);
}

} // namespace

// Returns null when no slot is free; the callers here ignore that and the piece is simply missing.
// A null vector leaves the three words at zero. What position, vector, life and span mean depends
// on the routine: a galaxy, for one, uses the vector as angles.
s_nova_piece *s_nova_add(task_routine routine, psx_svector position, const int16_t *vector,
                         int16_t life, int16_t variant, int16_t scale, int16_t span,
                         int16_t counter) {
    task_slot *slot = fx_add_task(routine);
    if (!slot) return nullptr;
    // A start above zero makes the piece join its life part way: a formula slider given 20 of its
    // 50 frames has 30 left and is lit as if it had run 20 already.
    slot->word1 = counter;
    s_nova_piece *p = &slot_data<s_nova_piece>(*slot);
    *p = {};
    p->position = position;
    p->position.pad = 0;
    if (vector) std::copy(vector, vector + 3, p->v);
    p->life = life;
    p->variant = variant;
    p->scale = scale;
    p->span = span;
    if (routine == fx_s_nova_comet) p->w14 = s_nova_watching;
    return p;
}

// ---- the stage and the background

void fx_s_nova_stage_spin(int32_t) {
    task_slot &s = fx_running_slot();
    // There is nothing to draw here, so the pause check comes first.
    if (fx_paused()) return;
    for (int32_t i = 0; i < 3; i++) {
        const fx_stage_layer l = fx_world.stage_layer(i);
        // The layers turn by 8, 6 and 4 a frame, so they drift apart: 480, 360 and 240 after the
        // 60 frames. A layer may lack an angle or a height, hence the null tests.
        if (l.angle_z) *l.angle_z = int16_t(*l.angle_z + 8 - 2 * i);
        if (l.height) *l.height = -2500;
    }
    advance(s, 60);
}

// These values outlive a run of the attack. Left as they were, a raised comet flag would end new
// ice bursts on their first unpaused frame, and rocks would start with the late drag. The two
// comet scales are not reset here.
void s_nova_reset_scene(void) {
    s_nova_galaxy_angles = {256, 0, 0, 0};
    s_nova_drag = 3584;
    s_nova_watched_comet_ended = 0;
    s_nova_watching = 0;
}

void scatter_background_stars(void) {
    for (int32_t i = 0; i < STARS; i++) {
        // Distances run from 10000 to 29999, which still fits the 16-bit components after the
        // turn.
        const int16_t distance = int16_t(host_rand() % 20000 + 10000);
        const int32_t x = host_rand() % 4096, y = host_rand() % 4096;
        const psx_matrix r = rotation(XYZ, x, y, 0);
        const psx_svector out = {0, 0, distance, 0};
        psx_vector o{};
        psx_apply_matrix(&r, &out, &o);
        star_direction[i] = {int16_t(o.x), int16_t(o.y), int16_t(o.z), 0};
        const int32_t look = host_rand() % 5;
        // Picture 0 to 4 plus palette 0 to 2 times 16. Picture 3 with palette 2 is stored as 35;
        // the star field reads it back as texture column 48 and palette 30792 + 128.
        star_look[i] = uint8_t(look + (host_rand() % 3) * 16);
    }
}

namespace {

// A textured semi-transparent screen quad from (x, y) of size w x h, with its texture
// window, page and palette; drawn at the back of the picture.
void screen_quad(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, int32_t uw,
                 int32_t vh, uint16_t page, uint16_t palette) {
    // Builds a PlayStation textured quad by hand: nine words after the tag, corners in the order
    // top left, top right, bottom left, bottom right. The palette travels with the first corner's
    // texture coordinates and the page with the second's.
    uint8_t *p = reinterpret_cast<uint8_t *>(&fx_shared_packet);
    std::memset(p, 0, sizeof fx_shared_packet);
    p[3] = 9;
    p[4] = p[5] = p[6] = 128;
    p[7] = 0x2e;
    const int32_t corner[4][2] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    const int32_t uv[4][2] = {{u, v}, {u + uw, v}, {u, v + vh}, {u + uw, v + vh}};
    for (int32_t k = 0; k < 4; k++) {
        put_le16(p + 8 + 8 * k, uint16_t(corner[k][0]));
        put_le16(p + 10 + 8 * k, uint16_t(corner[k][1]));
        // Texture coordinates are bytes, so 256 would wrap to 0 and stretch the picture backwards.
        // The large nebula's 128 + 127 lands exactly on 255.
        p[12 + 8 * k] = uint8_t(std::min(uv[k][0], 255));
        p[13 + 8 * k] = uint8_t(std::min(uv[k][1], 255));
    }
    put_le16(p + 14, palette);
    put_le16(p + 22, page);
    psx_set_2d(0.999f, 1.0f);
    fx_draw_prim(&fx_shared_packet.head);
}

constexpr uint16_t STAR_PAGE = 59;

// screen_quad binds no texture itself, so the star field and the nebula call this before their
// first quad.
void bind_star_texture(void) {
    psx_bind_texture(11, 1, render_object_get_batch(ROW_STARS, s_nova_handle));
}

// The view's rotation alone (the stars and the nebula stand at infinity).
psx_matrix view_rotation(void) {
    // A copy, so that clearing the translation leaves the real camera alone.
    psx_matrix m = *fx_camera();
    m.t[0] = m.t[1] = m.t[2] = 0;
    return m;
}

// The counterpart of advance for tasks without a fixed life. s_nova_stop must be nonzero by their
// first unpaused frame or they end at once. While paused they stay even if the flag has been
// cleared, and go when the pause lifts.
bool ends_with_stop(task_slot &s) {
    if (fx_paused()) return false;
    if (!s_nova_stop) {
        fx_end(s);
        return true;
    }
    s.word1++;
    return false;
}

} // namespace

void fx_s_nova_star_field(int32_t) {
    task_slot &s = fx_running_slot();
    bind_star_texture();
    const psx_matrix view = view_rotation();
    for (int32_t q = 0; q < 4; q++) {
        // The same 200 directions are reused at four quarter turns about the vertical axis, which
        // fills the sky from a small table.
        const psx_matrix turn = rotation(XYZ, 0, 1024 * q, 0);
        psx_matrix m{};
        psx_mul_matrix0(&view, &turn, &m);
        make_current(m);
        for (int32_t i = 0; i < STARS; i++) {
            int16_t xy[2];
            int32_t p = 0, flag = 0;
            // A depth of zero or less means the star is not in front of the camera, and its screen
            // position would be meaningless.
            if (psx_rot_trans_pers_float(&star_direction[i], xy, &p, &flag) <= 0) continue;
            const int32_t look = star_look[i];
            screen_quad(xy[0] - 8, xy[1] - 8, 16, 16, (look & 0x0f) * 16, 0, 16, 16, STAR_PAGE,
                        uint16_t(30792 + (look & 0xf0) * 4));
        }
    }
    ends_with_stop(s);
}

void fx_s_nova_nebula(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    bind_star_texture();
    make_current(view_rotation());
    int16_t xy[2];
    int32_t p = 0, flag = 0;
    // The position serves as a direction, since the view has lost its translation. The projected
    // point is the quad's top left corner, not its centre as with the stars.
    if (psx_rot_trans_pers_float(&d.position, xy, &p, &flag) > 0) {
        const uint16_t palette = uint16_t(32648 + d.variant * 64);
        if (d.variant == 0)
            screen_quad(xy[0], xy[1], 64, 64, 0, 16, 64, 64, STAR_PAGE, palette);
        else
            screen_quad(xy[0], xy[1], 127, 127, 0, 128, 127, 127, STAR_PAGE, palette);
    }
    ends_with_stop(s);
}

void fx_s_nova_cosmos(int32_t) {
    task_slot &s = fx_running_slot();
    psx_matrix m = scaled(view_rotation(), uniform(24576));
    // The depth is set after the view's rotation, so the backdrop turns with the camera but stays
    // 2000 straight ahead of it and cannot be flown past.
    m.t[2] = 2000;
    make_current(m);
    model(ROW_COSMOS, 0);
    ends_with_stop(s);
}

// ---- captions and formula texts (in camera space)

void fx_s_nova_tendou(int32_t) {
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    const int32_t c = s.word1;
    in_camera(identity(), uniform(4096), d.position);
    // 34 * 60 is 2040, just under the half turn of 2048, so the text brightens and dims once over
    // its 60 frames.
    sprite(ROW_TENDOU, 0, glow_of(psx_rsin(34 * c), 5));
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y - 20);
    advance(s, 60);
}

namespace {

void fx_s_nova_formula_slider(int32_t) {
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    const int32_t c = s.word1;
    in_camera(identity(), uniform(4096), d.position);
    // The cosine starts at full and the shift of 4 holds 128 up to count 34; after that it fades,
    // nearly out at 49.
    sprite(ROW_FORMULA, d.variant, glow_of(psx_rcos(20 * c), 4));
    if (fx_paused()) return;
    // Here span counts the moves made. The speed loses an eighth after each: 350, 307, 269 and so
    // on, eight moves that carry the slider from x -3000 to -1149, where it rests.
    if (d.span < 8) {
        d.span++;
        d.position.x = int16_t(d.position.x + d.v[0]);
        d.v[0] = int16_t(d.v[0] - d.v[0] / 8);
    }
    advance(s, 50);
}

void fx_s_nova_formula_line(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    in_camera(identity(), uniform(4096), d.position);
    sprite(ROW_FORMULA + 2, d.variant, glow_of(psx_rsin(68 * s.word1), 5));
    advance(s, 30);
}

} // namespace

void fx_s_nova_formula_slide(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    // Adds a slider at counts 0, 10, 20 and 30; variant is the number of the next one. The task
    // ends with the fourth, and the sliders live on by themselves.
    if (s.word1 % 10 == 0) {
        const int16_t n = d.variant;
        const int16_t speed[3] = {350, 0, 0};
        // Each later slider starts ten frames on, so that all four end together.
        s_nova_add(fx_s_nova_formula_slider, {-3000, int16_t(n * 100 - 800), 4000, 0}, speed, 0, n,
                   0, 0, int16_t(n * 10));
        if (++d.variant >= 4) return fx_end(s);
    }
    s.word1++;
}

void fx_s_nova_formula_column(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    if (s.word1 % 5 == 0) {
        const int16_t n = d.variant;
        // The lines stand at y -300, -160, -20 and 260: the last skips one row of 140, leaving a
        // gap above it.
        s_nova_add(fx_s_nova_formula_line, {200, int16_t((n + (n == 3)) * 140 - 300), 4000, 0},
                   nullptr, 0, n);
        if (++d.variant >= 4) return fx_end(s);
    }
    s.word1++;
}

void fx_s_nova_formula(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    // At least 1, because the life divides the half turn below. That division rounds down (60
    // gives 34), so the angle stays within the half turn and the sine does not go negative.
    const int32_t life = std::max<int32_t>(d.life, 1);
    in_camera(identity(), uniform(4096), d.position);
    sprite(d.variant ? 53 : 51, 0, glow_of(psx_rsin(2048 / life * s.word1), 5));
    advance(s, life);
}

void fx_s_nova_caption(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    in_camera(identity(), uniform(2048), d.position);
    psx_set_2d(0.999f, 1.0f);
    // The shift of 3 cuts most of the sine off at 128: the caption is at full light from count 3
    // to 27 and fades in and out in a few frames at either end.
    sprite(ROW_CAPTION, d.variant, glow_of(psx_rsin(68 * s.word1), 3));
    advance(s, 30);
}

// ---- the comets and the galaxy

void fx_s_nova_comet(int32_t) {
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    const int32_t c = s.word1, span = std::max<int32_t>(d.span, 1);
    // The velocity also gives the model its heading, through look_matrix.
    const psx_svector dir = {d.v[0], d.v[1], d.v[2], 0};
    psx_matrix look{};
    look_matrix(&dir, &look);
    const psx_vector &a = s_nova_comet_from, &b = s_nova_comet_to;
    // A straight blend by count over span: from 4096 to 8192 with span 64, count 16 gives 5120.
    // The last frame drawn is span - 1, so the end scale is approached but not reached.
    const psx_vector sc = {a.x + (b.x - a.x) * c / span, a.y + (b.y - a.y) * c / span,
                           a.z + (b.z - a.z) * c / span};
    const psx_vector less = {sc.x - sc.x / 3, sc.y - sc.y / 3, sc.z - sc.z / 3};
    // Two copies of the model, the second a third smaller, spin in opposite directions about the
    // heading.
    for (int32_t copy = 0; copy < 2; copy++) {
        const psx_matrix spin = rotation(YXZ, 2048, 0, copy ? -32 * c : 32 * c);
        psx_matrix m{};
        psx_mul_matrix0(&look, &spin, &m);
        world(m, copy ? less : sc, d.position);
        model(ROW_COMET, 0);
    }
    if (fx_paused()) return;
    step(d.position, d.v);
    // Tested before advance, with the same limit, so the flag goes up on the very frame the comet
    // ends. The pause return above keeps it from rising early.
    if (s.word1 + 1 >= span && d.w14) s_nova_watched_comet_ended = 1;
    advance(s, span);
}

void fx_s_nova_galaxy(int32_t) {
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    const int32_t c = s.word1;
    // The shared tilt is applied outside the galaxy's own angles, so the disc spins about its own
    // axis while the whole of it slowly tips over.
    const psx_matrix g =
        rotation(YXZ, s_nova_galaxy_angles.x, s_nova_galaxy_angles.y, s_nova_galaxy_angles.z);
    const psx_matrix own_turn = rotation(YXZ, d.v[0], d.v[1], d.v[2]);
    psx_matrix m{};
    psx_mul_matrix0(&g, &own_turn, &m);
    // Grows evenly to six times full size by count 90 (count 45 gives 12288, three times) and
    // holds there for the rest of its 135 frames.
    world(m, uniform(std::min(c, 90) * 24576 / 90), d.position);
    model(ROW_GALAXY, 0);
    if (fx_paused()) return;
    d.v[1] = int16_t(d.v[1] - 8);
    s_nova_galaxy_angles.x = int16_t(s_nova_galaxy_angles.x - 3);
    s_nova_galaxy_angles.z = int16_t(s_nova_galaxy_angles.z + 2);
    advance(s, 135);
}

// ---- the planets

void fx_s_nova_burst_slow(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    // One sine drives both size and fade. It reaches 986 of the 1024 quarter turn at count 29, so
    // the burst is largest and most faded just as it ends.
    const int32_t sine = psx_rsin(34 * s.word1);
    view_point(identity(), uniform(sine * d.scale >> 12), d.position);
    model(ROW_FLASH, sine, true);
    advance(s, 30);
}

void fx_s_nova_saturn(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    // fx_s_nova_saturn_ring uses the same rotation in a task of its own, since it lives 95 frames
    // against 48 here. Change the two together or the models no longer line up.
    world(rotation(ZYX, 0, 2048, 256), uniform(8192), d.position);
    model(ROW_SATURN_BODY, 128);
    model(ROW_SATURN, 128);
    advance(s, 48);
}

void fx_s_nova_saturn_ring(int32_t) {
    task_slot &s = fx_running_slot();
    world(rotation(ZYX, 0, 2048, 256), uniform(20224), own(s).position);
    model(ROW_SATURN_RING, 0);
    advance(s, 95);
}

namespace {

void fx_s_nova_ice_burst(int32_t) {
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    effect_matrix_at(&d.position, d.scale, -500);
    model(ROW_ICE_BURST, 0, true);
    if (fx_paused()) return;
    // Closes a quarter of the gap to full size per frame: from 0 to 1024, 1792, 2368. The burst is
    // added without a scale, so its first frame is drawn at size zero.
    d.scale = int16_t(d.scale + (4096 - d.scale) / 4);
    // The bursts last as long as the comet that crosses them.
    if (s_nova_watched_comet_ended) return fx_end(s);
    s.word1++;
}

} // namespace

void fx_s_nova_ice_shard(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    world(rotation(YXZ, d.v[0], d.v[1], d.v[2]), uniform(5888), d.position);
    model(ROW_ICE + std::clamp<int32_t>(d.variant, 0, 2), 0);
    if (fx_paused()) return;
    // Must come before advance, which may end the slot: on its last frame the shard leaves a burst
    // at its own position.
    if (s.word1 + 1 >= d.span) s_nova_add(fx_s_nova_ice_burst, d.position);
    advance(s, std::max<int32_t>(d.span, 1));
}

void fx_s_nova_jupiter(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    const int32_t c = s.word1;
    // Grows evenly to four times full size at count 70, then by 128 a frame, so count 100 gives
    // 16384 + 3840 = 20224.
    const int32_t scale = std::min(c, 70) * 16384 / 70 + (c > 70 ? (c - 70) * 128 : 0);
    world(rotation(ZYX, 0, 2048, 0), uniform(scale), d.position);
    model(ROW_JUPITER, c < 85 ? 128 : (c - 85) * 127 / 54 + 128);
    if (fx_paused()) return;
    // From count 70 on, the model is asked to move halfway from its present blend towards 256: at
    // 0 it asks for 128, at 192 for 224.
    if (c >= 70 && s_nova_giant_blend() < 256) {
        const int32_t blend = s_nova_giant_blend();
        s_nova_morph_giant(blend + (256 - blend) / 2);
    }
    advance(s, 139);
}

void fx_s_nova_ray(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    const int32_t c = s.word1;
    // Only the x scale follows the sine, so the ray widens and narrows again over its 45 frames at
    // a fixed length. The fade runs at about half that rate and is still rising at the end.
    view_point(rotation(ZYX, d.v[0], d.v[1], d.v[2]),
               {psx_rsin(45 * c) * d.scale >> 12, 32512, 32512}, d.position);
    model(ROW_RAY, psx_rsin(22 * c), true);
    advance(s, 45);
}

void fx_s_nova_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    view_point(identity(), uniform(psx_rsin(51 * s.word1) * d.scale >> 12), d.position);
    model(ROW_FLASH, 0, true);
    advance(s, 20);
}

void fx_s_nova_planet_sprite(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    psx_matrix *m = effect_matrix_at(&d.position, d.scale, 0);
    if (d.variant == 0) {
        // The first stands far behind the scene.
        m->t[2] = 20000;
        // The depth was changed after effect_matrix_at returned, so the matrix has to be made
        // current again for the sprite to use it.
        make_current(*m);
    }
    sprite(ROW_PLANET_SPRITE + (d.variant & 1), 0, 128);
    advance(s, 118);
}

void fx_s_nova_planet(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    world(rotation(YXZ, 0, 2048, 0), uniform(d.scale), d.position);
    model(ROW_PLANET + (d.variant & 1), 0);
    advance(s, 118);
}

void fx_s_nova_meteor(int32_t) {
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    world(rotation(ZYX, 0, 2048, -128), uniform(4096), d.position);
    model(ROW_METEOR, 0);
    if (fx_paused()) return;
    // The meteor does not move by itself. One jump at count 90 lets the same task serve a second
    // place for the rest of its life.
    if (s.word1 == 90) d.position = {-200, 900, 16000, 0};
    advance(s, 118);
}

void fx_s_nova_lens_flare(int32_t) {
    static const int16_t FRAMES[6] = {3, 1, 2, 3, 1, 0};
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    const int32_t c = s.word1;
    const psx_svector origin = {0, 0, 0, 0};
    psx_vector o{};
    // Rotating the origin gives zero, so o ends up as the camera's translation: the world origin
    // seen in view space.
    psx_apply_matrix(fx_camera(), &origin, &o);
    o.x += fx_camera()->t[0], o.y += fx_camera()->t[1], o.z += fx_camera()->t[2];
    // Six sprites stand at sixths of the offset held in position, the last at its full length. As
    // the offset changes the whole chain stretches or shrinks in proportion.
    for (int32_t i = 1; i <= 6; i++) {
        psx_matrix m = scaled(identity(), uniform(12288));
        m.t[0] = o.x + d.position.x * i / 6;
        m.t[1] = o.y + d.position.y * i / 6;
        m.t[2] = o.z + d.position.z * i / 6;
        make_current(m);
        sprite(ROW_LENS, FRAMES[i - 1] | 0x8000, psx_rcos(34 * c) >> 5);
    }
    if (fx_paused()) return;
    // The speed loses a sixth before it is used, so a start of 60 moves the offset by 50, then 42,
    // then 35.
    for (int32_t k = 0; k < 3; k++)
        d.v[k] = int16_t(d.v[k] - d.v[k] / 6);
    step(d.position, d.v);
    advance(s, 30);
}

// ---- the sun

void fx_s_nova_sun_birth(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    world(rotation(YXZ, 0, -1024, 0), uniform(16384), d.position);
    model(ROW_SUN, (psx_rsin(46 * s.word1) >> 5) + 127);
    world(rotation(YXZ, 0, 2048, 0), uniform(15360), d.position);
    model(ROW_CORONA, 0, true);
    if (fx_paused()) return;
    // Counts by hand instead of through advance because the morph below needs the new count: 1
    // gives (0, 1), 3 gives (1, 0) and 19 gives (6, 1). Count 20 ends the task without a morph.
    if (++s.word1 >= 20) return fx_end(s);
    s_nova_morph_sun(s.word1 / 3, s.word1 % 3);
}

namespace {

// Two copies of one model share the turn about x but go opposite ways about y, at different
// speeds, so the surface seems to churn. Used by the corona and the swell tasks.
void draw_sun_x(const s_nova_piece &d, int32_t c) {
    world(rotation(YXZ, 32 * c, 16 * c, 0), uniform(d.scale), d.position);
    model(ROW_SUN_X, 128);
    world(rotation(YXZ, 32 * c, -32 * c, 0), uniform(d.scale), d.position);
    model(ROW_SUN_X, 128);
}

} // namespace

void fx_s_nova_sun_corona(int32_t) {
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    const int32_t c = s.word1;
    draw_sun_x(d, c);
    // Two layers at 31/32 of the sun's size turn against each other.
    for (int32_t i = 0; i < 2; i++) {
        const psx_svector a = {0, 0, int16_t(i ? -16 * c : 16 * c), 0};
        effect_matrix_scaled(&d.position, &a, d.scale * 31 >> 5, 0);
        model(ROW_CORONA_2 + i, 64);
    }
    if (fx_paused()) return;
    // Grows on 340 of the 364 frames, 6120 in total. The scale is 16 bits wide, so the starting
    // value must leave that much room below 32767.
    if (c > 23) d.scale = int16_t(d.scale + 18);
    advance(s, 364);
}

void fx_s_nova_flash_line(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    const int32_t c = s.word1;
    const psx_svector angles = {0, 0, 0, 0};
    // The line lengthens from 0 to nearly full size while its thickness falls from 32 to 6; the z
    // scale of zero keeps it flat.
    const psx_vector scale = {psx_rsin(128 * c), psx_rcos(128 * c) * 32 >> 12, 0};
    effect_matrix_scaled_xyz(&d.position, &angles, &scale, -1000);
    model(ROW_FLASH, 0);
    advance(s, 8);
}

void fx_s_nova_flash_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    effect_matrix_at(&d.position, psx_rsin(128 * s.word1) * 3, -1000);
    model(ROW_FLASH_RING, 0);
    advance(s, 8);
}

void fx_s_nova_impact(int32_t) {
    static const int16_t ROWS[6] = {23, 23, 24, 25, 25, 26};
    task_slot &s = fx_running_slot();
    const s_nova_piece &d = own(s);
    const int32_t c = s.word1;
    // Count 1 is a white screen instead of a model, so the second entry of ROWS is just a filler
    // that lets the count index the table directly.
    if (c == 1) {
        cursor(fill_screen_colour(255, 255, 255));
    } else {
        effect_matrix_at(&d.position, 32512, 0);
        // Counts 3 and 4 show the same row, first plain and then with the fade at 4096.
        model(ROWS[std::min(c, 5)], c == 4 ? 4096 : 0);
    }
    advance(s, 6);
}

void fx_s_nova_earth(int32_t) {
    task_slot &s = fx_running_slot();
    world(rotation(YXZ, 0, 3072, 0), uniform(2048), own(s).position);
    model(ROW_EARTH, 0);
    advance(s, 119);
}

namespace {

void fx_s_nova_spark(int32_t) {
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    effect_matrix_at(&d.position, 4096, 0);
    sprite(ROW_SPARK, 0, 128);
    if (fx_paused()) return;
    step(d.position, d.v);
    // Changed after the move, so the first step is purely sideways; the spark then climbs faster
    // and faster (negative y is up).
    d.v[1] = int16_t(d.v[1] - 50);
    advance(s, 20);
}

void fx_s_nova_rock(int32_t) {
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    const int32_t c = s.word1, life = d.life;
    world(rotation(YXZ, -256 * c, 100 * c, 20 * c), uniform(d.scale), d.position);
    const int32_t row = ROW_ROCK + std::clamp<int32_t>(d.variant, 0, 2);
    // The last eight frames fade: at life - 8 the sine is at its peak and gives 128, matching the
    // level before, and the final frame gives 24.
    if (c < life - 8)
        model(row, 128);
    else
        model(row, psx_rsin((life - c) * 128) >> 5, false, FADE_FLAGS);
    if (fx_paused()) return;
    // Drag comes first, then the per-frame change of y speed in span, then the move. With drag
    // 3584 a speed of 800 becomes 700. fx_s_nova_debris passes a span of 0, so its rocks only slow
    // down.
    for (int16_t &v : d.v)
        v = int16_t(v * s_nova_drag >> 12);
    d.v[1] = int16_t(d.v[1] + d.span);
    step(d.position, d.v);
    advance(s, life);
}

} // namespace

void fx_s_nova_sun_swell(int32_t) {
    task_slot &s = fx_running_slot();
    s_nova_piece &d = own(s);
    draw_sun_x(d, s.word1);
    if (fx_paused()) return;
    // Three sparks a frame start on a half circle facing +z, 500 beyond half the sun's scale, and
    // fly outward along the same direction. Their height is 0 whatever the sun's own y is.
    for (int32_t i = 0; i < 3; i++) {
        const psx_matrix r = rotation(XYZ, 0, host_rand() % 2048 - 1024, 0);
        const psx_svector out = {0, 0, int16_t(d.scale / 2 + 500), 0};
        const psx_svector speed = {0, 0, 200, 0};
        psx_vector o{}, v{};
        psx_apply_matrix(&r, &out, &o);
        psx_apply_matrix(&r, &speed, &v);
        const int16_t vector[3] = {int16_t(v.x), int16_t(v.y), int16_t(v.z)};
        s_nova_add(fx_s_nova_spark,
                   {int16_t(d.position.x + o.x), 0, int16_t(d.position.z + o.z), 0}, vector);
    }
    // Adds 15360 over the 240 frames, so the starting scale must stay below about 17400 to fit 16
    // bits.
    d.scale = int16_t(d.scale + 64);
    advance(s, 240);
}

void fx_s_nova_debris(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 140) s_nova_drag = 3840;
    // A rock every second frame: 70 are thrown upward before count 140, then 40 fly mainly towards
    // +z from a wider, shallower band.
    if (c % 2 == 0) {
        psx_svector p{};
        int16_t v[3] = {0, 0, 0};
        int16_t scale = 0;
        if (c < 140) {
            // The number for z is drawn before the one for x. Swapping the calls would change
            // which rocks a given random sequence produces.
            const int32_t d = host_rand();
            p.x = int16_t(host_rand() % 6000 - 3000);
            p.z = int16_t(d % 4000 - 1000);
            v[1] = int16_t(-(host_rand() % 1500) - 500);
            scale = int16_t(host_rand() % 14336 + 2048);
        } else {
            p.x = int16_t(host_rand() % 10000 - 5000);
            p.y = int16_t(host_rand() % 500 - 500);
            p.z = int16_t(host_rand() % 2000 - 2000);
            v[1] = int16_t(-(host_rand() % 200) - 50);
            v[2] = int16_t(780 - host_rand() % 400);
            scale = int16_t(host_rand() % 11264 + 1024);
        }
        const int16_t variant = int16_t(host_rand() % 3);
        s_nova_add(fx_s_nova_rock, p, v, 20, variant, scale, 0);
    }
    if (++s.word1 >= 220) fx_end(s);
}

// ---- the nova

namespace {

int32_t nova_light(int32_t c) {
    // The cosine starts from 4096 at count 60, so the light leaves 128 without a jump and is down
    // to 20 at count 69, the last frame.
    return c < 60 ? 128 : psx_rcos((c - 60) * 102) >> 5;
}

// The nova is drawn about the screen point (160, 90); the offset comes back after.
struct nova_offset {
    int32_t x = 0, y = 0;
    // The old offset is held by the object, so it must be a named local: a temporary would put the
    // offset back before anything was drawn. The inner blocks in the nova tasks end it before the
    // slot is advanced.
    nova_offset() {
        psx_get_geom_offset(&x, &y);
        psx_set_geom_offset(160, 90);
    }
    ~nova_offset() { psx_set_geom_offset(x, y); }
};

} // namespace

void fx_s_nova_nova_glow(int32_t) {
    task_slot &s = fx_running_slot();
    {
        const nova_offset at;
        in_camera(identity(), uniform(4096), {0, 0, 6000, 0});
        sprite(ROW_NOVA_GLOW, 0, nova_light(s.word1));
    }
    advance(s, 70);
}

void fx_s_nova_nova_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    {
        const nova_offset at;
        // Two copies of the ring sprite turn against each other by 8 a frame.
        for (int32_t i = 0; i < 2; i++) {
            in_camera(rotation(XYZ, 0, 0, i ? -8 * c : 8 * c), uniform(6144), {0, 0, 6000, 0});
            sprite(ROW_NOVA_RING, 0, nova_light(c));
        }
    }
    advance(s, 70);
}

void fx_s_nova_nova_core(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    {
        const nova_offset at;
        in_camera(rotation(XYZ, 0, 0, 4 * c), {12288, 12288, 32512}, {0, 0, 4000, 0});
        model(ROW_NOVA_CORE, nova_light(c));
    }
    advance(s, 70);
}

void fx_s_nova_star_stream(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t k = nova_light(s.word1);
    {
        const nova_offset at;
        make_current(identity());
        for (const stream_dot &d : stream) {
            if (!d.active) continue;
            const psx_svector p = {d.x, d.y, d.z, 0};
            int16_t xy[2];
            int32_t q = 0, flag = 0;
            if (psx_rot_trans_pers(&p, xy, &q, &flag) <= 0) continue;
            uint8_t *pk = reinterpret_cast<uint8_t *>(&fx_shared_packet);
            // Clears just the 12 bytes this packet uses: the tag and two words, for a single-pixel
            // dot.
            std::memset(pk, 0, 12);
            pk[3] = 2;
            pk[4] = pk[5] = pk[6] = uint8_t(k);
            pk[7] = 0x68;
            put_le16(pk + 8, uint16_t(xy[0]));
            put_le16(pk + 10, uint16_t(xy[1]));
            fx_draw_prim(&fx_shared_packet.head);
        }
    }
    if (fx_paused()) return;
    // New dots are added after drawing and moved once below, so they are first seen at depth
    // 11400. If the pool is full, the rest of this frame's dots are dropped.
    for (int32_t n = 0; n < 8; n++) {
        stream_dot *free_dot = nullptr;
        for (stream_dot &d : stream)
            if (!d.active) {
                free_dot = &d;
                break;
            }
        if (!free_dot) break;
        // The result is thrown away, but the call still moves the random sequence on. Removing it
        // would change the numbers that later calls receive.
        host_rand();
        const int16_t x = int16_t(host_rand() % 3000 - 1500);
        const int16_t y = int16_t(host_rand() % 3000 - 1500);
        *free_dot = {1, 0, x, y, 12000, 0};
    }
    for (stream_dot &d : stream) {
        if (!d.active) continue;
        d.z = int16_t(d.z - 600);
        // The twentieth step brings z from 12000 to 0, so a dot is freed just as it reaches the
        // camera.
        if (d.age++ == 19) d.active = 0;
    }
    advance(s, 70);
}

// The task's end does not empty the pool: dots still in flight stay active. Without this call
// before another run they would show up at once in the new stream.
void s_nova_clear_star_stream(void) {
    for (stream_dot &d : stream)
        d = {};
}

// Read by the tests only: the stream's dots are the module's own.
int32_t s_nova_star_stream_live(void) {
    int32_t n = 0;
    for (const stream_dot &d : stream)
        n += d.active != 0;
    return n;
}
