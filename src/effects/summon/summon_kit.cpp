/*
 * Holds the steps that summon effects share: posting creature and hit events, loading and freeing
 * runs of sounds, setting up matrices, drawing sprites and gouraud shapes, and shaking a value
 * through a task. The matrix and drawing helpers work through shared state: a loaded matrix stays
 * current for the transforms and draws after it, so callers load first and then draw. Draws also
 * hand the packet cursor on through effect_cursor_cell.
 */
#include "effects/summon/summon_kit.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "sound/sound.h"

effect_event *summon_event(uint32_t code) {
    effect_event *e = push_effect_event(code);
    for (int16_t &w : e->word)
        w = 0;
    return e;
}

void summon_creature_enters(int16_t x, int16_t y, int16_t z, int16_t facing) {
    // The words not set below are zero, because summon_event has cleared the record.
    effect_event *e = summon_event(FX_EVENT_EXTRA_ENTER);
    e->word[2] = x;
    e->word[3] = y;
    e->word[4] = z;
    e->word[8] = facing;
}

void summon_creature_leaves(void) {
    summon_event(FX_EVENT_EXTRA_LEAVE);
}

void summon_strike(uint16_t mask) {
    for (int16_t i = 0; i < FX_ACTORS; i++)
        if (mask >> i & 1) queue_hit_event(i);
}

void summon_load_sounds(int32_t first, int32_t last) {
    for (int32_t id = first; id <= last; id++)
        sound_load(id, nullptr);
}

void summon_free_sounds(int32_t first, int32_t last) {
    for (int32_t id = first; id <= last; id++)
        sound_free(id);
}

const psx_matrix *summon_bone_matrix(int32_t actor, int32_t bone) {
    const fx_actor *a = fx_actor_of(actor);
    if (!a || a->joint_count <= 0) return nullptr;
    // The creature's skeleton comes from outside data: a fixed bone number past its end
    // would read past the bone table.
    if (bone < 0 || bone >= a->joint_count) bone = 0;
    return fx_world.actor_bone_matrix(actor, bone);
}

void summon_view_matrix(const psx_matrix *effect, psx_matrix *out) {
    psx_comp_matrix(fx_camera(), effect, out);
}

void summon_load_matrix(const psx_matrix *m) {
    psx_set_rot_matrix(m);
    psx_set_trans_matrix(m);
}

psx_svector summon_transform(const psx_svector &point) {
    psx_vector v;
    int32_t flag = 0;
    psx_rot_trans(&point, &v, &flag);
    return {int16_t(v.x), int16_t(v.y), int16_t(v.z), 0};
}

void summon_point_matrix(const psx_matrix *view_effect, const int16_t *point, int16_t scale,
                         psx_matrix *out) {
    // Only the position goes through the given matrix. Its rotation is dropped for a plain
    // diagonal of the scale, which is what turns the sprite to the screen.
    summon_load_matrix(view_effect);
    const psx_svector p = {point[0], point[1], point[2], 0};
    psx_vector v;
    int32_t flag = 0;
    psx_rot_trans(&p, &v, &flag);
    *out = {{{scale, 0, 0}, {0, scale, 0}, {0, 0, scale}}, {v.x, v.y, v.z}};
    summon_load_matrix(out);
}

void summon_draw_sprite(effect_sprite_draw *record, int32_t row, render_object *set) {
    record->table = static_cast<spt_record *>(render_object_get_sprite(row, set));
    record->page_batch = render_object_get_batch(row, set);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(record, nullptr, 12, effect_cursor_cell));
}

namespace {

struct shake_data {
    int16_t amplitude, ramp_in, hold, ramp_out;
};

void summon_shake(int32_t) {
    // Returning before the write leaves the word at its last level through a hold.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const shake_data &d = slot_data<shake_data>(s);
    int16_t *word = static_cast<int16_t *>(s.pointer[0]);
    const int32_t t = s.word1;
    int32_t v;
    // With amplitude 100 and ramp_in 4, t = 1 gives 25 and t = 2 gives 50. A ramp of zero frames
    // fails its test, so its division is not reached.
    if (t < d.ramp_in)
        v = t * 4096 / d.ramp_in * d.amplitude >> 12;
    else if (t - d.ramp_in < d.hold)
        v = d.amplitude;
    else if (t - d.ramp_in - d.hold < d.ramp_out)
        v = d.amplitude * (4096 - ((t - d.ramp_in - d.hold) << 12) / d.ramp_out) >> 12;
    else {
        *word = 0;
        fx_end(s);
        return;
    }
    *word = int16_t(t & 1 ? v : -v);
    s.word1++;
}

} // namespace

int16_t summon_start_shake(int16_t *word, int16_t amplitude, int16_t ramp_in, int16_t hold,
                           int16_t ramp_out) {
    task_slot *s = fx_add_task(summon_shake);
    if (!s) return -1;
    slot_data<shake_data>(*s) = {amplitude, ramp_in, hold, ramp_out};
    // The task writes through this pointer until its envelope ends, so the word must outlive the
    // task.
    s->pointer[0] = word;
    return int16_t(s - effect_tasks.slot);
}

void summon_draw_gouraud(uint8_t code, const uint32_t *colours, int32_t corners) {
    uint8_t *b = psx_get_prim_buffer();
    // Each corner takes eight bytes, a colour and a coordinate word, after the four of the header;
    // a triangle takes 28 bytes and has a length of six words.
    memset(b, 0, 4 + 8 * size_t(corners));
    put_le32(b, uint32_t(2 * corners) << 24);
    for (int32_t k = 0; k < corners; k++)
        put_le32(b + 4 + 8 * k, colours[k]);
    // The code shares its word with the first colour, so it must be written after the colours or
    // the loop would overwrite it.
    b[7] = code;
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(b));
    effect_cursor_cell = b;
}
