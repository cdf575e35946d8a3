// The shell of enemy skill 4 (and item 18). Each target's part is its own timeline; the
// sparks are cells of the battle's first common effect texture.
#include "effects/magic/barno.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *barno_handle;

namespace {

constexpr int32_t OPENING_SOUND = 368;
constexpr int32_t ROW_SHELL = 0, ROW_RING = 1;
constexpr int32_t HIT_FRAME = 48, LAST_FRAME = 55;

struct main_data {
    psx_svector position; // words 2-5
    int16_t spare[6];
    int16_t radius; // 12
    int16_t facing; // 13
    int16_t target; // 14
};
// A spark's scale passes what 16 bits hold for the largest targets: kept in 32.
struct spark_data {
    psx_svector position;
    int16_t rise;
    int32_t scale;
};
struct ring_data {
    psx_svector position;
    int16_t angles[3], spins[3];
    int16_t growth;
    int32_t scale;
};
struct shell_data {
    psx_svector position;
    int16_t facing, radius;
    int32_t scale, growth;
};

effect_cell_draw barno_cell = {-16, -16, 0, 64, 31, 31, 128, 128, 128, 0x3a, 0x7b07, nullptr};
void *barno_cursor;

// The far colour is set to black before every model, so the fade does not depend on what was drawn
// earlier.
void draw_model(int32_t row, uint32_t flags, int16_t fade, int16_t variant) {
    psx_set_far_color(0, 0, 0);
    skill_draw_model(barno_handle, row, flags, fade, variant, &barno_cursor);
}

// Draws one texture cell per frame, then climbs by rise. Up is negative y, hence the subtraction.
// A pause still draws but freezes both the cell and the height.
void fx_barno_spark(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    // Cells are 32 texels apart, so frames 0 to 7 give u from 0 to 224; an eighth step would wrap
    // the byte to 0.
    barno_cell.u = uint8_t(32 * s.word1);
    barno_cell.batch = fx_world.common_texture(1);
    effect_matrix_at(&d.position, d.scale, -(d.scale >> 4));
    barno_cursor = draw_common_sprite(&barno_cell, nullptr, 12, barno_cursor);
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y - d.rise);
    fx_draw_advance(s, 8);
}

void fx_barno_ring(int32_t) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    psx_matrix m = {};
    const psx_svector angles = {d.angles[0], d.angles[1], d.angles[2], 0};
    psx_rot_matrix(&angles, &m);
    skill_model_at(&m, d.scale, &d.position);
    // No fade for frames 0 to 2, then 512 more each frame: 512 at frame 3 and the full 4096 at
    // frame 10.
    draw_model(ROW_RING, 136, int16_t(s.word1 <= 2 ? 0 : (s.word1 - 2) * 512), 0);
    if (fx_paused()) return;
    for (int32_t i = 0; i < 3; i++)
        d.angles[i] = int16_t(d.angles[i] + d.spins[i]);
    d.scale += d.growth;
    fx_draw_advance(s, 11);
}

// Turns an offset of one radius along negative z by the facing and adds it to the target's
// position, so the shell stands in front. The offset is worked out before scaling, so the shell
// grows in place instead of drifting outward.
void fx_barno_shell(int32_t) {
    task_slot &s = fx_running_slot();
    shell_data &d = slot_data<shell_data>(s);
    psx_matrix m = {};
    const psx_svector angles = {0, d.facing, 0, 0};
    psx_rot_matrix_yxz(&angles, &m);
    // r units from the target along its facing.
    const psx_svector ahead = {0, 0, int16_t(-d.radius), 0};
    psx_vector off = {};
    psx_apply_matrix(&m, &ahead, &off);
    const psx_svector at = {int16_t(d.position.x + off.x), int16_t(d.position.y + off.y),
                            int16_t(d.position.z + off.z), 0};
    skill_model_at(&m, d.scale, &at);
    // Stays at 128 through frame 8, then drops by 16 a frame to 0 at frame 16.
    draw_model(ROW_SHELL, 8, int16_t(s.word1 < 8 ? 128 : 128 - (s.word1 - 8) * 16), 32);
    if (fx_paused()) return;
    d.scale += d.growth;
    fx_draw_advance(s, 17);
}

void add_sparks(const main_data &d) {
    const int32_t r = d.radius;
    // A radius of 350 gives 4096, which leaves the random size as it is; a radius of 700 doubles
    // it.
    const int32_t k = r * 4096 / 350;
    for (int32_t i = 0; i < 3; i++) {
        psx_svector at = d.position;
        at.x = int16_t(at.x + skill_rand_spread(r));
        at.z = int16_t(at.z + skill_rand_spread(r));
        // Replaces the joint's height, so the sparks start between the ground and one radius above
        // it, wherever the joint is.
        at.y = int16_t(-skill_rand_below(r));
        // One draw supplies both rise and size, and it is taken before the slot is asked for, so
        // the random sequence advances alike whether or not a spark could be added.
        const int32_t h = host_rand();
        if (spark_data *p = fx_add<spark_data>(fx_barno_spark)) {
            p->position = at;
            p->rise = int16_t(h % 90 + 50);
            p->scale = ((h % 4096) + 2048) * k >> 12;
        }
    }
}

// The spins are drawn before the slot is requested, in a fixed order. Angles count 4096 to a turn,
// and the third spin is negative, so that axis turns the other way.
void add_ring(const main_data &d, int32_t f) {
    const int32_t spin_x = fx_rand_mod(48) + 100;
    const int32_t spin_y = fx_rand_mod(48) + 20;
    const int32_t spin_z = -(fx_rand_mod(32) + 70);
    if (ring_data *p = fx_add<ring_data>(fx_barno_ring)) {
        p->position = d.position;
        // The starting y angle scales with the frame, which sets the three rings apart: a spin of
        // 120 gives 720 at frame 6 and 2160 at frame 18.
        p->angles[0] = 0, p->angles[1] = int16_t(spin_x * f), p->angles[2] = 0;
        p->spins[0] = int16_t(spin_x), p->spins[1] = int16_t(spin_y), p->spins[2] = int16_t(spin_z);
        p->scale = 0;
        // Reaches radius / 750 of full size in three frames, just as the fade starts: a radius of
        // 750 gives 1365 a frame, or 4095 after three. Growth goes on while the ring fades.
        p->growth = int16_t(((d.radius * 4096) / 750) / 3);
    }
}

// One target's timeline. Odd frames 1 to 43 add three sparks each, up to 66 in all. Pieces get
// copies of the data they need and run as tasks of their own.
void fx_barno_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if ((f & 1) && f <= 43) add_sparks(d);
    if (f == 6 || f == 12 || f == 18) add_ring(d, f);
    if (f == 26)
        if (shell_data *p = fx_add<shell_data>(fx_barno_shell)) {
            p->position = d.position;
            p->facing = d.facing;
            p->radius = d.radius;
            p->scale = 0;
            // Ten frames bring the shell to about radius / 700 of full size: a radius of 700 gives
            // 409 a frame, 4090 after ten. It keeps growing after that.
            p->growth = ((d.radius * 4096) / 700) / 10;
        }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Position, radius and facing are measured once here, so the pieces do not follow a target that
// moves later.
void fx_barno_place(int16_t target, int16_t) {
    if (main_data *d = fx_add<main_data>(fx_barno_main)) {
        d->position = skill_joint(target);
        d->radius = skill_radius(target, 224, 1900);
        d->facing = skill_facing(target);
        d->target = target;
    }
}

void begin_fx_barno(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    for_each_target_timed(targets, int16_t(actor), 3, fx_barno_place);
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

void load_fx_barno(void) {
    fx_load_module(&barno_handle, "blue/barno");
}

int32_t start_fx_barno(uint16_t targets, int32_t actor) {
    load_fx_barno();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_barno(targets, actor);
    return 0;
}
