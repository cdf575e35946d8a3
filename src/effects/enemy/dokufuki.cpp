// A per-target timeline starts the stream, the splashes and the hit; the stream adds a
// drop a frame, each drop keeping the sprite frame it was born with. A timeline that
// cannot be added strikes its target at once.
#include "effects/enemy/dokufuki.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "sound/sound.h"

render_object *dokufuki_handle;
// Read as each target is launched, so an entry must set it before it begins the launches.
int32_t dokufuki_joint_variant = 6;

namespace {

constexpr int32_t SPRAY_SOUND = 107, BLOW_SOUND = 178, HIT_SOUND = 149;
constexpr int32_t CENTRE_PAN = 64;
constexpr int16_t STREAM_FRAMES = 32, MAIN_FRAMES = 60, HIT_FRAME = 50;
constexpr int16_t SPLASH_FIRST = 41, SPLASH_LAST = 47;
constexpr int32_t ARC_RADIUS = 800;
constexpr int32_t ROW_DROP = 0;

void *dokufuki_cursor;
// Splashes and drops have separate records, so the splashes' grey of 96 does not spill over to the
// drops, which rely on the 32 set here.
effect_sprite_draw splash_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw drop_sprite = {nullptr, nullptr, 32, 32, 32, 0, 0, nullptr};

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector target; // words 6-9
    // The padding keeps the target's number at word 14; the pads in the structs below hold their
    // fields in place in the same way.
    int16_t pad[4];     // words 10-13
    int16_t actor;      // word 14: the target
};
struct stream_data {
    psx_svector position; // words 2-5
    int16_t pad[4];       // words 6-9
    int16_t facing;       // word 10
    int16_t pad2;         // word 11
    int16_t speed;        // word 12
};
struct drop_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t pad[3];       // words 10-12
    int16_t frame;        // word 13
};
struct splash_data {
    psx_svector position; // words 2-5
    int16_t pad[7];       // words 6-12
    int16_t kind;         // word 13
};

void fx_dokufuki_drop(int32_t) {
    task_slot &s = fx_running_slot();
    drop_data &d = slot_data<drop_data>(s);
    drop_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_DROP, dokufuki_handle));
    drop_sprite.page_batch = render_object_get_batch(ROW_DROP, dokufuki_handle);
    // The picture stays at the birth frame, while the slot's own progress through the table,
    // advanced below, decides when the drop ends.
    drop_sprite.frame = uint16_t(d.frame);
    // A drop behind the camera is not drawn, but lives out its frames.
    if (effect_matrix_at(&d.position, 6144, 0)->t[2] > 0)
        dokufuki_cursor = draw_effect_sprite(&drop_sprite, nullptr, 12, dokufuki_cursor);
    // The check stands after the draw, so a held drop stays on screen without moving or ageing.
    if (fx_timeline_held()) return;
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    fx_sprite_advance(s, drop_sprite.table);
}

void fx_dokufuki_splash(int32_t) {
    task_slot &s = fx_running_slot();
    const splash_data &d = slot_data<splash_data>(s);
    splash_sprite.r = splash_sprite.g = splash_sprite.b = 96;
    // Kind 1, the arc's splash, takes row 2 at scale 3.0 (12288); kind 0, the scattered one, takes
    // row 1 at 2.0 (8192).
    skill_sprite_at(&splash_sprite, dokufuki_handle, d.kind ? 2 : 1, &d.position,
                    d.kind ? 12288 : 8192, 0, s.word1, &dokufuki_cursor);
    fx_sprite_advance(s, splash_sprite.table);
}

void fx_dokufuki_stream(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const stream_data &d = slot_data<stream_data>(s);
    // The spread swings slowly from side to side about the line to the target.
    const psx_svector angles = {0, int16_t(-(psx_rsin(s.word1 * 136) / 16)), 512, 0};
    psx_matrix turn{};
    psx_rot_matrix_zyx(&angles, &turn);
    // The facing is applied on top of the swing, so the spread is centred on the line to the
    // target. The matrix then turns a plain forward speed into the drop's velocity.
    psx_rot_matrix_y(d.facing, &turn);
    const psx_svector ahead = {0, 0, d.speed, 0};
    psx_svector velocity{};
    psx_apply_matrix_sv(&turn, &ahead, &velocity);
    // When the pool is full this frame's drop is left out, but the stream still counts the frame
    // and ends on time.
    if (drop_data *p = fx_add<drop_data>(fx_dokufuki_drop)) {
        p->position = d.position;
        p->velocity = velocity;
        // Two drops in a row share a frame: 0, 0, 1, 1 and so on up to 15 for the last pair.
        p->frame = int16_t(s.word1 / 2);
    }
    if (++s.word1 >= STREAM_FRAMES) fx_end(s);
}

void add_splash(const psx_svector &at, int16_t kind, int32_t dx, int32_t dy, int32_t dz) {
    if (splash_data *p = fx_add<splash_data>(fx_dokufuki_splash)) {
        p->position = {int16_t(at.x + dx), int16_t(at.y + dy), int16_t(at.z + dz), 0};
        p->kind = kind;
    }
}

void fx_dokufuki_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        // The squares are summed in 64 bits, because two differences near 65535 would not fit in
        // 32. The sum is then capped at INT32_MAX, whose root of 46340 limits the speed to 1930.
        const int64_t dx = d.target.x - d.start.x, dz = d.target.z - d.start.z;
        const int64_t square = dx * dx + dz * dz;
        if (stream_data *p = fx_add<stream_data>(fx_dokufuki_stream)) {
            p->position = d.start;
            p->facing = fx_facing_toward(&d.start, &d.target);
            // A 24th of the flat distance a frame, so the first drops arrive about 24 frames after
            // they leave, well before the hit.
            p->speed = int16_t(psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX)) / 24);
        }
    }
    if (f >= SPLASH_FIRST && f <= SPLASH_LAST) {
        // Seven splashes step along an arc; as many more scatter around the joint.
        const int32_t a = 512 * (f - 42);
        add_splash(d.target, 1, psx_rcos(a) * ARC_RADIUS / 4096, psx_rsin(a) * ARC_RADIUS / 4096,
                   0);
        // Each offset lies between -300 and 299. Separate statements fix the order of the draws as
        // x, y, z; as call arguments their order would be left to the compiler.
        const int32_t x = host_rand() % 600 - 300;
        const int32_t y = host_rand() % 600 - 300;
        const int32_t z = host_rand() % 600 - 300;
        add_splash(d.target, 0, x, y, z);
    }
    if (f == HIT_FRAME) {
        queue_hit_event(d.actor);
        SoundAccessSection(SOUND_PLAY_CH + 1, CENTRE_PAN, HIT_SOUND, 0, 0, 0);
    }
    // The timeline must outlast HIT_FRAME, since the hit is queued from inside it.
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_dokufuki_launch(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_dokufuki_main);
    if (!d) {
        limit_strike_now(target);
        return;
    }
    // Both joints are read once at launch, so an actor that moves afterwards shifts neither the
    // stream nor the splashes.
    d->start = skill_joint(actor, dokufuki_joint_variant);
    d->target = skill_joint(target);
    d->actor = target;
}

void begin_fx_dokufuki(uint16_t targets, int32_t actor) {
    // With no targets nothing is launched and no sound is played.
    if (!fx_has_targets(targets)) return;
    limit_for_each_target(targets, int16_t(actor), 4, fx_dokufuki_launch);
    // The pan of 0 counts only when no actor is found; otherwise it comes from the actor's place
    // on the screen.
    fx_actor_sound(SPRAY_SOUND, actor, 0);
    SoundAccessSection(SOUND_PLAY_CH, CENTRE_PAN, BLOW_SOUND, 0, 0, 0);
}

} // namespace

void load_fx_dokufuki(void) {
    fx_load_module(&dokufuki_handle, "SPECIAL/DOKUFUKI");
}

int32_t start_fx_dokufuki(uint16_t targets, int32_t actor) {
    load_fx_dokufuki();
    // The variant outlives a cast, so it is set back here in case the second entry left it at 8.
    dokufuki_joint_variant = 6;
    begin_fx_dokufuki(targets, actor);
    return 0;
}

int32_t start_fx_dokufuki_2(uint16_t targets, int32_t actor) {
    dokufuki_joint_variant = 8;
    load_fx_dokufuki();
    begin_fx_dokufuki(targets, actor);
    return 0;
}
