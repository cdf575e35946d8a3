// The thirteen strikes: each warden's blades, strike frame and choreography (the path it
// flies in its own frame, its aim, growth and glow), and the special effects of wardens 3
// (blast), 7 (ice), 9 (meteors) and 13 (flash streak and rings).
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/wardens.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

// Angles count 4096 to a full turn. The matrix starts zeroed so that its translation is zero for
// callers such as warden 7's crystal, which composes the result without ever setting t.
psx_matrix rot(const psx_svector &angles) {
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    return m;
}

psx_svector apply(const psx_matrix &m, const psx_svector &v) {
    psx_svector out;
    psx_apply_matrix_sv(&m, &v, &out);
    out.pad = 0;
    return out;
}

// The path vector of angle a and radius r, tilted and squashed, then moved.
psx_svector path(int32_t a, int32_t r, const psx_svector &tilt, const psx_vector &squash,
                 int32_t ox, int32_t oy, int32_t oz) {
    psx_matrix t = rot(tilt);
    psx_scale_matrix(&t, &squash);
    // Sine and cosine are scaled by 4096, so the shift brings the product back to units of r: a =
    // 2048 with r = 3000 gives (-3000, 0, 0). A negative r puts the point on the opposite side of
    // the centre, which wardens 4, 10 and 12 use to fly straight through it.
    const psx_svector v = {int16_t(psx_rcos(a) * r >> 12), int16_t(psx_rsin(a) * r >> 12), 0, 0};
    const psx_svector p = apply(t, v);
    return {int16_t(p.x + ox), int16_t(p.y + oy), int16_t(p.z + oz), 0};
}

// The callers pass t as progress through a phase, with 4096 standing for the whole phase, and
// multiply the result by a distance before shifting right by 12. k is handed on unchanged.
int32_t ease(int32_t t, int32_t k) {
    return fx_wardens_ease(t, k);
}

// Stores an offset instead of a point: the given point minus the warden's present position. The
// choreographies call it before they write the new position, so the offset is measured from where
// the previous frame left the warden, and it stays fixed while the warden moves on.
void aim_back(warden_record &r, int16_t x, int16_t y, int16_t z) {
    r.aim_mode = 2;
    r.aim = {int16_t(x - r.position.x), int16_t(y - r.position.y), int16_t(z - r.position.z), 0};
}

// What a warden differs in.
struct warden_kind {
    int32_t k;
    int32_t blades[2]; // -1 none
    int32_t life;
    // In every row of KINDS, life equals end minus this value, so a trail started here is given
    // just the frames the warden has left. Warden 8 starts at 5 with a life of 46 and ends at 51.
    int32_t trail_frame; // the warden task's frame at which the trails start
    int32_t strike;      // -1: dealt by its special effect
    int32_t end;
    // Sets the record for frame c; may add the warden's special tasks. Given per warden by
    // the constant table KINDS below.
    void (*choreography)(warden_record &r, int32_t c, task_slot &s);
};

// Warden 2's vector V lives in its task words 2-4.
struct knight2_data {
    psx_svector v;
};

// Half a turn in over 30 frames, a hold at angle 2048, then the other half while the radius grows
// from 3000 to 10000. Scale and fade are kept as complements: scale rises to 4096 as fade falls to
// 0 on arrival, and the reverse on departure.
void knight1(warden_record &r, int32_t c, task_slot &) {
    const psx_svector tilt = {-768, -640, -256, 0};
    int32_t a, rr = 3000, y = 4096;
    if (c < 30) {
        if (c == 0) r.aim_mode = 1, r.aim = {0, -500, 10000, 0};
        const int32_t d = ease(c * 4096 / 30, -976);
        a = d * 2048 >> 12;
        r.scale = int16_t(d), r.fade = int16_t(4096 - d);
        // Falls from 1024 to 0 as d rises: d = 2048 gives 1024 - 512 = 512.
        r.extra.x = r.extra.z = int16_t(1024 + (d * -1024 >> 12));
    } else if (c < 56) {
        // The arrival phase never reaches full progress, since its last frame passes 29 * 4096 /
        // 30 = 3959. The first frame of the hold therefore writes the exact end values. The other
        // wardens with a hold do the same at their own phase change.
        if (c == 30) r.scale = 4096, r.fade = 0, r.extra.x = r.extra.z = 0;
        a = 2048;
    } else {
        // The aim changes from the path's centre as a point to an offset taken once, at the moment
        // of departure.
        if (c == 56) aim_back(r, 0, -500, 10000);
        const int32_t d = ease((c - 56) * 4096 / 30, -480);
        a = 2048 + (d * 2048 >> 12);
        rr = 3000 + (d * 7000 >> 12);
        r.scale = int16_t(4096 - d), r.fade = int16_t(d);
        y = 1024;
    }
    r.position = path(a, rr, tilt, {4096, y, 4096}, 0, -500, 10000);
}

void knight2(warden_record &r, int32_t c, task_slot &s) {
    psx_svector &v = slot_data<knight2_data>(s).v;
    // V must be set here because it persists in the slot between calls. Later frames rewrite only
    // its y part, so x and z stay 0 and the warden moves along a single tilted line.
    if (c == 0) v = {0, 5000, 0, 0}, r.aim = {1152, 2048, 2048, 0};
    if (c < 56) {
        r.fade = int16_t(c <= 39 ? 4096 - ease(c * 4096 / 40, -976) : 0);
        const int32_t e = ease(c * 4096 / 56, -976);
        r.scale = int16_t(256 + (e * 3840 >> 12));
        // y runs from 5000 to -7000 during the approach, and the departure below continues from
        // -7000 to -15000, so the two phases join without a jump. Fade uses its own shorter span
        // of 40 frames and is 0 from frame 40 on.
        v.y = int16_t(5000 + (e * -12000 >> 12));
    } else {
        const int32_t e = ease((c - 56) * 256, 511);
        r.fade = int16_t(e), r.scale = int16_t(4096 - e);
        v.y = int16_t(-7000 + (e * -8000 >> 12));
    }
    // The constant rotation turns the vertical line of V into the slanted flight line before it is
    // moved to the scene position.
    const psx_svector p = apply(rot({896, 2048, 2048, 0}), v);
    r.position = {p.x, int16_t(p.y - 500), int16_t(p.z + 10000), 0};
}

void k3_blast_start(void);

// This warden has no strike frame of its own. The blast started at frame 26 runs as a separate
// task and deals the hit on its own frame 20, so moving this start moves the hit as well.
void knight3(warden_record &r, int32_t c, task_slot &) {
    const psx_svector tilt = {-896, 1024, -1024, 0};
    int32_t a, rr;
    if (c == 26) k3_blast_start();
    if (c < 15) {
        if (c == 0) r.aim_mode = 1, r.aim = {0, -500, 15000, 0}, r.extra.y = -768;
        const int32_t d = ease(c * 4096 / 15, 511);
        rr = 8000 + (d * -2000 >> 12);
        a = 768 + (d * 128 >> 12);
        r.scale = int16_t(d), r.fade = int16_t(4096 - d);
    } else if (c < 43) {
        if (c == 15) r.scale = 4096, r.fade = 0;
        a = 896, rr = 6000;
    } else {
        if (c == 43) aim_back(r, 0, -500, 15000);
        const int32_t d = (c - 43) * 4096 / 25;
        // Two curves share the progress d: e moves the warden along its path while g shrinks and
        // fades it, so the motion and the disappearance can be tuned apart.
        const int32_t e = ease(d, -960);
        a = 896 + (e * 640 >> 12);
        rr = 6000 + (e * 4000 >> 12);
        r.extra.y = int16_t((e >> 2) - 1024);
        const int32_t g = ease(d, -1279);
        r.scale = int16_t(4096 - g), r.fade = int16_t(g);
    }
    r.position = path(a, rr, tilt, {4096, 4096, 4096}, 0, -500, 15000);
}

void knight4(warden_record &r, int32_t c, task_slot &) {
    const psx_svector tilt = {0, -1152, 0, 0};
    int32_t a, rr = 3000;
    if (c < 24) {
        if (c == 0) r.aim_mode = 1, r.aim = {0, -1000, 10000, 0};
        const int32_t d = ease(c * 4096 / 24, -976);
        a = d * -2048 >> 12;
        r.scale = int16_t(d), r.fade = int16_t(4096 - d);
    } else if (c < 30) {
        if (c == 24) r.scale = 4096, r.fade = 0;
        a = -2048;
    } else {
        if (c == 30) aim_back(r, 0, -1000, 10000);
        const int32_t d = ease((c - 30) * 4096 / 54, -976);
        a = -2048;
        // The radius goes from 3000 to -12000 while the angle stays fixed, so the warden flies in
        // a straight line through the centre, reaching radius 0 at d = 819. The aim was turned
        // into a fixed offset at frame 30 because the centre itself lies behind the warden after
        // that crossing.
        rr = 3000 + (d * -15000 >> 12);
    }
    r.position = path(a, rr, tilt, {4096, 4096, 4096}, 0, -1000, 10000);
}

// Flies along straight lines instead of an angle and radius: up from y = 5000 to 0 in 15 frames,
// then away over 41 frames. The fade out starts at frame 41 and overlaps the last 15 frames of
// that second move.
void knight5(warden_record &r, int32_t c, task_slot &) {
    if (c == 0) r.aim.y = 2048;
    if (c < 15) {
        const int32_t t = c * 4096 / 15;
        r.scale = int16_t(ease(t, -511)), r.fade = int16_t(4096 - t);
        const int32_t e = ease(t, 511);
        r.position = {2000, int16_t(5000 + (e * -5000 >> 12)), 8000, 0};
    } else {
        const int32_t e = ease((c - 15) * 4096 / 41, -511);
        r.position = {int16_t(2000 + (e * -3000 >> 12)), int16_t(e * -2000 >> 12),
                      int16_t(8000 + (e * 12000 >> 12)), 0};
        if (c == 15) r.scale = 4096, r.fade = 0;
        if (c >= 41) {
            const int32_t g = ease((c - 41) * 4096 / 15, -511);
            r.scale = int16_t(4096 - g), r.fade = int16_t(g);
        }
    }
}

void knight6(warden_record &r, int32_t c, task_slot &) {
    if (c == 0) r.aim.y = 2304;
    // Frames 0 to 6 leave scale and fade as the record came; full size and no fade are set in one
    // step here, before the strike at frame 14.
    if (c == 7) r.scale = 4096, r.fade = 0;
    if (c >= 34) {
        const int32_t d = ease((c - 34) * 4096 / 14, -511);
        r.scale = int16_t(4096 + (d * -4080 >> 12)), r.fade = int16_t(d);
    }
    // One curve covers the whole life. The point slides from -2000 to 12000 along the warden's own
    // z axis, which the rotation below tilts by 256 about x and y, a sixteenth of a turn each.
    const int32_t d = ease(c * 4096 / 48, 448);
    const psx_svector p =
        apply(rot({256, 256, 0, 0}), {0, 0, int16_t((d * 14000 >> 12) - 2000), 0});
    r.position = {int16_t(p.x - 1500), p.y, int16_t(p.z + 10000), 0};
}

void k7_ice_start(void);

void knight7(warden_record &r, int32_t c, task_slot &) {
    const psx_svector tilt = {1280, -1024, -128, 0};
    int32_t a = 1536, rr = 5000;
    // The ice task deals this warden's hit when it finishes, so its start is tied to the pose the
    // warden has reached here.
    if (c == 30) k7_ice_start();
    if (c < 15) {
        if (c == 0) r.aim_mode = 1, r.aim = {0, 0, 15000, 0};
        const int32_t t = c * 4096 / 15;
        const int32_t g = ease(t, -511);
        r.extra.z = int16_t((t >> 2) - 1024);
        // Scale starts at 8 and not at 0, and ends at 8 + 4088 = 4096.
        r.scale = int16_t(8 + (g * 4088 >> 12)), r.fade = int16_t(4096 - g);
        a = g * 1536 >> 12;
    } else if (c < 46) {
        if (c == 15) r.scale = 4096, r.fade = 0, r.extra.z = 0;
        if (c >= 31) {
            // The turn grows by a fixed amount each frame: 128 in y and 48 in x at frame 31, up to
            // 1920 and 720 at frame 45. The departure does not touch these fields, so the warden
            // leaves in that attitude.
            const int32_t u = (c - 30) * 256;
            r.extra.y = int16_t(u * 2048 >> 12), r.extra.x = int16_t(u * 768 >> 12);
        }
    } else {
        const int32_t d = (c - 46) * 4096 / 25;
        const int32_t g = ease(d, 767), h = ease(d, -511);
        r.scale = int16_t(4096 + (h * -4088 >> 12)), r.fade = int16_t(h);
        rr = 5000 + (g * 5000 >> 12);
    }
    r.position = path(a, rr, tilt, {4096, 2048, 4096}, 0, 0, 15000);
}

void knight8(warden_record &r, int32_t c, task_slot &) {
    int32_t d;
    if (c == 0) r.aim.x = 512;
    if (c < 37) {
        const int32_t e = ease(c * 4096 / 37, -976);
        // d is the distance along z before the offset of 10000 is added at the end, so the warden
        // comes from z = 20000 to 5000, then goes on to -5000. The second phase starts from the
        // same -5000 in d at which the first one ends.
        d = 10000 + (e * -15000 >> 12);
        if (c < 12) {
            const int32_t f = ease(c * 4096 / 12, -511);
            r.scale = int16_t(f), r.fade = int16_t(4096 - f);
        } else if (c == 12) {
            r.scale = 4096, r.fade = 0;
        }
    } else {
        const int32_t e = (c - 37) * 4096 / 14;
        const int32_t f = ease(e, -511);
        r.scale = int16_t(4096 - f), r.fade = int16_t(f);
        d = -5000 + (ease(e, 1023) * -10000 >> 12);
    }
    r.position = {0, -500, int16_t(d + 10000), 0};
}

void k9_meteors_start(void);

void knight9(warden_record &r, int32_t c, task_slot &) {
    const psx_svector tilt = {0, -1024, 0, 0};
    int32_t a = 1664, rr = 12000;
    // The meteors start while the warden is still holding at radius 12000, nine frames before it
    // leaves. Their task deals the hit on its own frame 30, which falls after the warden has gone.
    if (c == 71) k9_meteors_start();
    if (c < 40) {
        if (c == 0) r.aim_mode = 1, r.aim = {0, 0, 20000, 0};
        const int32_t t = c * 4096 / 40;
        const int32_t g = ease(t, -976), h = ease(t, -511);
        r.scale = int16_t(8 + (h * 4088 >> 12)), r.fade = int16_t(4096 - h);
        rr = 5000 + (g * 7000 >> 12);
        a = 768 + (g * 896 >> 12);
    } else if (c < 80) {
        if (c == 40) r.scale = 4096, r.fade = 0;
    } else {
        rr = 12000 + (ease((c - 80) * 4096 / 15, 767) * 8000 >> 12);
    }
    r.position = path(a, rr, tilt, {4096, 2048, 4096}, 0, 0, 20000);
    // Must follow the position, since it depends on the new z: beyond the path's centre depth of
    // 20000 the value is 2048, half a turn, and otherwise 0.
    r.extra.z = int16_t(r.position.z <= 20000 ? 0 : 2048);
}

void knight10(warden_record &r, int32_t c, task_slot &) {
    const psx_svector tilt = {0, -1024, -64, 0};
    int32_t a = 2048, rr = 4000;
    if (c < 25) {
        if (c == 0) r.aim = {-1024, 0, 2048, 0};
        const int32_t g = ease(c * 4096 / 25, 752), h = ease(c * 4096 / 25, -511);
        r.scale = int16_t(8 + (h * 4088 >> 12)), r.fade = int16_t(4096 - h);
        rr = 5000 + (g * -1000 >> 12);
        a = 512 + (g * 1536 >> 12);
    } else if (c < 35) {
        if (c == 25) r.scale = 4096, r.fade = 0;
        // Tips the aim from -1024 to -2048 over ten frames. The last of them only passes 9 * 4096
        // / 10 = 3686 as progress, so frame 35 writes the final -2048.
        r.aim.x = int16_t(-1024 + (ease((c - 25) * 4096 / 10, 767) * -1024 >> 12));
    } else {
        if (c == 35) r.aim.x = -2048;
        const int32_t g = ease((c - 35) * 4096 / 41, -752);
        // As with warden 4, the radius changes sign, from 4000 to -10000, and carries the warden
        // through the centre. The fade out covers only the last 15 of these 41 frames.
        rr = 4000 + (g * -14000 >> 12);
        if (c >= 61) {
            const int32_t h = ease((c - 61) * 4096 / 15, -511);
            r.scale = int16_t(4096 + (h * -4088 >> 12)), r.fade = int16_t(h);
        }
    }
    r.position = path(a, rr, tilt, {4096, 4096, 4096}, 0, 0, 10000);
}

// Moves only in height: from 5000 up to -1000, a hold, then on to -10000. The strike shares frame
// 56 with the start of the departure, and run_warden deals it before this function moves the
// warden.
void knight11(warden_record &r, int32_t c, task_slot &) {
    int32_t y;
    if (c < 18) {
        const int32_t e = ease(c * 4096 / 18, 976);
        y = 5000 + (e * -6000 >> 12);
        r.scale = int16_t(8 + (e * 4088 >> 12)), r.fade = int16_t(4096 - e);
    } else if (c < 56) {
        if (c == 18) r.scale = 4096, r.fade = 0;
        y = -1000;
    } else {
        const int32_t e = ease((c - 56) * 4096 / 16, -976);
        y = -1000 + (e * -9000 >> 12);
        r.scale = int16_t(4096 + (e * -4088 >> 12)), r.fade = int16_t(e);
    }
    r.position = {0, int16_t(y), 13000, 0};
}

void knight12(warden_record &r, int32_t c, task_slot &) {
    const psx_svector tilt = {-512, 768, 1792, 0};
    int32_t a = 2048, rr = 5000;
    if (c < 30) {
        if (c == 0) r.aim_mode = 1, r.aim = {0, 0, 15000, 0};
        const int32_t g = ease(c * 4096 / 30, -752);
        r.extra.x = r.extra.z = int16_t(1024 + (g * -1024 >> 12));
        r.scale = int16_t(8 + (g * 4088 >> 12)), r.fade = int16_t(4096 - g);
        a = g * 2048 >> 12;
    } else if (c < 41) {
        if (c == 30) {
            // Called before the position is rewritten, and needed because the following phase
            // takes the radius from 5000 to -10000, past the centre that was aimed at until now.
            aim_back(r, 0, 0, 15000);
            r.extra.x = r.extra.z = 0, r.scale = 4096, r.fade = 0;
        }
    } else {
        rr = 5000 + (ease((c - 41) * 4096 / 30, -1008) * -15000 >> 12);
    }
    r.position = path(a, rr, tilt, {4096, 2048, 4096}, 0, 0, 15000);
}

void k13_rings_start(void);
void k13_flash_start(void);

// x and z are set once and kept in the record; only y is animated, from 10000 to -2000 over 48
// frames. There is no fade out: the flash started at frame 110 runs for 23 frames, past the
// warden's own end at 120, and covers its removal.
void knight13(warden_record &r, int32_t c, task_slot &) {
    if (c == 0) r.position.x = 0, r.position.z = -5000, r.aim.y = 2048;
    if (c < 48) {
        const int32_t a = ease(c * 4096 / 48, 384);
        r.position.y = int16_t(10000 + (a * -12000 >> 12));
        r.scale = int16_t(a), r.fade = int16_t(4096 - a);
    } else if (c == 48) {
        r.position.y = -2000, r.fade = 0, r.scale = 4096;
    }
    if (c == 53) k13_rings_start();
    if (c == 110) k13_flash_start();
}

// Row i belongs to warden i + 1, the order knight_task relies on. For wardens 1 to 12 the last
// phase in the choreography is timed to finish at end, for example 56 + 30 = 86 for warden 1, so a
// change to end needs the matching spans changed too.
constexpr warden_kind KINDS[WARDENS_MODELS] = {
    {1, {WARDENS_BLADE_1, -1}, 86, 0, 50, 86, knight1},
    {2, {WARDENS_BLADE_2A, WARDENS_BLADE_2B}, 72, 0, 50, 72, knight2},
    {3, {WARDENS_BLADE_3A, WARDENS_BLADE_3B}, 68, 0, -1, 68, knight3},
    {4, {WARDENS_BLADE_4, -1}, 84, 0, 52, 84, knight4},
    {5, {WARDENS_BLADE_5, -1}, 56, 0, 35, 56, knight5},
    {6, {WARDENS_BLADE_6, -1}, 48, 0, 14, 48, knight6},
    {7, {WARDENS_BLADE_7A, WARDENS_BLADE_7B}, 71, 0, -1, 71, knight7},
    {8, {WARDENS_BLADE_8A, WARDENS_BLADE_8B}, 46, 5, 26, 51, knight8},
    {9, {WARDENS_BLADE_9A, WARDENS_BLADE_9B}, 95, 0, -1, 95, knight9},
    {10, {WARDENS_BLADE_10A, WARDENS_BLADE_10B}, 76, 0, 51, 76, knight10},
    {11, {WARDENS_BLADE_11, -1}, 72, 0, 56, 72, knight11},
    {12, {WARDENS_BLADE_12, -1}, 71, 0, 56, 71, knight12},
    {13, {WARDENS_BLADE_13, -1}, 120, 0, 112, 120, knight13},
};

// The common shape: draw what the last call set, strike, set this frame's state, pose.
void run_warden(const warden_kind &w) {
    task_slot &s = fx_running_slot();
    warden_record &r = *static_cast<warden_record *>(s.pointer[0]);
    const int32_t c = s.word1;
    if (c == 0 && (w.k == 3 || w.k == 8)) r.flags |= 1;
    // Started once: a held call at that frame comes again with the same counter.
    if (c == w.trail_frame && !fx_paused())
        for (int32_t b : w.blades)
            if (b >= 0) fx_wardens_start_trail(&r, w.life, b);
    // Frame 0 draws nothing because the choreography has not yet filled the record. From then on
    // each call draws the state left by the call before, and a paused call draws it again without
    // advancing.
    if (c > 0) fx_wardens_draw_warden(&r);
    if (fx_paused()) return;
    // The counter is never negative, so the -1 of wardens 3, 7 and 9 never matches and no hit is
    // dealt from here for them.
    if (c == w.strike) {
        // Warden 13 shows its bursts before the sparks and adds no common flash, because it brings
        // its own flash streak two frames earlier.
        if (w.k == 13) {
            fx_wardens_strike_bursts(13);
            fx_wardens_hit_sparks(&r);
        } else {
            fx_wardens_hit_sparks(&r);
            fx_wardens_strike_bursts(w.k);
            fx_add_task(fx_wardens_flash);
        }
        fx_wardens_hit_group();
    }
    // Checked after drawing and before the choreography, so the state of frame end - 1 is still
    // shown once and the choreography never sees c equal to end.
    if (c >= w.end) {
        fx_end(s);
        return;
    }
    w.choreography(r, c, s);
    // Warden 13 holds its pose while its rings open.
    if (!(w.k == 13 && c >= 48 && c <= 65)) r.pose++;
    s.word1++;
}

// Task routines receive only an int32_t, so the warden's number is bound at compile time, giving
// each warden its own routine address. K counts from 1 and the table from 0.
template <int K> void knight_task(int32_t) {
    run_warden(KINDS[K - 1]);
}

// ---- warden 3's blast

effect_model_draw model_record = {nullptr, 0, 0, 0, 0, 0};
// Shared by the flying sparks and the spark ring. The ring writes frame before each of its draws,
// so no value may be expected to survive in it from one task to another.
effect_sprite_draw bomb_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

void fx_wardens_k3_spark(int32_t) {
    fx_wardens_spark(bomb_record, WARDENS_ROW_BOMB, 4096, 4096);
}

// The explosions use both fields. The spark ring reads only the angles, as it is centred on the
// effect origin, and its creator fills only those.
struct turned_data {
    psx_svector point;
    psx_svector angles;
};

void fx_wardens_k3_explosion(int32_t) {
    task_slot &s = fx_running_slot();
    const turned_data &d = slot_data<turned_data>(s);
    const int32_t c = s.word1;
    if (c >= 20) {
        fx_end(s);
        return;
    }
    // Unfaded for ten frames, then rising towards the black far colour: c = 15 gives 5 * 4096 / 10
    // = 2048, halfway.
    model_record.fade = int16_t(c < 10 ? 0 : (c - 10) * 4096 / 10);
    const int32_t sc = ease(c * 4096 / 20, 1023) * 8192 >> 12;
    // The random attitude a is multiplied by a growing turn b of 32 units a frame, so the
    // explosion spins about its own tilted y axis and not about the scene's.
    const psx_matrix a = rot(d.angles), b = rot({0, int16_t(32 * c), 0, 0});
    psx_matrix m, v;
    psx_mul_matrix0(&a, &b, &m);
    m.t[0] = d.point.x, m.t[1] = d.point.y, m.t[2] = d.point.z;
    psx_comp_matrix(&wardens.view_place, &m, &v);
    const psx_vector scale = {sc, sc, sc};
    psx_scale_matrix(&v, &scale);
    psx_set_far_color(0, 0, 0);
    fx_wardens_draw(model_record, WARDENS_ROW_EXPLOSION, v);
    if (!fx_paused()) s.word1++;
}

void fx_wardens_k3_spark_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const turned_data &d = slot_data<turned_data>(s);
    const int32_t c = s.word1;
    if (c >= 16) {
        fx_end(s);
        return;
    }
    // Here c = 15 is still drawn and gives the full 4096, so the ring reaches its whole radius of
    // 5000 on its last frame. The sixteen points lie 256 apart, which makes one turn of 4096.
    const int32_t r = ease(c * 4096 / 15, 1023) * 5000 >> 12;
    const psx_matrix t = rot(d.angles);
    const int32_t tz = wardens.view_place.t[2];
    for (int32_t i = 0; i < 16; i++) {
        const psx_svector p = apply(
            t, {int16_t(r * psx_rsin(256 * i) >> 12), 0, int16_t(r * psx_rcos(256 * i) >> 12), 0});
        psx_matrix m = fx_wardens_point_matrix(p, 8192, 0);
        // The ring's depth spread is stretched four times about the effect origin; points
        // behind the eye or too deep are left out.
        const int32_t z = tz + 4 * (m.t[2] - tz);
        if (z <= 0 || z > 32767) continue;
        m.t[2] = z;
        summon_load_matrix(&m);
        bomb_record.frame = uint16_t(c);
        summon_draw_sprite(&bomb_record, WARDENS_ROW_BOMB, wardens.set);
    }
    if (!fx_paused()) s.word1++;
}

// Indexed by (c - 15) / 3 in the blast, whose explosion frames 15, 18, 21 and 24 give 0 to 3.
// Another explosion frame needs another entry.
constexpr psx_svector EXPLOSION_POINTS[4] = {
    {0, 0, 0, 0}, {1000, 2000, 0, 0}, {0, 2000, -500, 0}, {0, -1000, 1000, 0}};

void fx_wardens_k3_blast(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c <= 4) {
        const psx_svector p = fx_wardens_bone_point(30);
        // The speed is the start point negated and divided by 16, so sixteen such steps lead back
        // to about the effect origin. Each spark's direction is then turned by a random -32 to 31
        // units per axis, less than three degrees.
        const psx_svector v = {int16_t(-p.x / 16), int16_t(-p.y / 16), int16_t(-p.z / 16), 0};
        for (int32_t n = 0; n < 5; n++) {
            wardens_mover *d = fx_add<wardens_mover>(fx_wardens_k3_spark);
            // With no task slot left there is no use in trying the remaining sparks of this frame.
            if (!d) break;
            d->position = p;
            psx_svector a;
            a.x = int16_t(host_rand() % 64 - 32);
            a.y = int16_t(host_rand() % 64 - 32);
            a.z = int16_t(host_rand() % 64 - 32);
            a.pad = 0;
            const psx_svector w = apply(rot(a), v);
            d->velocity[0] = w.x, d->velocity[1] = w.y, d->velocity[2] = w.z;
        }
    }
    if (c >= 15 && c <= 24 && (c - 15) % 3 == 0) {
        if (turned_data *d = fx_add<turned_data>(fx_wardens_k3_explosion)) {
            d->point = EXPLOSION_POINTS[(c - 15) / 3];
            d->angles.x = int16_t(host_rand() & 0xFFF);
            d->angles.y = int16_t(host_rand() & 0xFFF);
            d->angles.z = int16_t(host_rand() & 0xFFF);
        }
    }
    // The third ring is added at frame 25 in the same call that ends the task, so this test has to
    // stay above the end check.
    if (c == 15 || c == 20 || c == 25)
        if (turned_data *d = fx_add<turned_data>(fx_wardens_k3_spark_ring))
            d->angles = {512, 1024, int16_t(host_rand() % 512 - 256), 0};
    // This is the hit for warden 3.
    if (c == 20) fx_wardens_hit_group();
    if (c >= 25) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void k3_blast_start(void) {
    fx_add_task(fx_wardens_k3_blast);
}

// ---- warden 7's ice

void fx_wardens_k7_circle(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 20) {
        fx_end(s);
        return;
    }
    int32_t sc;
    if (c < 10) {
        // The circle closes from 12288, three times its size, towards 12288 - (4096 * 47 >> 4) =
        // 256.
        sc = 12288 + (ease(c * 4096 / 10, 511) * -47 >> 4);
    } else {
        const int32_t t = (c - 10) * 4096 / 10;
        // Continues from that value: t = 0 gives 255 - (-1) = 256, and the last frame, with t =
        // 3686, gives 255 - 230 = 25.
        sc = 255 - ((t - 1) >> 4);
    }
    const psx_matrix m = fx_wardens_point_matrix({0, 0, 0, 0}, sc, -1000);
    fx_wardens_draw(model_record, WARDENS_ROW_CIRCLE, m);
    if (!fx_paused()) s.word1++;
}

struct crystal_data {
    psx_svector angles;
    int16_t late; // the second half draws the other blend of the crystal
};

void fx_wardens_k7_crystal(int32_t) {
    task_slot &s = fx_running_slot();
    crystal_data &d = slot_data<crystal_data>(s);
    const int32_t c = s.word1;
    if (c >= 20) {
        fx_end(s);
        return;
    }
    int32_t fade = 0;
    // late is read on every draw, so it is cleared before its first use. At frame 10 it switches
    // the model row, and the fade starts from 0 at the same moment, rising to 3686 on the last
    // frame.
    if (c <= 1) d.late = 0;
    if (c == 10) d.late = 1;
    if (c >= 10) fade = (c - 10) * 4096 / 10;
    // The crystal uses a record of its own, so its fade does not change the shared model_record
    // that the circle draws with.
    effect_model_draw record = {nullptr, 0, 0, int16_t(fade), 0, 0};
    const int32_t sc = ease(c * 4096 / 20, 752) * 5120 >> 12;
    psx_matrix m = rot(d.angles);
    const psx_vector scale = {sc, sc, sc};
    psx_scale_matrix(&m, &scale);
    psx_matrix v;
    psx_comp_matrix(&wardens.view_place, &m, &v);
    psx_set_far_color(0, 0, 0);
    fx_wardens_draw(record, d.late ? WARDENS_ROW_ICE_B : WARDENS_ROW_ICE_A, v);
    if (!fx_paused()) s.word1++;
}

// The crystal appears at frame 10, when the circle has closed in. The hit follows at frame 20, in
// the call that ends the task.
void fx_wardens_k7_ice(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c == 0) fx_add_task(fx_wardens_k7_circle);
    if (c == 10) fx_add_task(fx_wardens_k7_crystal);
    if (c >= 20) {
        fx_wardens_hit_group();
        fx_end(s);
        return;
    }
    s.word1++;
}

void k7_ice_start(void) {
    fx_add_task(fx_wardens_k7_ice);
}

// ---- warden 9's meteors

struct meteor_data {
    psx_svector start;
    psx_svector path;
    // Angles are kept in sixteenths of the 4096 scale, so a byte covers exactly one turn (256 *
    // 16) and its overflow when steps are added is a harmless wrap.
    uint8_t angles[3];
    int8_t steps[3];
    int16_t size;
};

void fx_wardens_k9_meteor(int32_t) {
    task_slot &s = fx_running_slot();
    meteor_data &d = slot_data<meteor_data>(s);
    const int32_t c = s.word1;
    if (c >= 30) {
        fx_end(s);
        return;
    }
    const int32_t t = c * 4096 / 30;
    psx_matrix m =
        rot({int16_t(d.angles[0] * 16), int16_t(d.angles[1] * 16), int16_t(d.angles[2] * 16), 0});
    const int32_t e = ease(t, 480);
    m.t[0] = d.start.x + (d.path.x * e >> 12);
    m.t[1] = d.start.y + (d.path.y * e >> 12);
    m.t[2] = d.start.z + (d.path.z * e >> 12);
    // The size shrinks towards zero along the flight with a different curve from the motion, so no
    // separate fade is needed at the end.
    const int32_t sc = d.size * (4096 - ease(t, -480)) >> 12;
    const psx_vector scale = {sc, sc, sc};
    psx_scale_matrix(&m, &scale);
    psx_matrix v;
    psx_comp_matrix(&wardens.view_place, &m, &v);
    fx_wardens_draw(model_record, WARDENS_ROW_METEOR, v);
    if (fx_paused()) return;
    // A paused meteor is drawn again in place: neither the counter nor the spin may advance.
    s.word1++;
    for (int32_t k = 0; k < 3; k++)
        d.angles[k] = uint8_t(d.angles[k] + d.steps[k]);
}

void fx_wardens_k9_meteor_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 >= 10) {
        fx_end(s);
        return;
    }
    // One meteor a frame for ten frames. If no slot is free that meteor is dropped, and the
    // counter still moves on.
    if (meteor_data *d = fx_add<meteor_data>(fx_wardens_k9_meteor)) {
        const int16_t x = int16_t(host_rand() % 8000 - 4000);
        const int16_t z = int16_t(host_rand() % 8000 - 4000);
        d->start = {x, -3000, int16_t(2000 + z), 0};
        const int32_t u = host_rand() % 1024 + 5120;
        // The start lies at (0, -3000, 2000) from a random point (x, 0, z), and the path leads
        // through that point and beyond it. With u = 5120 it is (0, 3750, -2500), passing the
        // point after four fifths of its length. All paths are parallel and differ only in length.
        d->path = {0, int16_t(3000 * u >> 12), int16_t(-2000 * u >> 12), 0};
        for (uint8_t &a : d->angles)
            a = uint8_t(host_rand());
        for (int8_t &st : d->steps)
            st = int8_t(host_rand() % 4 - 2);
        d->size = int16_t(host_rand() % 4096 + 8192);
    }
    s.word1++;
}

struct ring_data {
    psx_svector point;
    int16_t size;
};

void fx_wardens_k9_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const ring_data &d = slot_data<ring_data>(s);
    const int32_t c = s.word1;
    if (c >= 10) {
        fx_end(s);
        return;
    }
    // Five frames of growth to d.size and five of shrinking back, each with its own progress from
    // 0.
    const int32_t sc = c < 5 ? ease(c * 4096 / 5, 511) * d.size >> 12
                             : d.size * (4096 - ease((c - 5) * 4096 / 5, -511)) >> 12;
    const psx_matrix m = fx_wardens_point_matrix(d.point, sc, -500);
    fx_wardens_draw(model_record, WARDENS_ROW_CIRCLE, m);
    if (!fx_paused()) s.word1++;
}

// The spawner works from frame 0 and a meteor lasts 30 frames, so the hit at frame 30 comes as the
// first ones finish. The three rings follow, the last in the call that ends the task, hence the
// end check below them.
void fx_wardens_k9_meteors(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c == 0) fx_add_task(fx_wardens_k9_meteor_spawner);
    if (c == 31 || c == 33 || c == 35) {
        if (ring_data *d = fx_add<ring_data>(fx_wardens_k9_ring)) {
            const int16_t x = int16_t(host_rand() % 6000 - 3000);
            const int16_t z = int16_t(host_rand() % 6000 - 3000);
            d->point = {x, 0, z, 0};
            d->size = int16_t(host_rand() % 2048 + 2048);
        }
    }
    if (c == 30) fx_wardens_hit_group();
    if (c >= 35) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void k9_meteors_start(void) {
    fx_add_task(fx_wardens_k9_meteors);
}

// ---- warden 13's flash streak and rings

void fx_wardens_k13_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 23) {
        // The flash out must be requested exactly once and not during a pause, so a paused task
        // waits here undrawn until play resumes.
        if (!fx_paused()) {
            screen_flash_out(5);
            fx_end(s);
        }
        return;
    }
    int32_t x = 512, y = 512, z = 512;
    if (c < 4) x = y = z = 128 * c;
    if (c >= 8) x = 512 + (ease((c - 8) * 4096 / 15, 1023) * 5632 >> 12);
    // The matrix is used as it stands, without the camera, so the streak keeps a fixed place on
    // the screen. It grows evenly to 512 in four frames, and from frame 8 only its width
    // stretches, towards 6144.
    const psx_matrix m = {{{int16_t(x), 0, 0}, {0, int16_t(y), 0}, {0, 0, int16_t(z)}},
                          {0, -120, 512}};
    fx_wardens_draw(model_record, WARDENS_ROW_HIT3, m);
    if (fx_paused()) return;
    // The flash is asked to come in over 4 frames, which ends at frame 23, when the streak stops
    // being drawn and the flash goes out.
    if (c == 19) screen_flash_in(4);
    s.word1++;
}

// Carried over between frames: the z scale is written only in the first five and then stays, while
// x and y go on changing. Being a single variable, it serves one rings task at a time.
psx_matrix ring_matrix;

void fx_wardens_k13_rings(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    if (c >= 25) {
        fx_end(s);
        return;
    }
    if (c == 0) ring_matrix = {};
    if (c < 5) {
        const int16_t sc = int16_t(ease(c * 4096 / 5, 496) >> 2);
        ring_matrix.m[0][0] = ring_matrix.m[1][1] = ring_matrix.m[2][2] = sc;
    } else {
        const int32_t d = (c - 5) * 4096 / 20;
        // At full progress x would be 1024 + 31744 = 32768, one more than an int16_t holds. The
        // task ends before that, its last frame having d = 3891, so take care when changing the
        // length or the factor.
        ring_matrix.m[0][0] = int16_t(1024 + (ease(d, -496) * 31 >> 2));
        ring_matrix.m[1][1] = int16_t(1024 - ease(d, 1279) / 4);
    }
    static const psx_svector AT[2] = {{-150, -4300, -5000, 0}, {150, -4300, -5000, 0}};
    for (const psx_svector &p : AT) {
        summon_load_matrix(&wardens.view_place);
        // Only the point goes through the view. The ring's own matrix is left unrotated, so both
        // rings face the screen wherever the camera stands.
        const psx_svector t = summon_transform(p);
        psx_matrix m = ring_matrix;
        m.t[0] = t.x, m.t[1] = t.y, m.t[2] = t.z;
        fx_wardens_draw(model_record, WARDENS_ROW_CIRCLE, m);
    }
    if (!fx_paused()) s.word1++;
}

void k13_rings_start(void) {
    fx_add_task(fx_wardens_k13_rings);
}

void k13_flash_start(void) {
    fx_add_task(fx_wardens_k13_flash);
}

} // namespace

// A constant table, filled here; the timeline starts warden k with entry k - 1.
void (*const WARDENS_KNIGHTS[WARDENS_MODELS])(int32_t) = {
    knight_task<1>,  knight_task<2>,  knight_task<3>, knight_task<4>, knight_task<5>,
    knight_task<6>,  knight_task<7>,  knight_task<8>, knight_task<9>, knight_task<10>,
    knight_task<11>, knight_task<12>, knight_task<13>};
