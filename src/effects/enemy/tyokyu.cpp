/*
 * Runs one timeline task that spawns short-lived piece tasks by frame number, each of which draws
 * itself and counts its own life in `word1`. The timeline fixes position, aim and ball velocity
 * first; sparks, glow and burst then gather there, and at frame 20 the cone, ball and flash are
 * launched. The flying ball spawns rings, debris and rocks of its own. Pieces share one kit
 * through `pointer[0]`: the aim matrix, the fade counters, the draw records and the cursor that
 * draws hand on. A start must reset the counters, load the set and then begin.
 */
#include "effects/enemy/tyokyu.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// These rows are the same for every look that uses this code, while the rows that differ come from
// `charged_look`. The flare, glow model and spark rows are used only when `has_flare` is set.
constexpr int32_t ROW_CONE_SECOND = 1, ROW_BALL = 2, ROW_RING = 5, ROW_BURST = 6, ROW_FLARE = 7;
constexpr int32_t ROW_GLOW_MODEL = 12, ROW_SPARK = 18;
// The bursts run from three frames before the hit to three frames after it, so each target gets
// seven.
constexpr int16_t LAUNCH_FRAME = 20, HIT_FRAME = 40, BLAST_FIRST = 37, BLAST_LAST = 43;
constexpr int16_t SHAKE_FIRST = 21, SHAKE = 16, UNDIM_FRAME = 54, LATE_AIM_FRAME = 4;
constexpr int16_t SPARK_LAST = 15, SPARKS = 4, SPARK_LIFE = 10;
// `COUNTDOWN`, `PIECE_LIFE` and `START_COUNT` belong together. Counting down on frames 13 to 19
// takes 7 from 8 and leaves 1, so the counters stay positive. A longer life or an earlier
// countdown could take the ball's grey below zero, where the cast to `uint8_t` would wrap it to a
// bright value.
constexpr int16_t PIECE_LIFE = 20, GLOW_LIFE = 40, FLASH_LIFE = 50, COUNTDOWN = 13;
constexpr int16_t BALL_SPEED = 600, HIT_MARK_KIND = 68, HIT_MARK_RADIUS = 1200;
constexpr int16_t START_COUNT = 8;
constexpr int16_t OPENING_SOUND_TYOKYU = 395, HIT_SOUND = 250;
const psx_svector FIXED_TURN = {-1024, 0, 0, 0}; // a quarter turn backwards about x

// Words 2-4 a position, 6-8 a velocity (or a spark's offset), 10 a turn, 11 a sprite frame
// or model choice, 12 what the shake has added to the focus, 15 the acting actor.
struct charged_piece {
    psx_svector position;
    // On the timeline this is the ball's velocity, kept until launch. For a spark it is the offset
    // from the gathering point in the aim's own axes.
    psx_svector velocity;
    int16_t angle;
    int16_t choice;
    // Counts only shifts really applied to the focus, so that the timeline can take back exactly
    // that much at its end.
    int16_t moved;
    int16_t pad[2];
    int16_t actor;
};

charged_kit &kit_of(task_slot &s) {
    return *static_cast<charged_kit *>(s.pointer[0]);
}

// Sets only the kit pointer and the position; a caller must fill in any velocity or choice its
// routine reads. Returns null when no task slot is available, and the piece is then simply left
// out. The pool given here must be the one the routine passes to `fx_running_slot`.
charged_piece *add_piece(charged_kit *kit, task_routine routine, const psx_svector &at,
                         fx_pool pool = FX_EFFECT_POOL) {
    task_slot *s = fx_add_task(routine, pool);
    if (!s) return nullptr;
    s->pointer[0] = kit;
    charged_piece &p = slot_data<charged_piece>(*s);
    p.position = at;
    return &p;
}

psx_vector uniform(int32_t s) {
    return {s, s, s};
}

// The aim matrix (then an optional turn) times the fixed orientation, scaled, at the point.
psx_matrix aimed(const charged_kit &k, const psx_vector &scale, const psx_svector &at,
                 const psx_svector *turn = nullptr) {
    psx_matrix fixed{}, r{}, out{};
    psx_rot_matrix(&FIXED_TURN, &fixed);
    if (turn) {
        psx_matrix spin{}, aim_spin{};
        psx_rot_matrix(turn, &spin);
        psx_mul_matrix0(&k.aim, &spin, &aim_spin);
        // The order matters: the model gets its fixed quarter turn first, then the spin about z,
        // then the aim. The spin therefore turns it about the line of flight.
        psx_mul_matrix0(&aim_spin, &fixed, &r);
    } else {
        psx_mul_matrix0(&k.aim, &fixed, &r);
    }
    out = r;
    psx_scale_matrix(&out, &scale);
    // The translation always comes from `at`, so callers need not care that the ball keeps moving
    // `k.aim.t`.
    out.t[0] = at.x, out.t[1] = at.y, out.t[2] = at.z;
    return out;
}

void draw_model(charged_kit &k, int32_t row, const psx_matrix &local, int32_t fade) {
    limit_draw_model(&k.model, *k.set, row, local, int16_t(fade), &k.cursor);
}

// A model under the current matrix (already in view space).
void draw_model_here(charged_kit &k, int32_t row, int32_t fade) {
    psx_set_far_color(0, 0, 0);
    k.model.model = static_cast<rsd_resource *>(render_object_get_model(row, *k.set));
    k.model.fade = int16_t(fade);
    k.cursor = draw_effect_model(&k.model, nullptr, 12, k.cursor);
}

// Sequence-pool pieces draw with the battle's cursor, the others with the module's.
spt_record *draw_sprite(charged_kit &k, int32_t row, int32_t frame, int32_t grey,
                        fx_pool pool = FX_EFFECT_POOL) {
    k.sprite.r = k.sprite.g = k.sprite.b = uint8_t(grey);
    return fx_pool_sprite(&k.sprite, *k.set, row, frame, &k.cursor, pool);
}

void step(psx_svector &p, const psx_svector &v) {
    p.x = int16_t(p.x + v.x);
    p.y = int16_t(p.y + v.y);
    p.z = int16_t(p.z + v.z);
}

// ---- the pieces

void fx_charged_flare(int32_t) {
    // The flare sets its matrix and then draws under it, so `effect_matrix_scaled` must come just
    // before `draw_model_here`. Its scale grows from 4096 (full size) by 800 a frame, reaching
    // 19296 at frame 19.
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    const charged_piece &d = slot_data<charged_piece>(s);
    effect_matrix_scaled(&d.position, &FIXED_TURN, 4096 + 800 * s.word1, 0);
    draw_model_here(k, ROW_FLARE, 256 * s.word1);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_charged_burst(int32_t) {
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    const charged_piece &d = slot_data<charged_piece>(s);
    draw_model(k, ROW_BURST, aimed(k, uniform(1500 * s.word1), d.position), 256 * s.word1);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_charged_glow(int32_t) {
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    const charged_piece &d = slot_data<charged_piece>(s);
    const int32_t n = s.word1;
    // 51 a frame is about half a turn over 40 frames, so the glow swells and shrinks again: 4096
    // at frame 0, about 20,000 at frame 20 and 5504 at frame 39. The shift and multiply make the
    // scale move in steps of 128.
    const int32_t scale = (psx_rsin(51 * n) >> 5) * 128 + 4096;
    effect_matrix_at(&d.position, scale, k.look->glow_push);
    const spt_record *table = draw_sprite(k, k.look->glow_row, n & 1, 128);
    if (k.look->has_flare) {
        // The two glow models turn against each other, a sixteenth of a turn a frame. `k.spin` is
        // reused, so the second angle may be written only after the first model is drawn.
        k.spin = {0, 0, int16_t(256 * n), 0};
        k.spin_scale = uniform(scale);
        draw_model(k, ROW_GLOW_MODEL, aimed(k, k.spin_scale, d.position, &k.spin), 128);
        k.spin.z = int16_t(-256 * n);
        draw_model(k, ROW_GLOW_MODEL + 1, aimed(k, k.spin_scale, d.position, &k.spin), 128);
    }
    if (k.look->glow_plays)
        fx_sprite_advance(s, table);
    else
        fx_draw_advance(s, GLOW_LIFE);
}

// A spark closes in on the gathering point along the aim. It starts 2000 out sideways and 2000
// ahead; the sideways part loses a quarter each frame (2000, 1500, 1125) and the forward part 200,
// which would reach 0 after exactly ten frames. Changing `SPARK_LIFE` alone would end it short of
// the point or carry it past.
void fx_charged_spark(int32_t) {
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    charged_piece &d = slot_data<charged_piece>(s);
    psx_matrix m = k.aim;
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    psx_vector o{};
    psx_apply_matrix(&m, &d.velocity, &o);
    // `psx_apply_matrix` only rotates, so the translation is added by hand.
    const psx_svector point = {int16_t(o.x + m.t[0]), int16_t(o.y + m.t[1]), int16_t(o.z + m.t[2]),
                               0};
    effect_matrix_at(&point, 8192, 0);
    draw_sprite(k, ROW_SPARK, s.word1 & 1, 128);
    if (fx_paused()) return;
    d.velocity.x = int16_t(d.velocity.x - d.velocity.x / 4);
    d.velocity.y = int16_t(d.velocity.y - d.velocity.y / 4);
    d.velocity.z = int16_t(d.velocity.z - 200);
    fx_draw_advance(s, SPARK_LIFE);
}

void fx_charged_cone(int32_t) {
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    const charged_piece &d = slot_data<charged_piece>(s);
    const int32_t n = s.word1;
    // The model's y axis lies along the flight after the fixed turn. The cone thus starts with no
    // length and stretches to 17100 by frame 19, while its width narrows from 16384 to 10684.
    const psx_matrix m = aimed(k, {16384 - 300 * n, 900 * n, 16384 - 300 * n}, d.position);
    const int32_t fade = 4096 - 256 * k.cone_count;
    draw_model(k, k.look->cone_rows[0], m, fade);
    draw_model(k, k.look->cone_rows[1], m, fade);
    if (fx_paused()) return;
    // The count falls after the draw, so frame 13 still uses 8 and frame 19 uses 2. The cone's
    // fade value rises from 2048 to 3584 over those frames.
    if (n >= COUNTDOWN) k.cone_count = int16_t(k.cone_count - 1);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_charged_ring(int32_t) {
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    const charged_piece &d = slot_data<charged_piece>(s);
    const int32_t n = s.word1;
    // A ring stays where the ball dropped it and is skipped for its first three frames, by which
    // time the ball has flown about 1800 units on.
    if (n >= 3) draw_model(k, ROW_RING, aimed(k, uniform(16384 - 400 * n), d.position), 200 * n);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_charged_debris(int32_t) {
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    charged_piece &d = slot_data<charged_piece>(s);
    const int32_t n = s.word1;
    blast_facing_matrix(d.position, 8192, d.angle);
    // Full grey through frame 11, then 16 less each frame: 128 at frame 12 down to 16 at frame 19.
    draw_sprite(k, k.look->debris_row, d.choice, n <= 11 ? 128 : 16 * (20 - n));
    if (fx_paused()) return;
    fx_bounce_step(d.position, d.velocity, d.angle);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_charged_rock(int32_t) {
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    charged_piece &d = slot_data<charged_piece>(s);
    const int32_t n = s.word1;
    const psx_svector turn = {0, 0, d.angle, 0};
    psx_matrix m{};
    psx_rot_matrix(&turn, &m);
    const psx_vector scale = uniform(k.look->rock_scale);
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    draw_model(k, k.look->rock_row + d.choice, m, 128 - 6 * n);
    // While paused a piece is still drawn but neither moves nor ages; that is why the draw comes
    // before this check.
    if (fx_paused()) return;
    // Negative y is up, so a rock rises 200 a frame without gravity or bounce, unlike the debris.
    d.position.y = int16_t(d.position.y - 200);
    d.angle = int16_t(d.angle + 256);
    fx_draw_advance(s, PIECE_LIFE);
}

// Throws one piece of debris from the ground under the ball, 120 a frame in a random level
// direction and 50 to 349 upward. The random numbers are drawn before the slot is asked for, so a
// full pool does not change the sequence that later pieces see.
void add_debris(charged_kit &k, const psx_svector &ball) {
    const int32_t t = host_rand() & 4095;
    const int16_t vy = int16_t(-(host_rand() % 300) - 50);
    const int16_t frame = int16_t(host_rand() % 7);
    if (charged_piece *p = add_piece(&k, fx_charged_debris, {ball.x, 0, ball.z, 0})) {
        p->velocity = {int16_t(120 * psx_rcos(t) >> 12), vy, int16_t(120 * psx_rsin(t) >> 12), 0};
        p->choice = frame;
    }
}

// Starts a rock on the ground within 2000 units of the ball in x and z. The choice of 0 to 3 picks
// one of four successive model rows from `rock_row`.
void add_rock(charged_kit &k, const psx_svector &ball) {
    const int16_t choice = int16_t(host_rand() & 3);
    const int16_t x = int16_t(ball.x + host_rand() % 4000 - 2000);
    const int16_t z = int16_t(ball.z + host_rand() % 4000 - 2000);
    if (charged_piece *p = add_piece(&k, fx_charged_rock, {x, 0, z, 0})) p->choice = choice;
}

void fx_charged_ball(int32_t) {
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    charged_piece &d = slot_data<charged_piece>(s);
    const int32_t n = s.word1;
    const psx_matrix m = aimed(k, uniform(12288), d.position);
    for (int32_t row = ROW_BALL; row < ROW_BALL + 3; row++)
        draw_model(k, row, m, 16 * k.ball_count);
    effect_matrix_at(&d.position, 16384, 0);
    draw_sprite(k, k.look->glow_row, n & 1, 20 * k.ball_count);
    if (fx_paused()) return;
    step(d.position, d.velocity);
    // Moves the aim's origin along with the ball; the hit marks below are placed from it. Its
    // rotation stays as `aim_from` left it.
    k.aim.t[0] = d.position.x, k.aim.t[1] = d.position.y, k.aim.t[2] = d.position.z;
    if (k.look->has_flare) {
        // A hit mark on a ring about the flight line.
        k.rand_angle = int16_t(host_rand() & 4095);
        const psx_svector ring = {int16_t(HIT_MARK_RADIUS * psx_rcos(k.rand_angle) >> 12),
                                  int16_t(HIT_MARK_RADIUS * psx_rsin(k.rand_angle) >> 12), 0, 0};
        psx_vector o{};
        psx_apply_matrix(&k.aim, &ring, &o);
        const psx_svector point = {int16_t(o.x + k.aim.t[0]), int16_t(o.y + k.aim.t[1]),
                                   int16_t(o.z + k.aim.t[2]), 0};
        show_hit_mark_at_point(&point, HIT_MARK_KIND, 0);
    }
    // Even frames only, so ten rings over the ball's 20 frames, about 1200 units apart.
    if (n % 2 == 0) add_piece(&k, fx_charged_ring, d.position);
    // Debris and rocks come only while the ball is above the ground plane at y 0.
    if (d.position.y < 0) {
        add_debris(k, d.position);
        if (n % 3 == 0) add_rock(k, d.position);
    }
    if (n >= COUNTDOWN) k.ball_count = int16_t(k.ball_count - 1);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_charged_blast(int32_t) {
    // Blasts live in the sequence pool, so the slot lookup and the sprite draw must both name it.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    charged_kit &k = kit_of(s);
    charged_piece &d = slot_data<charged_piece>(s);
    effect_matrix_at(&d.position, k.look->blast_scale, 0);
    const spt_record *table = draw_sprite(k, k.look->blast_row, s.word1, 128, FX_SEQUENCE_POOL);
    if (fx_paused()) return;
    step(d.position, d.velocity);
    // A blast has no fixed life; it plays until its sprite table runs out.
    fx_sprite_advance(s, table);
}

void fx_charged_flash(int32_t) {
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    const uint8_t l = uint8_t(k.flash_level);
    switch (k.look->flash) {
    case CHARGED_RED:
        k.cursor = fill_screen_colour(l, 0, 0);
        break;
    case CHARGED_ORANGE:
        k.cursor = fill_screen_colour(l, uint8_t(l / 2), 0);
        break;
    default:
        k.cursor = fill_screen_colour(0, 0, l);
        break;
    }
    if (fx_paused()) return;
    // Sixteen steps of 15 bring the level to 240, which still fits the `uint8_t` colour. It holds
    // until frame 34 and then falls, drawn at 30 on frame 49. This needs the level to start at 0,
    // as `charged_reset` sets it.
    if (s.word1 < 16) k.flash_level = int16_t(k.flash_level + 15);
    if (s.word1 > 34) k.flash_level = int16_t(k.flash_level - 15);
    fx_draw_advance(s, FLASH_LIFE);
}

// ---- the timeline

// The aim from the timeline's position toward the targets, and the ball's velocity.
void aim_from(charged_kit &k, charged_piece &d) {
    const psx_svector dir = {int16_t(k.aim_point.x - d.position.x),
                             int16_t(k.aim_point.y - d.position.y),
                             int16_t(k.aim_point.z - d.position.z), 0};
    k.aim = {};
    look_matrix(&dir, &k.aim);
    psx_svector u{};
    psx_vector_normal_ss(&dir, &u);
    d.velocity = {int16_t(u.x * BALL_SPEED >> 12), int16_t(u.y * BALL_SPEED >> 12),
                  int16_t(u.z * BALL_SPEED >> 12), 0};
}

void start_gathering(charged_kit &k, const charged_piece &d) {
    if (k.look->has_flare) add_piece(&k, fx_charged_flare, d.position);
    add_piece(&k, fx_charged_burst, d.position);
    add_piece(&k, fx_charged_glow, d.position);
}

void add_spark(charged_kit &k, const charged_piece &d) {
    const int32_t t = host_rand() & 4095;
    if (charged_piece *p = add_piece(&k, fx_charged_spark, d.position))
        p->velocity = {int16_t(2000 * psx_rcos(t) >> 12), int16_t(2000 * psx_rsin(t) >> 12), 2000,
                       0};
}

// Adds one burst at the target's hit point, drifting at `blast_speed` in a random direction.
// Rotating a vector of fixed length varies only the direction, not the speed.
void add_blast(charged_kit &k, int16_t target) {
    psx_svector at{};
    limit_hit_point(target, &at);
    const psx_svector angles = {int16_t(host_rand() & 4095), 0, int16_t(host_rand() & 4095), 0};
    psx_matrix r{};
    psx_rot_matrix_yxz(&angles, &r);
    const psx_svector up = {0, k.look->blast_speed, 0, 0};
    psx_svector v{};
    psx_apply_matrix_sv(&r, &up, &v);
    if (charged_piece *p = add_piece(&k, fx_charged_blast, at, FX_SEQUENCE_POOL)) p->velocity = v;
}

void shake_focus(charged_piece &d, int16_t dy) {
    // Without a focus nothing is recorded either, which keeps `moved` equal to what was applied.
    if (!camera_script_out.focus) return;
    camera_script_out.focus->y = int16_t(camera_script_out.focus->y + dy);
    d.moved = int16_t(d.moved + dy);
}

// Each event is tied to a frame number that rises only when the timeline is not held, so a hold
// delays events without skipping or repeating them. `look.life` must be above 54, or the timeline
// would end before the stage is brought back.
void fx_charged_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    charged_kit &k = kit_of(s);
    charged_piece &d = slot_data<charged_piece>(s);
    const charged_look &look = *k.look;
    const int32_t n = s.word1;
    if (n == 0 && !look.aim_late) {
        start_gathering(k, d);
        if (look.opening_sound) fx_actor_sound(look.opening_sound, d.actor, 64);
    }
    if (n == LATE_AIM_FRAME && look.aim_late) {
        // The joint is read again because the caster may have moved since `charged_begin`. The aim
        // must be set before the gathering pieces start, since they draw with it.
        d.position = blast_joint_slot(d.actor, look.joint_slot);
        aim_from(k, d);
        start_gathering(k, d);
        if (look.opening_sound) fx_actor_sound(look.opening_sound, d.actor, 64);
    }
    if (look.has_flare && n <= SPARK_LAST)
        for (int32_t i = 0; i < SPARKS; i++)
            add_spark(k, d);
    if (n == LAUNCH_FRAME) {
        add_piece(&k, fx_charged_cone, d.position);
        if (charged_piece *b = add_piece(&k, fx_charged_ball, d.position)) b->velocity = d.velocity;
        fx_actor_sound(look.launch_sound, d.actor, 64);
        add_piece(&k, fx_charged_flash, d.position);
    }
    if (n == UNDIM_FRAME) start_stage_dim(0, 16);
    if (n >= BLAST_FIRST && n <= BLAST_LAST)
        for (int16_t a = 0; a < 10; a++)
            if (k.mask >> a & 1) add_blast(k, a);
    if (n == HIT_FRAME) {
        limit_strike_all(k.mask);
        fx_actor_sound(HIT_SOUND, -1, 64);
    }
    // Starts with -16 on frame 21 and alternates, so each pair cancels. With a life of 70 there
    // are 49 shakes, which leaves -16 for the end to undo.
    if (n >= SHAKE_FIRST) shake_focus(d, n % 2 == 0 ? SHAKE : -SHAKE);
    s.word1++;
    if (n + 1 >= look.life) {
        // The camera's focus ends where it stood (an odd count of shakes would leave it 16
        // off).
        shake_focus(d, int16_t(-d.moved));
        fx_end(s);
    }
}

} // namespace

spt_record *fx_pool_sprite(effect_sprite_draw *record, render_object *set, int32_t row,
                           int32_t frame, void **cursor, fx_pool pool) {
    if (pool != FX_SEQUENCE_POOL) return limit_draw_sprite(record, set, row, frame, cursor);
    // The battle's cursor has another pointer type, so it goes through a local and is written
    // back. Without that, the next sequence-pool draw would start from the old place.
    void *cell = effect_cursor_cell;
    spt_record *table = limit_draw_sprite(record, set, row, frame, &cell);
    effect_cursor_cell = static_cast<uint8_t *>(cell);
    return table;
}

// The reversal comes before the pull of 20. From y 0 at speed -50 the piece peaks at -90, is at 0
// again after six frames with speed 70, and on the seventh is clamped to 0 and leaves at -50 once
// more.
void fx_bounce_step(psx_svector &position, psx_svector &velocity, int16_t &angle) {
    step(position, velocity);
    if (position.y > 0) {
        position.y = 0;
        velocity.y = int16_t(-velocity.y);
    }
    velocity.y = int16_t(velocity.y + 20);
    angle = int16_t(angle + 512);
}

void charged_reset(charged_kit *kit) {
    kit->flash_level = 0;
    kit->cone_count = kit->ball_count = START_COUNT;
}

void charged_begin(charged_kit *kit, uint16_t mask, int32_t actor) {
    kit->mask = mask;
    kit->actor = int16_t(actor);
    kit->cursor = psx_get_prim_buffer();
    kit->model = {nullptr, 0, 0, 0, 0, 0};
    kit->sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    if (!fx_has_targets(mask)) return;
    targets_joint_average(mask, &kit->aim_point);
    task_slot *s = fx_add_task(fx_charged_main);
    if (!s) {
        // Without its timeline the attack still lands.
        limit_strike_all(mask);
        return;
    }
    s->pointer[0] = kit;
    charged_piece &d = slot_data<charged_piece>(*s);
    d.actor = int16_t(actor);
    d.position = blast_joint_slot(actor, kit->look->joint_slot);
    if (!kit->look->aim_late) aim_from(*kit, d);
    // The stage is dimmed only once the timeline exists, since frame 54 of the timeline is what
    // brings it back.
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(4096, 16);
}

render_object *tyokyu_set;

namespace {
// The values are positional and must follow the field order of `charged_look`. Scales count 4096
// as full size, so the rocks are half size and the blasts six times. The rocks take rows 8 to 11,
// just below the two glow models.
constexpr charged_look TYOKYU = {
    "SPECIAL/TYOKYU",
    15,
    1,
    0,
    14,
    16,
    17,
    8,
    {0, ROW_CONE_SECOND},
    2048,
    24576,
    100,
    0,
    0,
    OPENING_SOUND_TYOKYU,
    374,
    CHARGED_BLUE,
    70,
};
} // namespace

// One kit holds the state of one run; pieces keep a pointer to it, so it must outlive them.
charged_kit tyokyu_kit = {.look = &TYOKYU, .set = &tyokyu_set};

void load_fx_tyokyu(void) {
    fx_load_module(&tyokyu_set, "SPECIAL/TYOKYU");
}

int32_t start_fx_tyokyu(uint16_t targets, int32_t actor) {
    charged_reset(&tyokyu_kit);
    load_fx_tyokyu();
    charged_begin(&tyokyu_kit, targets, actor);
    return 0;
}
