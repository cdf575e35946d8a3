// Enemy skill 15. A puff leaves from the caster's eighth joint entry and reaches its aimed
// x and z in seventeen frames, rising from its seventh.
#include "effects/magic/magikal.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"

render_object *magikal_handle;

namespace {

constexpr int32_t OPENING_SOUND = 156;
constexpr int32_t ROW_SPRITE = 0;
constexpr int32_t SOURCE_JOINT = 8;
constexpr int32_t PUFF_LIFE = 19;
constexpr int32_t HIT_FRAME = 45, LAST_FRAME = 55;

struct box_data {
    psx_svector centre;
    int16_t half_width, height, scale;
};
struct puff_data {
    psx_svector position;
    int16_t vx, vy, vz, scale, growth;
};

uint16_t magikal_targets;
int32_t magikal_actor;
psx_svector magikal_source;
effect_sprite_draw magikal_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *magikal_cursor;

void fx_magikal_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    const int16_t f = s.word1;
    // Full colour through frame 10, where 288 - 160 is 128 again, then 16 less a frame down to 0
    // at frame 18, the last one drawn.
    const uint8_t c = uint8_t(f <= 9 ? 128 : 288 - 16 * f);
    magikal_sprite.r = magikal_sprite.g = magikal_sprite.b = c;
    skill_sprite_at(&magikal_sprite, magikal_handle, ROW_SPRITE, &d.position, d.scale,
                    -(d.scale >> 2), 0, &magikal_cursor);
    // A paused puff is still drawn but neither moves nor ages, since the frame count is advanced
    // only at the end.
    if (fx_paused()) return;
    // Frames 0 to 16 make seventeen steps, matching the division by 17 that set the speed.
    if (f <= 16) {
        d.position.x = int16_t(d.position.x + d.vx);
        d.position.z = int16_t(d.position.z + d.vz);
    }
    // Nine full steps on frames 7 to 15 cover the height, then the speed halves each frame so the
    // puff eases out: a vy of -100 gives -900 in all, then -50, -25 and -12.
    if (f >= 16) d.vy = int16_t(d.vy / 2);
    if (f >= 7) d.position.y = int16_t(d.position.y + d.vy);
    if (f <= 10) d.scale = int16_t(d.scale + d.growth);
    fx_draw_advance(s, PUFF_LIFE);
}

// The level climbs by 256 a frame to 1792 at frame 7, holds 2048 through frame 47 (14080 - 12032
// is still 2048), then drops by 256 a frame to 0 at frame 55.
void darken_stage(int32_t f) {
    if (f <= 7) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(256 * f);
    } else if (f <= 46) {
        stage_fade_level = 2048;
    } else {
        const int32_t level = 14080 - 256 * f;
        stage_fade_level = int16_t(level > 0 ? level : 0);
    }
}

void fx_magikal_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const box_data &d = slot_data<box_data>(s);
    const int16_t f = s.word1;
    if (f >= 2 && f <= 32) {
        const psx_svector aim = skill_box_point(&d.centre, d.half_width, d.height);
        const int32_t size = fx_rand_mod(4096) + 2048;
        if (puff_data *p = fx_add<puff_data>(fx_magikal_puff)) {
            p->position = magikal_source;
            p->vx = int16_t((aim.x - magikal_source.x) / 17);
            p->vz = int16_t((aim.z - magikal_source.z) / 17);
            const int32_t vy = (aim.y - magikal_source.y) / 9;
            // The sign is forced negative, which is upward, so a puff rises even when its aim lies
            // below the joint it left.
            p->vy = int16_t(vy > 0 ? -vy : vy);
            p->scale = 0;
            // Eleven growth steps, on frames 0 to 10, reach the chosen size: the largest, 6143,
            // scales to 3930, so growth is 357 and the puff stops at 3927.
            p->growth = int16_t((size * d.scale >> 12) / 11);
        }
    }
    darken_stage(f);
    if (f == HIT_FRAME) skill_hit_all(magikal_targets);
    if (f >= LAST_FRAME) {
        // The level is a global that outlives this task, so it is cleared here to leave the stage
        // undarkened.
        stage_fade_level = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_magikal_setup(int32_t) {
    fx_end(fx_running_slot());
    // Read once per cast: all the puffs leave from this point even if the caster moves meanwhile.
    magikal_source = skill_joint(magikal_actor, SOURCE_JOINT);
    if (box_data *b = fx_add<box_data>(fx_magikal_main)) {
        targets_centre(magikal_targets, &b->centre);
        b->centre.y = -1536;
        b->half_width = 2048;
        b->height = 2304;
        b->scale = 2621;
    }
}

void begin_fx_magikal(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    fx_add_task(fx_magikal_setup);
    magikal_targets = targets;
    magikal_actor = actor;
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

void load_fx_magikal(void) {
    fx_load_module(&magikal_handle, "blue/magikal");
}

int32_t start_fx_magikal(uint16_t targets, int32_t actor) {
    load_fx_magikal();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_magikal(targets, actor);
    return 0;
}
