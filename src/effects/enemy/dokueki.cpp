/*
 * Sprays drops from the attacker toward each target and ends in splashes and a hit. Each target
 * gets its own timeline, which starts a spout on frame 0, adds splashes on frames 41 to 47 and
 * queues the hit on frame 50. Drops and splashes are once pieces that share dokueki_kit, so the
 * set must be loaded and the kit reset before the targets are launched.
 */
#include "effects/enemy/dokueki.h"

#include <algorithm>
#include <climits>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/debris_pieces.h"
#include "effects/limit/limit_kit.h"
#include "host/host_rand.h"

render_object *dokueki_set;

namespace {

constexpr int32_t SPRAY_SOUND = 178, HIT_SOUND = 149;
constexpr int16_t MAIN_LIFE = 60, HIT_FRAME = 50, SPOUT_LIFE = 32;

void *dokueki_cursor;

// A drop has no drag and a fixed frame: it flies at constant speed and keeps the sprite frame it
// was given at birth.
constexpr once_look DROP = {0, -1, 6144, 128, 0, 1, FX_EFFECT_POOL};
// Splash variants 0 and 1: the burst, the ring's flashes on the common texture.
constexpr once_look SPLASHES[2] = {
    {1, -1, 8192, 96, 0, 0, FX_EFFECT_POOL},
    {2, 3, 8192, 96, 0, 0, FX_EFFECT_POOL},
};

// Words 2-5 position, 6 yaw, 7 speed.
struct dokueki_spout_data {
    psx_svector position;
    int16_t yaw, speed;
};

// A drop a frame, its sprite frame rising every second frame, the fan swinging up and
// down about the line to the target.
void fx_dokueki_spout(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const dokueki_spout_data &d = slot_data<dokueki_spout_data>(s);
    const int32_t f = s.word1;
    // The sine over 16 swings the angle by up to 256, a sixteenth of a turn, each way. At 136 a
    // frame one full swing takes about 30 of the spout's 32 frames.
    const psx_svector angles = {0, int16_t(-psx_rsin(136 * f) / 16), 512, 0};
    psx_matrix m{};
    psx_rot_matrix_zyx(&angles, &m);
    // The yaw toward the target is applied after the swing, so the fan is built about the z axis
    // and then aimed as a whole.
    psx_rot_matrix_y(d.yaw, &m);
    const psx_svector ahead = {0, 0, d.speed, 0};
    psx_svector v{};
    psx_apply_matrix_sv(&m, &ahead, &v);
    once_add(&dokueki_kit, &DROP, d.position, v, int16_t(f / 2));
    if (++s.word1 >= SPOUT_LIFE) fx_end(s);
}

void fx_dokueki_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int32_t f = s.word1;
    const psx_svector &t = d.point;
    if (f == 0) {
        const int32_t dx = t.x - d.start.x, dz = t.z - d.start.z;
        // Points far apart would overflow the square's 32 bits.
        const int64_t square = std::min<int64_t>(int64_t(dx) * dx + int64_t(dz) * dz, INT32_MAX);
        // The speed is the flat distance over 24, so a drop covers that distance in about 24
        // frames: 2400 away gives 100 a frame.
        if (dokueki_spout_data *p = fx_add<dokueki_spout_data>(fx_dokueki_spout))
            *p = {d.start, int16_t(psx_ratan2(dx, dz)), int16_t(psx_sqrt(int32_t(square)) / 24)};
    }
    if (f >= 41 && f <= 47) {
        // Frame 41 gives -512, frame 42 gives 0, which is x + 800, and frame 47 gives 2560: seven
        // places an eighth of a turn apart.
        const int32_t a = (f - 40) * 512 - 1024;
        const psx_svector ring = {int16_t(t.x + 800 * psx_rcos(a) / 4096),
                                  int16_t(t.y + 800 * psx_rsin(a) / 4096), t.z, 0};
        once_add(&dokueki_kit, &SPLASHES[1], ring);
        once_add(&dokueki_kit, &SPLASHES[0], blast_scatter(t, 300));
    }
    if (f == HIT_FRAME) {
        queue_hit_event(d.target);
        play_effect_sound(41, 64, HIT_SOUND);
    }
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_dokueki_target(int16_t target, int16_t actor) {
    piece_timeline(fx_dokueki_main, target, actor, 8);
}

} // namespace

// The kit takes the addresses of set and cursor, so it can be built before anything is loaded.
piece_kit dokueki_kit = {&dokueki_set, &dokueki_cursor};

void load_fx_dokueki(void) {
    fx_load_module(&dokueki_set, "SPECIAL/DOKUEKI");
}

int32_t start_fx_dokueki(uint16_t targets, int32_t actor) {
    load_fx_dokueki();
    piece_kit_reset(&dokueki_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_dokueki_target);
    play_effect_sound(40, 64, SPRAY_SOUND);
    return 0;
}
