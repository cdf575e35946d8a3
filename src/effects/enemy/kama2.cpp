// The sickles fly on circles through their target: the circle's centre is the midpoint of
// start and target and its radius half their distance, so the point that starts one radius
// back from the centre passes through the target half way and is home again after 35
// steps. Each timeline carries its target's hit; one that cannot be added strikes at once.
#include "effects/enemy/kama2.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/own/hitmark.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

constexpr int32_t OPENING_SOUND = 131;
constexpr int16_t MAIN_LIFE = 40, CUT_FIRST = 14, CUT_LAST = 16, HIT_FRAME = 17;
constexpr uint16_t HIT_MARK = 9;
constexpr int32_t ROW_SICKLE = 0, ROW_FLASH = 1, ROW_CUT = 2, CUT_KINDS = 5;
constexpr int32_t FLASH_SCALE = 5632, CUT_SCALE = 12288;
constexpr int16_t FLASH_RISE = 50;

// Used by flashes and cuts alike; the padding holds kind at word 12.
struct spot_data {
    psx_svector position; // words 2-5
    int16_t pad[6];       // words 6-11
    int16_t kind;         // word 12 (cuts)
};

psx_svector midpoint(const psx_svector &a, const psx_svector &b) {
    return {int16_t((a.x + b.x) / 2), int16_t((a.y + b.y) / 2), int16_t((a.z + b.z) / 2), 0};
}

// Half the 3-D distance, the square's root kept in 16 bits as the slot word it lands in.
int16_t half_distance(const psx_svector &a, const psx_svector &b) {
    // Summed in 64 bits and capped before the root. The largest root is 46340, and its half,
    // 23170, still fits the 16-bit radius; points 3000 apart give 1500.
    const int64_t x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    const int64_t square = x * x + y * y + z * z;
    return int16_t(psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX)) >> 1);
}

void add_spot(task_routine routine, const psx_svector &at, int16_t kind) {
    // When no task is free the spot is simply left out; it carries no hit, so only a picture is
    // missing.
    if (spot_data *p = fx_add<spot_data>(routine)) {
        p->position = at;
        p->kind = kind;
    }
}

} // namespace

psx_svector kama_sickle_point(const kama_sickle_data &d) {
    // The added half turn puts step 0 at local Z = -radius, the start point. Step 17 gives 1989 +
    // 2048 = 4037, just short of a full turn and so close to the target; step 35 is back at the
    // start. Negative steps run the same circle the other way.
    const int32_t a = d.step * 4096 / KAMA_SICKLE_LIFE + 2048;
    const psx_svector local = {int16_t(psx_rsin(a) * d.radius >> 12), 0,
                               int16_t(psx_rcos(a) * d.radius >> 12), 0};
    psx_matrix m{};
    const psx_svector angles = {0, d.angles.y, d.angles.z, 0};
    // The tilt turns about local Z, the line from start to target, before the heading is applied.
    // Points on that line do not move, so circles of any tilt share both ends.
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = d.centre.x;
    m.t[1] = d.centre.y;
    m.t[2] = d.centre.z;
    // Replaces the current rotation and translation, so a caller has to set its own matrix before
    // it draws.
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_svector w{};
    int32_t flag = 0;
    psx_rot_trans_sv(&local, &w, &flag);
    return w;
}

void kama_main(kama_module &m) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const hari_main_data &d = slot_data<hari_main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        const int16_t heading = int16_t(psx_ratan2(d.target.x - d.start.x, d.target.z - d.start.z));
        // Each sickle gets a flash near the start point and a tilt below a quarter turn (0-1023).
        // Even ones step forward and odd ones backward.
        for (int32_t i = 0; i < m.sickles; i++) {
            add_spot(m.flash_task, blast_scatter(d.start, 400), 0);
            const int16_t tilt = int16_t(host_rand() & 1023);
            if (kama_sickle_data *p = fx_add<kama_sickle_data>(m.sickle_task)) {
                p->centre = midpoint(d.start, d.target);
                p->angles = {0, heading, tilt, 0};
                p->step = 0;
                p->direction = int16_t(i & 1 ? -1 : 1);
                p->radius = half_distance(d.start, d.target);
            }
        }
    }
    if (f >= CUT_FIRST && f <= CUT_LAST)
        for (int32_t i = 0; i < 2; i++) {
            // Taken in a statement of its own before the kind is drawn: as two arguments of one
            // call they would have no fixed order.
            const psx_svector at = blast_scatter(d.target, 500);
            add_spot(m.cut_task, at, int16_t(host_rand() % CUT_KINDS));
        }
    if (f == HIT_FRAME) {
        // The mark's size comes from the module, while its kind and the frame are the same for
        // both twins.
        show_hit_mark_at_actor(d.actor, HIT_MARK, m.mark_scale);
        queue_hit_event(d.actor);
    }
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void kama_sickle(kama_module &m) {
    task_slot &s = fx_running_slot();
    kama_sickle_data &d = slot_data<kama_sickle_data>(s);
    const psx_svector w = kama_sickle_point(d);
    psx_matrix local{}, work{};
    // A quarter turn a frame. From frame 32 the product passes 32767 and wraps, which does no
    // harm: 65536 is exactly 16 turns, so the angle stays the same.
    const psx_svector spin = {0, int16_t(1024 * s.word1), d.angles.z, 0};
    psx_rot_matrix_zyx(&spin, &local);
    // The heading goes on after spin and tilt, so the blade lies in the plane of its tilted
    // circle.
    psx_rot_matrix_y(d.angles.y, &local);
    local.t[0] = w.x;
    local.t[1] = w.y;
    local.t[2] = w.z;
    fx_local_current(&local, &work);
    // The far colour is shared drawing state, so it is set right before the draw that needs it.
    if (m.black_far) psx_set_far_color(0, 0, 0);
    m.sickle.model = static_cast<rsd_resource *>(render_object_get_model(ROW_SICKLE, m.handle));
    m.sickle.fade = m.fade;
    m.cursor = draw_effect_model(&m.sickle, nullptr, 12, m.cursor);
    if (fx_timeline_held()) return;
    // The step may run below zero, so the lifetime is counted separately in the slot's word 1,
    // upward for both directions.
    d.step = int16_t(d.step + d.direction);
    fx_draw_advance(s, KAMA_SICKLE_LIFE);
}

void kama_flash(kama_module &m) {
    task_slot &s = fx_running_slot();
    spot_data &d = slot_data<spot_data>(s);
    effect_matrix_at(&d.position, FLASH_SCALE, 0);
    const spt_record *table = limit_draw_sprite(&m.flash, m.handle, ROW_FLASH, s.word1, &m.cursor);
    if (fx_timeline_held()) return;
    // Y grows downward, so taking away 50 a frame makes the flash rise.
    d.position.y = int16_t(d.position.y - FLASH_RISE);
    fx_sprite_advance(s, table);
}

void kama_cut(kama_module &m) {
    task_slot &s = fx_running_slot();
    const spot_data &d = slot_data<spot_data>(s);
    effect_matrix_at(&d.position, CUT_SCALE, 0);
    // A kind outside 0-4 falls back to 0, which keeps the row within the five cut rows, 2 to 6.
    const int32_t kind = d.kind >= 0 && d.kind < CUT_KINDS ? d.kind : 0;
    const spt_record *table =
        limit_draw_sprite(&m.cut, m.handle, ROW_CUT + kind, s.word1, &m.cursor);
    fx_sprite_advance(s, table);
}

void kama_begin(target_callback launch, uint16_t targets, int32_t actor) {
    // With no targets there is neither a timeline nor a sound. The module must be loaded by now,
    // since the tasks draw from its handle.
    if (!fx_has_targets(targets)) return;
    limit_for_each_target(targets, int16_t(actor), 4, launch);
    fx_actor_sound(OPENING_SOUND, actor, 64);
}

namespace {

constexpr int32_t KAMA2_JOINT = 6;

void fx_kama2_sickle(int32_t) {
    kama_sickle(kama2);
}
void fx_kama2_flash(int32_t) {
    kama_flash(kama2);
}
void fx_kama2_cut(int32_t) {
    kama_cut(kama2);
}
void fx_kama2_main(int32_t) {
    kama_main(kama2);
}
void fx_kama2_launch(int16_t target, int16_t actor) {
    hari_launch(fx_kama2_main, target, actor, KAMA2_JOINT);
}

} // namespace

// The fields go by position in the order of kama_module: six sickles, fade 128, far colour left as
// it is, hit mark at 1.5 times the twin's 4096.
kama_module kama2 = {nullptr,
                     nullptr,
                     {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                     {nullptr, nullptr, 64, 64, 64, 0, 0, nullptr},
                     {nullptr, 0, 0, 0, 0, 0},
                     fx_kama2_sickle,
                     fx_kama2_flash,
                     fx_kama2_cut,
                     6,
                     128,
                     0,
                     6144};

void load_fx_kama2(void) {
    fx_load_module(&kama2.handle, "SPECIAL/KAMA2");
}

int32_t start_fx_kama2(uint16_t targets, int32_t actor) {
    load_fx_kama2();
    kama_begin(fx_kama2_launch, targets, actor);
    return 0;
}
