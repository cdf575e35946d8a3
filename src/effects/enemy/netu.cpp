/*
 * Plays an attack in which a swelling core, a widening ring, rising pieces and a screen flash lead
 * to one strike on all targets. Starting it loads the set, resets the kit and adds a timeline
 * task, which adds the core and ring at frame 0 and the flash at 12, then strikes at 35. The ring
 * in turn throws out debris, rocks and smoke. Each task finds its kit through a pointer in its
 * slot, and they share the kit's draw records, cursor, flash level and glow level. Loading must
 * come before each start, since it is what sets those two levels.
 */
#include "effects/enemy/netu.h"

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

constexpr psx_svector CENTRE = {0, -1200, 0, 0};
constexpr int16_t MAIN_LIFE = 50, HIT_FRAME = 35, UNDIM_FRAME = 28, FLASH_FRAME = 12;
constexpr int16_t FLASH_LIFE = 32, CORE_LIFE = 30, RING_LIFE = 20, PIECE_LIFE = 15;
constexpr int16_t SHAKE = 32, RING_STEP = 240, FLASH_STEP = 15;
constexpr int32_t ROW_RING = 0, ROW_CORE = 1, ROW_ANIMATION = 2, ANIMATION_MODELS = 10,
                  ROW_GLOW = 18, ROW_SHADOW = 19;

// Words 2-5 position, 6 rock index or sprite frame, 7 spin, 8 the shake's sum.
struct arena_piece {
    psx_svector position;
    int16_t choice;
    int16_t spin;
    int16_t moved;
};

// The kit pointer stored here is what arena_kit_of reads back, so a task using that function must
// be added this way. Returns null when no slot could be had; otherwise choice, spin and moved
// start at 0.
arena_piece *add_piece(arena_kit *k, task_routine routine, const psx_svector &at,
                       fx_pool pool = FX_EFFECT_POOL) {
    task_slot *s = fx_add_task(routine, pool);
    if (!s) return nullptr;
    s->pointer[0] = k;
    arena_piece &p = slot_data<arena_piece>(*s);
    p = {at, 0, 0, 0};
    return &p;
}

psx_matrix still() {
    psx_matrix m{};
    psx_identity_matrix(&m);
    return m;
}

psx_vector uniform(int32_t s) {
    return {s, s, s};
}

// The grey is cut to a byte, so callers must keep it from 0 to 255. The ring's shadow, for
// example, goes from 128 down to 128 - 6 * 19 = 14.
void sprite_grey(arena_kit &k, int32_t grey) {
    k.pieces.record.r = k.pieces.record.g = k.pieces.record.b = uint8_t(grey);
}

// The routine gets only an integer and cannot be told its pool at run time, so the pool is a
// template parameter and must match the one the task was added to.
template <fx_pool P> void arena_debris_task(int32_t) {
    task_slot &s = fx_running_slot(P);
    arena_kit &k = arena_kit_of(s);
    arena_piece &d = slot_data<arena_piece>(s);
    effect_matrix_at(&d.position, 8192, 0);
    sprite_grey(k, 128 - 8 * s.word1);
    piece_sprite(k.pieces, k.look->debris_row, d.choice, P);
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y - 300);
    fx_draw_advance(s, PIECE_LIFE);
}

void arena_rock_task(int32_t) {
    task_slot &s = fx_running_slot();
    arena_kit &k = arena_kit_of(s);
    arena_piece &d = slot_data<arena_piece>(s);
    const psx_svector turn = {0, 0, d.spin, 0};
    psx_matrix m{};
    psx_rot_matrix(&turn, &m);
    // The mask keeps any index within four models: 5 would draw the second one.
    arena_model(k, k.look->rock_row + (d.choice & 3), m, uniform(4096), d.position,
                128 - 8 * s.word1);
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y - 100);
    d.spin = int16_t(d.spin + 256);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_netu_flash(int32_t) {
    task_slot &s = fx_running_slot();
    arena_kit &k = arena_kit_of(s);
    const uint8_t l = uint8_t(k.flash & 255);
    k.cursor = fill_screen_colour(k.look->flash_red ? l : 0, 0, k.look->flash_blue ? l : 0);
    if (fx_paused()) return;
    // Frames 0 to 15 raise the level to 240, frame 16 holds it and frames 17 to 31 bring it down
    // to 15. It does not return to 0 by itself; the next load clears it.
    if (s.word1 < 16) k.flash = int16_t(k.flash + FLASH_STEP);
    if (s.word1 > 16) k.flash = int16_t(k.flash - FLASH_STEP);
    fx_draw_advance(s, FLASH_LIFE);
}

// The core swells a quarter of its size a frame, its ten models played in turn; from
// frame 15 it fades as the glow level falls.
void fx_netu_core(int32_t) {
    task_slot &s = fx_running_slot();
    arena_kit &k = arena_kit_of(s);
    arena_piece &d = slot_data<arena_piece>(s);
    const int32_t n = s.word1;
    // With the glow at 16 the core's fade is 2048 and the animation's 128. The glow falls from
    // frame 15, and on frame 29 it is drawn at 2, giving 3840 and 16.
    arena_model(k, ROW_CORE, still(), uniform(1024 * n), d.position, 4096 - 128 * k.glow);
    arena_model(k, ROW_ANIMATION + n % ANIMATION_MODELS, still(), uniform(1024 * n), d.position,
                8 * k.glow);
    effect_matrix_at(&d.position, 8192, 0);
    sprite_grey(k, 8 * k.glow);
    piece_sprite(k.pieces, ROW_GLOW, 0, FX_EFFECT_POOL);
    if (fx_paused()) return;
    shake_step(d.moved, n, SHAKE);
    if (n >= 15 && k.glow > 0) k.glow--;
    // The shake's sum lives in this task's slot, so it has to be settled before the last advance
    // ends the task.
    if (n + 1 >= CORE_LIFE) shake_settle(d.moved);
    fx_draw_advance(s, CORE_LIFE);
}

// The ring and its shadow widen; the pieces rise along a circle 240 wider each frame.
void fx_netu_ring(int32_t) {
    task_slot &s = fx_running_slot();
    arena_kit &k = arena_kit_of(s);
    const arena_piece &d = slot_data<arena_piece>(s);
    const int32_t n = s.word1;
    const psx_svector turn = {0, int16_t(64 * n), 0, 0};
    psx_matrix ring{};
    psx_rot_matrix_yxz(&turn, &ring);
    arena_model(k, ROW_RING, ring, uniform(2000 * n), d.position, 128 - 6 * n);
    // A quarter turn about x lays the shadow sprite flat, and its height is set to 0 to keep it on
    // the ground while the ring hangs at the centre's height.
    const psx_svector flat = {1024, 0, 0, 0};
    psx_matrix shadow{}, work{};
    psx_rot_matrix(&flat, &shadow);
    const psx_vector scale = uniform(800 * n);
    psx_scale_matrix(&shadow, &scale);
    shadow.t[0] = d.position.x, shadow.t[1] = 0, shadow.t[2] = d.position.z;
    // The shadow needs its own rotation and growth, so this matrix is set up in place of
    // effect_matrix_at and must come before the sprite is drawn.
    fx_local_current(&shadow, &work);
    sprite_grey(k, 128 - 6 * n);
    piece_sprite(k.pieces, ROW_SHADOW, 0, FX_EFFECT_POOL);
    if (fx_paused()) return;
    const int32_t radius = RING_STEP * n;
    const psx_svector origin = {0, 0, 0, 0};
    for (int32_t i = 0; i < 2; i++) {
        const psx_svector at = piece_on_circle(origin, radius);
        arena_debris(&k, at, int16_t(host_rand() % 16));
    }
    const psx_svector at = piece_on_circle(origin, radius);
    // Drawn in its own statement because C++ does not fix the order in which arguments are
    // evaluated; two host_rand calls in one argument list could swap their results.
    const int16_t index = int16_t(host_rand() % 4);
    arena_rock(&k, at, index, int16_t(host_rand() % 4096));
    for (int32_t i = 0; i < 4; i++)
        arena_smoke(&k, piece_on_circle(origin, radius));
    fx_draw_advance(s, RING_LIFE);
}

// The task outlasts what it starts: the core ends with frame 29 and the flash, added at 12 for 32
// frames, with frame 43. HIT_FRAME must stay below MAIN_LIFE or the strike never comes.
void fx_netu_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    arena_kit &k = arena_kit_of(s);
    const int32_t f = s.word1;
    if (f == 0) {
        add_piece(&k, fx_netu_core, CENTRE);
        add_piece(&k, fx_netu_ring, CENTRE);
        if (k.look->dims) {
            stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
            start_stage_dim(4096, 16);
        }
    }
    if (f == FLASH_FRAME) add_piece(&k, fx_netu_flash, CENTRE);
    // NETU never darkens the stage: this brings it back from wherever another effect left it.
    if (f == UNDIM_FRAME) start_stage_dim(0, 16);
    if (f == HIT_FRAME) limit_strike_all(k.mask);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

constexpr arena_look NETU = {12, 16, 17, 3, FX_EFFECT_POOL, 1, 0, 0, 0};

} // namespace

arena_kit &arena_kit_of(task_slot &s) {
    return *static_cast<arena_kit *>(s.pointer[0]);
}

void arena_model(arena_kit &k, int32_t row, const psx_matrix &rotation, const psx_vector &scale,
                 const psx_svector &at, int32_t fade) {
    // Works on a copy, so the caller's rotation stays as it was.
    psx_matrix m = rotation;
    psx_scale_matrix(&m, &scale);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    limit_draw_model(&k.model, *k.set, row, m, int16_t(fade), &k.cursor);
}

void arena_rock(arena_kit *k, const psx_svector &at, int16_t index, int16_t spin) {
    if (arena_piece *p = add_piece(k, arena_rock_task, at)) p->choice = index, p->spin = spin;
}

void arena_debris(arena_kit *k, const psx_svector &at, int16_t frame) {
    // The look chooses the pool, and the routine is picked to match, since the task looks up its
    // slot in the pool it was built for.
    const fx_pool pool = k->look->debris_pool;
    task_routine routine = pool == FX_SEQUENCE_POOL ? arena_debris_task<FX_SEQUENCE_POOL>
                                                    : arena_debris_task<FX_EFFECT_POOL>;
    if (arena_piece *p = add_piece(k, routine, at, pool)) p->choice = frame;
}

void arena_smoke(arena_kit *k, const psx_svector &at) {
    once_add(&k->pieces, &k->smoke, at);
}

// The look and set must already be in the kit. The piece kit keeps the address of the cursor, so
// the kit must stay in place while its tasks run. The flash and glow levels are not touched here.
void arena_begin(arena_kit *k, uint16_t mask) {
    k->mask = mask;
    k->cursor = nullptr;
    k->pieces = {k->set, &k->cursor};
    piece_kit_reset(&k->pieces);
    k->model = {nullptr, 0, 0, 0, 0, 0};
    k->smoke = {k->look->smoke_row, k->look->smoke_common, 8192, 128, 0, 0, FX_EFFECT_POOL};
}

void netu_twin_load(arena_kit *k, const char *folder) {
    k->flash = 0;
    k->glow = 16;
    fx_load_module(k->set, folder);
}

// The kit is reset before the task is added because the timeline reads its mask from there.
int32_t netu_twin_start(arena_kit *k, uint16_t mask, int32_t actor) {
    arena_begin(k, mask);
    if (k->look->sound) fx_actor_sound(k->look->sound, actor, 0);
    // The timeline carries the hits: without it they land at once.
    if (!add_piece(k, fx_netu_main, CENTRE)) limit_strike_all(mask);
    return 0;
}

render_object *netu_set;
// Static storage matters here: running tasks hold a bare pointer to this kit.
arena_kit netu_kit = {.look = &NETU, .set = &netu_set};

void load_fx_netu(void) {
    netu_twin_load(&netu_kit, "SPECIAL/NETU");
}

int32_t start_fx_netu(uint16_t targets, int32_t actor) {
    load_fx_netu();
    return netu_twin_start(&netu_kit, targets, actor);
}
