// The stone is a part of this program's own (hmdata fxmesh remakes it), drawn whole in
// flight and, once it bursts, as loose pieces: each face about its own centre, turned by
// the burst angles and moved by its shard's offset. The twenty shard motions are drawn
// once a start and shared by every target's stone.
#include "effects/enemy/toseki.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/poly_parts.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *toseki_set;
// How far each shard has moved from its face's place, in the stone's model units.
psx_svector toseki_shard_offsets[TOSEKI_SHARDS];
psx_svector toseki_shard_velocities[TOSEKI_SHARDS];

namespace {

#include "effects/enemy/toseki_stone.inc"
poly_part stone_part;
poly_piece stone_faces[TOSEKI_SHARDS]; // each face about its centre, as modelled
// Rebuilt from stone_faces for each burst draw, so that rounding in the turns does not build up
// from frame to frame.
poly_piece shard_pieces[TOSEKI_SHARDS];

// A stone flies in counts 0-19 and bursts in 20-27; the throw's own timeline runs to 29.
constexpr int32_t FLIGHT = 20, BURST_LAST = 27, THROW_LAST = 29, DUST_ROW = 4;
constexpr int32_t THROW_SOUND = 355, HIT_SOUND = 20;
// Five eighths of full size (2560 / 4096). The shards move in model units, so their speed of 600
// shows as 375 in the world.
const psx_vector STONE_SCALE = {2560, 2560, 2560};
const psx_svector SHARD_SPEED = {0, 0, 600, 0};
const psx_svector BURST_DUST_SPEED = {0, 0, 400, 0};

psx_svector spin_angles, burst_angles;
effect_sprite_draw dust_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *toseki_cursor;

struct throw_task {
    psx_svector start;  // 2-5
    psx_svector target; // 6-9
    int16_t pad[4];     // 10-13
    int16_t victim;     // 14
    int16_t actor;      // 15
};
struct moving_task {
    psx_svector position; // 2-5
    psx_svector velocity; // 6-9
};

psx_svector turned(const psx_svector &angles, const psx_svector &v) {
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    psx_svector out{};
    psx_apply_matrix_sv(&m, &v, &out);
    return out;
}

// Two angles are enough: the speeds given here lie along Z, where a turn about Z would change
// nothing. The turn keeps the length, save for rounding.
psx_svector random_direction(const psx_svector &length) {
    const int16_t ax = int16_t(host_rand()), ay = int16_t(host_rand());
    return turned({ax, ay, 0, 0}, length);
}

void fx_toseki_dust(int32_t) {
    task_slot &s = fx_running_slot();
    moving_task &d = fx_own<moving_task>();
    auto *table = static_cast<spt_record *>(render_object_get_sprite(DUST_ROW, toseki_set));
    dust_record.table = table;
    dust_record.page_batch = render_object_get_batch(DUST_ROW, toseki_set);
    dust_record.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, 8192, 0);
    toseki_cursor = draw_effect_sprite(&dust_record, nullptr, 12, toseki_cursor);
    if (!fx_paused()) {
        // The speed is cut to three quarters before the move: the opening puff's -80 gives steps
        // of -60, -45, -33, so it drifts less than 240 in all.
        d.velocity = {int16_t(d.velocity.x * 192 / 256), int16_t(d.velocity.y * 192 / 256),
                      int16_t(d.velocity.z * 192 / 256), 0};
        d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                      int16_t(d.position.z + d.velocity.z), 0};
    }
    fx_sprite_advance(s, table);
}

void add_moving(task_routine routine, const psx_svector &at, const psx_svector &velocity) {
    if (moving_task *t = fx_add<moving_task>(routine)) *t = {at, velocity};
}

// The stone's textures are rows 0-3 of the loaded module, so the module must be loaded before a
// stone is drawn.
void bind_stone_textures(void) {
    psx_bind_texture(9, 4, render_object_get_batch(0, toseki_set));
    psx_bind_texture(9, 1, render_object_get_batch(1, toseki_set));
    psx_bind_texture(11, 4, render_object_get_batch(2, toseki_set));
    psx_bind_texture(11, 1, render_object_get_batch(3, toseki_set));
}

// Sets the transform and textures that draw_poly_part then works with, as that call is given no
// matrix; flight and burst both come through here first. The lift is subtracted because up is
// negative Y.
void stone_matrix(const psx_svector &at, int32_t lift) {
    psx_matrix local{}, m{};
    psx_rot_matrix_yxz(&spin_angles, &local);
    psx_scale_matrix(&local, &STONE_SCALE);
    local.t[0] = at.x;
    local.t[1] = at.y - lift;
    local.t[2] = at.z;
    psx_comp_matrix(fx_camera(), &local, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
    bind_stone_textures();
}

void fx_toseki_draw_shards(int32_t grey) {
    for (int32_t i = 0; i < TOSEKI_SHARDS; i++) {
        const poly_piece &f = stone_faces[i];
        poly_piece &p = shard_pieces[i];
        // Face centre and shard offset are both in model units; the stone's matrix, set before
        // this call, scales and places the sum.
        p.centre = {int16_t(f.centre.x + toseki_shard_offsets[i].x),
                    int16_t(f.centre.y + toseki_shard_offsets[i].y),
                    int16_t(f.centre.z + toseki_shard_offsets[i].z), 0};
        // Only the corners' offsets from the centre are turned, so each face tumbles about its own
        // middle instead of swinging round the stone's.
        for (int32_t k = 0; k < 4; k++)
            p.offsets[k] = turned(burst_angles, f.offsets[k]);
        p.fade = 0;
    }
    const poly_part_style style{POLY_DRAW_SEMI, 0, int16_t(grey), 0x20, 0, 0};
    const poly_vertex_source pieces{nullptr, 0, shard_pieces, TOSEKI_SHARDS, 0};
    draw_poly_part(&stone_part, &style, &pieces);
}

void fx_toseki_stone(int32_t) {
    task_slot &s = fx_running_slot();
    moving_task &d = fx_own<moving_task>();
    const int32_t n = s.word1;
    if (n < FLIGHT) {
        // Half a turn backwards by count 16 (128 * 16 = 2048).
        spin_angles.x = int16_t(-128 * n);
        stone_matrix(d.position, toseki_arc(n));
        const poly_part_style style{0, 0, 128, 0x20, 0, 0};
        draw_poly_part(&stone_part, &style, nullptr);
        if (!fx_paused())
            d.position = {int16_t(d.position.x + d.velocity.x),
                          int16_t(d.position.y + d.velocity.y),
                          int16_t(d.position.z + d.velocity.z), 0};
    } else {
        stone_matrix(d.position, 0);
        // Count 20 gives no turn and grey 128, so the shards start in the whole stone's shape;
        // count 27 gives a turn of 1792 and grey 16.
        burst_angles.x = int16_t(256 * (n - FLIGHT));
        fx_toseki_draw_shards(128 - 16 * (n - FLIGHT));
        if (!fx_paused())
            for (int32_t i = 0; i < TOSEKI_SHARDS; i++)
                toseki_shard_offsets[i] = {
                    int16_t(toseki_shard_offsets[i].x + toseki_shard_velocities[i].x),
                    int16_t(toseki_shard_offsets[i].y + toseki_shard_velocities[i].y),
                    int16_t(toseki_shard_offsets[i].z + toseki_shard_velocities[i].z), 0};
    }
    // draw_poly_part is not handed the module's cursor, so the cursor is read back from the
    // primitive buffer before more dust is drawn through it.
    toseki_cursor = psx_get_prim_buffer();
    fx_draw_advance(s, BURST_LAST + 1);
}

void fx_toseki_throw(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const throw_task &t = fx_own<throw_task>();
    if (s.word1 == 0) {
        // Twenty of these steps make the flight. Division cuts toward zero, so the stone may stop
        // up to 19 units short on an axis, while the burst's dust starts at the exact target
        // point.
        const psx_svector step = {int16_t((t.target.x - t.start.x) / FLIGHT),
                                  int16_t((t.target.y - t.start.y) / FLIGHT),
                                  int16_t((t.target.z - t.start.z) / FLIGHT), 0};
        add_moving(fx_toseki_stone, t.start, step);
        add_moving(fx_toseki_dust, t.start, {0, -80, 0, 0});
    }
    // FLIGHT is also the count at which the stone turns to shards, which keeps hit, sound and dust
    // with the burst. The equality test queues the hit once.
    if (s.word1 == FLIGHT) {
        for (int32_t i = 0; i < 10; i++)
            add_moving(fx_toseki_dust, t.target, random_direction(BURST_DUST_SPEED));
        queue_hit_event(t.victim);
        fx_actor_sound(HIT_SOUND, t.victim, 0);
    }
    // Raised before the test, so the timeline runs through counts 0-29.
    if (++s.word1 > THROW_LAST) fx_end(s);
}

void fx_toseki_launch(int16_t target, int16_t actor) {
    throw_task *t = fx_add<throw_task>(fx_toseki_throw);
    if (!t) return;
    *t = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, 15), &t->start);
    actor_joint_position(target, fx_world.actor_joint(target, 10), &t->target);
    t->victim = target;
    t->actor = actor;
}

void fx_toseki_scatter(void) {
    // Zero offsets put the shards back on their faces; without this a later throw would burst from
    // where the last one's shards had ended.
    for (int32_t i = 0; i < TOSEKI_SHARDS; i++) {
        toseki_shard_offsets[i] = {0, 0, 0, 0};
        toseki_shard_velocities[i] = random_direction(SHARD_SPEED);
    }
}

// The stone's faces about their own centres, taken once from the model as it stands.
void open_stone(void) {
    // The part stays open between starts, so later starts keep the faces already captured.
    if (stone_part.data) return;
    if (!poly_part_open(TOSEKI_STONE, sizeof TOSEKI_STONE, "SPECIAL/TOSEKI stone", &stone_part))
        return;
    psx_matrix identity{};
    // Under an identity transform the faces are captured in model units, which is what
    // stone_matrix expects to scale and place.
    psx_identity_matrix(&identity);
    psx_set_rot_matrix(&identity);
    psx_set_trans_matrix(&identity);
    poly_capture_part(&stone_part, stone_faces, 0, TOSEKI_SHARDS);
}

void begin_fx_toseki(uint16_t mask, int32_t actor) {
    for_each_target_timed(mask, int16_t(actor), 4, fx_toseki_launch);
    fx_actor_sound(THROW_SOUND, actor, 0);
    fx_toseki_scatter();
}

} // namespace

int32_t toseki_arc(int32_t n) {
    // 102 a frame makes almost half a turn in 20 frames (2040 of 2048): 0 in frame 0, about 2000
    // in frame 10, about 335 in frame 19. Multiplying before the shift keeps the precision, and
    // 4096 * 2000 fits easily in 32 bits.
    return psx_rsin(102 * n) * 2000 >> 12;
}

void load_fx_toseki(void) {
    fx_load_module(&toseki_set, "SPECIAL/TOSEKI");
}

int32_t start_fx_toseki(uint16_t targets, int32_t actor) {
    toseki_cursor = psx_get_prim_buffer();
    spin_angles = burst_angles = {0, 0, 0, 0};
    open_stone();
    load_fx_toseki();
    begin_fx_toseki(targets, actor);
    return 0;
}
