// The bullet's string of sprites is scaled toward the battle's origin. The bullet reaches
// the target point in its last step.
#include "effects/enemy/koudan2.h"

#include "battle/fx/event_ring.h"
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

// Fires three bullets at each target, bursts sparks and rings around it, and dims the stage
// meanwhile. The pieces are tasks that carry a pointer to a koudan_kit, from which they take the
// sprite set, draw cursor, rows and draw records, so another module can reuse them with its own
// kit. koudan_begin loads and resets before launching the timelines, and the timelines then spawn
// pieces through koudan_bullet, koudan_spark and koudan_flash. Rings are added by this module's
// timeline alone.
render_object *koudan2_set;

namespace {

constexpr int16_t MAIN_LIFE = 50, HIT_FRAME = 20, FLASH_FRAME = 25, UNDIM_FRAME = 40;
constexpr int16_t SPARK_FIRST = 19, SPARK_LAST = 37, RING_LAST = 27;
constexpr int16_t RING_LIFE = 16, FLASH_LIFE = 15;
constexpr int32_t START_JOINT = 8, FLASH_ROW = 0, RING_ROW = 15, STRING_POINTS = 11;
const psx_svector FLASH_TURN = {-1024, 0, 0, 0};

// Valid only for tasks made by add_piece, which fills pointer[0]; the timelines are added another
// way and name their kit directly.
koudan_kit &kit_of(task_slot &s) {
    return *static_cast<koudan_kit *>(s.pointer[0]);
}

// Returns null when no task could be added, and callers then simply go without that piece. The
// slot keeps a bare pointer, so the kit must outlive its pieces.
template <class T> T *add_piece(koudan_kit *kit, task_routine routine) {
    task_slot *s = fx_add_task(routine);
    if (!s) return nullptr;
    s->pointer[0] = kit;
    return &slot_data<T>(*s);
}

void move(psx_svector &p, const psx_svector &v) {
    p = {int16_t(p.x + v.x), int16_t(p.y + v.y), int16_t(p.z + v.z), 0};
}

// Words 2-4 position, 6-8 velocity.
struct bullet_data {
    psx_svector position;
    psx_svector velocity;
};
// Words 2-4 position, 6-8 velocity, 12 size (rings), 13 the frame or the kind.
struct piece_data {
    psx_svector position;
    psx_svector velocity;
    int16_t pad[2]; // words 10-11
    int16_t size;   // word 12
    int16_t which;  // word 13
};

void fx_koudan2_bullet(int32_t) {
    task_slot &s = fx_running_slot();
    koudan_kit &k = kit_of(s);
    bullet_data &d = slot_data<bullet_data>(s);
    // Point 0 is the bullet itself and uses row 1, point 1 stacks rows 2 to 4, and points 2 to 10
    // use rows 5 to 13.
    for (int32_t i = 0; i < STRING_POINTS; i++) {
        const psx_svector p = koudan_string_point(d.position, i);
        const auto draw = [&](int32_t row, int32_t scale) {
            effect_matrix_at(&p, scale, 0);
            limit_draw_sprite(&k.bullet, *k.set, row, 0, k.cursor);
        };
        if (i == 0) {
            draw(1, 4096);
        } else if (i == 1) {
            // Pulsing between 6144 and 10240 every 4 frames.
            draw(2, 8192 + (psx_rsin(1024 * s.word1) >> 1));
            draw(3, 4096);
            draw(4, 4096);
        } else {
            draw(i + 3, 4096);
        }
    }
    if (fx_paused()) return;
    move(d.position, d.velocity);
    fx_draw_advance(s, k.bullet_life);
}

void fx_koudan2_ring(int32_t) {
    task_slot &s = fx_running_slot();
    koudan_kit &k = kit_of(s);
    piece_data &d = slot_data<piece_data>(s);
    effect_matrix_at(&d.position, d.size, 0);
    // Half a sine wave over the ring's 16 frames: 0 at first, 80 at frame 8 and about 15 at frame
    // 15. The record is shared by the kit's rings, so the grey is set again before each draw.
    const uint8_t grey = uint8_t(psx_rsin(128 * s.word1) * 80 >> 12);
    k.ring.r = k.ring.g = k.ring.b = grey;
    limit_draw_sprite(&k.ring, *k.set, RING_ROW, d.which, k.cursor);
    if (fx_paused()) return;
    d.size = int16_t(d.size + 384);
    move(d.position, d.velocity);
    fx_draw_advance(s, RING_LIFE);
}

void fx_koudan2_spark(int32_t) {
    task_slot &s = fx_running_slot();
    koudan_kit &k = kit_of(s);
    piece_data &d = slot_data<piece_data>(s);
    effect_matrix_at(&d.position, 8192, 0);
    spt_record *table =
        limit_draw_sprite(&k.spark, *k.set, k.spark_row + d.which, s.word1, k.cursor);
    if (fx_paused()) return;
    move(d.position, d.velocity);
    fx_sprite_advance(s, table);
}

// Facing the camera, swelling and fading.
void fx_koudan2_flash(int32_t) {
    task_slot &s = fx_running_slot();
    koudan_kit &k = kit_of(s);
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    psx_matrix m{};
    psx_rot_matrix_yxz(&FLASH_TURN, &m);
    // From n = 0 to 14 the scale goes from 4096 to 15296 and the fade from 0 to 3584, toward the
    // black far colour.
    const psx_vector scale = {800 * n + 4096, 800 * n + 4096, 800 * n + 4096};
    psx_scale_matrix_l(&m, &scale);
    effect_matrix_into(&d.position, 0, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    k.flash.model = static_cast<rsd_resource *>(render_object_get_model(FLASH_ROW, *k.set));
    k.flash.fade = int16_t(256 * n);
    *k.cursor = draw_effect_model(&k.flash, nullptr, 12, *k.cursor);
    fx_draw_advance(s, FLASH_LIFE);
}

// A flat vector of the length at a random tilt, turned to a random heading.
psx_svector spray(int32_t length) {
    const psx_svector heading = {0, int16_t(host_rand() % 4096), 0, 0};
    const int32_t c = host_rand() % 4096;
    psx_matrix turn{};
    psx_rot_matrix_yxz(&heading, &turn);
    // The vector has the given length before it is turned about y, so the direction varies but not
    // the speed. For length 120 and c = 1024 it is (0, 120, 0), which no heading changes.
    const psx_svector flat = {int16_t(length * psx_rcos(c) >> 12),
                              int16_t(length * psx_rsin(c) >> 12), 0, 0};
    psx_svector v{};
    psx_apply_matrix_sv(&turn, &flat, &v);
    return v;
}

void *koudan2_cursor;
koudan_kit koudan2_kit = {&koudan2_set, &koudan2_cursor, 16, 15, {}, {}, {}, {}};

void fx_koudan2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        // Stage colour and dimming are global, though each target's timeline sets them; the colour
        // goes to black before the dimming starts.
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(4096, 10);
    }
    // With a flight of 15 frames, the three bullets arrive around frames 15, 18 and 21, close to
    // the hit at 20.
    if (f == 0 || f == 3 || f == 6) koudan_bullet(&koudan2_kit, d.start, d.point);
    if (f >= SPARK_FIRST && f <= SPARK_LAST)
        for (int32_t i = 0; i < 3; i++) {
            // Position and kind are drawn in separate statements because C++ leaves the order of
            // evaluating arguments open; this fixes the sequence of random numbers.
            const psx_svector at = blast_scatter(d.point, 800);
            const int16_t kind = int16_t(host_rand() % 3);
            koudan_spark(&koudan2_kit, at, spray(120), kind);
        }
    if (f >= SPARK_FIRST && f <= RING_LAST)
        for (int32_t i = 0; i < 3; i++) {
            const psx_svector at = blast_scatter(d.point, 800);
            const int16_t frame = int16_t(host_rand() % 7);
            // The starting size is 4096, 6144 or 8192; sixteen growths of 384 take the largest to
            // 14336, well within 16 bits.
            const int16_t size = int16_t(host_rand() % 3 * 2048 + 4096);
            const psx_svector v = spray(60);
            if (piece_data *r = add_piece<piece_data>(&koudan2_kit, fx_koudan2_ring))
                *r = {at, v, {0, 0}, size, frame};
        }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (f == FLASH_FRAME) {
        koudan_flash(&koudan2_kit, d.point);
        fx_actor_sound(KOUDAN_FLASH_SOUND, d.target, KOUDAN_PAN);
    }
    if (f == UNDIM_FRAME) start_stage_dim(0, 10);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_koudan2_launch(int16_t target, int16_t actor) {
    koudan_launch(fx_koudan2_main, target, actor);
}

void begin_fx_koudan2(uint16_t targets, int32_t actor) {
    koudan_begin(&koudan2_kit, load_fx_koudan2, fx_koudan2_launch, targets, actor);
}

} // namespace

void koudan_kit_reset(koudan_kit *kit) {
    // Rings overwrite their record's colour as they draw, so each use begins again from 128, the
    // neutral level.
    kit->bullet = kit->ring = kit->spark = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    kit->flash = {nullptr, 0, 0, 0, 0, 0};
}

void koudan_bullet(koudan_kit *kit, const psx_svector &start, const psx_svector &target) {
    // A life of zero or less counts as 1, which keeps the divisions below from dividing by zero.
    // They drop fractions: a distance of 1000 over 15 frames gives steps of 66, 990 in all.
    const int32_t life = kit->bullet_life > 0 ? kit->bullet_life : 1;
    if (bullet_data *b = add_piece<bullet_data>(kit, fx_koudan2_bullet))
        *b = {start,
              {int16_t((target.x - start.x) / life), int16_t((target.y - start.y) / life),
               int16_t((target.z - start.z) / life), 0}};
}

void koudan_spark(koudan_kit *kit, const psx_svector &at, const psx_svector &velocity,
                  int16_t kind) {
    if (piece_data *p = add_piece<piece_data>(kit, fx_koudan2_spark))
        *p = {at, velocity, {0, 0}, 0, kind};
}

void koudan_flash(koudan_kit *kit, const psx_svector &at) {
    if (piece_data *p = add_piece<piece_data>(kit, fx_koudan2_flash))
        *p = {at, {0, 0, 0, 0}, {0, 0}, 0, 0};
}

psx_svector koudan_string_point(const psx_svector &at, int32_t i) {
    // The factor falls from 6/6 at the bullet to 0 at point 6 and turns negative beyond it, so the
    // tail passes through the origin. For x = 1200, point 3 is at 600 and point 10 at -800.
    const int32_t k = 6 - i;
    return {int16_t(k * at.x / 6), int16_t(k * at.y / 6), int16_t(k * at.z / 6), 0};
}

void koudan_launch(task_routine main, int16_t target, int16_t actor) {
    blast_timeline *d = blast_add_timeline(main, target, actor);
    if (!d) return;
    // Start and target are fixed at launch, and a bullet's velocity is worked out from them once,
    // so it does not home in on a moving target.
    d->start = skill_joint(actor, START_JOINT);
    d->point = skill_joint(target);
}

void koudan_begin(koudan_kit *kit, void (*loader)(void), target_callback launch, uint16_t targets,
                  int32_t actor) {
    // The loader goes first because it fills the handle that kit->set points to, and the reset
    // must precede the launches so that the new pieces draw with fresh records.
    loader();
    koudan_kit_reset(kit);
    limit_for_each_target(targets, int16_t(actor), 4, launch);
    fx_actor_sound(KOUDAN_OPENING_SOUND, actor, KOUDAN_PAN);
}

void load_fx_koudan2(void) {
    fx_load_module(&koudan2_set, "SPECIAL/KOUDAN2");
}

int32_t start_fx_koudan2(uint16_t targets, int32_t actor) {
    begin_fx_koudan2(targets, actor);
    return 0;
}
