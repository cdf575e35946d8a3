// The co-processor steps on top of the renderer: the layer transform, the four
// projected vertex slots the 3-D packets read, the ordering depth, packed screen
// positions and depth cueing toward the far colour.
#include <cstring>

#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "graphics/light.h"
#include "graphics/psxgraph.h"

namespace {

// Projects model vertices into four shared slots and derives from them the ordering depth, packed
// screen positions and, separately, depth-cued colours. psx_update_transform must run first, and
// again when the matrix changes, because projection reads the cached view and screen matrices. A
// projection fills undivided slots and view depths; their mean becomes the last depth, from which
// the ordering index is shifted. Calls with packed output then divide the slots by W into a second
// set. Everything sits in one static record, so results last until a later call overwrites them.
struct gte_slots {
    float_matrix view;   // (v, 1) times it is R.v + t
    float_matrix screen; // view times the screen matrix
    float_vector4 slots[4];
    float_vector4 screen_slots[4];
    float depth[4]; // view-space z of each slot
    // View-space depth as an integer, a mean for triangles and quads. A missing vertex leaves it
    // unchanged, so the ordering index then repeats the earlier one.
    int32_t last_depth;
    // Kept apart from last_depth so that projecting slot 3 alone does not move the ordering index.
    int32_t depth3;
    // Borrowed pointers, read when a projection runs: the vertices must stay alive until then, and
    // edits made in between are seen.
    const psx_svector *vertices[3];
    const psx_svector *vertex3;
    psx_vector rotated;
    uint8_t cue_color[3];
    int32_t cue_factor;
};

} // namespace

static gte_slots gte = {};

// ---- layer transform

void psx_update_view_matrix(void) {
    psx_matrix_to_float_transposed(psx_get_matrix(), &gte.view);
}

void psx_update_screen_transform(void) {
    app_record *app = app_get();
    if (!app) {
        gte.screen = gte.view;
        return;
    }
    mat_mul(&gte.view, &app->screen_matrix, &gte.screen);
}

void psx_update_transform(void) {
    // View first: the screen transform is built from it, so the reverse order would use the
    // previous view.
    psx_update_view_matrix();
    psx_update_screen_transform();
}

// ---- projection into the slots

static int32_t trunc_depth(float d) {
    return psx_float_to_int(double(d));
}

// Slot n and its depth; false for a missing vertex.
static bool project(int n, const psx_svector *v) {
    // Returns before any write, so the slot and its depth keep their earlier values.
    if (!v) return false;
    float_vector3 p;
    psx_svector_to_float(v, &p);
    mat_transform4(&gte.screen, &p, &gte.slots[n]);
    float_vector3 z = {0.0f, 0.0f, 0.0f};
    // Depth comes from the view matrix, not the screen one, so the screen matrix does not alter
    // the ordering scale.
    mat_transform_z(&gte.view, &p, &z);
    gte.depth[n] = z.z;
    return true;
}

int32_t psx_project_slot0(const psx_svector *v) {
    if (project(0, v)) gte.last_depth = trunc_depth(gte.depth[0]);
    return gte.last_depth;
}

int32_t psx_project_slot1(const psx_svector *v) {
    if (project(1, v)) gte.last_depth = trunc_depth(gte.depth[1]);
    return gte.last_depth;
}

int32_t psx_project_slot3(const psx_svector *v) {
    if (project(3, v)) gte.depth3 = trunc_depth(gte.depth[3]);
    return gte.depth3;
}

int32_t psx_project_tri(const psx_svector *a, const psx_svector *b, const psx_svector *c) {
    // All three are checked before the first projection, so a missing vertex cannot leave a
    // triangle of mixed old and new slots.
    if (!a || !b || !c) return gte.last_depth;
    project(0, a);
    project(1, b);
    project(2, c);
    const float sum = gte.depth[0] + gte.depth[1] + gte.depth[2];
    // The mean is taken before the integer conversion: depths 100, 200 and 330 sum to 630 and give
    // 210, an ordering index of 52.
    gte.last_depth = trunc_depth(sum * 0.33333334f);
    return gte.last_depth;
}

int32_t psx_project_quad(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                         const psx_svector *d) {
    if (!a || !b || !c || !d) return gte.last_depth;
    project(0, a);
    project(1, b);
    project(2, c);
    project(3, d);
    const float sum = gte.depth[0] + gte.depth[1] + gte.depth[2] + gte.depth[3];
    gte.last_depth = trunc_depth(sum * 0.25f);
    return gte.last_depth;
}

// ---- co-processor steps

void psx_gte_set_vertex0(const psx_svector *v) {
    gte.vertices[0] = v;
}

void psx_gte_set_vertices3(const psx_svector *a, const psx_svector *b, const psx_svector *c) {
    gte.vertices[0] = a;
    gte.vertices[1] = b;
    gte.vertices[2] = c;
}

void psx_gte_set_vertex3(const psx_svector *v) {
    gte.vertex3 = v;
}

int32_t psx_gte_project_vertex0(void) {
    return psx_project_slot0(gte.vertices[0]);
}

int32_t psx_gte_project_vertices3(void) {
    return psx_project_tri(gte.vertices[0], gte.vertices[1], gte.vertices[2]);
}

int32_t psx_gte_project_vertex3(void) {
    return psx_project_slot3(gte.vertex3);
}

void psx_gte_store_flag(int32_t *out) {
    if (out) *out = 0;
}

// The ordering index rounds toward minus infinity.
static int32_t ordering_index(void) {
    // A shift takes a depth of -5 to -2, where a division by 4 would give -1.
    return gte.last_depth >> 2;
}

void psx_gte_store_otz(int32_t *out) {
    if (out) *out = ordering_index();
}

void psx_gte_store_otz_avg(int32_t *out) {
    if (out) *out = ordering_index();
}

void psx_gte_store_nclip(int32_t *out) {
    // No winding is computed: the answer is 1 whatever the slots hold.
    if (out) *out = 1;
}

float_vector4 *psx_gte_screen_vertex(int32_t slot) {
    return slot >= 0 && slot < 4 ? &gte.screen_slots[slot] : nullptr;
}

static int slot_index(int32_t slot) {
    // An index other than 1, 2 or 3 selects slot 0, so the copies in the two accessors stay inside
    // the array.
    return slot >= 1 && slot <= 3 ? slot : 0;
}

void psx_gte_get_vertex(int32_t slot, float *out) {
    if (out) memcpy(out, &gte.slots[slot_index(slot)], sizeof(float_vector4));
}

void psx_gte_set_vertex(int32_t slot, const float *in) {
    if (in) memcpy(&gte.slots[slot_index(slot)], in, sizeof(float_vector4));
}

psx_vector *psx_gte_rot_trans_vertex0(void) {
    // With no vertex set, the previous result is returned again. The pointer refers to one shared
    // vector that a later call may overwrite, so copy it to keep it.
    if (gte.vertices[0]) psx_apply_rot_matrix(gte.vertices[0], &gte.rotated);
    return &gte.rotated;
}

void psx_gte_get_rot_trans(psx_vector *out) {
    if (out) *out = gte.rotated;
}

// ---- console-style projection calls

int32_t psx_rot_trans_pers1(const psx_svector *a, int32_t *, int32_t *flag) {
    psx_gte_store_flag(flag);
    psx_project_slot0(a);
    return ordering_index();
}

int32_t psx_rot_trans_pers1b(const psx_svector *a, int32_t *, int32_t *flag) {
    psx_gte_store_flag(flag);
    psx_project_slot1(a);
    return ordering_index();
}

int32_t psx_rot_trans_pers3(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                            int32_t *, int32_t *flag) {
    psx_gte_store_flag(flag);
    psx_project_tri(a, b, c);
    return ordering_index();
}

int32_t psx_rot_trans_pers4(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                            const psx_svector *d, int32_t *, int32_t *flag) {
    psx_gte_store_flag(flag);
    psx_project_quad(a, b, c, d);
    return ordering_index();
}

void psx_pack_sxy(float x, float y, float w, uint32_t *out) {
    if (!out) return;
    // The negated test also refuses a NaN W, along with zero and negative ones. W serves only as
    // this check, since x and y are packed without a divide.
    if (!(w > 0.0f)) {
        *out = 0;
        return;
    }
    // The mask keeps the sign bits of a negative x out of the y half: x = -2 and y = 3 pack to
    // 0x0003FFFE.
    const uint32_t sx = uint32_t(psx_float_to_int(double(x))) & 0xFFFFu;
    const uint32_t sy = uint32_t(psx_float_to_int(double(y))) << 16;
    *out = sx | sy;
}

// Slot n divided into its screen slot (when W > 0) and packed into *out.
static void divide_and_pack(int n, uint32_t *out) {
    const float_vector4 &s = gte.slots[n];
    // A vertex without a positive W packs as 0, and its screen slot keeps the earlier contents.
    if (!(s.w > 0.0f)) {
        if (out) *out = 0;
        return;
    }
    float_vector4 &o = gte.screen_slots[n];
    o = {s.x / s.w, s.y / s.w, s.z / s.w, 1.0f};
    psx_pack_sxy(o.x, o.y, s.w, out);
}

int32_t psx_rot_trans_pers3_sxy(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                                uint32_t *sxy0, uint32_t *sxy1, uint32_t *sxy2, int32_t *screen,
                                int32_t *flag) {
    const int32_t otz = psx_rot_trans_pers3(a, b, c, screen, flag);
    divide_and_pack(0, sxy0);
    divide_and_pack(1, sxy1);
    divide_and_pack(2, sxy2);
    return otz;
}

int32_t psx_rot_trans_pers4_sxy(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                                const psx_svector *d, uint32_t *sxy0, uint32_t *sxy1,
                                uint32_t *sxy2, uint32_t *sxy3, int32_t *screen, int32_t *flag) {
    const int32_t otz = psx_rot_trans_pers4(a, b, c, d, screen, flag);
    divide_and_pack(0, sxy0);
    divide_and_pack(1, sxy1);
    divide_and_pack(2, sxy2);
    divide_and_pack(3, sxy3);
    return otz;
}

int32_t psx_rot_average3(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                         int32_t *screen, int32_t *flag) {
    return psx_rot_trans_pers3(a, b, c, screen, flag);
}

int32_t psx_rot_average3_sxy(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                             uint32_t *sxy0, uint32_t *sxy1, uint32_t *sxy2, int32_t *screen,
                             int32_t *flag) {
    return psx_rot_trans_pers3_sxy(a, b, c, sxy0, sxy1, sxy2, screen, flag);
}

int32_t psx_rot_average4(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                         const psx_svector *d, int32_t *screen, int32_t *flag) {
    return psx_rot_trans_pers4(a, b, c, d, screen, flag);
}

int32_t psx_rot_average4_sxy(const psx_svector *a, const psx_svector *b, const psx_svector *c,
                             const psx_svector *d, uint32_t *sxy0, uint32_t *sxy1, uint32_t *sxy2,
                             uint32_t *sxy3, int32_t *screen, int32_t *flag) {
    return psx_rot_trans_pers4_sxy(a, b, c, d, sxy0, sxy1, sxy2, sxy3, screen, flag);
}

// ---- depth cue

void psx_depth_cue(const uint8_t *in, int32_t p, uint8_t *out) {
    if (!in || !out) return;
    // Factors from 4096 up are held at the full far colour; 1024 gives t = 0.25.
    const float t = p < 4096 ? float(p) / 4096.0f : 1.0f;
    const uint32_t far_word = psx_get_far_color();
    // The far colour word holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so it
    // is unpacked into the byte order of the input.
    const float far_rgb[3] = {float((far_word >> 16) & 0xFF), float((far_word >> 8) & 0xFF),
                              float(far_word & 0xFF)};
    const float base[3] = {float(in[0]), float(in[1]), float(in[2])};
    // Channels are blended and clamped one by one; the fourth byte of out is not ours.
    uint8_t rgb[3];
    color_blend(1.0f - t, t, far_rgb, base, rgb);
    memcpy(out, rgb, 3);
}

void psx_depth_cue3(const uint8_t *c0, const uint8_t *c1, const uint8_t *c2, int32_t p,
                    uint8_t *out0, uint8_t *out1, uint8_t *out2) {
    psx_depth_cue(c0, p, out0);
    psx_depth_cue(c1, p, out1);
    psx_depth_cue(c2, p, out2);
}

void psx_set_cue_factor(int32_t p) {
    gte.cue_factor = p;
}

void psx_set_cue_color(const uint8_t *rgb) {
    if (rgb) memcpy(gte.cue_color, rgb, 3);
}

void psx_get_cue_color(uint8_t *rgb) {
    if (rgb) memcpy(rgb, gte.cue_color, 3);
}

void psx_depth_cue_color(void) {
    // The result replaces the stored colour, so with a factor between 0 and 4096 a repeated call
    // moves it further toward the far colour. Set the colour again to start afresh.
    const uint8_t in[3] = {gte.cue_color[0], gte.cue_color[1], gte.cue_color[2]};
    psx_depth_cue(in, gte.cue_factor, gte.cue_color);
}
