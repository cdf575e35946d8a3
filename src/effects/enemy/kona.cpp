// The per-target timelines carry the hits (one that cannot be added strikes its target at
// once); the tint and the pool's runner span the whole effect, the runner ending on the
// tint's end flag. The particles' circling second sprite has no table in this module and
// is not drawn; each particle keeps its angle, radius and scale all the same.
#include "effects/enemy/kona.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs the attack as small tasks, each new one getting its data copied into its own slot.
// start_fx_kona loads the module and, if there are targets, launches their timelines, empties the
// particle pool and adds the runner and the tint. A timeline spawns an emitter and later a flash;
// the emitter fills pool records through kona_emit, the runner draws and moves them, and the flash
// spawns puffs. The sprite and model draws pass kona_cursor along, and kona_end, raised by the
// tint, stops the runner.
render_object *kona_handle;
int16_t kona_tint, kona_end;
particle_pool kona_pool;

// ---- the shared pool

void particle_pool_clear(particle_pool &pool, task_routine runner) {
    // Only state and counter are reset; the other fields keep old values until particle_pool_take
    // wipes them. Records may still be live here, because the runner stops on its flag and not
    // when the pool is empty.
    for (particle_record &r : pool.records)
        r.state = r.counter = 0;
    pool.running = 0;
    fx_add_task(runner);
}

particle_record &particle_pool_take(particle_pool &pool) {
    for (particle_record &r : pool.records)
        if (r.state == 0) {
            // The record is zeroed before it is marked live, so whatever field the caller does not
            // fill reads 0.
            r = {};
            r.state = 1;
            return r;
        }
    // With all 150 records live, record 0 is overwritten in place: the caller still gets a usable
    // reference, and the particle that was there vanishes in mid-flight.
    fx_actor_sound(6, -1, 64);
    particle_record &r = pool.records[0];
    r = {};
    r.state = 1;
    return r;
}

int32_t particle_pool_run(particle_pool &pool, void (*particle)(particle_record &),
                          int16_t end_flag) {
    for (int16_t i = 0; i < PARTICLE_POOL_SIZE; i++) {
        particle_record &r = pool.records[i];
        if (r.state != 1) continue;
        pool.running = i;
        // The routine reports its own end by setting -1, which becomes 0 in the same pass, so the
        // record is free for the next take.
        particle(r);
        if (r.state == -1) r.state = r.counter = 0;
    }
    // Tested after the loop, so the live particles are drawn once more in the run that ends the
    // task.
    if (end_flag != 1) return 0;
    fx_end(fx_running_slot());
    return 1;
}

void facing_flash(effect_model_draw *record, render_object *set, int32_t row, const psx_svector &at,
                  int32_t scale, int16_t fade, void **cursor) {
    static const psx_svector back = {-1024, 0, 0, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&back, &m);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&m, &s);
    effect_matrix_into(&at, 0, &m);
    // draw_effect_model is given no matrix, so the rotation and translation have to be loaded
    // before it is called.
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    record->model = render_object_get_model(row, set);
    record->fade = fade;
    *cursor = draw_effect_model(record, nullptr, 12, *cursor);
}

blast_timeline *stream_timeline(task_routine main, int16_t target, int16_t actor, int32_t slot) {
    blast_timeline *d = blast_add_timeline(main, target, actor);
    if (!d) return nullptr;
    // Both points are read once at launch; the stream does not follow a joint that moves
    // afterwards.
    d->start = blast_joint_slot(actor, slot);
    d->point = skill_joint(target);
    return d;
}

namespace {

constexpr int32_t LAUNCH_JOINT_SLOT = 9;
constexpr int32_t OPEN_SOUND = 286, FLASH_SOUND = 411;
constexpr int16_t TINT_FRAMES = 100, MAIN_FRAMES = 80, EMITTER_FRAMES = 32, FLASH_FRAMES = 30;
constexpr int16_t FLASH_AT = 48, HIT_AT = 70;
constexpr int32_t ROW_FLASH = 0, ROW_PARTICLE = 1, ROW_PUFF = 3, ROW_STILL_PUFF = 4;
constexpr int32_t PARTICLE_TEXTURE = 1, PARTICLE_SCALE = 8192;

void *kona_cursor;
effect_sprite_draw particle_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw puff_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw flash_model = {nullptr, 0, 0, 0, 0, 0};

using piece_data = stream_piece;

void fx_kona_particle(particle_record &r) {
    spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_PARTICLE, kona_handle));
    particle_sprite.table = table;
    particle_sprite.page_batch = fx_world.common_texture(PARTICLE_TEXTURE);
    particle_sprite.frame = uint16_t(r.frame);
    effect_matrix_at(&r.position, PARTICLE_SCALE, 0);
    kona_cursor = draw_effect_sprite(&particle_sprite, nullptr, 12, kona_cursor);
    // The draw comes before this test, so a paused particle stays on screen while its place and
    // age stand still.
    if (fx_paused()) return;
    r.position.x = int16_t(r.position.x + r.velocity.x);
    r.position.y = int16_t(r.position.y + r.velocity.y);
    r.position.z = int16_t(r.position.z + r.velocity.z);
    r.angle = int16_t(r.angle + 256);
    // Each particle shows its frame for twice the table's length; without a table it has
    // nothing to show and is finished at once.
    const int32_t frames = fx_sprite_frames(table);
    // With a table of 8 frames the counter reaches 16 on the sixteenth unpaused run, 16 >> 1 is 8,
    // and the record is given up.
    r.counter++;
    if (r.counter >> 1 >= frames) r.state = -1;
}

void fx_kona_run_pool(int32_t) {
    particle_pool_run(kona_pool, fx_kona_particle, kona_end);
}

void fx_kona_clear_pool(void) {
    particle_pool_clear(kona_pool, fx_kona_run_pool);
}

void fx_kona_puff(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    // Kind 0 is drawn half as large again, 12288 against 8192, and sinks 20 units a frame, y
    // growing downward; any other kind stays where it is.
    const bool falling = d.kind == 0;
    effect_matrix_at(&d.position, falling ? 12288 : 8192, 0);
    const spt_record *table = limit_draw_sprite(
        &puff_sprite, kona_handle, falling ? ROW_PUFF : ROW_STILL_PUFF, s.word1, &kona_cursor);
    if (!fx_paused() && falling) d.position.y = int16_t(d.position.y + 20);
    fx_sprite_advance(s, table);
}

void fx_kona_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    // From n = 0 to 29 the scale grows from 2048 to 10748 while the fade climbs from 0 to 3712,
    // toward the black far colour.
    facing_flash(&flash_model, kona_handle, ROW_FLASH, d.position, 300 * n + 2048, int16_t(128 * n),
                 &kona_cursor);
    if (fx_paused()) return;
    if (n < 20)
        for (int32_t i = 0; i < 2; i++) {
            // The angle picks a point on a circle about the target whose radius is 4096 * 75 >> 9
            // = 600.
            const int32_t r = host_rand() % 4096;
            // The band of heights sinks as n grows: offsets of -1000 to -201 at n = 0, and of -50
            // to 749 at n = 19.
            const int16_t y = int16_t(d.position.y + 50 * n + host_rand() % 800 - 1000);
            if (piece_data *p = fx_add<piece_data>(fx_kona_puff))
                p->position = {int16_t(d.position.x + (psx_rsin(r) * 75 >> 9)), y,
                               int16_t(d.position.z + (psx_rcos(r) * 75 >> 9)), 0};
        }
    fx_draw_advance(s, FLASH_FRAMES);
}

} // namespace

// KONA's and SHOWER's stream law: on even frames a particle with the emitter's position,
// its frame number n / 2, a radius from 320 up to 640 and back, and a velocity of the step
// toward the heading swung from side to side.
void kona_emit(const psx_svector &at, int16_t heading, int16_t step, int32_t n, int32_t scale_base,
               int32_t scale_per, particle_record &r) {
    // The radius is 320 at n = 0, 640 at n = 16 and about 382 at n = 30. With KONA's base of 4096
    // and 10 per unit, the scale is 7296 at the first of these and 10496 at the second.
    const int32_t k = (psx_rsin(64 * n) * 320 >> 12) + 320;
    r.position = at;
    r.frame = int16_t(n >> 1);
    r.radius = int16_t(k);
    r.scale = int16_t(scale_per * k + scale_base);
    r.angle = int16_t(host_rand() % 4096);
    // The swing reaches 4096 / 16 = 256, a sixteenth of a turn, to either side; by n = 30 its
    // angle is 4080 of 4096, nearly one full wave.
    const psx_svector swing = {0, int16_t(-psx_rsin(136 * n) / 16), 512, 0};
    psx_matrix m{};
    psx_rot_matrix_zyx(&swing, &m);
    psx_rot_matrix_y(heading, &m);
    const psx_svector forward = {0, 0, step, 0};
    psx_apply_matrix_sv(&m, &forward, &r.velocity);
}

namespace {

void fx_kona_emitter(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    // Frames 0, 2 and so on to 30 emit, sixteen particles for a target; the emitters of all
    // targets draw on the same pool.
    if (n % 2 == 0)
        kona_emit(d.position, d.heading, d.step, n, 4096, 10, particle_pool_take(kona_pool));
    if (++s.word1 >= EMITTER_FRAMES) fx_end(s);
}

void fx_kona_main(int32_t) {
    // While held, the frame count stands still too, so each equality test below is met in a single
    // run.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int32_t n = s.word1;
    if (n == 0)
        if (piece_data *p = fx_add<piece_data>(fx_kona_emitter)) {
            p->position = d.start;
            p->heading = kona_heading(d.start, d.point);
            // A particle needs 24 unpaused moves to cover the level distance to the target.
            p->step = kona_step(d.start, d.point, 24);
        }
    if (n == FLASH_AT) {
        if (piece_data *p = fx_add<piece_data>(fx_kona_flash)) p->position = d.point;
        fx_actor_sound(FLASH_SOUND, d.target, 0);
    }
    if (n == HIT_AT) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_kona_tint(int32_t) {
    task_slot &s = fx_running_slot();
    fill_screen_colour(uint8_t(kona_tint), 0, uint8_t(kona_tint));
    if (fx_timeline_held()) return;
    const int32_t n = s.word1;
    // Sixteen steps bring the tint to 48, where it holds; frames 85 to 99 take off 45, leaving 3
    // until the next load sets it to 0.
    if (n < 16) kona_tint = int16_t(kona_tint + 3);
    if (n > 84) kona_tint = int16_t(kona_tint - 3);
    if (++s.word1 >= TINT_FRAMES) {
        kona_end = 1;
        fx_end(s);
    }
}

void fx_kona_launch(int16_t target, int16_t actor) {
    stream_timeline(fx_kona_main, target, actor, LAUNCH_JOINT_SLOT);
}

void begin_fx_kona(uint16_t targets, int32_t actor) {
    load_fx_kona();
    limit_for_each_target(targets, int16_t(actor), 4, fx_kona_launch);
    fx_actor_sound(OPEN_SOUND, actor, 0);
    fx_kona_clear_pool();
    fx_add_task(fx_kona_tint);
}

} // namespace

int16_t kona_heading(const psx_svector &from, const psx_svector &to) {
    // With dx given before dz, 0 is the +z direction and 1024 is +x, which matches the +z forward
    // vector that kona_emit turns by this heading.
    return int16_t(psx_ratan2(to.x - from.x, to.z - from.z));
}

int16_t kona_step(const psx_svector &from, const psx_svector &to, int32_t parts) {
    // Height is left out. The squares are taken in 64 bits and capped so that the root's argument
    // fits 32: dx 3000 and dz 4000 give 5000, and 24 parts make a step of 208.
    const int64_t dx = to.x - from.x, dz = to.z - from.z;
    const int64_t square = dx * dx + dz * dz;
    return int16_t(psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX)) / parts);
}

void load_fx_kona(void) {
    kona_tint = 0;
    fx_load_module(&kona_handle, "SPECIAL/KONA");
}

int32_t start_fx_kona(uint16_t targets, int32_t actor) {
    // A finished use leaves this at 1, which would end the new runner after its first pass.
    kona_end = 0;
    load_fx_kona();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_kona(targets, actor);
    return 0;
}
