// One timeline carries every hit (without it the targets are struck at once). The stars
// are records of a table the swarm fills and ages, drawn along the path at their own age;
// the balls and hearts are records of a pool of KONA's kind, run by one runner that ends
// on the timeline's end flag. The stars' disc offset is worked in 64 bits: radius, age and
// a spread that reaches about 500 overflow 32.
#include "effects/enemy/pink.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *pink_handle;
// The levels are global and reset at each start. pink_end is the flag that lets the pool's runner
// finish.
int16_t pink_tint, pink_cone_level, pink_end;
pink_star pink_stars[PINK_STARS];
particle_pool pink_pool;

namespace {

constexpr int32_t START_JOINT_SLOT = 8;
constexpr int32_t OPEN_SOUND = 287, FLASH_SOUND = 411, CENTRE_PAN = 64;
constexpr int16_t MAIN_FRAMES = 110, FLASH_AT = 48, HIT_AT = 80;
constexpr int16_t CONE_FRAMES = 45, FLASH_FRAMES = 40, PARTICLE_FRAMES = 30;
constexpr int16_t STAR_LIFE = 24, SWARM_MIN = 25, SWARM_STEPS = 20;
constexpr int32_t ROW_CONE = 0, ROW_FLASH = 1, ROW_STAR = 2;
// Indexed by a particle's kind, 0 or 1.
const int16_t PARTICLE_ROWS[2] = {3, 4};

uint16_t pink_targets;
void *pink_cursor;
effect_sprite_draw star_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw particle_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw cone_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw flash_model = {nullptr, 0, 0, 0, 0, 0};
psx_vector cone_scale;

// The timeline: words 2-5 start point, 6-9 the targets' centre.
struct main_data {
    psx_svector start;
    psx_svector centre;
};
// Swarm and cone: words 2-5 start point, 6-9 velocity or angles, 10 heading, 12 length, 13
// spread. Flash: words 2-5 position.
struct piece_data {
    psx_svector start;
    psx_svector vector;
    int16_t heading;
    int16_t pad;
    int16_t length;
    int16_t spread;
};

int32_t grey_of(int32_t age, int32_t life) {
    return 16 * blast_fade_out(age, life);
}

// Stars keep no position of their own: it is worked out on each frame from the swarm's start, its
// velocity and the star's age. Changing the velocity in the slot would therefore move the whole
// path already travelled.
void fx_pink_draw_stars(const piece_data &d) {
    psx_matrix turn{};
    const psx_svector angles = {0, d.heading, 0, 0};
    psx_rot_matrix_yxz(&angles, &turn);
    for (const pink_star &star : pink_stars) {
        if (!star.live) continue;
        const int64_t a = star.age, widen = d.spread + 256;
        // The shift of 20 takes off 12 bits of the cosine and 8 of the widening, where 256 counts
        // as one. Radius 400 at age 10, spread 0 and angle 0 gives 819200, times 256, shifted to
        // 200: half the radius. At age 20 it is the full 400.
        const psx_svector o = {
            int16_t((int64_t(psx_rcos(star.angle)) * star.radius * a) / 20 * widen >> 20),
            int16_t((int64_t(psx_rsin(star.angle)) * star.radius * a) / 20 * widen >> 20), 0, 0};
        psx_svector r{};
        psx_apply_matrix_sv(&turn, &o, &r);
        // The swarm's velocity is a twentieth of the way, so a star comes level with the targets'
        // centre at age 20 and drifts a little past it until 24.
        const psx_svector point = {int16_t(r.x + d.start.x + d.vector.x * a),
                                   int16_t(r.y + d.start.y + d.vector.y * a),
                                   int16_t(r.z + d.start.z + d.vector.z * a), 0};
        // Grows from half size, 2048, to 3584 at age 24.
        effect_matrix_at(&point, int32_t(64 * a + 2048), 0);
        star_sprite.r = star_sprite.g = star_sprite.b = uint8_t(grey_of(int32_t(a), 25));
        limit_draw_sprite(&star_sprite, pink_handle, ROW_STAR, 0, &pink_cursor);
    }
}

// The first free star, or null when all are live (the star is skipped).
pink_star *fx_pink_take_star(void) {
    for (pink_star &star : pink_stars)
        if (!star.live) return &star;
    return nullptr;
}

void fx_pink_swarm(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    fx_pink_draw_stars(d);
    if (fx_paused()) return;
    const int32_t n = s.word1;
    d.spread = int16_t(d.spread + 10);
    // Four stars on each of frames 1-24 make 96, well within the 200 records of the table.
    if (n >= 1 && n <= 24)
        for (int32_t i = 0; i < 4; i++) {
            const int16_t radius = int16_t(host_rand() % 800);
            const int16_t angle = int16_t(host_rand() % 4096);
            // A new star enters with age 0, but the loop below ages it in this same pass, so it is
            // first drawn at age 1.
            if (pink_star *star = fx_pink_take_star()) *star = {1, radius, angle, 0};
        }
    bool any = false;
    for (pink_star &star : pink_stars) {
        if (!star.live) continue;
        // Set even for a star that dies in this pass, so the swarm ends one pass after its last
        // star.
        any = true;
        star.angle = int16_t(star.angle - 128);
        if (star.age >= STAR_LIFE)
            star.live = 0;
        else
            star.age = int16_t(star.age + 1);
    }
    s.word1++;
    // The minimum keeps the swarm alive through frame 0, when no star has been added yet and the
    // table is empty.
    if (s.word1 > SWARM_MIN && !any) fx_end(s);
}

void fx_pink_cone(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    // The z angle lays the model's y axis down along x, so this x angle spins the cone about its
    // own length; the y angle then brings it to the heading.
    d.vector.x = int16_t(-128 * n);
    psx_matrix local{}, work{};
    psx_rot_matrix_yxz(&d.vector, &local);
    // Length goes on y and width on x and z. The spread gains 10 a frame, so the width gains 260.
    cone_scale = {6656 + 26 * d.spread, d.length, 6656 + 26 * d.spread};
    psx_scale_matrix(&local, &cone_scale);
    local.t[0] = d.start.x, local.t[1] = d.start.y, local.t[2] = d.start.z;
    fx_local_current(&local, &work);
    psx_set_far_color(0, 0, 0);
    cone_model.model = render_object_get_model(ROW_CONE, pink_handle);
    cone_model.fade = int16_t(16 * pink_cone_level);
    pink_cursor = draw_effect_model(&cone_model, nullptr, 12, pink_cursor);
    if (fx_paused()) return;
    d.spread = int16_t(d.spread + 10);
    if (n < 8) pink_cone_level = int16_t(pink_cone_level + 1);
    // Frames 38-44 lower the level from 8 to 1; the test keeps it from going below 0.
    if (n > 37 && pink_cone_level > 0) pink_cone_level = int16_t(pink_cone_level - 1);
    fx_draw_advance(s, CONE_FRAMES);
}

void fx_pink_particle(particle_record &r) {
    // The record's radius word carries the kind here. Kind 0 is drawn from row 3 at scale 2048,
    // kind 1 from row 4 at 4096.
    const int32_t kind = r.radius & 1;
    effect_matrix_at(&r.position, 2048 * kind + 2048, 0);
    particle_sprite.r = particle_sprite.g = particle_sprite.b =
        uint8_t(grey_of(r.counter, PARTICLE_FRAMES));
    limit_draw_sprite(&particle_sprite, pink_handle, PARTICLE_ROWS[kind], 0, &pink_cursor);
    if (fx_paused()) return;
    r.position.x = int16_t(r.position.x + r.velocity.x);
    r.position.y = int16_t(r.position.y + r.velocity.y);
    r.position.z = int16_t(r.position.z + r.velocity.z);
    // y points down, so this is the fall. A particle leaving at -150 rises 1200 in fifteen steps
    // and is back within 150 of its start height after thirty.
    r.velocity.y = int16_t(r.velocity.y + 10);
    if (++r.counter >= PARTICLE_FRAMES) r.state = -1;
}

void fx_pink_run_pool(int32_t) {
    particle_pool_run(pink_pool, fx_pink_particle, pink_end);
}

void fx_pink_clear_pool(void) {
    particle_pool_clear(pink_pool, fx_pink_run_pool);
}

particle_record &fx_pink_take_slot(void) {
    return particle_pool_take(pink_pool);
}

void fx_pink_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    facing_flash(&flash_model, pink_handle, ROW_FLASH, d.start, 240 * n + 2048, int16_t(100 * n),
                 &pink_cursor);
    if (fx_paused()) return;
    // One particle a frame for the first 20 frames, 20 for each target.
    if (n < 20) {
        // The height is 0 to 99 above level 0 and not taken from the target's joint, whose x and z
        // alone are used: the particles come from the ground.
        const int16_t y = int16_t(-(host_rand() % 100));
        const int32_t e = host_rand() % 4096;
        const int16_t vy = int16_t(-(host_rand() % 50) - 150);
        const int16_t kind = int16_t(host_rand() & 1);
        particle_record &r = fx_pink_take_slot();
        r.position = {d.start.x, y, d.start.z, 0};
        r.velocity = {int16_t(psx_rsin(e) * 60 >> 12), vy, int16_t(psx_rcos(e) * 60 >> 12), 0};
        r.radius = kind;
    }
    fx_draw_advance(s, FLASH_FRAMES);
}

void fx_pink_main(int32_t) {
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    // Drawn before the hold check, so the tint stays on the screen while the timeline is held.
    fill_screen_colour(uint8_t(pink_tint), 0, uint8_t(pink_tint));
    if (fx_timeline_held()) return;
    const int32_t n = s.word1;
    // Sixteen steps of 4 bring the tint to 64; the fifteen frames 95-109 lower it to 4.
    if (n < 16) pink_tint = int16_t(pink_tint + 4);
    if (n > 94) pink_tint = int16_t(pink_tint - 4);
    if (n == 0) {
        // Only the level distance counts: the swarm and the cone share this heading and ignore a
        // difference in height.
        const int32_t dx = d.centre.x - d.start.x, dz = d.centre.z - d.start.z;
        const int16_t h = int16_t(psx_ratan2(dx, dz));
        if (piece_data *p = fx_add<piece_data>(fx_pink_swarm)) {
            p->start = d.start;
            p->vector = {int16_t(dx / SWARM_STEPS), 0, int16_t(dz / SWARM_STEPS), 0};
            p->heading = h;
        }
        if (piece_data *p = fx_add<piece_data>(fx_pink_cone)) {
            p->start = d.start;
            p->vector = {0, int16_t(h - 1024), 1024, 0};
            const int64_t square = int64_t(dx) * dx + int64_t(dz) * dz;
            // The sum is made in 64 bits and capped before the 32-bit root. With dx 2100 and dz
            // 2800 the root is 3500 and the length 6720. From a distance of about 17067 the length
            // stays at 32767, where the 16-bit field would otherwise wrap.
            const int64_t length =
                int64_t(psx_sqrt(int32_t(std::min<int64_t>(square, INT32_MAX)))) * 5376 / 2800;
            p->length = int16_t(std::min<int64_t>(length, INT16_MAX));
        }
    }
    if (n == FLASH_AT) {
        for (int32_t a = 0; a < 10; a++)
            if (pink_targets >> a & 1)
                if (piece_data *p = fx_add<piece_data>(fx_pink_flash)) p->start = skill_joint(a);
        fx_actor_sound(FLASH_SOUND, -1, CENTRE_PAN);
    }
    if (n == HIT_AT) limit_strike_all(pink_targets);
    if (++s.word1 >= MAIN_FRAMES) {
        // The last flash particles are gone by about frame 98, so ending the runner here cuts none
        // of them off.
        pink_end = 1;
        fx_end(s);
    }
}

void begin_fx_pink(uint16_t targets, int32_t actor) {
    pink_targets = targets;
    pink_tint = pink_cone_level = pink_end = 0;
    load_fx_pink();
    if (main_data *d = fx_add<main_data>(fx_pink_main)) {
        d->start = blast_joint_slot(actor, START_JOINT_SLOT);
        targets_centre(targets, &d->centre);
    } else {
        // The timeline carries every hit: without it the targets are struck at once.
        for (int32_t a = 0; a < 10; a++)
            if (targets >> a & 1) limit_strike_now(a);
        // No timeline is there to raise the flag, so it is raised here for the pool's runner.
        pink_end = 1;
    }
    // Clearing the live word is enough: the swarm writes the whole record when it takes a star.
    for (pink_star &star : pink_stars)
        star.live = 0;
    fx_pink_clear_pool();
    fx_actor_sound(OPEN_SOUND, actor, CENTRE_PAN);
}

} // namespace

void load_fx_pink(void) {
    fx_load_module(&pink_handle, "SPECIAL/PINK");
}

int32_t start_fx_pink(uint16_t targets, int32_t actor) {
    // With no targets nothing is loaded, added or sounded, and begin_fx_pink can ask for their
    // centre without a check of its own.
    if (!fx_has_targets(targets)) return 0;
    begin_fx_pink(targets, actor);
    return 0;
}
