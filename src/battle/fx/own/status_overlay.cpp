// What is drawn over an actor for its status: an animated icon or a two-digit countdown
// above its head, and the spinning turn marker over the member whose command window is
// open. Icons and digits keep a minimum on-screen size so that they stay readable from
// afar.
#include "battle/fx/own/status.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "graphics/dx_mat.h"

namespace {

constexpr uint32_t ACTOR_NO_MARKER = 0x01;
constexpr uint32_t SEEN_TIMER_A = 0x200000;
constexpr uint32_t SEEN_TIMER_B = 0x2000;
constexpr uint32_t STATUS_ICON_A = 0x4;
constexpr uint32_t STATUS_ICON_B = 0x80;
constexpr int32_t EXTRA_MODEL_ACTOR = 3;
constexpr uint8_t NO_TIMER = 255;

// Corners run top left, top right, bottom left, bottom right; the size corrections and the texture
// coordinates depend on this order.
const psx_svector ICON_QUAD[4] = {
    {-64, -64, 0, 0}, {64, -64, 0, 0}, {-64, 64, 0, 0}, {64, 64, 0, 0}};
// The tens take the left half and the units the right half, meeting at x 0, so both can be
// projected from the same point.
const psx_svector DIGIT_QUADS[2][4] = {
    {{-64, -64, 0, 0}, {0, -64, 0, 0}, {-64, 0, 0, 0}, {0, 0, 0, 0}},
    {{0, -64, 0, 0}, {64, -64, 0, 0}, {0, 0, 0, 0}, {64, 0, 0, 0}}};
constexpr uint8_t ICON_U[4] = {64, 80, 96, 112};

// Shared by all actors and advanced once per icon drawn, so several icons on screen make the
// animation run faster.
uint32_t g_icon_counter;
// The turn marker's frame: its turn and height, and the matrix built from them.
struct marker_frame {
    int32_t rot_y;
    int16_t ty;
    psx_matrix matrix;
} g_marker;

struct screen_quad {
    int16_t x[4], y[4];
};

// Projects a quad under the current matrix; 0 when a corner is behind the camera.
int32_t project(const psx_svector *q, screen_quad &out, float *z0, float *rhw0) {
    uint32_t sxy[4];
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers4_sxy(&q[0], &q[1], &q[2], &q[3], &sxy[0], &sxy[1], &sxy[2], &sxy[3], &screen,
                            &flag);
    int32_t in_front = 1;
    for (int i = 0; i < 4; i++) {
        float v[4];
        psx_gte_get_vertex(i, v);
        // Written as a negated comparison so that a zero w counts as behind as well.
        if (!(v[3] > 0.0f)) in_front = 0;
        // Depth comes from the first corner alone. If that corner is behind the camera, the
        // caller's starting values for depth and rhw stay.
        if (i == 0 && v[3] > 0.0f) {
            *z0 = v[2] / v[3];
            *rhw0 = 1.0f / v[3];
        }
        // Each packed word holds x in its low half and y in its high half; the casts bring back
        // the sign of off-screen positions.
        out.x[i] = int16_t(sxy[i]);
        out.y[i] = int16_t(sxy[i] >> 16);
    }
    return in_front;
}

// Builds a textured four-corner packet byte by byte. Each corner takes 8 bytes from offset 8: x,
// y, then u and v. The spare halves after the first two u, v pairs, at 14 and 22, carry the
// palette and the texture page.
void fill_quad(fx_packet &p, uint16_t clut, const screen_quad &q, const uint8_t (*uv)[2]) {
    uint8_t *b = reinterpret_cast<uint8_t *>(&p);
    for (size_t i = 0; i < sizeof p; i++)
        b[i] = 0;
    b[4] = b[5] = b[6] = 128;
    b[7] = 0x2C;
    for (int i = 0; i < 4; i++) {
        put_le16(b + 8 + 8 * i, uint16_t(q.x[i]));
        put_le16(b + 10 + 8 * i, uint16_t(q.y[i]));
        b[12 + 8 * i] = uv[i][0];
        b[13 + 8 * i] = uv[i][1];
    }
    put_le16(b + 14, clut);
    put_le16(b + 22, 0x3F);
}

// Takes only x and z from joint 0. The height is the actor's own overlay_height, so the overlay
// does not bob with the joint.
void overlay_point(int32_t index, const fx_actor &a, psx_svector *out) {
    psx_svector joint;
    fx_world.actor_joint_position(index, 0, &joint);
    *out = {joint.x, a.overlay_height, joint.z, 0};
}

void draw_icon(const psx_svector &point, int32_t row) {
    if (fx_paused()) return;
    const int32_t s = fx_view.scale == 2 ? 2 : 1;
    // The counter's low three bits are dropped, so a cell stays for 8 draws and the four cells
    // repeat after 32.
    int32_t u = ICON_U[(g_icon_counter >> 3) & 3];
    g_icon_counter++;
    int32_t v = row;
    prim_batch *texture = fx_world.window_texture(s == 2 ? 2 : 1);
    // The 640x480 window textures are 256-texel quarters of a doubled page: the icon rows
    // (v 448 and up) fall in the third one, whose v starts at 256.
    if (s == 2) {
        // Row 224 becomes 192 and row 239 becomes 222. The largest coordinates reached are u 224 +
        // 30 and v 222 + 32, both 254, which still fit the bytes of the packet.
        u *= 2;
        v = v * 2 - 256;
    }
    // The matrix has to be set and passed on before project, which works under the current
    // transform.
    effect_matrix_at(&point, 4096, 0);
    psx_update_transform();
    psx_bind_texture(11, 4, texture);
    psx_bind_texture(11, 1, texture);
    screen_quad q;
    float z = 0, rhw = 1;
    const int32_t in_front = project(ICON_QUAD, q, &z, &rhw);
    const int32_t m = s == 2 ? 31 : 16;
    int32_t corrections = 0;
    // Widens to the left: the right corners stay and the left ones are placed m pixels from them.
    if (q.x[1] - q.x[0] < m) {
        q.x[0] = int16_t(q.x[1] - m);
        q.x[2] = int16_t(q.x[3] - m);
        corrections++;
    }
    // Grows upward from the bottom left corner, so a distant icon keeps its lower edge in place
    // over the actor.
    if (q.y[2] - q.y[0] < m) {
        q.y[0] = q.y[1] = int16_t(q.y[2] - m);
        corrections++;
    }
    if (!in_front) return;
    psx_set_2d(z, rhw);
    // An icon enlarged both ways reads one more texel row at scale 1, or two at scale 2.
    const int32_t k = corrections == 2 ? 16 : 15;
    const uint8_t uv[4][2] = {{uint8_t(u), uint8_t(v)},
                              {uint8_t(u + 15 * s), uint8_t(v)},
                              {uint8_t(u), uint8_t(v + k * s)},
                              {uint8_t(u + 15 * s), uint8_t(v + k * s)}};
    fill_quad(fx_shared_packet, 0x7850, q, uv);
    fx_draw_prim(&fx_shared_packet.head);
}

void draw_number(const psx_svector &point, uint8_t n) {
    if (n == NO_TIMER) return;
    // Keeps the last two digits and a leading zero: 7 is drawn as 07 and 107 also as 07.
    const int32_t digits[2] = {n / 10 % 10, n % 10};
    const bool wide = fx_view.scale == 2;
    effect_matrix_at(&point, 4096, 0);
    psx_update_transform();
    prim_batch *texture = fx_world.window_texture(1);
    psx_bind_texture(11, 4, texture);
    psx_bind_texture(11, 1, texture);
    static fx_packet packets[2];
    for (int d = 0; d < 2; d++) {
        screen_quad q;
        float z = 0, rhw = 1;
        project(DIGIT_QUADS[d], q, &z, &rhw);
        int32_t corrections = 0;
        // Each digit keeps its inner edge and grows outward, so the pair stays joined in the
        // middle. Widening both outward from their centres would make them overlap.
        if (q.x[1] - q.x[0] < 16) {
            if (d == 0) {
                q.x[0] = q.x[2] = int16_t(q.x[1] - 15);
            } else {
                q.x[1] = q.x[3] = int16_t(q.x[0] + 15);
            }
            corrections++;
        }
        if (q.y[2] - q.y[0] < 16) {
            q.y[0] = q.y[1] = int16_t(q.y[2] - 16);
            corrections++;
        }
        // Digit 9 starts at u 160 in the wide texture and at 208 in the narrow one.
        const int32_t u = wide ? 16 + 16 * digits[d] : 136 + 8 * digits[d];
        const int32_t w = wide ? 14 : 7;
        const int32_t h = corrections == 2 ? (wide ? 16 : 8) : (wide ? 14 : 7);
        const uint8_t uv[4][2] = {{uint8_t(u), 0},
                                  {uint8_t(u + w), 0},
                                  {uint8_t(u), uint8_t(h)},
                                  {uint8_t(u + w), uint8_t(h)}};
        fill_quad(packets[d], 0x79D0, q, uv);
    }
    for (fx_packet &p : packets)
        fx_draw_prim(&p.head);
}

void draw_turn_marker(int32_t index, const fx_actor &a) {
    g_marker.ty = a.marker_height;
    if (!fx_paused()) {
        // 128 of 4096 units a call makes a full turn in 32 calls. The value 4096 itself is kept
        // for one call and looks the same as 0; the next gives 128.
        g_marker.rot_y += 128;
        if (g_marker.rot_y > 4096) g_marker.rot_y -= 4096;
    }
    const psx_svector angles{0, int16_t(g_marker.rot_y), 0, 0};
    psx_rot_matrix_yxz(&angles, &g_marker.matrix);
    g_marker.matrix.t[1] = g_marker.ty;
    rsd_resource *model = fx_world.mark_model();
    const float_matrix *root = fx_world.actor_root_matrix(index);
    // Checked after the angle has moved on, so the marker keeps turning while it cannot be drawn.
    if (!model || !root || !fx_drawing_on()) return;
    // The 4x3 product leaves the fourth column as it finds it: start from the identity.
    float_matrix turn, world;
    mat_identity(&world);
    mat_rotation_y(float(g_marker.rot_y) * 360.0f / 4096.0f, &turn);
    // The translation sits in the fourth row, and the turn is the left factor of the product, so
    // the marker spins about its own axis before the actor's root matrix applies.
    turn.m[3][0] = a.x;
    turn.m[3][1] = a.marker_height;
    turn.m[3][2] = a.z;
    mat_mul43(&turn, root, &world);
    fx_target()->rsd(model, &world);
}

} // namespace

void draw_actor_status(int32_t index) {
    if (index == EXTRA_MODEL_ACTOR) return;
    fx_actor *p = fx_actor_of(index);
    if (!p) return;
    const fx_actor &a = *p;
    if (!(a.state_flags & ACTOR_HIDDEN)) {
        psx_svector point;
        overlay_point(index, a, &point);
        // At most one of the four is shown, timers before icons. A timer whose flag is set but
        // whose value is 255 draws nothing and still keeps the icons away.
        if (a.status_seen & SEEN_TIMER_A) {
            draw_number(point, a.timer_a);
        } else if (a.status_seen & SEEN_TIMER_B) {
            draw_number(point, a.timer_b);
        } else if (a.status_bits & STATUS_ICON_A) {
            draw_icon(point, 224);
        } else if (a.status_bits & STATUS_ICON_B) {
            draw_icon(point, 239);
        }
    }
    // Tested apart from ACTOR_HIDDEN: a hidden actor loses its icon or number, but this flag alone
    // decides whether its marker may show.
    if (a.state_flags & ACTOR_NO_MARKER) return;
    if (fx_world.command_actor() == index) draw_turn_marker(index, a);
}
