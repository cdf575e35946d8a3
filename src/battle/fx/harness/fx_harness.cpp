/*
 * Turns what effect tasks draw and play into lines of text that a test can compare. begin() builds
 * one harness_state behind g_h, then points the fx_world hooks and the draw target at functions
 * that answer from that state or log to it. frame() writes a "frame N" line and runs the three
 * task pools, so the lines after it belong to that frame. The state lives from begin() to end(),
 * and so do the pointers handed out from it.
 */
#include "battle/fx/harness/fx_harness.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_scene_ops.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "bytes/bytes.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "graphics/render.h"
#include "graphics/shp.h"

// The harness is for the effect modules' tests; nothing in play calls it.
namespace fx_harness {
namespace {

// batch points to state, state to tex and tex to data, all inside the same object, so a fake_batch
// must keep its address once batch() has linked it.
struct fake_batch {
    prim_batch batch{};
    render_state state{};
    texture tex{};
    tex_data data{};
    int32_t id = 0;
};

struct harness_state {
    std::vector<std::string> lines;
    size_t frame_start = 0;
    int32_t frame = 0;
    uint8_t paused = 0;
    int32_t buffer_index = 0;
    psx_matrix camera{};
    std::map<std::pair<int32_t, int32_t>, psx_matrix> bones;
    // Held by unique_ptr so that growing the vector leaves the batches where they are; tests and
    // effects keep raw pointers to them.
    std::vector<std::unique_ptr<fake_batch>> batches;
    struct table {
        std::vector<uint8_t> bytes;
        std::vector<shp_frame> frames;
        // Points into bytes and frames above, so neither may change size once sprite_table() has
        // filled it.
        spt_record record{};
    };
    std::vector<std::unique_ptr<table>> tables;
    fake_actor actors[10];
    prim_batch *common[8] = {}; // 0-3 the first getter's, 4-7 the second's
    struct set {
        std::vector<render_item> items;
        render_object object{};
    };
    std::vector<std::unique_ptr<set>> sets;
};
harness_state *g_h;

void log(const char *format, ...) __attribute__((format(printf, 1, 2)));
void log(const char *format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_h->lines.emplace_back(line);
}

int32_t batch_id(const prim_batch *b) {
    for (const auto &f : g_h->batches)
        if (&f->batch == b) return f->id;
    return -1;
}

int32_t record_quad(const fx_quad *q) {
    std::string xy, uv;
    char part[64];
    for (int i = 0; i < 4; i++) {
        snprintf(part, sizeof part, "%s(%g,%g,%g)", i ? " " : "", q->x[i], q->y[i], q->z[i]);
        xy += part;
        // Coordinates are logged in 256ths, so u = 0.25 prints as 64.
        snprintf(part, sizeof part, "%s(%g,%g)", i ? " " : "", q->u[i] * 256.0f, q->v[i] * 256.0f);
        uv += part;
    }
    log("quad batch %d xy %s uv256 %s argb %08x page %d at (%g,%g,%g) diag (%g,%g)",
        batch_id(q->batch), xy.c_str(), uv.c_str(), q->color, q->page, q->world.m[3][0],
        q->world.m[3][1], q->world.m[3][2], q->world.m[0][0], q->world.m[1][1]);
    return 1;
}

int32_t record_model(const fx_model *m) {
    log("model op %u colour %02x%02x%02x intensity %u uv %u (%g,%g) v %u page %d/%d state %d "
        "offset %u (%g,%g,%g) depth %u %g row0 (%g,%g,%g) at (%g,%g,%g)",
        m->op.op, m->op.color[2], m->op.color[1], m->op.color[0], m->op.color[3], m->op.uv_mode,
        m->op.u_offset, m->op.v_value, m->op.v_mode, m->op.page_mode, m->op.palette_page,
        m->op.state_mode, m->op.mesh[0], m->op.mesh_offset[0], m->op.mesh_offset[1],
        m->op.mesh_offset[2], m->op.mesh[1], m->op.mesh_depth, m->world.m[0][0], m->world.m[0][1],
        m->world.m[0][2], m->world.m[3][0], m->world.m[3][1], m->world.m[3][2]);
    return 1;
}

// The code byte decides the layout: a colour word at byte 4, the first point at 8, then one stride
// per further vertex. For a flat textured quad, 0x2C, the stride is 8 and the points lie at 8, 16,
// 24 and 32.
void record_packet(const psx_prim_packet *p) {
    const uint8_t *b = reinterpret_cast<const uint8_t *>(p);
    const uint8_t code = p->code;
    const bool gouraud = (code & 0x10) != 0;
    const bool quad = (code & 0x08) != 0;
    // Polygons (0x20-0x3f) have three or four points, lines (0x40-0x5f) two, rectangles
    // and dots (0x60-0x7f) one; lines have no texture.
    const bool line = (code & 0xe0) == 0x40, rectangle = (code & 0xe0) == 0x60;
    const bool textured = !line && (code & 0x04) != 0;
    int n = rectangle ? 1 : line ? 2 : quad ? 4 : 3;
    // Per vertex: its colour when gouraud (the first one shares the code word), the point,
    // and the texture coordinates when textured.
    const int stride = 4 + (!rectangle && gouraud ? 4 : 0) + (textured ? 4 : 0);
    // Never past the packet's own length where its tag gives one (the top byte, in words
    // after the tag).
    if (const int words = int(p->tag >> 24)) {
        // The last vertex needs 4 bytes for its point, or 6 with texture coordinates. A 0x2C
        // packet needs 8 + 24 + 6 = 38 bytes: a length of 9 words gives 40 and keeps four
        // vertices, while 7 words give 32 and leave three.
        while (n > 0 && 8 + stride * (n - 1) + (textured ? 6 : 4) > 4 + 4 * words)
            n--;
    }
    std::string s;
    char part[64];
    for (int i = 0; i < n; i++) {
        const int at = 8 + stride * i;
        // A gouraud vertex has its colour in the word before its point: for 0x3C the stride is 12,
        // so vertex 1 has its colour at 16 and its point at 20.
        const int c = gouraud && !rectangle ? 4 + stride * i : 4;
        snprintf(part, sizeof part, " (%d,%d %02x%02x%02x", int16_t(le16(b + at)),
                 int16_t(le16(b + at + 2)), b[c], b[c + 1], b[c + 2]);
        s += part;
        if (textured) {
            snprintf(part, sizeof part, " uv %d,%d", b[at + 4], b[at + 5]);
            s += part;
        }
        s += ')';
    }
    // A rectangle of its own size (0x60-0x67) carries its width and height after its point.
    const int size_at = 8 + stride;
    // n is still 1 only if the point itself fitted. The size is at byte 12 for 0x60 and at 16 for
    // the textured 0x64.
    if (rectangle && n == 1 && (code & 0x18) == 0 &&
        (!(p->tag >> 24) || size_at + 4 <= 4 + 4 * int(p->tag >> 24))) {
        snprintf(part, sizeof part, " size %d,%d", int16_t(le16(b + size_at)),
                 int16_t(le16(b + size_at + 2)));
        s += part;
    }
    log("packet %02x%s", code, s.c_str());
    // Back to the console layer's start state, as a real draw leaves it.
    psx_draw_prim(nullptr);
}

void record_rsd(rsd_resource *, const float_matrix *w) {
    log("rsd row0 (%g,%g,%g) at (%g,%g,%g)", w->m[0][0], w->m[0][1], w->m[0][2], w->m[3][0],
        w->m[3][1], w->m[3][2]);
}

const fx_draw_target RECORDER = {record_quad, record_model, record_packet, record_rsd};

const psx_matrix *harness_camera(void) {
    return &g_h->camera;
}

const psx_matrix *harness_bone(int32_t actor, int32_t bone) {
    auto it = g_h->bones.find({actor, bone});
    return it == g_h->bones.end() ? nullptr : &it->second;
}

fake_actor *actor_of(int32_t actor) {
    return actor >= 0 && actor < 10 ? &g_h->actors[actor] : nullptr;
}

// -1 only asks; another value is first stored in joints[0], cut to a byte. The result is read back
// signed, so 0xFF comes out as -1.
int32_t harness_joint(int32_t actor, int32_t joint) {
    fake_actor *a = actor_of(actor);
    if (!a) return 0;
    if (joint != -1) a->joints[0] = uint8_t(joint);
    return int8_t(a->joints[0]);
}

int32_t harness_joint_position(int32_t actor, int32_t joint, psx_svector *out) {
    fake_actor *a = actor_of(actor);
    *out = {0, 0, 0, 0};
    if (!a || joint < 0 || joint >= 64) return 0;
    *out = a->joint_positions[joint];
    return 1;
}

int32_t harness_size(int32_t actor) {
    fake_actor *a = actor_of(actor);
    return a ? a->size : 0;
}

int32_t harness_actor_joint(int32_t actor, int32_t index) {
    fake_actor *a = actor_of(actor);
    return a && index >= 0 && index < 16 ? a->joints[index] : 0xFF;
}

int32_t harness_scale(int32_t actor) {
    fake_actor *a = actor_of(actor);
    return a ? a->model_scale : 4096;
}

void harness_place(int32_t actor, psx_svector *position, psx_svector *angles) {
    fake_actor *a = actor_of(actor);
    *position = a ? a->position : psx_svector{};
    *angles = a ? a->angles : psx_svector{};
}

prim_batch *harness_texture(int32_t i) {
    return i >= 0 && i < 8 ? g_h->common[i] : nullptr;
}

void harness_sound(int32_t id, int32_t pan) {
    log("sound %d pan %d", id, pan);
}

} // namespace

// Can follow an earlier begin() without an end() between them: the old state is deleted first, and
// its batches, tables and sets go with it.
void begin(int32_t scale) {
    delete g_h;
    g_h = new harness_state();
    for (fx_actor &a : fx_actors) {
        a = fx_actor{};
        a.scale = 4096;
    }
    psx_identity_matrix(&g_h->camera);
    fx_world_reset();
    fx_scene_ops_reset();
    fx_world.camera = harness_camera;
    fx_world.actor_bone_matrix = harness_bone;
    fx_world.actor_hit_joint = harness_joint;
    fx_world.play_sound = harness_sound;
    fx_world.actor_joint_position = harness_joint_position;
    fx_world.actor_size = harness_size;
    fx_world.actor_joint = harness_actor_joint;
    fx_world.actor_model_scale = harness_scale;
    fx_world.actor_place = harness_place;
    fx_world.common_texture = harness_texture;
    fx_world.pause_shown = &g_h->paused;
    fx_world.draw_buffer_index = &g_h->buffer_index;
    if (scale == 2) fx_view = {0, 0, 640, 332, 639, 331, 2};
    fx_use_target(&RECORDER);
    psx_set_matrix_layout(1);
    psx_set_layers_enabled(1);
    reset_task_pools();
    battle_running = 1;
    // As a battle's start does: what the last case's effects left in the words they write.
    stage_fade_level = 0;
    stage_hide_flags = 0;
    camera_shake = camera_shake_z = 0;
    effect_busy = 0;
    cursor_hidden = 0;
}

// The pools are emptied and the hooks put back before the state is deleted, because the fake hooks
// read g_h without a null check.
void end(void) {
    reset_task_pools();
    fx_use_target(nullptr);
    fx_world_reset();
    fx_scene_ops_reset();
    delete g_h;
    g_h = nullptr;
}

void frame(void) {
    g_h->frame++;
    log("frame %d", g_h->frame);
    // The level is compared across all three pools, so a change that is undone within the frame
    // leaves no line.
    const int16_t level = stage_fade_level;
    run_actor_tasks();
    run_sequence_tasks();
    run_effect_tasks();
    if (stage_fade_level != level) log("stage %d", stage_fade_level);
    // The index starts at 0, so frame 1 runs with 0 and frame 2 with 1. Effects that act on one
    // buffer only, such as gun_task, depend on this flip.
    g_h->buffer_index ^= 1;
}

void frames(int32_t n) {
    for (int32_t i = 0; i < n; i++)
        frame();
}

// The pause shows in two places, the byte behind fx_world.pause_shown and battle_running, which
// has the opposite sense; both must change together.
void set_paused(int32_t paused) {
    g_h->paused = uint8_t(paused ? 1 : 0);
    battle_running = paused ? 0 : 1;
}

psx_matrix &camera(void) {
    return g_h->camera;
}

void place_bone(int32_t actor, int32_t bone, const psx_matrix &m) {
    g_h->bones[{actor, bone}] = m;
}

prim_batch *batch(int32_t id, int32_t width, int32_t height, int32_t alpha, int32_t clut_y) {
    auto f = std::make_unique<fake_batch>();
    f->id = id;
    f->data.clut_y = clut_y;
    f->tex.data = &f->data;
    f->state.tex = &f->tex;
    f->state.alpha = alpha;
    f->batch.state = &f->state;
    f->batch.u_scale = 1.0f / float(width);
    f->batch.v_scale = 1.0f / float(height);
    g_h->batches.push_back(std::move(f));
    return &g_h->batches.back()->batch;
}

const std::vector<std::string> &lines(void) {
    return g_h->lines;
}

std::string text(void) {
    std::string out;
    for (const std::string &l : g_h->lines)
        out += l + "\n";
    return out;
}

// A frame's lines run up to the next "frame " line, so anything logged between two frame() calls
// counts to the earlier one. The whole line is compared, which keeps frame 1 apart from frame 12.
// An unknown number gives an empty list.
std::vector<std::string> frame_lines(int32_t n) {
    std::vector<std::string> out;
    const std::string open = "frame " + std::to_string(n);
    bool in = false;
    for (const std::string &l : g_h->lines) {
        if (l.rfind("frame ", 0) == 0) {
            in = l == open;
            continue;
        }
        if (in) out.push_back(l);
    }
    return out;
}

// Walks back from the end to the newest "frame " line, so the lines of that frame's own tasks are
// included. Before the first frame it returns the whole log.
std::vector<std::string> pending(void) {
    std::vector<std::string> out;
    for (size_t i = g_h->lines.size(); i > 0; i--) {
        if (g_h->lines[i - 1].rfind("frame ", 0) == 0) break;
        out.insert(out.begin(), g_h->lines[i - 1]);
    }
    return out;
}

// The frame counter is kept, so numbering goes on from where it was.
void clear(void) {
    g_h->lines.clear();
}

} // namespace fx_harness

namespace fx_harness {

// Walks the frames in order, as each one's size depends on the item count at byte 2 of its header.
// Returns null when the bytes end inside the table header, a frame header or a frame's items. The
// pointers go into the stored copy, not into the caller's vector.
spt_record *sprite_table(const std::vector<uint8_t> &bytes) {
    auto t = std::make_unique<harness_state::table>();
    t->bytes = bytes;
    if (t->bytes.size() < size_t(SHP_HEADER_SIZE)) return nullptr;
    const uint32_t count = shp_frame_count(t->bytes.data());
    size_t at = SHP_HEADER_SIZE;
    for (uint32_t f = 0; f < count; f++) {
        if (at + SHP_FRAME_HEADER_SIZE > t->bytes.size()) return nullptr;
        const uint8_t *head = t->bytes.data() + at;
        const size_t items = le16(head + 2);
        t->frames.push_back({head, head + SHP_FRAME_HEADER_SIZE});
        at += SHP_FRAME_HEADER_SIZE + items * SHP_ITEM_SIZE;
        if (at > t->bytes.size()) return nullptr;
    }
    t->record.header = t->bytes.data();
    // Taken after the loop, since push_back may move the array.
    t->record.frames = t->frames.data();
    t->record.page_count = 1;
    g_h->tables.push_back(std::move(t));
    return &g_h->tables.back()->record;
}

} // namespace fx_harness

namespace fx_harness {

fake_actor &actor(int32_t i) {
    // An index outside 0-9 gives actor 0, whereas the hooks answer such an index with defaults.
    return g_h->actors[i < 0 || i >= 10 ? 0 : i];
}

// Models take the first rows although sprites are the first argument: with three models, the first
// sprite table is row 3, where spark_task looks for it. The set holds only pointers, so the models
// must outlive its use.
render_object *file_set(const std::vector<spt_record *> &sprites,
                        const std::vector<rsd_resource *> &models) {
    auto s = std::make_unique<harness_state::set>();
    for (rsd_resource *m : models)
        s->items.push_back({RENDER_ITEM_MODEL, m, nullptr});
    for (spt_record *t : sprites)
        s->items.push_back({RENDER_ITEM_BATCH + RENDER_ITEM_BLENDED, nullptr, t});
    s->object.row_count = int32_t(s->items.size());
    s->object.items = s->items.data();
    s->object.key = 1;
    g_h->sets.push_back(std::move(s));
    return &g_h->sets.back()->object;
}

void set_common_texture(int32_t i, prim_batch *batch) {
    if (i >= 0 && i < 8) g_h->common[i] = batch;
}

} // namespace fx_harness
