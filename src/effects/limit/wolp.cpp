// Each target's task gathers light at its hit joint for 15 frames and strikes it at frame
// 15. Every frame of the gathering the targets share 14 points and 14 streaks between
// them; each piece starts 5 of its own steps away in a random direction and reaches the
// joint as it fades out. The pieces are particles of the module's pool of 170.
#include "effects/limit/wolp.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_particles.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *wolp_set;
int32_t wolp_streak_next;

namespace {

constexpr int32_t OPENING_SOUND = 577, FLASH_SOUND = 393, CENTRE_PAN = 64;
constexpr int32_t ROW_STREAK = 0, ROW_POINT = 1;
constexpr int32_t POOL_SLOTS = 170;
constexpr int32_t GATHER_RUNS = 15, PIECE_LIFE = 5;
constexpr int16_t TARGET_HIT = 15, TARGET_ENDS = 35;

fx_particle_fn particle_callbacks[POOL_SLOTS];
fx_particle particle_states[POOL_SLOTS];
fx_particle_pool particles = {particle_callbacks, particle_states, POOL_SLOTS};

// A particle keeps its sprite frame in a and, for a streak, its ring matrix in b.
psx_matrix wolp_streak_matrices[WOLP_STREAK_MATRICES];
const psx_matrix wolp_streak_turn = {{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, {0, 0, 0}};

uint16_t wolp_targets;
int32_t wolp_each;
void *wolp_cursor;
effect_sprite_draw point_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw streak_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct target_data {
    int16_t target;
    psx_svector point;
};

void draw_piece(effect_sprite_draw &sprite, int32_t row, int32_t frame, int32_t grey) {
    sprite.table = static_cast<spt_record *>(render_object_get_sprite(row, wolp_set));
    sprite.page_batch = render_object_get_batch(row, wolp_set);
    sprite.frame = uint16_t(frame);
    sprite.r = sprite.g = sprite.b = uint8_t(grey);
    wolp_cursor = draw_effect_sprite(&sprite, nullptr, 12, wolp_cursor);
}

// Pieces move on whether or not the battle is paused, and end after five draws.
void age_piece(fx_particle *p) {
    p->frame++;
    p->position.x = int16_t(p->position.x + p->speed.x);
    p->position.y = int16_t(p->position.y + p->speed.y);
    p->position.z = int16_t(p->position.z + p->speed.z);
    if (p->frame >= PIECE_LIFE) p->end = -1;
}

// Up to full grey in two steps, then out over `fall` steps.
int32_t piece_grey(int32_t age, int32_t fall) {
    return age < 2 ? age * 64 : 128 - (age - 2) * 128 / fall;
}

void wolp_point(fx_particle *p) {
    effect_matrix_at(&p->position, p->scale, 0);
    draw_piece(point_sprite, ROW_POINT, p->a, piece_grey(p->frame, 2));
    age_piece(p);
}

void wolp_streak(fx_particle *p) {
    psx_matrix m = wolp_streak_matrices[p->b];
    m.t[0] = p->position.x;
    m.t[1] = p->position.y;
    m.t[2] = p->position.z;
    psx_matrix view;
    psx_comp_matrix(fx_camera(), &m, &view);
    orthonormalize(&view);
    const psx_vector s = {p->scale, p->scale, p->scale};
    psx_scale_matrix(&view, &s);
    psx_set_rot_matrix(&view);
    psx_set_trans_matrix(&view);
    draw_piece(streak_sprite, ROW_STREAK, 0, piece_grey(p->frame, 3));
    age_piece(p);
}

// A piece five of its steps out from the point, heading in.
void add_piece(fx_particle_fn fn, const psx_svector &at) {
    fx_particle *p = add_particle(fn, &particles);
    if (!p) return;
    const psx_svector angles = {0, int16_t(host_rand() & 0xfff), int16_t(-(host_rand() & 0x7ff)),
                                0};
    const psx_svector arm = {int16_t(host_rand() % 500 + 500), 0, 0, 0};
    psx_matrix turn{};
    psx_rot_matrix_yxz(&angles, &turn);
    psx_svector d;
    psx_apply_matrix_sv(&turn, &arm, &d);
    p->position = {int16_t(at.x + 5 * d.x), int16_t(at.y + 5 * d.y), int16_t(at.z + 5 * d.z), 0};
    p->speed = {int16_t(-d.x), int16_t(-d.y), int16_t(-d.z), 0};
    p->scale = int16_t(host_rand() % 4096 + 4096);
    p->a = int16_t(host_rand() % 3);
    if (fn != wolp_streak) return;
    psx_matrix look{};
    look_matrix(&d, &look);
    psx_mul_matrix0(&look, &wolp_streak_turn, &wolp_streak_matrices[wolp_streak_next]);
    p->b = int16_t(wolp_streak_next);
    wolp_streak_next = (wolp_streak_next + 1) % WOLP_STREAK_MATRICES;
}

void fx_wolp_gather(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const psx_svector at = slot_data<target_data>(s).point;
    for (int32_t i = 0; i < wolp_each; i++)
        add_piece(wolp_point, at);
    for (int32_t i = 0; i < wolp_each; i++)
        add_piece(wolp_streak, at);
    if (++s.word1 >= GATHER_RUNS) fx_end(s);
}

void fx_wolp_target(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &d = slot_data<target_data>(s);
    if (s.word1 == 0)
        if (target_data *g = fx_add<target_data>(fx_wolp_gather)) *g = d;
    if (s.word1 == TARGET_HIT) queue_hit_event(d.target);
    if (s.word1 == TARGET_ENDS) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void wolp_per_target(int16_t target, int16_t) {
    if (target_data *d = fx_add<target_data>(fx_wolp_target)) {
        d->target = target;
        actor_joint_position(target, fx_world.actor_joint(target, 0), &d->point);
    }
}

void fx_wolp_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    switch (s.word1) {
    case 0:
        play_effect_sound(32, pan_of_targets(wolp_targets), OPENING_SOUND);
        break;
    case 25:
    case 30:
        screen_flash_in(1);
        play_effect_sound(32, CENTRE_PAN, FLASH_SOUND);
        break;
    case 26:
        screen_flash_out(5);
        break;
    case 31:
        screen_flash_out(10);
        break;
    case 35:
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

void load_fx_wolp(void) {
    fx_load_module(&wolp_set, "LIMIT/WOLP");
}

void begin_fx_wolp(uint16_t targets, int32_t actor) {
    wolp_targets = targets;
    wolp_each = 14 / count_targets(targets);
    clear_particle_pool(&particles);
    for_each_target_timed(targets, int16_t(actor), 0, wolp_per_target);
    start_particle_runner(&particles);
    fx_add_task(fx_wolp_main);
}

int32_t start_fx_wolp(uint16_t targets, int32_t actor) {
    load_fx_wolp();
    if (fx_has_targets(targets)) begin_fx_wolp(targets, actor);
    return 0;
}
