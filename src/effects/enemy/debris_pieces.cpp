/*
 * Each piece is a task in a pool slot. An adder takes the slot, puts the kit and look in its
 * pointer cells and fills its data words; from then on the task sets the matrix, writes its grey,
 * draws through piece_sprite and, unless paused, moves and ages. Pieces of one kit share a single
 * draw record, so matrix and grey must be set right before the draw. The remaining functions shake
 * the camera focus, start a target's timeline and do point arithmetic.
 */
#include "effects/enemy/debris_pieces.h"

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/tyokyu.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

piece_kit &kit_of(task_slot &s) {
    return *static_cast<piece_kit *>(s.pointer[0]);
}
template <class L> const L &look_of(task_slot &s) {
    return *static_cast<const L *>(s.pointer[1]);
}

// The slot keeps bare pointers, so kit and look must outlive the piece. The const_cast only fits
// the look into the untyped cell; look_of hands it back as const.
task_slot *add_piece(piece_kit *kit, const void *look, task_routine routine, fx_pool pool) {
    task_slot *s = fx_add_task(routine, pool);
    if (!s) return nullptr;
    s->pointer[0] = kit;
    s->pointer[1] = const_cast<void *>(look);
    return s;
}

template <fx_pool P> void debris_task(int32_t) {
    task_slot &s = fx_running_slot(P);
    piece_kit &k = kit_of(s);
    const debris_look &l = look_of<debris_look>(s);
    debris_piece &d = slot_data<debris_piece>(s);
    // The level runs from 8 down, so the grey below is 16 * 8 = 128 while it holds and, say, 16 *
    // 3 = 48 during the fade.
    const int32_t level = blast_fade_out(s.word1, l.life);
    blast_facing_matrix(d.position, d.frame < 4 ? l.small : l.large, d.spin);
    k.record.r = k.record.g = k.record.b = uint8_t(16 * level);
    const int32_t row = level == 8 && l.settled_row >= 0 ? l.settled_row : l.row;
    piece_sprite(k, row, d.frame, P);
    // The pause check comes after the draw, so a paused piece stays visible but neither moves nor
    // ages.
    if (fx_paused()) return;
    fx_bounce_step(d.position, d.velocity, d.spin);
    fx_draw_advance(s, l.life);
}

template <fx_pool P> void once_task(int32_t) {
    task_slot &s = fx_running_slot(P);
    piece_kit &k = kit_of(s);
    const once_look &l = look_of<once_look>(s);
    once_piece &d = slot_data<once_piece>(s);
    effect_matrix_at(&d.position, l.scale, 0);
    k.record.r = k.record.g = k.record.b = l.grey;
    spt_record *table = piece_sprite(k, l.row, l.fixed ? d.frame : s.word1, P, l.common);
    // piece_sprite gives null for an unloaded set, a row outside it or a row without a table.
    if (!table) {
        fx_end(s); // nothing to play: it would wait for ever
        return;
    }
    if (fx_paused()) return;
    piece_move(d.position, d.velocity);
    if (l.drag) {
        // Integer division cuts toward zero: with drag 8 a speed of 100 becomes 88, but one of 7
        // loses nothing and stays 7.
        d.velocity.x = int16_t(d.velocity.x - d.velocity.x / l.drag);
        d.velocity.y = int16_t(d.velocity.y - d.velocity.y / l.drag);
        d.velocity.z = int16_t(d.velocity.z - d.velocity.z / l.drag);
    }
    fx_sprite_advance(s, table);
}

} // namespace

void piece_kit_reset(piece_kit *kit) {
    kit->record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
}

spt_record *piece_sprite(piece_kit &kit, int32_t row, int32_t frame, fx_pool pool, int32_t common) {
    // The kit holds the address of the module's set handle, so a set loaded after the kit was
    // built is picked up here.
    render_object *set = *kit.set;
    // The getters do not check the row: one outside the set draws nothing.
    if (!set || row < 0 || row >= set->row_count) return nullptr;
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, set));
    effect_sprite_draw &r = kit.record;
    r.table = table;
    r.page_batch =
        common >= 0 ? fx_world.common_texture(common) : render_object_get_batch(row, set);
    r.frame = uint16_t(frame);
    // Each draw returns the advanced cursor, which must go back to the cell it came from, or the
    // next draw would start from the old place.
    if (pool == FX_SEQUENCE_POOL)
        effect_cursor_cell =
            static_cast<uint8_t *>(draw_effect_sprite(&r, nullptr, 12, effect_cursor_cell));
    else
        *kit.cursor = draw_effect_sprite(&r, nullptr, 12, *kit.cursor);
    return table;
}

debris_piece *debris_add(piece_kit *kit, const debris_look *look, const psx_svector &at,
                         const psx_svector &velocity, int16_t frame) {
    // The random number is drawn before the slot is asked for, so a full pool uses up one as well.
    const int16_t spin = int16_t(host_rand() % 4096);
    const bool sequence = look->pool == FX_SEQUENCE_POOL;
    // The instance must match look->pool, because the task looks for its running slot in the pool
    // it was compiled for.
    task_slot *s =
        add_piece(kit, look, sequence ? debris_task<FX_SEQUENCE_POOL> : debris_task<FX_EFFECT_POOL>,
                  look->pool);
    if (!s) return nullptr;
    debris_piece &d = slot_data<debris_piece>(*s);
    d = {at, velocity, spin, frame};
    return &d;
}

once_piece *once_add(piece_kit *kit, const once_look *look, const psx_svector &at,
                     const psx_svector &velocity, int16_t frame) {
    const bool sequence = look->pool == FX_SEQUENCE_POOL;
    task_slot *s = add_piece(
        kit, look, sequence ? once_task<FX_SEQUENCE_POOL> : once_task<FX_EFFECT_POOL>, look->pool);
    if (!s) return nullptr;
    once_piece &d = slot_data<once_piece>(*s);
    d = {at, velocity, frame};
    return &d;
}

void shake_step(int16_t &moved, int32_t frame, int16_t amount) {
    const int16_t by = frame % 2 == 0 ? amount : int16_t(-amount);
    // Without a focus nothing is added to moved, so the sum holds just what was really applied.
    // With amount 10, frames 0, 1 and 2 leave it at 10, 0 and 10.
    if (!camera_script_out.focus) return;
    camera_script_out.focus->y = int16_t(camera_script_out.focus->y + by);
    moved = int16_t(moved + by);
}

void shake_settle(int16_t &moved) {
    if (camera_script_out.focus)
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y - moved);
    moved = 0;
}

blast_timeline *piece_timeline(task_routine main, int16_t target, int16_t actor, int32_t slot) {
    blast_timeline *d = blast_add_timeline(main, target, actor);
    if (!d) return nullptr;
    d->start = blast_joint_slot(actor, slot);
    limit_hit_point(target, &d->point);
    return d;
}

void piece_move(psx_svector &position, const psx_svector &velocity) {
    position.x = int16_t(position.x + velocity.x);
    position.y = int16_t(position.y + velocity.y);
    position.z = int16_t(position.z + velocity.z);
}

// Sine and cosine are scaled by 4096: with r 800, a = 0 gives x + 800 and a = 1024, a quarter
// turn, gives z + 800. The height stays that of the centre.
psx_svector piece_on_circle(const psx_svector &centre, int32_t r) {
    const int32_t a = host_rand() % 4096;
    return {int16_t(centre.x + r * psx_rcos(a) / 4096), centre.y,
            int16_t(centre.z + r * psx_rsin(a) / 4096), 0};
}
