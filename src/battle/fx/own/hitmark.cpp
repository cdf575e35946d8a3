// Hit marks. A script entry is either a part (frame, then variant + 1, x, y, size, palette
// row as signed bytes) or a group (base frame, 0xFE, group number) whose records are due
// at the base frame plus their own offset.
#include "battle/fx/own/hitmark.h"

#include <vector>

#include "battle/fx/effect_thread.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_world.h"
#include "graphics/render.h"
#include "graphics/shp.h"

// While this is null, part_task has no sprite table and each part ends on its first run that is
// not paused.
render_object *hitmark_set;

namespace {

// Compared with an entry's frame byte, so no entry can be due at frame 255.
constexpr uint8_t SCRIPT_END = 0xFF;
// Stands where a part has its variant + 1, which is how mark_task tells a three-byte group entry
// from a six-byte part.
constexpr uint8_t GROUP_ENTRY = 0xFE;
constexpr int32_t HITMARK_TEXTURE = 3;
constexpr int32_t PUFF_TEXTURE = 1;

const render_file_entry HITMARK_ROWS[8] = {
    {0x2A39, 25, nullptr, "JO_C01.SPT", 0, 0}, {0x2A39, 25, nullptr, "JO_C02.SPT", 0, 0},
    {0x2A39, 25, nullptr, "JO_C03.SPT", 0, 0}, {0x2A39, 25, nullptr, "JO_C04.SPT", 0, 0},
    {0x2A39, 25, nullptr, "JO_C05.SPT", 0, 0}, {0x2A39, 25, nullptr, "JO_C06.SPT", 0, 0},
    {0x2A39, 25, nullptr, "JO_C07.SPT", 0, 0}, {0x2A39, 25, nullptr, "JO_C08.SPT", 0, 0},
};

// The fields follow the byte order of a part entry after its frame, which spec_at relies on. Being
// signed bytes, they hold at most 127; the largest size used is 96.
struct spec {
    int8_t variant1, x, y, size, palette;
};
struct group_record {
    uint8_t frame;
    spec part;
};

// The 17 groups, each record due at its frame offset.
const std::vector<group_record> GROUPS[17] = {
    {{0, {6, 0, 0, 32, 25}}},
    {{0, {6, 16, 16, 32, 25}}, {2, {6, -16, -16, 24, 25}}},
    {{0, {6, 16, 16, 32, 25}}, {2, {6, 0, 0, 24, 25}}, {4, {6, -16, -16, 16, 25}}},
    {{0, {2, 0, 0, 64, 23}}},
    {{0, {2, 0, 0, 96, 23}}},
    {{0, {2, -32, 16, 32, 23}},
     {2, {2, 32, 0, 32, 23}},
     {4, {2, 0, -32, 32, 23}},
     {6, {2, 0, 0, 32, 23}}},
    {{0, {2, -32, 16, 64, 23}}, {2, {2, 32, 0, 64, 23}}, {4, {2, 0, -16, 64, 23}}},
    {{0, {2, -48, 24, 96, 23}}, {2, {2, 48, 0, 96, 23}}, {4, {2, 0, -24, 96, 23}}},
    {{0, {7, 0, 0, 32, 21}}},
    {{0, {7, 16, 16, 32, 21}}, {2, {7, -16, -16, 24, 21}}},
    {{0, {7, 16, 16, 32, 21}}, {2, {7, -16, -16, 24, 21}}, {4, {7, -48, -48, 16, 21}}},
    {{0, {7, 16, 16, 32, 21}}, {0, {7, -16, -16, 24, 21}}},
    {{0, {7, 16, 16, 32, 21}}, {0, {7, -16, -16, 24, 21}}, {0, {7, -48, -48, 16, 21}}},
    {{0, {9, 0, 0, 32, 25}}},
    {{0, {9, 0, -16, 32, 25}}, {2, {9, 0, 16, 24, 25}}},
    {{0, {9, 0, -16, 32, 25}}, {2, {9, 8, 8, 24, 25}}, {4, {9, 16, 32, 16, 25}}},
    {{0, {9, 0, 0, 32, 25}}, {0, {9, 0, -32, 24, 25}}, {0, {9, 0, 32, 24, 25}}},
};

// Holds the scripts of all kinds, built in code: 12 bases with 3 forms each fill kinds 0-35, and 6
// families with 6 forms each fill kinds 36-71.
struct scripts {
    std::vector<uint8_t> kind[HIT_MARK_KINDS];

    static void part(std::vector<uint8_t> &s, int frame, spec p) {
        s.insert(s.end(), {uint8_t(frame), uint8_t(p.variant1), uint8_t(p.x), uint8_t(p.y),
                           uint8_t(p.size), uint8_t(p.palette)});
    }
    static void group(std::vector<uint8_t> &s, int frame, int g) {
        s.insert(s.end(), {uint8_t(frame), GROUP_ENTRY, uint8_t(g)});
    }

    scripts() {
        // Groups 3 to 7 are left out as bases because they serve as the second burst below.
        const int base[12] = {0, 1, 2, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        for (int k = 0; k < 12; k++)
            for (int j = 0; j < 3; j++) {
                std::vector<uint8_t> &s = kind[3 * k + j];
                group(s, 0, base[k]);
                if (j > 0) {
                    // Form 0 is the base group alone; forms 1 and 2 add a second, later group.
                    // Kind 4 has k 1 and j 1, so it plays group 1 at frame 0 and group 3 at frame
                    // 8, and its parts are due at frames 0, 2 and 8.
                    const bool small =
                        k == 0 || k == 1 || k == 3 || k == 4 || k == 6 || k == 8 || k == 9;
                    const int second = small ? (j == 1 ? 3 : 6) : (j == 1 ? 4 : 7);
                    const int start = (k == 1 || k == 4 || k == 9)    ? 8
                                      : (k == 2 || k == 5 || k == 10) ? 10
                                                                      : 6;
                    group(s, start, second);
                }
                s.push_back(SCRIPT_END);
            }
        const int8_t families[6][2] = {{1, 24}, {2, 23}, {3, 22}, {4, 20}, {5, 19}, {8, 26}};
        for (int f = 0; f < 6; f++) {
            const int8_t V = families[f][0], P = families[f][1];
            for (int i = 0; i < 6; i++) {
                std::vector<uint8_t> &s = kind[36 + 6 * f + i];
                // Forms 0 to 2 are single parts of size 32, 64 and 96; form 3 is four parts of 32,
                // and forms 4 and 5 are three parts of 64 and 96.
                const int8_t size = int8_t(i < 3 ? 32 * (i + 1) : i == 3 ? 32 : 64 + 32 * (i - 4));
                // Groups 3 and 4 hold the same single part that the next branch would write for
                // this family, at sizes 64 and 96.
                if (f == 1 && (i == 1 || i == 2)) {
                    group(s, 0, i == 1 ? 3 : 4);
                } else if (i < 3) {
                    part(s, 0, {V, 0, 0, size, P});
                } else if (i == 3) {
                    part(s, 0, {V, -32, 16, 32, P});
                    part(s, 2, {V, 32, 0, 32, P});
                    part(s, 4, {V, 0, -32, 32, P});
                    part(s, 6, {V, 0, 0, 32, P});
                } else {
                    // Only this family spreads its three large parts wider, which gives the same
                    // places as group 7.
                    const int8_t dx = f == 1 && i == 5 ? 48 : 32;
                    const int8_t dy = f == 1 && i == 5 ? 24 : 16;
                    part(s, 0, {V, int8_t(-dx), dy, size, P});
                    part(s, 2, {V, dx, 0, size, P});
                    part(s, 4, {V, 0, int8_t(-dy), size, P});
                }
                s.push_back(SCRIPT_END);
            }
        }
    }
};
const scripts &all_scripts() {
    // Built once on the first call and not changed after, so the byte pointers given out by
    // hit_mark_script stay valid.
    static const scripts s;
    return s;
}

struct mark_data {
    int32_t flags; // the kind's high byte, bit 8 mirrored
    int32_t frame;
    psx_svector point;
    int32_t scale;
    int32_t kind;
    int32_t push;
};

struct part_data {
    int16_t variant;
    int16_t flags;
    int32_t frame;
    psx_svector point;
    int16_t scale;
    int16_t x, y;
    int16_t palette;
    int32_t push;
};

struct puff_data {
    psx_svector point;
    int32_t width, height;
    int32_t frame;
};

struct glint_data {
    int32_t actor;
    int32_t frame;
    int32_t width, height;
};

struct delayed_puff_data {
    int32_t actor;
    psx_svector offset;
    int32_t delay;
    int32_t width, height;
};

void part_task(int32_t slot);

// Turns one script part into its own task, copying the mark's point and push so that the part can
// outlive the mark. With a full pool just this part is lost.
void spawn(const mark_data &m, const spec &p) {
    const int16_t s = add_sequence_task(part_task);
    if (s < 0) return;
    part_data &d = sequence_slot<part_data>(s);
    // Scripts count variants from 1. The stored 9 becomes 8, which part_task draws as table 5 with
    // a turn.
    d.variant = int16_t(p.variant1 - 1);
    d.flags = int16_t(m.flags);
    d.frame = 0;
    d.point = m.point;
    d.push = m.push;
    // Offsets are in steps of 8 at a scale of 4096: an x of 32 becomes 256, or -256 when mirrored.
    int32_t x = p.x * 8 * m.scale >> 12;
    if (m.flags & HIT_MARK_MIRRORED) x = -x;
    d.x = int16_t(x);
    d.y = int16_t(p.y * 8 * m.scale >> 12);
    const int32_t scale = p.size * 256 * m.scale >> 12;
    // The field has 16 bits, so large marks are capped: size 96 at scale 8192 gives 49152 and is
    // stored as 32767.
    d.scale = int16_t(scale > 0x7FFF ? 0x7FFF : scale);
    d.palette = int16_t(p.palette << 6);
}

spec spec_at(const uint8_t *p) {
    return {int8_t(p[0]), int8_t(p[1]), int8_t(p[2]), int8_t(p[3]), int8_t(p[4])};
}

// Walks the whole script on each run, spawns what is due at the current frame and notes whether
// anything is due later. A kind without a script leaves nothing pending, so its task ends on the
// first run that is not paused.
void mark_task(int32_t slot) {
    if (fx_paused()) return;
    mark_data &m = sequence_slot<mark_data>(slot);
    const uint8_t *s = hit_mark_script(m.kind);
    bool pending = false;
    for (; s && s[0] != SCRIPT_END;) {
        if (s[1] == GROUP_ENTRY) {
            // Group numbers past the table are skipped, but the entry's three bytes are still
            // stepped over.
            if (s[2] < 17)
                for (const group_record &r : GROUPS[s[2]]) {
                    const int due = s[0] + r.frame;
                    if (due == m.frame) spawn(m, r.part);
                    pending |= due > m.frame;
                }
            s += 3;
        } else {
            if (s[0] == m.frame) spawn(m, spec_at(s + 1));
            pending |= s[0] > m.frame;
            s += 6;
        }
    }
    if (!pending) end_sequence_task(slot);
    m.frame++;
}

// Draws one sprite of the part per run until its table has no more frames. The drawing comes
// before the pause check, so a paused part stays visible on the same frame.
void part_task(int32_t slot) {
    part_data &d = sequence_slot<part_data>(slot);
    const int32_t variant = d.variant == 8 ? 5 : d.variant & 7;
    auto *table = static_cast<spt_record *>(
        hitmark_set ? render_object_get_sprite(variant, hitmark_set) : nullptr);
    effect_sprite_draw draw{};
    draw.table = table;
    draw.page_batch = fx_world.common_texture(HITMARK_TEXTURE);
    draw.r = draw.g = draw.b = 128;
    draw.frame = uint16_t(d.frame | 0x8000);
    draw.palette = d.palette;
    psx_matrix m{};
    if (d.variant == 8) {
        // The angle 512 is an eighth of a turn, as 4096 is a full one; the scaling comes after it
        // because the rotation fills the matrix.
        psx_rot_matrix_z(512, &m);
        const psx_vector s{d.scale, d.scale, d.scale};
        psx_scale_matrix(&m, &s);
    } else {
        m.m[0][0] = m.m[1][1] = m.m[2][2] = d.scale;
    }
    // Negating the first row flips the picture itself; spawn has already flipped the x offset.
    if (d.flags & HIT_MARK_MIRRORED)
        for (int k = 0; k < 3; k++)
            m.m[0][k] = int16_t(-m.m[0][k]);
    effect_matrix_into(&d.point, d.push, &m);
    // Added straight to the translation, so the offset is neither turned nor scaled by the part's
    // matrix.
    m.t[0] += d.x;
    m.t[1] += d.y;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    draw_effect_sprite(&draw, nullptr, 12, nullptr);
    if (fx_paused()) return;
    // With no table (the set not loaded) there are no frames to play: the part ends.
    if (!table || ++d.frame >= int32_t(shp_frame_count(table->header))) end_sequence_task(slot);
}

void draw_puff(int32_t frame) {
    effect_cell_draw c{};
    c.x = -16;
    c.y = -32;
    c.width = c.height = 31;
    // Eight cells of 32 lie side by side, so frames 0 to 7 give 0 to 224; frame 8 would wrap to
    // the first cell, which is why the puff tasks end after 7.
    c.u = uint8_t(32 * frame);
    c.v = 160;
    c.r = c.g = c.b = 128;
    c.palette = 0x7A07;
    c.batch = fx_world.common_texture(PUFF_TEXTURE);
    draw_common_sprite(&c, nullptr, 12, nullptr);
}

// A puff that grows as it plays: a width of 4096 is drawn at 4096 on frame 0 and at 7680 on frame
// 7.
void grown_puff_task(int32_t slot) {
    puff_data &d = sequence_slot<puff_data>(slot);
    const psx_matrix *camera = fx_camera();
    // The camera must be set for psx_rot_trans to bring the point into view space. The matrix set
    // afterwards has no rotation, so the puff faces the viewer.
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_vector t;
    int32_t flag;
    psx_rot_trans(&d.point, &t, &flag);
    psx_matrix m{};
    m.m[0][0] = int16_t(d.width + (d.width * d.frame >> 3));
    m.m[1][1] = int16_t(d.height + (d.height * d.frame >> 3));
    m.m[2][2] = 4096;
    m.t[0] = t.x;
    m.t[1] = t.y;
    // Moves the puff nearer to the viewer by a sixteenth of its height.
    m.t[2] = t.z - (d.height >> 4);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    draw_puff(d.frame);
    if (fx_paused()) return;
    if (++d.frame > 7) end_sequence_task(slot);
}

// Shares its record with grown_puff_task but keeps one size throughout.
void puff_task(int32_t slot) {
    puff_data &d = sequence_slot<puff_data>(slot);
    psx_matrix m{};
    m.m[0][0] = int16_t(d.width);
    m.m[1][1] = int16_t(d.height);
    m.m[2][2] = 4096;
    effect_matrix_into(&d.point, -(d.width >> 4), &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    draw_puff(d.frame);
    if (fx_paused()) return;
    if (++d.frame > 7) end_sequence_task(slot);
}

void add_puff(task_routine routine, const psx_svector &point, int32_t width, int32_t height) {
    const int16_t s = add_sequence_task(routine);
    if (s >= 0) sequence_slot<puff_data>(s) = {point, width, height, 0};
}

// Drops a growing puff on each of four frames, taking turns between two joint lookups. A joint of
// 0xFF gives no puff, yet the frame still counts, so the task always ends.
void glint_task(int32_t slot) {
    glint_data &d = sequence_slot<glint_data>(slot);
    if (!fx_paused()) {
        const int32_t joint = fx_world.actor_joint(d.actor, d.frame % 2 == 0 ? 11 : 12);
        if (joint != 0xFF) {
            psx_svector p{};
            fx_world.actor_joint_position(d.actor, joint, &p);
            // The puff takes x and z from the joint but is put at height 0.
            p.y = 0;
            add_puff(grown_puff_task, p, d.width, d.height);
        }
        if (++d.frame >= 4) end_sequence_task(slot);
    }
}

void delayed_puff_task(int32_t slot) {
    delayed_puff_data &d = sequence_slot<delayed_puff_data>(slot);
    if (fx_paused()) return;
    // A delay of 0 fires on the first run and a delay of 3 on the fourth; paused runs do not
    // count.
    if (d.delay-- > 0) return;
    psx_svector position, angles;
    // The place and angles are read when the delay is over, so the puff follows an actor that has
    // moved or turned in the meantime.
    fx_world.actor_place(d.actor, &position, &angles);
    psx_matrix r{};
    psx_rot_matrix_yxz(&angles, &r);
    psx_svector turned;
    psx_apply_matrix_sv(&r, &d.offset, &turned);
    const psx_svector at{int16_t(position.x + turned.x), int16_t(position.y + turned.y),
                         int16_t(position.z + turned.z), 0};
    end_sequence_task(slot);
    add_puff(puff_task, at, d.width, d.height);
}

} // namespace

const uint8_t *hit_mark_script(int32_t kind) {
    if (kind < 0 || kind >= HIT_MARK_KINDS) return nullptr;
    return all_scripts().kind[kind].data();
}

void load_fx_hitmark(void) {
    // Built on the main thread even when a preload on the effect-loading thread asks.
    load_effect_set(&hitmark_set, "EFFECT/HITMARK", 8, HITMARK_ROWS, 1);
}

int16_t start_hit_mark(const psx_svector *point, uint16_t kind, int32_t scale, int32_t push) {
    const int16_t s = add_sequence_task(mark_task);
    if (s < 0) return -1;
    // The kind is split here: 0x0104 gives the mirrored flag and script 4. The point is copied, so
    // the caller need not keep it.
    sequence_slot<mark_data>(s) = {kind & 0xFF00, 0, *point, scale, kind & 0xFF, push};
    return s;
}

// Does not load the set, unlike show_hit_mark, so the caller must have done so for the mark to be
// seen.
int16_t show_hit_mark_at_actor(int32_t actor, uint16_t kind, int32_t scale) {
    psx_svector p{};
    fx_world.actor_joint_position(actor, fx_world.actor_hit_joint(actor, -1), &p);
    return start_hit_mark(&p, kind, scale, -fx_world.actor_size(actor));
}

int16_t show_hit_mark(int32_t actor, uint16_t kind) {
    load_fx_hitmark();
    return show_hit_mark_at_actor(actor, kind, 4096);
}

// For the spell modules, which mark points of their own; the battle marks actors.
int16_t show_hit_mark_at_point(const psx_svector *point, uint16_t kind, int32_t push) {
    load_fx_hitmark();
    return start_hit_mark(point, kind, 4096, push);
}

void actor_glint(int32_t actor) {
    const int16_t s = add_sequence_task(glint_task);
    if (s < 0) return;
    const int32_t scale = fx_world.actor_model_scale(actor);
    // The model's scale is used for both sides, so the puffs grow with the actor's size.
    sequence_slot<glint_data>(s) = {actor, 0, scale, scale};
}

// Puffs draw from a common texture, so this needs no load_fx_hitmark first.
void sparkle_at_point(const psx_svector *point, int32_t width, int32_t height) {
    add_puff(puff_task, *point, width, height);
}

// A delayed puff at an actor, for the spell modules; the battle's own effects puff at points.
void actor_puff(int32_t actor, const psx_svector *offset, int32_t delay, int32_t width,
                int32_t height) {
    const int16_t s = add_sequence_task(delayed_puff_task);
    if (s >= 0) sequence_slot<delayed_puff_data>(s) = {actor, *offset, delay, width, height};
}
