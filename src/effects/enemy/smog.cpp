/*
 * Blows a line of puffs from the attacker toward a target, then surrounds it with bursts, sparks
 * and wavy sheets before the hit. Starting it loads the module, resets the shared kit and launches
 * one timeline per target. A timeline spawns puffs and wisps as tasks with their own position and
 * velocity, so they go on without it, and adds the one-shot sprites through the kit. The draws
 * share the kit's record and cursor, so a puff sets its grey there just before drawing.
 */
#include "effects/enemy/smog.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/fx_target.h"
#include "bytes/bytes.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/debris_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/wave_strip.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *smog_set;

namespace {

constexpr int32_t OPENING_SOUND = 138;
constexpr int16_t MAIN_LIFE = 30, HIT_FRAME = 25, PUFF_LIFE = 8, WISP_LIFE = 20;
constexpr int32_t PUFF_ROW = 0, WISP_ROW = 9, PUFFS = 6, WISPS = 12;
constexpr int32_t PUFF_SIZES[PUFFS] = {4096, 6144, 5120, 4352, 2432, 1536};

void *smog_cursor;

// Sprite variants 0-6: the burst, the hit flash, four electric sparks, the common flare.
constexpr once_look SPRITES[7] = {
    {2, -1, 4096, 128, 0, 0, FX_EFFECT_POOL}, {3, -1, 8192, 128, 0, 0, FX_EFFECT_POOL},
    {4, -1, 8192, 128, 0, 0, FX_EFFECT_POOL}, {5, -1, 8192, 128, 0, 0, FX_EFFECT_POOL},
    {6, -1, 8192, 128, 0, 0, FX_EFFECT_POOL}, {7, -1, 8192, 128, 0, 0, FX_EFFECT_POOL},
    {8, 3, 8192, 128, 0, 0, FX_EFFECT_POOL},
};

// Words 2-5 position, 6-9 velocity, 10 size index or phase.
struct smog_piece {
    psx_svector position;
    psx_svector velocity;
    // Puffs keep their index into PUFF_SIZES here; wisps keep the phase of their wave.
    int16_t value;
};

void fx_smog_puff(int32_t) {
    task_slot &s = fx_running_slot();
    smog_piece &d = slot_data<smog_piece>(s);
    // An index outside the table falls back to the first size.
    const int32_t size = PUFF_SIZES[d.value >= 0 && d.value < PUFFS ? d.value : 0];
    // One and a half times the table's size, multiplied first so nothing is lost: 4096 gives 6144
    // and 1536 gives 2304.
    effect_matrix_at(&d.position, size * 6 / 4, 0);
    // Falls by 4 a frame from 128 to 100 on the eighth frame, so a puff ends while still bright.
    smog_kit.record.r = smog_kit.record.g = smog_kit.record.b = uint8_t(128 - 4 * s.word1);
    piece_sprite(smog_kit, PUFF_ROW, 0, FX_EFFECT_POOL);
    if (fx_paused()) return;
    piece_move(d.position, d.velocity);
    fx_draw_advance(s, PUFF_LIFE);
}

void fx_smog_wisp(int32_t) {
    task_slot &s = fx_running_slot();
    smog_piece &d = slot_data<smog_piece>(s);
    effect_matrix_at(&d.position, 6144, 0);
    // The strip is built in the current matrix's space, so the placement must be in force before
    // it is drawn.
    psx_update_transform();
    // The grey runs from 120 down to 6 on the last of the 20 frames.
    fx_smog_draw_wisp(8, d.value, 800, 120 - 6 * s.word1);
    // Advanced ahead of the pause test, so a paused sheet goes on waving in place. One full wave
    // takes 16 frames.
    d.value = int16_t(d.value + 256);
    if (fx_paused()) return;
    piece_move(d.position, d.velocity);
    // Drag of an eighth a frame: 200 becomes 175, then 154. The division drops fractions, so a
    // speed under 8 is kept and the sheet never quite stops.
    d.velocity.x = int16_t(d.velocity.x - d.velocity.x / 8);
    d.velocity.y = int16_t(d.velocity.y - d.velocity.y / 8);
    d.velocity.z = int16_t(d.velocity.z - d.velocity.z / 8);
    fx_draw_advance(s, WISP_LIFE);
}

void add_piece(task_routine routine, const psx_svector &at, const psx_svector &v, int16_t value) {
    if (smog_piece *p = fx_add<smog_piece>(routine)) *p = {at, v, value};
}

void fx_smog_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int32_t f = s.word1;
    const psx_svector &t = d.point;
    if (f == 0) {
        const psx_svector dir = {int16_t(t.x - d.start.x), int16_t(t.y - d.start.y),
                                 int16_t(t.z - d.start.z), 0};
        psx_matrix look{};
        look_matrix(&dir, &look);
        // A 300-unit step along z, turned by the look matrix to point at the target; it spaces the
        // puffs along the line.
        const psx_svector ahead = {0, 0, 300, 0};
        psx_svector o{};
        psx_apply_matrix_sv(&look, &ahead, &o);
        // A fourteenth of the way each frame, while a puff lives 8. With the target 7000 away it
        // moves 500 a frame, so the leading puff goes from 1800 to about 5800.
        const psx_svector v = {int16_t(dir.x / 14), int16_t(dir.y / 14), int16_t(dir.z / 14), 0};
        for (int32_t i = 0; i < PUFFS; i++) {
            // Counts down from 6, so puff 0 leads at 1800 units out and the last, with the
            // smallest size, starts at 300.
            const int32_t k = PUFFS - i;
            const psx_svector at = {int16_t(d.start.x + k * o.x), int16_t(d.start.y + k * o.y),
                                    int16_t(d.start.z + k * o.z), 0};
            add_piece(fx_smog_puff, at, v, int16_t(i));
        }
    }
    if (f == 8) {
        once_add(&smog_kit, &SPRITES[1], blast_scatter(t, 300));
        for (int32_t i = 0; i < 4; i++)
            once_add(&smog_kit, &SPRITES[0], blast_scatter(t, 600));
        // Twelve sheets leave the target's point at speed 200, each in a direction from two random
        // angles.
        for (int32_t i = 0; i < WISPS; i++) {
            const int16_t ax = int16_t(host_rand() % 4096), ay = int16_t(host_rand() % 4096);
            const psx_svector angles = {ax, ay, 0, 0}, out = {0, 0, 200, 0};
            psx_matrix m{};
            psx_rot_matrix_yxz(&angles, &m);
            psx_svector v{};
            psx_apply_matrix_sv(&m, &out, &v);
            add_piece(fx_smog_wisp, t, v, 0);
        }
    }
    if (f >= 9 && f <= 27) {
        once_add(&smog_kit, &SPRITES[6], blast_scatter(t, 500));
        // Gives 2 to 5, the four electric sparks of SPRITES. With the flare this adds two sprites
        // on each of 19 frames.
        const int32_t spark = host_rand() % 4 + 2;
        once_add(&smog_kit, &SPRITES[spark], blast_scatter(t, 500));
    }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_smog_target(int16_t target, int16_t actor) {
    piece_timeline(fx_smog_main, target, actor, 9);
}

void begin_fx_smog(uint16_t targets, int32_t actor) {
    // Done before any timeline starts, since they all draw through this one kit.
    piece_kit_reset(&smog_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_smog_target);
    fx_actor_sound(OPENING_SOUND, actor, 64);
}

} // namespace

// Holds the addresses of the set and cursor, not their values, so a set loaded later is seen
// without rebuilding the kit.
piece_kit smog_kit = {&smog_set, &smog_cursor};

int32_t fx_smog_draw_wisp(int32_t amplitude, int32_t phase, int32_t step, int32_t grey) {
    // Row 9's left half, 1024 units a side, in slices of 16 rows.
    static constexpr wave_strip_layout WISP = {128, 64, 0, 128, false};
    prim_batch *texture = smog_set ? render_object_get_batch(WISP_ROW, smog_set) : nullptr;
    return draw_wave_strip(texture, WISP, amplitude, phase, step, grey);
}

void load_fx_smog(void) {
    fx_load_module(&smog_set, "SPECIAL/SMOG");
}

int32_t start_fx_smog(uint16_t targets, int32_t actor) {
    load_fx_smog();
    begin_fx_smog(targets, actor);
    return 0;
}
