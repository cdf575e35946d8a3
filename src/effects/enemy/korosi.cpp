// The set-up hands the timeline the target's point and size; the timeline turns the three
// slash directions toward the camera's eye in its first slash frame and keeps that turn for
// the others. Slashes and the burst draw through the draw list's cursor.
#include "effects/enemy/korosi.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *korosi_set;
psx_matrix korosi_facing;

namespace {

constexpr int32_t ROW_SLASH = 0, ROW_BURST = 1, SLASHES = 3;
constexpr int32_t CUT_SOUND = 421, BURST_SOUND = 420, HIT_SOUND = 424;
constexpr int16_t BURST_FRAME = 12, HIT_FRAME = 35, LAST_FRAME = 40;
constexpr int16_t SLASH_LAST = 10, BURST_LAST = 24;

// The slashes' directions in the facing plane, before they are made unit length.
const psx_vector SLASH_DIRECTIONS[SLASHES] = {{128, -3078, 0}, {-2048, 2048, 0}, {1800, 512, 0}};

int16_t korosi_target;
int16_t korosi_facing_pending;
psx_vector korosi_slashes[SLASHES];
effect_sprite_draw slash_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw burst_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// The timeline: words 2-4 the target's hit joint, 6 its size S', 10 the next slash.
// Slashes and the burst: words 2-4 the position, 6 the scale.
struct korosi_data {
    psx_svector point;
    int16_t size;
    int16_t pad[3];
    int16_t slash;
};

void draw_piece(effect_sprite_draw &record, int32_t row, const korosi_data &d, int32_t frame) {
    effect_matrix_at(&d.point, d.size, -(d.size >> 2));
    void *cursor = effect_cursor_cell;
    limit_draw_sprite(&record, korosi_set, row, frame, &cursor);
}

void fx_korosi_slash(int32_t) {
    task_slot &s = fx_running_slot();
    draw_piece(slash_sprite, ROW_SLASH, fx_own<korosi_data>(), s.word1);
    if (s.word1 > SLASH_LAST) return fx_end(s);
    if (!fx_paused()) s.word1++;
}

void fx_korosi_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    const int32_t c = n <= 5 ? 16 * n : n <= 16 ? 96 : 300 - 12 * n;
    burst_sprite.r = burst_sprite.g = burst_sprite.b = uint8_t(std::clamp(c, 0, 255));
    draw_piece(burst_sprite, ROW_BURST, fx_own<korosi_data>(), 0);
    if (n > BURST_LAST) return fx_end(s);
    if (!fx_paused()) s.word1++;
}

void add_slash(korosi_data &d) {
    if (korosi_facing_pending) {
        // The facing plane's -z turned onto the level direction toward the eye.
        skill_face_camera(&d.point, &korosi_facing);
        korosi_facing_pending = 0;
    }
    const psx_vector &dir = korosi_slashes[std::clamp<int32_t>(d.slash, 0, SLASHES - 1)];
    const int32_t half = d.size / 2;
    const int32_t r = fx_rand_mod(half) + half;
    const psx_svector offset = {int16_t(dir.x * r >> 12), int16_t(dir.y * r >> 12), 0, 0};
    psx_svector turned{};
    psx_apply_matrix_sv(&korosi_facing, &offset, &turned);
    const int32_t scale = (d.size * 4096 / 350) * ((host_rand() & 2047) + 2560) >> 12;
    if (korosi_data *p = fx_add<korosi_data>(fx_korosi_slash)) {
        *p = {};
        p->point = {int16_t(d.point.x + turned.x), int16_t(d.point.y + turned.y),
                    int16_t(d.point.z + turned.z), 0};
        p->size = int16_t(std::min(scale, 32767));
    }
    d.slash++;
}

void fx_korosi_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    korosi_data &d = fx_own<korosi_data>();
    const int16_t n = s.word1;
    if (n == 2 || n == 6 || n == 9) add_slash(d);
    if (n == 2) limit_sound_at(CUT_SOUND, &d.point);
    if (n == BURST_FRAME) {
        if (korosi_data *p = fx_add<korosi_data>(fx_korosi_burst)) {
            *p = {};
            p->point = d.point;
            p->size = int16_t(d.size * 4096 / 800);
        }
        limit_sound_at(BURST_SOUND, &d.point);
    }
    if (n == HIT_FRAME) {
        queue_hit_event(korosi_target);
        limit_sound_at(HIT_SOUND, &d.point);
    }
    s.word1++;
    if (n >= LAST_FRAME) fx_end(s);
}

void fx_korosi_setup(int32_t) {
    fx_end(fx_running_slot());
    korosi_data *d = fx_add<korosi_data>(fx_korosi_main);
    if (!d) {
        limit_strike_now(korosi_target);
        return;
    }
    *d = {};
    limit_hit_point(korosi_target, &d->point);
    const int32_t size = fx_world.actor_size(korosi_target);
    d->size = int16_t(size < 1043 ? size + 224 : 1266);
    for (int32_t i = 0; i < SLASHES; i++)
        psx_vector_normal(&SLASH_DIRECTIONS[i], &korosi_slashes[i]);
}

void begin_fx_korosi(uint16_t mask, int32_t) {
    load_fx_korosi();
    // A blow on the first target: none, none struck.
    if (!fx_has_targets(mask)) return;
    fx_begin_draw_list();
    korosi_target = int16_t(fx_first_target(mask));
    korosi_facing_pending = 1;
    if (!fx_add_task(fx_korosi_setup)) limit_strike_now(korosi_target);
}

} // namespace

void load_fx_korosi(void) {
    fx_load_module(&korosi_set, "special/korosi");
}

int32_t start_fx_korosi(uint16_t targets, int32_t actor) {
    begin_fx_korosi(targets, actor);
    return 0;
}
