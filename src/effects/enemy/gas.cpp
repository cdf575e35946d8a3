// The shell turns its eight models along its flight, one a frame, and reaches the target
// point in its eighth frame exactly; the hit comes 7 frames later. The fragments bounce
// on the ground (the blast kit's debris) and their spin starts at 0.
#include "effects/enemy/gas.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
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

render_object *gas_set;

namespace {

constexpr int32_t LAUNCH_SOUND = 355, BURST_SOUND = 250;
constexpr int16_t MAIN_LIFE = 45, FRAGMENT_FRAME = 8, HIT_FRAME = 15;
constexpr int16_t SMOKE_FIRST = 12, SMOKE_LAST = 18;
constexpr int16_t SHELL_LIFE = 8;
constexpr int32_t START_JOINT = 8, GLOW_ROW = 8, FRAGMENT_ROW = 12;
constexpr int16_t SMOKE_BURST = 0, SMOKE_BILLOW = 1, SMOKE_FLASH = 2;

void *gas_cursor;
// Indexed by kind, in step with SMOKE_SCALES. The kit names row 9 as its common row, so of the
// three kinds the burst is the one drawn on the common texture.
const int16_t SMOKE_ROWS[] = {9, 10, 11};
const int32_t SMOKE_SCALES[] = {12288, 12288, 8192};
ground_sprites gas_smoke_kit = {&gas_set, SMOKE_ROWS, SMOKE_SCALES, 3, 9, 3, {}};
// The kit holds the addresses of gas_set and gas_cursor, so it can be built before the set is
// loaded and still sees their later values.
blast_kit gas_kit = ground_debris_kit(&gas_set, &gas_cursor, FRAGMENT_ROW, FX_SEQUENCE_POOL);
effect_sprite_draw glow_sprite;
effect_model_draw shell_model;
// The quarter turn about x lays the model's y axis along the flight. y also has the largest scale,
// 4608 against 2048, which draws the shell out lengthwise.
const psx_svector SHELL_TURN = {-1024, 0, 0, 0};
const psx_vector SHELL_SCALE = {2048, 4608, 2048};

struct shell_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
};

// The frame number is also the model's row, 0 to 7, so SHELL_LIFE must not exceed the shell models
// in the set. Each frame draws first and moves afterwards: the first picture is at the start
// point, and the smoke bursts after the eighth move.
void fx_gas_shell(int32_t) {
    task_slot &s = fx_running_slot();
    shell_data &d = slot_data<shell_data>(s);
    ground_look_current(d.velocity, SHELL_TURN, SHELL_SCALE, d.position);
    shell_model.model = static_cast<rsd_resource *>(render_object_get_model(s.word1, gas_set));
    shell_model.fade = 128;
    gas_cursor = draw_effect_model(&shell_model, nullptr, 12, gas_cursor);
    // The glow needs a plain matrix of its own in place of the shell's turned and stretched one.
    effect_matrix_at(&d.position, 4096, 0);
    limit_draw_sprite(&glow_sprite, gas_set, GLOW_ROW, 0, &gas_cursor);
    if (fx_paused()) return;
    d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                  int16_t(d.position.z + d.velocity.z), 0};
    if (++s.word1 >= SHELL_LIFE) {
        ground_sprite(&gas_smoke_kit, blast_scatter(d.position, 400), SMOKE_BURST);
        fx_end(s);
    }
}

void fx_gas_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int16_t f = s.word1;
    const psx_svector &t = d.point;
    if (f == 0) {
        ground_sprite(&gas_smoke_kit, d.start, SMOKE_FLASH);
        // The step is an eighth of the gap, cut toward zero, and the 8 must match SHELL_LIFE. An x
        // gap of 1000 gives 125 a frame and is covered in eight moves; a gap of 1003 also gives
        // 125.
        if (shell_data *b = fx_add<shell_data>(fx_gas_shell))
            *b = {d.start,
                  {int16_t((t.x - d.start.x) / 8), int16_t((t.y - d.start.y) / 8),
                   int16_t((t.z - d.start.z) / 8), 0}};
    }
    if (f == FRAGMENT_FRAME) {
        ground_debris(&gas_kit, t, 12);
        fx_actor_sound(BURST_SOUND, d.target, 0);
    }
    // Seven frames with one billow each, placed so that the hit at frame 15 falls in the middle of
    // them.
    if (f >= SMOKE_FIRST && f <= SMOKE_LAST)
        ground_sprite(&gas_smoke_kit, blast_scatter(t, 600), SMOKE_BILLOW);
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

// The sound comes before the timeline is tried, so it plays for each target even if no timeline
// could be added. The timeline reads start and point in its frame 0, so both must be filled here.
void fx_gas_launch(int16_t target, int16_t actor) {
    fx_actor_sound(LAUNCH_SOUND, actor, 0);
    blast_timeline *d = blast_add_timeline(fx_gas_main, target, actor);
    if (!d) return;
    d->start = skill_joint(actor, START_JOINT);
    d->point = skill_joint(target);
}

// The kits and draw records are shared by all targets and keep their values between uses. They are
// set afresh before the launches, whose pieces draw through them.
void begin_fx_gas(uint16_t targets, int32_t actor) {
    load_fx_gas();
    blast_kit_reset(&gas_kit);
    gas_smoke_kit.record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    glow_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    shell_model = {nullptr, 0, 0, 128, 0, 0};
    limit_for_each_target(targets, int16_t(actor), 4, fx_gas_launch);
}

struct sprite_data {
    psx_svector position; // words 2-5
    int16_t pad[5];       // words 6-10
    int16_t kind;         // word 11
};

// Played once in the sequence pool with the battle's cursor.
void fx_gas_smoke(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    ground_sprites &k = *static_cast<ground_sprites *>(s.pointer[0]);
    const sprite_data &d = slot_data<sprite_data>(s);
    const int32_t row = k.rows[d.kind];
    effect_matrix_at(&d.position, k.scales[d.kind], 0);
    k.record.table = static_cast<spt_record *>(render_object_get_sprite(row, *k.set));
    // The common texture needs both the kit's common row and a battle that supplies the function;
    // otherwise the image comes from the set.
    k.record.page_batch = row == k.common_row && fx_world.common_texture
                              ? fx_world.common_texture(k.common_type)
                              : render_object_get_batch(row, *k.set);
    k.record.frame = uint16_t(s.word1);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&k.record, nullptr, 12, effect_cursor_cell));
    fx_sprite_advance(s, k.record.table);
}

} // namespace

void ground_sprite(ground_sprites *kit, const psx_svector &at, int16_t kind) {
    // The task indexes rows and scales by kind without checking again, so this test keeps it
    // inside both arrays.
    if (kind < 0 || kind >= kit->kinds) return;
    task_slot *s = fx_add_task(fx_gas_smoke, FX_SEQUENCE_POOL);
    if (!s) return;
    s->pointer[0] = kit;
    sprite_data &d = slot_data<sprite_data>(*s);
    d.position = at;
    d.kind = kind;
}

// The fixed turn acts on the model first and the look along the direction second. The scale works
// on the model's own axes, so a long y stays long along the flight whatever the direction.
void ground_look_current(const psx_svector &direction, const psx_svector &turn,
                         const psx_vector &scale, const psx_svector &at) {
    psx_matrix look{}, turned{}, local{}, work{};
    look_matrix(&direction, &look);
    psx_rot_matrix_yxz(&turn, &turned);
    psx_mul_matrix0(&look, &turned, &local);
    psx_scale_matrix(&local, &scale);
    local.t[0] = at.x;
    local.t[1] = at.y;
    local.t[2] = at.z;
    fx_local_current(&local, &work);
}

// A row of -1 stands for a piece this kit does not have. Only the addresses of set and cursor are
// kept, so both must outlive the kit.
blast_kit ground_debris_kit(render_object **set, void **cursor, int16_t row, fx_pool spark_pool) {
    return {.set = set,
            .cursor = cursor,
            .spark_rows = nullptr,
            .spark_row_count = 0,
            .common_row = -1,
            .smoke_row = -1,
            .debris_row = row,
            .shard_row = -1,
            .ring_row = -1,
            .debris_small = 5120,
            .debris_large = 8192,
            .debris_life = 20,
            .burst_num = 0,
            .burst_den = 1,
            .trio_radius = 0,
            .spark_pool = spark_pool,
            .debris_pool = FX_EFFECT_POOL};
}

// at.y is ignored: the pieces start at y 0, the ground. x and z move by -200 to 199. The random
// frame, 0 to 19, has to stay below the debris_life of 20 set in ground_debris_kit, so that each
// piece still has a frame to show.
void ground_debris(blast_kit *kit, const psx_svector &at, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        const int16_t x = int16_t(at.x + host_rand() % 400 - 200);
        const int16_t z = int16_t(at.z + host_rand() % 400 - 200);
        psx_svector v{};
        random_point_near(-250, 100, &v);
        blast_debris(kit, {x, 0, z, 0}, v, int16_t(host_rand() % 20));
    }
}

void load_fx_gas(void) {
    fx_load_module(&gas_set, "SPECIAL/GAS");
}

int32_t start_fx_gas(uint16_t targets, int32_t actor) {
    begin_fx_gas(targets, actor);
    return 0;
}
