// Enemy skill 16. The body is drawn in the manner of the all-target burst's bowl, but
// uncued, its textured faces at a fixed grey and its shaded faces solid.
#include "effects/magic/hatena.h"

#include <cmath>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/mesh.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

// Drops a mesh body on the first target and throws dust where it lands. begin_fx_hatena stores the
// target and queues a one-shot setup task, which starts two tasks that count their frames
// separately. fx_hatena_drop moves and draws the body, plays the landing sound and queues the hit,
// while fx_hatena_dust spawns the puffs. The mesh comes from hatena_mesh, opened on first use, and
// goes through hatena_draw_mesh in two passes, textured and then shaded.
render_object *hatena_handle;

namespace {

constexpr int32_t OPENING_SOUND = 133, LANDING_SOUND = 166;
constexpr int32_t ROW_BODY_TEXTURE = 0, ROW_DUST = 1;
// Six steps of 583 make 3498, so the body comes to rest at -2, just above the floor. Height, step
// and LANDING_FRAME belong together: another frame count needs another step.
constexpr int16_t BODY_SCALE = 3510, DROP_HEIGHT = -3500, FALL_STEP = 583;
constexpr int16_t BODY_TURN = 2750;
constexpr int16_t DUST_SCALE = 7021;
// fx_hatena_dust has its first frame, 6, as a plain number, so a change to LANDING_FRAME does not
// move the dust along with it.
constexpr int32_t HIT_FRAME = 18, LANDING_FRAME = 6, BODY_LIFE = 25, DUST_END = 24;
constexpr int32_t PUFF_LIFE = 12, PUFFS = 20;

struct drop_data {
    psx_svector point; // the floor under the target
    int16_t offset, step;
};
struct dust_data {
    psx_svector point;
};
struct puff_data {
    psx_svector position;
    int16_t vx, vz;
};

int32_t hatena_target;
effect_sprite_draw hatena_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *hatena_cursor;

// ---- the body's mesh, as its generator made it; opened on a copy (the blob reads in place)
#include "effects/magic/hatena_body.inc"

// The blob keeps reading from this copy, so it has to live as long as body does; the constant
// table stays untouched.
uint8_t body_bytes[sizeof HATENA_BODY_TABLE];
mesh_blob body;
int32_t body_built;

// The textured faces: the whole page word, semi-transparent at a fixed grey, none culled.
constexpr mesh_form TEXTURED_FORM = {0xFFFF, MESH_SEMI | MESH_BOTH_SIDES, 128, 0, 0, 0};
// The shaded faces: their own codes (solid) and colours, none culled, no cue.
constexpr mesh_form SHADED_FORM = {0xFFFF, MESH_BOTH_SIDES, -1, 0, 0, 0};

// ---- tasks

void fx_hatena_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    skill_sprite_at(&hatena_sprite, hatena_handle, ROW_DUST, &d.position, DUST_SCALE, 0, s.word1,
                    &hatena_cursor);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.vx);
    d.position.z = int16_t(d.position.z + d.vz);
    fx_draw_advance(s, PUFF_LIFE);
}

void fx_hatena_dust(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const dust_data &d = slot_data<dust_data>(s);
    const int16_t f = s.word1;
    if (f >= 6 && f <= 9)
        for (int32_t i = 0; i < PUFFS; i++) {
            psx_vector dir = {fx_rand_mod(1800) - 900, 0, 0};
            dir.z = fx_rand_mod(1800) - 900;
            psx_vector unit = {};
            psx_vector_normal(&dir, &unit);
            // Puffs start 600 to 999 from the middle and move 100 to 131 a frame along the same
            // unit vector, so they slide straight outward.
            const int32_t at = fx_rand_mod(400) + 600;
            const int32_t v = fx_rand_mod(32) + 100;
            if (puff_data *p = fx_add<puff_data>(fx_hatena_puff)) {
                p->position = {int16_t(d.point.x + (at * unit.x >> 12)), 0,
                               int16_t(d.point.z + (at * unit.z >> 12)), 0};
                p->vx = int16_t(v * unit.x >> 12);
                p->vz = int16_t(v * unit.z >> 12);
            }
        }
    if (f >= DUST_END) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_hatena_drop(int32_t) {
    task_slot &s = fx_running_slot();
    drop_data &d = slot_data<drop_data>(s);
    psx_matrix m = {};
    const psx_svector turn = {0, BODY_TURN, 0, 0};
    psx_rot_matrix(&turn, &m);
    const psx_svector at = {d.point.x, int16_t(d.point.y + d.offset), d.point.z, 0};
    skill_model_at(&m, BODY_SCALE, &at);
    psx_update_transform();
    prim_batch *texture = render_object_get_batch(ROW_BODY_TEXTURE, hatena_handle);
    psx_bind_texture(9, 1, texture);
    psx_bind_texture(11, 1, texture);
    const mesh_draw record = {hatena_mesh(), 0, 0, 0, 0, 0};
    effect_cursor_cell = static_cast<uint8_t *>(hatena_draw_mesh(&record));
    if (fx_paused()) return;
    const int16_t f = s.word1;
    // Past the pause return, so a pause on this frame cannot queue the hit twice; the landing
    // sound below is held back in the same way.
    if (f == HIT_FRAME) queue_hit_event(int16_t(hatena_target));
    // The body is drawn before it moves: frame 0 shows it at -3500 and frame 6, the frame of the
    // sound, at -2.
    if (f < LANDING_FRAME) d.offset = int16_t(d.offset + d.step);
    if (f == LANDING_FRAME) play_effect_sound(32, pan_of_point(&d.point), LANDING_SOUND);
    fx_draw_advance(s, BODY_LIFE);
}

void fx_hatena_setup(int32_t) {
    fx_end(fx_running_slot());
    psx_svector p = skill_joint(hatena_target);
    // The joint supplies x and z, but the body and the dust both need the floor, y = 0.
    p.y = 0;
    if (drop_data *d = fx_add<drop_data>(fx_hatena_drop)) {
        d->point = p;
        d->offset = DROP_HEIGHT;
        d->step = FALL_STEP;
    }
    if (dust_data *d = fx_add<dust_data>(fx_hatena_dust)) d->point = p;
}

void begin_fx_hatena(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    hatena_target = fx_first_target(targets);
    fx_add_task(fx_hatena_setup);
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

const mesh_blob *hatena_mesh(void) {
    // body_built holds the opener's result, so a zero result leads to another copy and another try
    // at the next call. The caller gets the address of body either way.
    if (!body_built) {
        std::memcpy(body_bytes, HATENA_BODY_TABLE, sizeof body_bytes);
        body_built = mesh_blob_open(body_bytes, sizeof body_bytes, "HATENA BODY", &body);
    }
    return &body;
}

void *hatena_draw_mesh(const mesh_draw *record) {
    if (!record->mesh) return psx_get_prim_buffer();
    // The textured sections first, then the shaded ones: the mesh's own order.
    mesh_blob textured = *record->mesh, shaded = *record->mesh;
    textured.sections[2].count = textured.sections[3].count = 0;
    shaded.sections[0].count = shaded.sections[1].count = 0;
    mesh_draw r = *record;
    r.mesh = &textured;
    // Both passes replace the record's own flags, so a caller's flags have no effect here.
    r.flags = MESH_SEMI | MESH_BOTH_SIDES;
    draw_mesh_form(&r, &TEXTURED_FORM);
    r.mesh = &shaded;
    r.flags = MESH_BOTH_SIDES;
    r.shade = 0;
    return draw_mesh_form(&r, &SHADED_FORM);
}

void load_fx_hatena(void) {
    fx_load_module(&hatena_handle, "blue/hatena");
}

int32_t start_fx_hatena(uint16_t targets, int32_t actor) {
    load_fx_hatena();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_hatena(targets, actor);
    return 0;
}
