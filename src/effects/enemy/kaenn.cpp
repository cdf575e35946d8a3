// The timeline emits from the bone's frame each frame; one runner draws and ages every
// flame. Eight flames are born a frame and live at most 24 frames, so at most 192 are
// alive at once and the array of 200 never fills; a flame that finds none free is dropped.
#include "effects/enemy/kaenn.h"

#include "battle/fx/effect_thread.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/registry.h"
#include "dbg/dbg.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *kaenn_set;
kaenn_particle kaenn_particles[KAENN_PARTICLES];

namespace {

constexpr int32_t BONE = 2, EMITTERS = 4, PER_EMITTER = 2;
constexpr int32_t ROW_FLAME = 0, ROW_SECOND_PAGE = 1;
constexpr int32_t BREATH_SOUND = 136, ONE_SOUND = ' ', CENTRE_PAN = 64;
constexpr int16_t EMIT_LAST = 57, HIT_FRAME = 50, LAST_FRAME = 78;
constexpr int32_t FLAME_SCALE = 6144, FLAME_PUSH = -384;

// The emitters in the bone's frame.
const int16_t EMITTER[EMITTERS][2] = {{-300, 150}, {-50, 300}, {50, 300}, {300, 150}};

uint16_t kaenn_mask;
int32_t kaenn_actor;
void *kaenn_cursor;
effect_sprite_draw flame_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
// The table's cells lie on the textures of rows 0 and 1.
prim_batch *flame_pages[2];

void kaenn_clear_particles(void) {
    for (kaenn_particle &p : kaenn_particles)
        p.in_use = -1;
}

kaenn_particle *kaenn_take_particle(void) {
    for (kaenn_particle &p : kaenn_particles)
        if (p.in_use == -1) return &p;
    return nullptr;
}

// Count flames at P flung along D; their speed swings with a period of 6 frames.
void kaenn_emit(const psx_vector &at, const psx_vector &direction, int32_t frame, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        kaenn_particle *p = kaenn_take_particle();
        if (!p) return;
        p->in_use = 0;
        p->age = 0;
        p->life = int16_t(host_rand() % 15 + 10);
        p->start.x = int16_t(at.x + host_rand() % 100 - 50);
        p->start.y = int16_t(at.y + host_rand() % 100 - 50);
        p->start.z = int16_t(at.z + host_rand() % 100 - 50);
        p->start.pad = 0;
        const int32_t e = (psx_rsin(frame * 4096 / 6) * 1024 >> 12) + (host_rand() & 1023) + 3584;
        p->velocity[0] = int16_t(e * direction.x >> 12);
        p->velocity[1] = int16_t(e * direction.y >> 12);
        p->velocity[2] = int16_t(e * direction.z >> 12);
        p->drift = 0;
        p->drift_speed = 75;
        p->drift_change = int16_t(-(host_rand() % 5) - 5);
        p->wobble = int16_t((host_rand() & 127) + 1024);
    }
}

void kaenn_update_particle(kaenn_particle &p) {
    flame_sprite.table = static_cast<spt_record *>(render_object_get_sprite(ROW_FLAME, kaenn_set));
    flame_sprite.page_batch = render_object_get_batch(ROW_FLAME, kaenn_set);
    if (flame_sprite.table) {
        flame_pages[0] = flame_sprite.page_batch;
        flame_pages[1] = render_object_get_batch(ROW_SECOND_PAGE, kaenn_set);
        flame_sprite.page_batches = flame_pages;
    }
    const int32_t b = psx_rsin(p.wobble * p.age / 20);
    psx_svector at = {int16_t(p.start.x + (b * p.velocity[0] >> 12)),
                      int16_t(p.start.y + (b * p.velocity[1] >> 12) + p.drift),
                      int16_t(p.start.z + (b * p.velocity[2] >> 12)), 0};
    // Never below the ground.
    if (at.y > 0) at.y = int16_t(-(host_rand() % 100));
    flame_sprite.frame = uint16_t(p.life > 0 ? p.age * 10 / p.life : 0);
    effect_matrix_at(&at, FLAME_SCALE, FLAME_PUSH);
    kaenn_cursor = draw_effect_sprite(&flame_sprite, nullptr, 12, kaenn_cursor);
    if (fx_paused()) return;
    if (++p.age >= p.life) {
        p.in_use = -1;
        return;
    }
    p.drift = int16_t(p.drift + p.drift_speed);
    p.drift_speed = int16_t(p.drift_speed + p.drift_change);
}

// Ends once no flame burns and no more than itself and one other effect task live.
void fx_kaenn_flames(int32_t) {
    task_slot &s = fx_running_slot();
    int32_t live = 0;
    for (kaenn_particle &p : kaenn_particles)
        if (p.in_use == 0) {
            kaenn_update_particle(p);
            live++;
        }
    if (live == 0 && effect_tasks.live <= 2) fx_end(s);
}

void emit_from_bone(int32_t n) {
    const psx_matrix *bone =
        fx_world.actor_bone_matrix ? fx_world.actor_bone_matrix(kaenn_actor, BONE) : nullptr;
    if (!bone) {
        if (n == 0)
            debug_printf("EFFECT: ACTOR %d HAS NO BONE %d, NO FLAMES \n", kaenn_actor, BONE);
        return;
    }
    psx_matrix world{};
    relative_matrix(fx_camera(), bone, &world);
    psx_set_rot_matrix(&world);
    psx_set_trans_matrix(&world);
    for (const int16_t *e : EMITTER) {
        const psx_svector local = {e[0], e[1], 0, 0};
        const psx_svector aim = {int16_t(8 * e[0]), int16_t(8 * e[1]), 2400, 0};
        psx_vector at{}, direction{};
        int32_t flag = 0;
        psx_rot_trans(&local, &at, &flag);
        psx_apply_rot_matrix(&aim, &direction);
        kaenn_emit(at, direction, n, PER_EMITTER);
    }
}

void fx_kaenn_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t n = s.word1;
    if (n == 0) {
        kaenn_clear_particles();
        fx_add_task(fx_kaenn_flames);
        play_effect_sound(ONE_SOUND, CENTRE_PAN, BREATH_SOUND);
    }
    if (n <= EMIT_LAST) emit_from_bone(n);
    if (n == HIT_FRAME) limit_strike_all(kaenn_mask);
    if (n == LAST_FRAME) {
        // Id 0 stops the breath started at frame 0.
        play_effect_sound(ONE_SOUND, CENTRE_PAN, 0);
        fx_end(s);
        return;
    }
    s.word1++;
}

void begin_fx_kaenn(uint16_t mask, int32_t actor) {
    kaenn_mask = mask;
    kaenn_actor = actor;
    if (!fx_add_task(fx_kaenn_main))
        for (int32_t a = 0; a < 10; a++)
            if (mask >> a & 1) limit_strike_now(a);
}

} // namespace

// The magic family's module over this folder stands first in the registry: this module's
// own rows are those of the row whose loader it is.
void load_fx_kaenn(void) {
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        if (m && m->load == load_fx_kaenn)
            return load_effect_module(&kaenn_set, m->folder, m->row_count, m->rows);
    }
}

int32_t start_fx_kaenn(uint16_t targets, int32_t actor) {
    load_fx_kaenn();
    begin_fx_kaenn(targets, actor);
    return 0;
}
