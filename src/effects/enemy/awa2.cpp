// Each target's timeline starts its bubble stream and ray at frame 0, splashes on the target
// in frames 21-39, the water sheet and the blue dim at 30, and strikes at 60. Every stream
// ages only the bubbles it took, every ray and sheet keeps its own level and scale: with
// several targets the bubbles neither age several steps a frame nor show on another line,
// and the sheet's colour byte never climbs past 240.
#include "effects/enemy/awa2.h"

#include <cstdint>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *awa2_handle;

namespace {

constexpr int32_t OPEN_SOUND = 287, CENTRE_PAN = 64, SOURCE_JOINT = 8;
constexpr int16_t SPLASH_FIRST = 21, SPLASH_LAST = 39, WAVE_FRAME = 30, HIT_FRAME = 60;
constexpr int16_t MAIN_FRAMES = 70, WAVE_FRAMES = 40, TAKE_LAST = 24, TAKE_COUNT = 4;
constexpr int16_t GRAIN_LIFE = 25, STREAM_STEPS = 25;
constexpr int32_t ROW_BUBBLE = 1, ROW_SPLASH = 2, ROW_WAVE = 3;
constexpr int32_t RAY_UNIT = 2800; // the ray model's length at scale 1
constexpr uint16_t WAVE_PALETTE = 0x7908;

void *awa2_cursor;
stream_pool awa2_bubbles;
effect_sprite_draw bubble_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw splash_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw ray_model = {nullptr, 0, 0, 0, 0, 0};
// Holds addresses, not values, because the handle is loaded later. Each ray task keeps a pointer
// to this kit, so the kit must outlive them.
stream_ray_kit awa2_ray_kit = {&awa2_handle, &awa2_cursor, &ray_model};

struct point_data {
    psx_svector position; // words 2-5
};
// The sheet's own level and scale (words 10 and 11) and its phase (word 12).
struct wave_data {
    psx_svector position; // words 2-5
    int16_t pad[4];       // words 6-9
    int16_t level;        // word 10
    int16_t scale;        // word 11
    int16_t phase;        // word 12
};

// Draws one stream's own bubbles, which grow from scale 2112 at age 1 to 3584 at age 24 and dim
// near the end.
void fx_awa2_draw_bubbles(const stream_data &d) {
    for (const stream_grain &g : awa2_bubbles.grains) {
        if (g.owner != d.owner) continue;
        const psx_svector at = stream_grain_point(d, g);
        const int32_t v = stream_grain_level(g);
        bubble_sprite.r = bubble_sprite.g = bubble_sprite.b = uint8_t(16 * v);
        skill_sprite_at(&bubble_sprite, awa2_handle, ROW_BUBBLE, &at, 64 * g.age + 2048, 0, 0,
                        &awa2_cursor);
    }
}

void fx_awa2_stream(int32_t) {
    task_slot &s = fx_running_slot();
    fx_awa2_draw_bubbles(slot_data<stream_data>(s));
    stream_step(s, &awa2_bubbles, TAKE_COUNT, 800);
}

void fx_awa2_ray(int32_t) {
    stream_ray_frame(fx_running_slot());
}

} // namespace

// The sheet: 32 bands of textured quads, their left and right edges moved by a sine
// running down the bands, in the current matrix's space.
void fx_awa2_draw_wave(int32_t amplitude, int32_t phase, int32_t step, int32_t colour) {
    prim_batch *texture = render_object_get_batch(ROW_WAVE, awa2_handle);
    // Each band's lower edge is the next band's upper edge, i + 1 against i, so the sheet has no
    // gaps. With a step of 256 the sine repeats every 16 bands.
    auto sway = [&](int32_t i) { return amplitude * psx_rsin(phase + i * step) / 4096; };
    auto height = [](int32_t i) { return 240 * i / 32 - 120; };
    for (int32_t i = 0; i < 32; i++) {
        const int32_t s0 = sway(i), s1 = sway(i + 1), y0 = height(i), y1 = height(i + 1);
        const psx_svector c[4] = {{int16_t((s0 - 120) * 8), int16_t(y0 * 8), 0, 0},
                                  {int16_t((s0 + 120) * 8), int16_t(y0 * 8), 0, 0},
                                  {int16_t((s1 - 120) * 8), int16_t(y1 * 8), 0, 0},
                                  {int16_t((s1 + 120) * 8), int16_t(y1 * 8), 0, 0}};
        uint8_t *p = reinterpret_cast<uint8_t *>(&fx_shared_packet);
        std::memset(p, 0, 40);
        uint32_t xy[4] = {};
        int32_t screen = 0, flag = 0;
        const int32_t depth = psx_rot_average4_sxy(&c[0], &c[1], &c[2], &c[3], &xy[0], &xy[1],
                                                   &xy[2], &xy[3], &screen, &flag);
        if (depth <= 0) continue;
        // Fills a PlayStation textured quad by byte offset: a body of nine words, the colour, and
        // code 0x2e, which is 0x2c with the semi-transparent bit set.
        p[3] = 9;
        p[4] = p[5] = p[6] = uint8_t(colour);
        p[7] = 0x2e;
        // Uses the same division as height, so the texture row is the unscaled y plus 120; the
        // last band ends at 240, which still fits a byte.
        const uint8_t v0 = uint8_t(240 * i / 32), v1 = uint8_t(240 * (i + 1) / 32);
        const uint8_t u[4] = {0, 240, 0, 240}, v[4] = {v0, v0, v1, v1};
        for (int32_t k = 0; k < 4; k++) {
            put_le32(p + 8 + 8 * k, xy[k]);
            p[12 + 8 * k] = u[k];
            p[13 + 8 * k] = v[k];
        }
        // Palette and page share words with the texture coordinates of the first two corners,
        // hence offsets 14 and 22. The page stays 0, as the texture is bound by the call below.
        put_le16(p + 14, WAVE_PALETTE);
        put_le16(p + 22, 0);
        psx_bind_texture(11, 1, texture);
        fx_draw_prim(&fx_shared_packet.head);
    }
}

namespace {

void fx_awa2_wave(int32_t) {
    task_slot &s = fx_running_slot();
    wave_data &d = slot_data<wave_data>(s);
    // The sheet hangs 1000 units in front of the target.
    effect_matrix_at(&d.position, d.scale, -1000);
    psx_update_transform();
    fx_awa2_draw_wave(8, d.phase, 256, d.level);
    if (fx_timeline_held()) return;
    // One band's step, so each band takes the sway of the one below it and the wave climbs a band
    // a frame.
    d.phase = int16_t(d.phase + 256);
    // Fifteen steps of 16 bring the level from 0 to 240; one more would pass a byte's 255. Frames
    // 33-39 then take off 7 * 30, leaving 30, and shrink the scale from 2560 to 460.
    if (s.word1 < 15) d.level = int16_t(d.level + 16);
    if (s.word1 >= 33) {
        d.scale = int16_t(d.scale - 300);
        d.level = int16_t(d.level - 30);
    }
    fx_draw_advance(s, WAVE_FRAMES);
}

void fx_awa2_splash(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    skill_sprite_at(&splash_sprite, awa2_handle, ROW_SPLASH, &d.position, 4096, 0, s.word1,
                    &awa2_cursor);
    fx_sprite_advance(s, splash_sprite.table);
}

void fx_awa2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const hari_main_data &d = slot_data<hari_main_data>(s);
    const int16_t f = s.word1;
    if (f == 0)
        stream_launch(fx_awa2_stream, fx_awa2_ray, &awa2_ray_kit, &awa2_bubbles, d.start, d.target);
    if (f >= SPLASH_FIRST && f <= SPLASH_LAST) {
        const psx_svector at = blast_scatter(d.target, 700);
        if (point_data *p = fx_add<point_data>(fx_awa2_splash)) p->position = at;
    }
    if (f == WAVE_FRAME) {
        if (wave_data *p = fx_add<wave_data>(fx_awa2_wave)) {
            p->position = d.target;
            p->scale = 2560;
        }
        stage_colour[0] = stage_colour[1] = 0;
        stage_colour[2] = 32;
        start_stage_dim(4096, 10);
    }
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    if (f == MAIN_FRAMES - 1) {
        start_stage_dim(0, 10);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_awa2_target(int16_t target, int16_t actor) {
    hari_launch(fx_awa2_main, target, actor, SOURCE_JOINT);
}

} // namespace

// Clearing the owner is enough to free a grain: stream_take resets the age and stream_step writes
// radius and angle. next_owner keeps counting, so new streams do not reuse recent numbers.
void stream_pool_clear(stream_pool *pool) {
    for (stream_grain &g : pool->grains)
        g.owner = 0;
}

// Wraps from 32767 to 1 and passes over 0, which would mark the stream's grains as free.
int16_t stream_pool_owner(stream_pool *pool) {
    pool->next_owner = int16_t(pool->next_owner >= INT16_MAX ? 1 : pool->next_owner + 1);
    return pool->next_owner;
}

// Gives the first free grain at age 0, or null when the pool is full; the caller must set radius
// and angle, which still hold old values.
stream_grain *stream_take(stream_pool *pool, int16_t owner) {
    for (stream_grain &g : pool->grains)
        if (!g.owner) {
            g.owner = owner;
            g.age = 0;
            return &g;
        }
    return nullptr;
}

// Ages and turns one owner's grains and frees those that reach the given life. A grain freed in
// this call is still counted, so 0 comes back only on the call after the last one goes.
int32_t stream_age(stream_pool *pool, int16_t owner, int16_t life) {
    int32_t active = 0;
    for (stream_grain &g : pool->grains) {
        if (g.owner != owner) continue;
        active++;
        g.angle = int16_t(g.angle - 128);
        if (++g.age >= life) g.owner = 0;
    }
    return active;
}

// Takes grains while word1 is 1-24 and ages them in the same call, so a new grain is first drawn
// at age 1. The last ones taken reach age 25 when word1 is 48, and the stream ends one call later;
// the STREAM_STEPS test keeps it from ending on its first call, when it has no grain yet.
void stream_step(task_slot &s, stream_pool *pool, int32_t take, int32_t radius_range) {
    if (fx_timeline_held()) return;
    stream_data &d = slot_data<stream_data>(s);
    d.spread = int16_t(d.spread + 8);
    if (s.word1 >= 1 && s.word1 <= TAKE_LAST)
        for (int32_t n = 0; n < take; n++)
            if (stream_grain *g = stream_take(pool, d.owner)) {
                g->radius = int16_t(host_rand() % radius_range);
                g->angle = int16_t(host_rand() % 4096);
            }
    const int32_t active = stream_age(pool, d.owner, GRAIN_LIFE);
    if (++s.word1 > STREAM_STEPS && !active) fx_end(s);
}

psx_svector stream_grain_point(const stream_data &d, const stream_grain &g) {
    // 64-bit: the disc's product passes 2^31 once the spread has grown past about 270.
    const int64_t widen = d.spread + 256;
    // A grain reaches its full radius at age 20, and the spread widens it further. With radius
    // 800, angle 0, age 10 and spread 0, 4096 * 800 * 10 / 20 = 1638400, which times 256 and
    // shifted by 20 gives 400.
    const int64_t across = int64_t(psx_rcos(g.angle)) * g.radius * g.age / 20;
    const int64_t up = int64_t(psx_rsin(g.angle)) * g.radius * g.age / 20;
    const psx_svector ring = {int16_t((across * widen) >> 20), int16_t((up * widen) >> 20), 0, 0};
    const psx_svector turn = {0, d.yaw, 0, 0};
    psx_matrix rotation{};
    psx_rot_matrix_yxz(&turn, &rotation);
    psx_svector turned{};
    psx_apply_matrix_sv(&rotation, &ring, &turned);
    // The step is a twentieth of the horizontal way, so a grain draws even with the target at age
    // 20 and drifts up to four steps past it before it is freed.
    return {int16_t(turned.x + d.start.x + d.step.x * g.age),
            int16_t(turned.y + d.start.y + d.step.y * g.age),
            int16_t(turned.z + d.start.z + d.step.z * g.age), 0};
}

int32_t stream_grain_level(const stream_grain &g) {
    // Ages 16 and 17 both give 8, so the fade starts without a jump and is down to 1 at age 24,
    // the last one drawn.
    return g.age <= 16 ? 8 : GRAIN_LIFE - g.age;
}

void stream_launch(task_routine stream, task_routine ray, stream_ray_kit *kit, stream_pool *pool,
                   const psx_svector &source, const psx_svector &point) {
    const int32_t dx = point.x - source.x, dz = point.z - source.z;
    const int16_t yaw = int16_t(psx_ratan2(dx, dz));
    if (stream_data *p = fx_add<stream_data>(stream)) {
        p->start = source;
        // There is no y step, so the bubbles stay around the source's height whatever the target's
        // is.
        p->step = {int16_t(dx / 20), 0, int16_t(dz / 20), 0};
        p->yaw = yaw;
        p->owner = stream_pool_owner(pool);
    }
    const int64_t square = int64_t(dx) * dx + int64_t(dz) * dz;
    const int32_t distance = psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX));
    if (task_slot *s = fx_add_task(ray)) {
        stream_ray_data &p = slot_data<stream_ray_data>(*s);
        p.source = source;
        p.angles = {0, int16_t(yaw - 1024), 1024, 0};
        // A distance of 2800 gives 5376, or 1.31 times the model, so the ray runs past the point
        // by nearly a third.
        p.length = int16_t(distance * 5376 / RAY_UNIT);
        s->pointer[0] = kit;
    }
}

void stream_ray_frame(task_slot &s) {
    const stream_ray_kit &k = *static_cast<const stream_ray_kit *>(s.pointer[0]);
    stream_ray_data &d = slot_data<stream_ray_data>(s);
    // In this rotation order the quarter turn about z comes first, so the x angle spins the ray
    // about its own length, 1/32 of a turn a frame.
    d.angles.x = int16_t(-128 * s.word1);
    psx_matrix local{}, work{};
    psx_rot_matrix_yxz(&d.angles, &local);
    const psx_vector scale = {6656 + 26 * d.growth, d.length, 6656 + 26 * d.growth};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.source.x;
    local.t[1] = d.source.y;
    local.t[2] = d.source.z;
    fx_local_current(&local, &work);
    k.record->model = render_object_get_model(0, *k.set);
    k.record->fade = int16_t(16 * d.level);
    *k.cursor = draw_effect_model(k.record, nullptr, 12, *k.cursor);
    if (fx_timeline_held()) return;
    d.growth = int16_t(d.growth + 8);
    // Climbs to 8 over frames 0-7, holds, then falls from frame 38; seven steps up to frame 44
    // leave it at 1.
    if (s.word1 < 8)
        d.level++;
    else if (s.word1 >= 38)
        d.level--;
    fx_draw_advance(s, 45);
}

void load_fx_awa2(void) {
    fx_load_module(&awa2_handle, "SPECIAL/AWA2");
}

void begin_fx_awa2(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_awa2_target);
    fx_actor_sound(OPEN_SOUND, actor, CENTRE_PAN);
    stream_pool_clear(&awa2_bubbles);
}

int32_t start_fx_awa2(uint16_t targets, int32_t actor) {
    load_fx_awa2();
    // Set before the timelines start, because the draws take their packet position from this
    // cursor and move it on.
    awa2_cursor = psx_get_prim_buffer();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_awa2(targets, actor);
    return 0;
}
