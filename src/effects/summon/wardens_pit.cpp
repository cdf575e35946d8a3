// The opening of the wardens' summon: the floor grabbed into a picture that sinks into a
// funnel and darkens, a black disc over the pit, fragments of the floor flying up out of
// it, a turning pillar of light, and the targets sinking, dropping and hovering.
#include <cstring>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/wardens.h"
#include "graphics/psxgraph.h"
#include "host/host_rand.h"

namespace {

// 32 points, 128 angle units apart, close a turn of 4096; 16 bands lie between 17 rings of points.
constexpr int32_t RINGS = 16, POINTS = 32;
constexpr uint16_t PIT_PAGE = 333, DEBRIS_PAGE = 301;

// Straight down on the floor at a quarter scale.
const psx_matrix FLOOR_VIEW = {{{1024, 0, 0}, {0, 0, -1024}, {0, 1024, 0}}, {0, 0, 6144}};

// Shared state: the floor task builds and sinks this mesh and draws it, while the lifts and the
// new fragments read its heights through fx_wardens_floor_depth. Those heights stay in place after
// the picture is no longer drawn.
struct pit_mesh {
    psx_svector point[RINGS + 1][POINTS];
    uint8_t uv[RINGS][POINTS][4][2];
    uint32_t colour[RINGS + 1]; // code byte over the grey
};
pit_mesh pit;

effect_model_draw pillar_record = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw shadow_record = {nullptr, 0, 0, 0, 0, 0};

// Texture coordinates of the picture: full size only in the wide display mode.
uint8_t texel(int32_t t) {
    return uint8_t(fx_view.scale == 2 ? t : t >> 1);
}

void grab_floor(void) {
    psx_matrix turn = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    // Only the x and z diagonal is taken over, so the turn kept here is none or a half turn; a yaw
    // of 2048 also decides the sign of the shift along z.
    turn.m[0][0] = turn.m[2][2] = wardens.place.m[0][0];
    turn.t[2] = wardens.yaw.y == 2048 ? wardens.place.t[2] : -wardens.place.t[2];
    psx_matrix m;
    psx_comp_matrix(&FLOOR_VIEW, &turn, &m);
    summon_load_matrix(&m);
    const fx_floor_capture request = {&m, fx_view.x, fx_view.y, 196, 196, {1, 14}, 4};
    wardens.floor_layer = fx_world.capture_floor(&request);
}

void build_floor(void) {
    for (int32_t i = 0; i < RINGS; i++) {
        // Each band takes 6 texels of radius. The last would end at 96, so it is cut to 95, which
        // keeps the coordinates between 1 and 191 around the centre at 96.
        const int32_t a = 6 * i, b = 6 * i + 6 >= 96 ? 95 : 6 * i + 6;
        for (int32_t j = 0; j < POINTS; j++) {
            // The last point's t1 is 4096 and is not wrapped to 0; the sine and cosine give the
            // same place for both.
            const int32_t t0 = j * 128, t1 = (j + 1) * 128;
            const int32_t r[4] = {a, a, b, b}, t[4] = {t0, t1, t0, t1};
            for (int32_t k = 0; k < 4; k++) {
                pit.uv[i][j][k][0] = uint8_t(96 + (r[k] * psx_rsin(t[k]) >> 12));
                pit.uv[i][j][k][1] = uint8_t(96 + (r[k] * psx_rcos(t[k]) >> 12));
            }
        }
    }
    for (int32_t r = 0; r <= RINGS; r++) {
        // 288 units for 6 texels is 48 a texel, so the rim at 4560 matches the cut radius of 95.
        const int32_t radius = r == RINGS ? 4560 : 288 * r;
        for (int32_t j = 0; j < POINTS; j++)
            pit.point[r][j] = {int16_t(radius * psx_rsin(128 * j) >> 12), 0,
                               int16_t(-radius * psx_rcos(128 * j) >> 12), 0};
        pit.colour[r] = 0x3C808080;
    }
}

// Bends the mesh to a given depth and shades it from the inner to the outer grey. Ring RINGS is
// left out of the loop, so the rim keeps height 0 and its grey of 128, and the pit stays joined to
// the floor around it.
void sink_floor(int32_t depth, int32_t inner, int32_t outer) {
    const int32_t k = depth * 4096 / 2500;
    for (int32_t i = 0; i < RINGS; i++) {
        const int32_t e = fx_wardens_ease(i * 4096 / 15, -1023);
        // Positive y is down. An eased value of 0 takes the ring down the full depth, one of 4096
        // leaves it at floor level.
        const int16_t y = int16_t(depth * (4096 - e) >> 12);
        for (psx_svector &p : pit.point[i])
            p.y = y;
        // The outer grey is reached only in proportion to the depth. At depth 1000, k is 1638, so
        // with greys 96 and 32 a ring whose eased value is 4096 gets 96 - 26 = 70, not 32.
        const uint32_t g = uint32_t(inner + ((outer - inner) * (k * e >> 12) >> 12)) & 0xFF;
        pit.colour[i] = 0x3C000000u | g | g << 8 | g << 16;
    }
}

prim_batch *floor_picture(void) {
    return wardens.floor_layer >= 0 ? fx_world.layer_object(wardens.floor_layer) : nullptr;
}

void draw_pit(void) {
    summon_load_matrix(&wardens.view_place);
    psx_bind_texture(15, 4, floor_picture());
    psx_update_transform();
    for (int32_t i = 0; i < RINGS; i++)
        for (int32_t j = 0; j < POINTS; j++) {
            // The last quad of a band joins back to point 0, since the mesh has no 33rd point.
            const int32_t n = (j + 1) % POINTS;
            int32_t screen = 0, flag = 0;
            psx_rot_trans_pers4(&pit.point[i][j], &pit.point[i][n], &pit.point[i + 1][j],
                                &pit.point[i + 1][n], &screen, &flag);
            // Just these two flag bits drop a quad here; the black disc drops a triangle on any
            // flag at all.
            if (flag & 0x60000) continue;
            uint8_t *p = psx_get_prim_buffer();
            std::memset(p, 0, 52);
            // Twelve words follow the four-byte head, 52 bytes in all. The packet gets colours and
            // texture points, but its screen points stay zero, unlike those of a fragment.
            p[3] = 12;
            const uint32_t colour[4] = {pit.colour[i], pit.colour[i], pit.colour[i + 1],
                                        pit.colour[i + 1]};
            for (int32_t c = 0; c < 4; c++) {
                put_le32(p + 4 + 12 * c, colour[c] & 0xFFFFFF);
                p[12 + 12 * c] = texel(pit.uv[i][j][c][0]);
                p[13 + 12 * c] = texel(pit.uv[i][j][c][1]);
            }
            // The code byte has to come after the loop: the first colour word is written over p[4]
            // to p[7] and would clear it.
            p[7] = 0x3C;
            put_le16(p + 26, PIT_PAGE);
            fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
            effect_cursor_cell = p;
        }
}

// A fan of 32 triangles around the centre, level with the floor and as wide as the pit's rim. The
// colour bytes are left at zero by the memset, which makes it black.
void draw_black_disc(void) {
    summon_load_matrix(&wardens.view_place);
    psx_update_transform();
    const psx_svector centre = {0, 0, 0, 0};
    for (int32_t i = 0; i < POINTS; i++) {
        const int32_t a = i * 128, b = (i + 1) * 128;
        const psx_svector p1 = {int16_t(4560 * psx_rsin(a) >> 12), 0,
                                int16_t(4560 * psx_rcos(a) >> 12), 0};
        const psx_svector p2 = {int16_t(4560 * psx_rsin(b) >> 12), 0,
                                int16_t(4560 * psx_rcos(b) >> 12), 0};
        int32_t screen = 0, flag = 0;
        psx_rot_average3(&centre, &p1, &p2, &screen, &flag);
        if (flag) continue;
        uint8_t *p = psx_get_prim_buffer();
        std::memset(p, 0, 20);
        p[3] = 4;
        p[7] = 0x20;
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
        effect_cursor_cell = p;
    }
}

struct debris_data {
    int16_t size;
    psx_svector position;
    int16_t velocity[3];
    uint8_t u, v;
};

// Draws one fragment as a small square facing the screen and moves it on. It lives ten steps; in a
// pause it is still drawn, but neither ages nor moves.
void fx_wardens_debris(int32_t) {
    task_slot &s = fx_running_slot();
    debris_data &d = slot_data<debris_data>(s);
    const int32_t c = s.word1;
    if (c >= 10) {
        fx_end(s);
        return;
    }
    // Full grey for five steps, then a fade: at step 7 the factor is 4096 - 1638 = 2458, which
    // gives 76.
    const int32_t grey = c < 5 ? 128 : (4096 - (c - 5) * 4096 / 5) * 128 >> 12;
    summon_load_matrix(&wardens.view_place);
    psx_vector view;
    int32_t flag = 0;
    psx_rot_trans(&d.position, &view, &flag);
    // A fragment behind the eye has no screen point of its own: it is not drawn.
    if (view.z > 0) {
        int16_t xy[2];
        int32_t depth = 0;
        psx_rot_trans_pers_float(&d.position, xy, &depth, &flag);
        // These belong to the last point transformed, so they must be read before anything else is
        // transformed.
        const float z = psx_get_last_z(), w = psx_get_last_w();
        const int16_t n = d.size;
        uint8_t *p = psx_get_prim_buffer();
        std::memset(p, 0, 52);
        p[3] = 12;
        const int16_t sx[4] = {xy[0], int16_t(xy[0] + n), xy[0], int16_t(xy[0] + n)};
        const int16_t sy[4] = {xy[1], xy[1], int16_t(xy[1] + n), int16_t(xy[1] + n)};
        const uint8_t tu[4] = {d.u, uint8_t(d.u + n), d.u, uint8_t(d.u + n)};
        const uint8_t tv[4] = {d.v, d.v, uint8_t(d.v + n), uint8_t(d.v + n)};
        for (int32_t k = 0; k < 4; k++) {
            p[4 + 12 * k] = p[5 + 12 * k] = p[6 + 12 * k] = uint8_t(grey);
            put_le16(p + 8 + 12 * k, uint16_t(sx[k]));
            put_le16(p + 10 + 12 * k, uint16_t(sy[k]));
            p[12 + 12 * k] = texel(tu[k]);
            p[13 + 12 * k] = texel(tv[k]);
        }
        p[7] = 0x3C;
        put_le16(p + 26, DEBRIS_PAGE);
        // All four corners share the depth of the one transformed point, because the square is
        // spread out in screen pixels, not in space.
        psx_set_2d_quad(z, w, z, w, z, w, z, w);
        psx_bind_texture(15, 4, floor_picture());
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
        effect_cursor_cell = p;
    }
    if (fx_paused()) return;
    s.word1++;
    fx_wardens_drift(d.position, d.velocity, 13, 4);
}

// Lift task words 2-15 (word 0 keeps the parent, so the actor goes with the rest).
struct lift_data {
    int16_t saved[4]; // x, y, z and the word after z
    int16_t phase;
    int16_t speed;
    int16_t height;
    int16_t actor;
    int16_t pad[4];
    int16_t flags; // the draw byte as it was
};

// The shadow the scene no longer draws: flat under the actor on the sinking floor (its
// height less where it stood). An actor whose shift is -1 takes neither the shift nor the
// placement: its shadow lies under the root.
void draw_shadow(int32_t actor, const lift_data &d) {
    psx_matrix m;
    if (!fx_actor_shadow_matrix(actor, d.saved[1], &m)) return;
    shadow_record.model = fx_world.shadow_model(1);
    psx_set_far_color(0, 0, 0);
    fx_wardens_draw(shadow_record, -1, m);
}

// Runs one target through its course by the step count: 0 to 38 riding the sinking floor, 39 to 68
// falling, 69 to 1023 hovering, hidden at 1024, put back at 1099. A pause stops all of it, the
// shadow included.
void fx_wardens_lift(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    lift_data &d = slot_data<lift_data>(s);
    fx_actor *a = fx_actor_of(d.actor);
    if (!a) {
        fx_end(s);
        return;
    }
    const int32_t c = s.word1;
    if (c == 0) {
        d.saved[0] = a->x, d.saved[1] = a->y, d.saved[2] = a->z, d.saved[3] = 0;
        // Saved before bit 0x10 is set below, since both the shadow test and the final restore
        // need the bit as it was.
        d.flags = int16_t(a->state_flags & 0xFF);
        a->state_flags |= 0x10;
        const int32_t joint = fx_world.actor_hit_joint(d.actor, -1);
        psx_svector p{};
        if (const psx_matrix *b = summon_bone_matrix(d.actor, joint)) view_position(b, &p);
        // The hover height is the standing height less the joint's y. Without a bone matrix p
        // stays zero, and the actor hovers at its standing height.
        d.height = int16_t(d.saved[1] - p.y);
    }
    int32_t phase = d.phase, height = d.height;
    if (wardens.partner_mask >> d.actor & 1) {
        const int16_t target = wardens.lift[wardens.partner[d.actor]];
        // A partner takes the other's phase and height so that both hover as one. The routine test
        // keeps a slot that now runs another kind of task from being read as lift data.
        if (target >= 0 && effect_tasks.routine[target] == fx_wardens_lift) {
            const lift_data &t = effect_slot<lift_data>(target);
            phase = t.phase, height = t.height;
        }
    }
    if (c <= 38) {
        const int32_t dx = a->x - wardens.place.t[0], dz = a->z - wardens.place.t[2];
        // The distance goes to the depth function as it is: it takes the ring itself.
        const int32_t distance = psx_sqrt(dx * dx + dz * dz);
        // The depth is added to the saved height, not the current one, so it does not pile up from
        // step to step.
        a->y = int16_t(d.saved[1] + fx_wardens_floor_depth(distance));
        if (!(d.flags & 0x10)) draw_shadow(d.actor, d);
    } else if (c <= 68) {
        if (c == 39) d.speed = 0;
        // Starting from speed 0 and gaining 50 a step, the 30 steps cover 21750 units; the cap at
        // 25000 keeps the sum within 16 bits.
        a->y = int16_t(a->y + d.speed > 25000 ? 25000 : a->y + d.speed);
        d.speed = int16_t(d.speed + 50);
    } else if (c <= 1023) {
        // A swing of 50 units either way, one full turn every 32 steps, starting at the actor's
        // own or its partner's phase.
        a->y = int16_t(height + (psx_rsin((c - 69) * 128 + phase) * 50 >> 12));
    } else if (c == 1024) {
        a->y = int16_t(height);
        a->state_flags |= ACTOR_HIDDEN;
    } else if (c >= 1099) {
        a->x = d.saved[0], a->y = d.saved[1], a->z = d.saved[2];
        // Only bits 0x04 and 0x10 return to their saved state; changes made to other bits
        // meanwhile are kept.
        a->state_flags = (a->state_flags & ~0x14u) | (uint32_t(d.flags) & 0x14u);
        wardens.lift[d.actor] = -1;
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

// With the mesh zeroed, fx_wardens_floor_depth gives 0 at every distance until the floor sinks.
void fx_wardens_reset_pit(void) {
    std::memset(&pit, 0, sizeof pit);
}

// Height of the funnel at distance f from its centre, read along spoke 0 because a ring is level
// all round. For 1000, g is 20: ring 3 and two sixths of the way to ring 4. From 4608 outwards the
// answer is 0.
int32_t fx_wardens_floor_depth(int32_t f) {
    const int32_t g = f / 48, n = g / 6;
    if (n >= RINGS || n < 0) return 0;
    const int32_t y0 = pit.point[n][0].y, y1 = pit.point[n + 1][0].y;
    const int32_t t = (g % 6) * 4096 / 6;
    return y0 + ((y1 - y0) * t >> 12);
}

void fx_wardens_floor(int32_t) {
    task_slot &s = fx_running_slot();
    int32_t c = s.word1;
    if (c >= 110) {
        fx_end(s);
        return;
    }
    if (c == 0) {
        grab_floor();
        build_floor();
        // The count moves to 1 even in a pause, so the floor is grabbed and built just once.
        c = s.word1 = 1;
    }
    const int32_t paused = fx_paused();
    if (!paused && c < 10) {
        const int32_t d = fx_wardens_ease(c * 4096 / 10, 767);
        sink_floor(d * 1000 >> 12, 128 + (d * -32 >> 12), 128 + (d * -96 >> 12));
    } else if (!paused && c < 40) {
        // This stage starts from the values the first one aims at, depth 1000 and greys 96 and 32.
        // Its last step, 39, leaves depth 1483 and greys 3 and 1, which the black disc then
        // covers.
        const int32_t d = (c - 10) * 4096 / 30;
        sink_floor(1000 + (d * 500 >> 12), 96 + (d * -96 >> 12), 32 + (d * -32 >> 12));
    }
    if (c < 40)
        draw_pit();
    else if (c < 70)
        draw_black_disc();
    if (!paused) s.word1++;
}

void fx_wardens_pillar(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 58) {
        fx_end(s);
        return;
    }
    psx_set_far_color(0, 0, 0);
    pillar_record.model = nullptr;
    const psx_svector turn = {0, int16_t(32 * c), 0, 0};
    psx_matrix spin, r;
    psx_rot_matrix_yxz(&turn, &spin);
    spin.t[0] = spin.t[1] = spin.t[2] = 0;
    psx_comp_matrix(&wardens.view_place, &spin, &r);
    psx_matrix scale = {{{12114, 0, 0}, {0, 0, 0}, {0, 0, 12114}}, {0, 0, 0}};
    psx_matrix m;
    if (c < 30) {
        // The height grows from nothing to nearly double: step 29 gives 7918, where 4096 is full
        // size.
        scale.m[1][1] = int16_t(2 * (c * 4096 / 30));
        // The record outlives the task, and steps 30 to 47 do not set the fade, so they rely on
        // this zero.
        pillar_record.fade = 0;
        psx_comp_matrix(&r, &scale, &m);
        fx_wardens_draw(pillar_record, WARDENS_ROW_TUBE, m);
    } else {
        if (c >= 48) {
            pillar_record.fade = int16_t((c - 48) * 4096 / 10);
            psx_set_far_color(0, 0, 0);
        }
        // The offset falls by 500 a step and repeats after 32 steps. Three copies, 8000 apart with
        // alternating flip, are drawn; as the offset passes 0, each copy's place and flip go over
        // to the next in the row, so no jump shows.
        float x = float(16000 - (c * 500 % 16000));
        int32_t flip = 0;
        if (x >= 8000) {
            x -= 8000;
            flip = 1;
        }
        scale.m[1][1] = 4096;
        psx_comp_matrix(&r, &scale, &m);
        for (int32_t k = 0; k < 3; k++) {
            set_draw_override_a(0, fx_wardens_bits(x), 0);
            if (flip)
                set_draw_override_c(2, fx_wardens_bits(0.98046875f));
            else
                set_draw_override_c(1, 0);
            fx_wardens_draw(pillar_record, WARDENS_ROW_TUBE, m);
            x -= 8000;
            flip ^= 1;
        }
    }
    if (!fx_paused()) s.word1++;
}

void fx_wardens_debris_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 40) {
        fx_end(s);
        return;
    }
    // Every 256 in n is one fragment: seven a step at first, then fewer. At step 25, n is 896 and
    // gives three; what is left below 256 is dropped.
    int32_t n = c < 10 ? 1792 : (4096 - (c - 10) * 4096 / 30) * 1792 >> 12;
    for (; n >= 256; n -= 256) {
        debris_data *d = fx_add<debris_data>(fx_wardens_debris);
        if (!d) break;
        d->size = int16_t((host_rand() & 1) + 1);
        const int32_t a = host_rand() & 0x7FF;
        // An eased value of 0 gives a distance of 2304 and one of 4096 gives 4608, the outer half
        // of the pit.
        const int32_t f =
            ((fx_wardens_ease(host_rand() & 0xFFF, 511) * 2048 >> 12) + 2048) * 4608 >> 12;
        const int32_t x = f * psx_rsin(a) >> 12, z = f * psx_rcos(a) >> 12;
        // The start height is read from the mesh as it is now, so fragments leave the sunken
        // surface, not the old floor level.
        d->position = {int16_t(x), int16_t(fx_wardens_floor_depth(f)), int16_t(z), 0};
        d->velocity[0] = int16_t(x >> 6);
        d->velocity[1] = int16_t(-(200 + host_rand() % 100));
        d->velocity[2] = int16_t(z >> 6);
        // Maps -4608 to 4608 onto 0 to 189, with the centre at 94; adding a fragment's size of 1
        // or 2 still fits the byte.
        d->u = uint8_t((x + 4608) * 189 / 9216);
        d->v = uint8_t((z + 4608) * 189 / 9216);
    }
    s.word1++;
}

void fx_wardens_start_lift(int16_t actor, int16_t) {
    task_slot *s = fx_add_task(fx_wardens_lift);
    // A full pool: the actor stays where it is (no lift, nothing to put back).
    if (!s) return;
    lift_data &d = slot_data<lift_data>(*s);
    d.actor = actor;
    // A random phase keeps targets without a partner from bobbing in step.
    d.phase = int16_t(host_rand() & 0xFFF);
    // The slot's index is noted so that a partner's lift can find this one; the range test keeps
    // the write inside the table.
    if (actor >= 0 && actor < 10) wardens.lift[actor] = int16_t(s - effect_tasks.slot);
}
