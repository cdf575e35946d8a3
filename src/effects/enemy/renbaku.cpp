// The particles live in one ring that the blasts read four at a time; each blast draws its
// four for eight frames while they drift toward where the emitter now is. The table spans
// two texture pages, the second the picture of row 1. When the timeline that carries the
// hits cannot be added, every target is struck at once.
#include "effects/enemy/renbaku.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *renbaku_handle;
int32_t renbaku_targets;
renbaku_particle renbaku_ring[RENBAKU_RING];
int32_t renbaku_write;
psx_vector renbaku_emitter, renbaku_base, renbaku_side, renbaku_forward;

namespace {

constexpr int32_t BLAST_SOUND = 124;
constexpr int16_t SPAWN_FIRST = 2, SPAWN_LAST = 34, HIT_FRAME = 37, LAST_FRAME = 43;
constexpr int16_t BLAST_FRAMES = 8, PARTICLES = 4;
constexpr int16_t HALF_WIDTH = 864, WIDTH = 1728, SCALE_FACTOR = 5898, SWING = 249;
constexpr int32_t SWAY = 1992;   // the emitter's side-to-side reach
constexpr int32_t LEAD_IN = 117; // 128ths of a unit the path starts before the centre

effect_sprite_draw blast_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
prim_batch *blast_pages[2];

struct main_data {
    psx_svector emitter; // words 2-5
    int16_t phase;       // word 6
    int16_t step;        // word 7
    int16_t half_width;  // word 8
    int16_t width;       // word 9
    int16_t scale;       // word 10
    int16_t pad;         // word 11
    int16_t swing;       // word 12
};
struct blast_data {
    int16_t pad[10]; // words 2-11
    int16_t first;   // word 12
};

int32_t ring_next(int32_t i) {
    return i >= RENBAKU_RING - 1 ? 0 : i + 1;
}

// The particle moved toward the emitter by a 32nd of the distance between them.
void drift(renbaku_particle &p) {
    const int64_t dx = renbaku_emitter.x - p.x, dy = renbaku_emitter.y - p.y,
                  dz = renbaku_emitter.z - p.z;
    const int64_t square = dx * dx + dy * dy + dz * dz;
    const int32_t distance = psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX));
    const psx_vector d = {int32_t(dx), int32_t(dy), int32_t(dz)};
    psx_vector unit{};
    psx_vector_normal(&d, &unit);
    p.x = int16_t(p.x + unit.x * (distance / 32) / 4096);
    p.y = int16_t(p.y + unit.y * (distance / 32) / 4096);
    p.z = int16_t(p.z + unit.z * (distance / 32) / 4096);
}

void fx_renbaku_blast(int32_t) {
    task_slot &s = fx_running_slot();
    const blast_data &d = slot_data<blast_data>(s);
    blast_sprite.table = static_cast<spt_record *>(render_object_get_sprite(0, renbaku_handle));
    blast_sprite.page_batch = render_object_get_batch(0, renbaku_handle);
    blast_pages[0] = blast_sprite.page_batch;
    blast_pages[1] = render_object_get_batch(1, renbaku_handle);
    blast_sprite.page_batches = blast_pages;
    blast_sprite.frame = uint16_t(s.word1);
    const int32_t held = fx_timeline_held();
    int32_t i = d.first;
    for (int32_t k = 0; k < PARTICLES; k++, i = ring_next(i)) {
        renbaku_particle &p = renbaku_ring[i];
        if (!held) drift(p);
        const psx_svector at = {p.x, p.y, p.z, 0};
        effect_matrix_at(&at, p.scale, -(p.scale / 8));
        effect_cursor_cell = static_cast<uint8_t *>(
            draw_effect_sprite(&blast_sprite, nullptr, 12, effect_cursor_cell));
    }
    fx_draw_advance(s, BLAST_FRAMES);
}

void fx_renbaku_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f >= SPAWN_FIRST && f <= SPAWN_LAST) {
        if (blast_data *b = fx_add<blast_data>(fx_renbaku_blast)) b->first = int16_t(renbaku_write);
        for (int32_t k = 0; k < PARTICLES; k++) {
            renbaku_particle &p = renbaku_ring[renbaku_write];
            p.x = int16_t(d.emitter.x + host_rand() % d.width - d.half_width);
            p.y = int16_t(d.emitter.y + host_rand() % d.width - d.half_width);
            p.z = int16_t(d.emitter.z + host_rand() % d.width - d.half_width);
            p.scale = int16_t(((host_rand() & 4095) + 2048) * d.scale / 4096);
            renbaku_write = ring_next(renbaku_write);
        }
        if (f % 4 == 0) play_effect_sound(' ', pan_of_point(&d.emitter), BLAST_SOUND);
    }
    if (f == HIT_FRAME) limit_strike_all(uint16_t(renbaku_targets));
    if (f >= LAST_FRAME) fx_end(s);
    // The path marches on; the emitter sways across it.
    renbaku_base.x += renbaku_forward.x;
    renbaku_base.y += renbaku_forward.y;
    renbaku_base.z += renbaku_forward.z;
    const int32_t sway = psx_rsin(d.phase) * SWAY / 4096;
    d.phase = int16_t(d.phase + d.step);
    d.emitter.x = int16_t(renbaku_base.x + sway * renbaku_side.x / 4096);
    d.emitter.z = int16_t(renbaku_base.z + sway * renbaku_side.z / 4096);
    renbaku_emitter = {d.emitter.x, d.emitter.y, d.emitter.z};
    s.word1++;
}

// Without the timeline that carries the hits, each target is struck at once.
void strike_all_now(int32_t targets) {
    for (int32_t a = 0; a < 10; a++)
        if (targets >> a & 1) limit_strike_now(a);
}

void fx_renbaku_setup(int32_t) {
    task_slot &s = fx_running_slot();
    fx_end(s);
    main_data *d = fx_add<main_data>(fx_renbaku_main);
    if (!d) {
        strike_all_now(renbaku_targets);
        return;
    }
    psx_svector centre{};
    targets_centre(uint16_t(renbaku_targets), &centre);
    d->emitter = centre;
    d->phase = d->step = int16_t(host_rand() % 60 + 200);
    d->half_width = HALF_WIDTH;
    d->width = WIDTH;
    d->scale = SCALE_FACTOR;
    d->swing = SWING;
    const psx_svector eye = skill_camera_eye();
    const psx_vector toward = {centre.x - eye.x, 0, centre.z - eye.z};
    psx_vector dir{};
    psx_vector_normal(&toward, &dir);
    renbaku_side = {-dir.z, 0, dir.x};
    renbaku_forward = {dir.x * SWING / 4096, 0, dir.z * SWING / 4096};
    renbaku_base = {centre.x - dir.x * LEAD_IN / 128, centre.y, centre.z - dir.z * LEAD_IN / 128};
    renbaku_emitter = {centre.x, centre.y, centre.z};
}

void begin_fx_renbaku(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    if (!fx_add_task(fx_renbaku_setup)) strike_all_now(targets);
    renbaku_targets = targets;
    renbaku_write = 0;
}

} // namespace

void load_fx_renbaku(void) {
    fx_load_module(&renbaku_handle, "special/renbaku");
}

int32_t start_fx_renbaku(uint16_t targets, int32_t actor) {
    load_fx_renbaku();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_renbaku(targets, actor);
    return 0;
}
