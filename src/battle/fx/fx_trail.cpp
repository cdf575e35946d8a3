/*
 * Draws afterimage trails with two kinds of sequence-pool task. Each unpaused frame the head task
 * turns the bone's matrix into a point at height 0 and a tip, and adds them as a segment linked
 * from the one before. A segment draws the quad between itself and its next, then fades, narrows
 * and in the end frees its own slot. Segments copy their colours from the head, so they go on
 * fading after it has ended.
 */
#include "battle/fx/fx_trail.h"

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"

namespace {

constexpr uint32_t TRAIL_CODE = 0x3A000000u;

// These fields fill the slot's 28 bytes exactly; the static_assert in slot_data stops the build if
// one is added.
struct head_data {
    int32_t mode;
    int32_t frame;
    int32_t actor;
    int32_t bone;
    uint32_t colour;
    uint32_t fade;
    int16_t minus_offset;
    int16_t lifetime;
};

struct segment_data {
    psx_svector a, b;
    uint32_t colour;
    uint32_t fade;
};

// The last segment made by any trail (one record for all of them).
struct {
    psx_svector a, b;
} g_previous;

task_slot *&newest_of(int32_t head) {
    return reinterpret_cast<task_slot *&>(sequence_tasks.slot[head].pointer[0]);
}

task_slot *&next_of(task_slot &segment) {
    return reinterpret_cast<task_slot *&>(segment.pointer[0]);
}

psx_svector between(const psx_svector &prev, const psx_svector &now) {
    return {int16_t(prev.x + (now.x - prev.x) / 4), int16_t(prev.y + (now.y - prev.y) / 4),
            int16_t(prev.z + (now.z - prev.z) / 4), 0};
}

void segment_task(int32_t slot);

void add_segment(int32_t head, const psx_svector &a, const psx_svector &b) {
    const head_data &h = sequence_slot<head_data>(head);
    const int16_t s = add_sequence_task(segment_task);
    // With the pool full the segment is dropped and the chain stays whole: the next one made links
    // from the same newest.
    if (s < 0) return;
    task_slot &seg = sequence_tasks.slot[s];
    slot_data<segment_data>(seg) = {a, b, h.colour, h.fade};
    next_of(seg) = nullptr;
    if (task_slot *newest = newest_of(head)) next_of(*newest) = &seg;
    newest_of(head) = &seg;
}

void segment_task(int32_t slot) {
    task_slot &seg = sequence_tasks.slot[slot];
    segment_data &d = slot_data<segment_data>(seg);
    if (task_slot *next = next_of(seg)) {
        const segment_data &n = slot_data<segment_data>(*next);
        const psx_matrix *camera = fx_camera();
        psx_set_rot_matrix(camera);
        psx_set_trans_matrix(camera);
        uint32_t xy[4];
        int32_t screen, flag = 0;
        psx_rot_trans_pers4_sxy(&d.a, &d.b, &n.a, &n.b, &xy[0], &xy[1], &xy[2], &xy[3], &screen,
                                &flag);
        if (!(flag & 0x60000)) {
            const uint32_t rgb[4] = {d.colour & 0xFFFFFF, d.colour & 0xFFFFFF, n.colour & 0xFFFFFF,
                                     n.colour & 0xFFFFFF};
            fx_fill_gouraud_quad(&fx_shared_packet, 0x3A, rgb, xy);
            fx_draw_prim(&fx_shared_packet.head);
        }
    }
    // The pause is tested after drawing, so a paused trail stays on screen but neither fades nor
    // narrows.
    if (fx_paused()) return;
    if ((d.colour & 0xFFFFFF) == 0) {
        end_sequence_task(slot);
        return;
    }
    const int32_t c = int32_t(d.colour & 0xFFFFFF) - int32_t(d.fade & 0xFFFFFF);
    d.colour = uint32_t(c > 0 ? c : 0) | TRAIL_CODE;
    // A moves an eighth of the way to B. The shift rounds down: a gap of 80 becomes 70, +7 stays,
    // and -7 still closes by 1.
    d.a.x = int16_t(d.a.x + ((d.b.x - d.a.x) >> 3));
    d.a.y = int16_t(d.a.y + ((d.b.y - d.a.y) >> 3));
    d.a.z = int16_t(d.a.z + ((d.b.z - d.a.z) >> 3));
}

void head_task(int32_t slot) {
    if (fx_paused()) return;
    head_data &h = sequence_slot<head_data>(slot);
    const psx_matrix *bone =
        fx_world.actor_bone_matrix ? fx_world.actor_bone_matrix(h.actor, h.bone) : nullptr;
    if (bone) {
        psx_matrix w;
        // Segments are kept without the camera, because segment_task projects them through the
        // camera of its own frame.
        relative_matrix(fx_camera(), bone, &w);
        w.t[1] = 0;
        psx_set_rot_matrix(&w);
        psx_set_trans_matrix(&w);
        const psx_svector a{int16_t(w.t[0]), 0, int16_t(w.t[2]), 0};
        const psx_svector tip{0, 0, h.minus_offset, 0};
        psx_svector b;
        int32_t flag;
        psx_rot_trans_sv(&tip, &b, &flag);
        b.pad = 0;
        // The in-between segment goes first, since the chain runs from old to new and g_previous
        // must still hold the earlier points. Frames 0 and 1 skip it.
        if (h.mode == 0 && h.frame > 1)
            add_segment(slot, between(g_previous.a, a), between(g_previous.b, b));
        add_segment(slot, a, b);
        g_previous.a = a;
        g_previous.b = b;
    }
    if (++h.frame >= h.lifetime) end_sequence_task(slot);
}

} // namespace

// A d of 0 gives the whole colour back, so a segment turns black in one step. 0x804020 by 8 gives
// 0x100804: eight steps to black, and the segment ends on its next run.
uint32_t divide_colour(uint32_t colour, int32_t d) {
    if (d == 0) return colour & 0xFFFFFF;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((colour >> shift & 0xFF) / uint32_t(d) & 0xFF) << shift;
    return out;
}

void start_trail_effect(int32_t actor, int32_t bone, int16_t offset, uint32_t colour,
                        int32_t divisor, int16_t lifetime) {
    const int16_t slot = add_sequence_task(head_task);
    if (slot < 0) return;
    sequence_slot<head_data>(slot) = {int32_t(colour >> 24),
                                      0,
                                      actor,
                                      bone,
                                      (colour & 0xFFFFFF) | TRAIL_CODE,
                                      divide_colour(colour, divisor),
                                      int16_t(-offset),
                                      lifetime};
    // add_segment writes through any non-null pointer here, so a value left in the slot must be
    // cleared.
    newest_of(slot) = nullptr;
    packet_area_base = &fx_shared_packet;
}
