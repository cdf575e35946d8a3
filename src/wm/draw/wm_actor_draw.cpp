// The actors' models animated, placed and posed once a frame and drawn with the frame,
// the distance drop and the shadow check.
#include "wm/draw/wm_actor_draw.h"

#include <cmath>
#include <cstdlib>

#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "graphics/psx.h"
#include "polygon/anm.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_models.h"
#include "wm/draw/wm_pose.h"
#include "wm/draw/wm_sprites.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm_random.h"
#include "wm/module/wm_camera.h"

// One more for the rider record.
wm_actor_look wm_actor_looks[WM_ACTORS + 1];

namespace {

// A missing model or one without animations gives 0, so limiting a number to this one never makes
// it negative.
int32_t last_animation(const wm_model *m) {
    return m && m->animation_count > 0 ? m->animation_count - 1 : 0;
}

// A null model, a number outside its table and an empty table entry all give 0. Callers must
// therefore test the count before they take a remainder by it or subtract 1.
int32_t frame_count(const wm_model *m, int32_t animation) {
    if (!m || !m->animations || animation < 0 || animation >= m->animation_count) return 0;
    const anim *a = m->animations[animation];
    return a ? a->frame_count : 0;
}

// The renderer projects models as the terrain is projected: the view's distance as the
// focal length, and the view's centre (the camera centre and the shake) as the offset from
// the middle of the world map's screen, so that models stand on the ground drawn under them.
void match_projection(app_record *app) {
    const wm_view &v = wm_current_view;
    const float fov = psx_fov_from_distance(double(wm_screen_height), double(v.distance));
    const float ox = v.centre_x - (float(wm_screen_x) + float(wm_screen_width) / 2.0f);
    const float oy = v.centre_y - (float(wm_screen_y) + float(wm_screen_height) / 2.0f);
    const app_projection_params &p = app->projection_params;
    // Nothing is set again while the record already holds exactly these values, so a still view
    // costs only the comparison.
    if (p.fov == fov && p.near_plane == WM_NEAR_PLANE && p.far_plane == WM_FAR_PLANE &&
        p.projection_offset_x == ox && p.projection_offset_y == oy)
        return;
    gfx_set_projection(fov, WM_NEAR_PLANE, WM_FAR_PLANE, ox, oy, float(wm_screen_width),
                       float(wm_screen_height), app);
}

} // namespace

// The rider is tested first because its look is the extra last record. For the others the look has
// the actor's own index in wm_actors, so the two arrays must stay parallel; an actor outside the
// pool gives null.
wm_actor_look *wm_look_of(const wm_actor *a) {
    if (a == &wm_rider) return &wm_actor_looks[WM_ACTORS];
    if (!wm_actor_in_pool(a)) return nullptr;
    return &wm_actor_looks[a - wm_actors];
}

int32_t wm_choose_animation(const wm_actor *a, int32_t moved_squared, int32_t last) {
    // A script number of 0 counts as not set. Without a script a move of 10 along one axis gives
    // 100 and shows animation 1, while 7 along both gives 98 and shows 0.
    int32_t animation = a->animation ? a->animation : moved_squared > 99 ? 1 : 0;
    if (animation > last) animation = last;
    return animation;
}

void wm_advance_frame(wm_actor_look *l, int32_t frames, int hold) {
    // A higher rate plays more slowly. At 32 the step is 2 and the frame moves by one a call; at
    // 64 the step is 4 and it moves every second call. The limit of 15 keeps the step at 1 or
    // more, so the division is never by zero.
    if (l->rate > 15) {
        const int32_t step = l->rate / 16;
        l->sub_count += 2;
        l->frame += l->sub_count / step;
        // The remainder is carried over: at rate 48 the step is 3, and three calls move the frame
        // by 0, 1 and 1.
        l->sub_count %= step;
    } else {
        l->frame++;
    }
    if (l->frame >= frames) l->frame = hold && frames > 0 ? frames - 1 : 0;
}

void wm_ground_slope(const wm_block_vertex c[3], int32_t out[2]) {
    // The normal by corner sums of differences (exact for a triangle).
    int64_t n[3] = {};
    // Each edge adds the products of its differences and sums, in 64 bits to hold them. On level
    // ground the height differences are 0 and the other terms cancel, so only n[1] remains.
    // Reversing the corner order negates all three parts.
    for (int i = 0; i < 3; i++) {
        const wm_block_vertex &p = c[i], &q = c[(i + 1) % 3];
        n[0] += int64_t(p.y - q.y) * (p.z + q.z);
        n[1] += int64_t(p.z - q.z) * (p.x + q.x);
        n[2] += int64_t(p.x - q.x) * (p.y + q.y);
    }
    // Brought into the angle routine's range; the ratio is what counts.
    while (std::llabs(n[0]) > 0x3FFFFFFF || std::llabs(n[1]) > 0x3FFFFFFF ||
           std::llabs(n[2]) > 0x3FFFFFFF)
        for (int64_t &v : n)
            v /= 2;
    // After the halving each part fits in 32 bits, so the casts lose nothing.
    out[0] = wm_angle_of(int32_t(n[2]), int32_t(-n[1]));
    out[1] = wm_angle_of(int32_t(n[0]), int32_t(-n[1]));
}

// The lean settles near the slope with its sign turned. For a slope of 100 it goes from 0 to -25,
// -43 and -57; the division cuts towards zero, so it comes to rest at -97.
int32_t wm_lean_step(int32_t old, int32_t slope) {
    return (3 * old - slope) / 4;
}

int32_t wm_model6_state(int32_t state, int32_t frame, int32_t kind) {
    // States 1 and 3 last until the ground kind changes; 2 and 4 ignore the kind and end once the
    // frame passes 5. Only kind 11 leads from 1 to 2, but both 4 and 11 hold state 3. A zeroed
    // look starts in state 1 through the default.
    switch (state) {
    case 1:
        return kind == 11 ? 2 : 1;
    case 2:
        return frame > 5 ? 3 : 2;
    case 3:
        return kind != 4 && kind != 11 ? 4 : 3;
    case 4:
        return frame > 5 ? 1 : 4;
    default:
        return 1;
    }
}

void wm_actors_update_models(app_record *app) {
    if (app) match_projection(app);
    const wm_actor *player = wm_player_actor();
    for (int32_t i = 0; i < wm_actor_count; i++) {
        wm_actor *a = &wm_actors[wm_actor_list[i]];
        wm_actor_look *l = wm_look_of(a);
        if (!l) continue;
        // Cleared before the tests that skip an actor, so that one not placed this time leaves
        // nothing of the last update to be drawn.
        l->placed = 0;
        l->shadow = 0;
        l->model = l->carried_model = nullptr;
        // Only actors the terrain pass found on a ready block are placed this frame.
        if (a->hidden) a->flags &= uint8_t(~WM_ACTOR_ON_READY);
        if (!a->in_use || !(a->flags & WM_ACTOR_ON_READY)) continue;
        wm_model *m = wm_model_record(a->model);
        if (!m) continue;
        // If the carried actor's model has no record, the carrier is left out as well and is not
        // shown without its load.
        if (a->carried && !wm_model_record(a->carried->model)) {
            if (wm_actor_look *c = wm_look_of(a->carried)) c->placed = 0;
            continue;
        }
        l->placed = 1;
        // The wrapped offset keeps a step across the world's edge short; a plain difference would
        // be nearly the whole world's width and start the moving animation.
        const int32_t dx = wm_wrapped_offset(a->x - a->prev_x, WM_WORLD_X);
        const int32_t dz = wm_wrapped_offset(a->z - a->prev_z, WM_WORLD_Z);
        const int64_t moved = int64_t(dx) * dx + int64_t(dz) * dz;
        const int32_t moved_squared = moved > INT32_MAX ? INT32_MAX : int32_t(moved);
        const bool is_player = a == player;
        int32_t animation = wm_choose_animation(a, moved_squared, last_animation(m));
        // Without a script, model 6 takes its state as the animation number on even the smallest
        // move, not only above 99. The state was worked out at the end of an earlier update.
        if (a->model == 6 && !a->animation) {
            animation = moved ? l->state6 : 0;
            if (animation > last_animation(m)) animation = last_animation(m);
            l->rate = is_player ? 32 : 0;
        }
        if (a->model == 13) l->rate = moved ? 32 : 0;
        if (animation != l->animation) {
            l->animation = animation;
            l->frame = 0;
            l->sub_count = 0;
        }
        const int32_t frames = frame_count(m, animation);
        // The model can change while the animation number stays the same, so the kept frame is
        // checked against the new count before it is posed.
        if (l->frame >= frames)
            l->frame = (a->flags & WM_ACTOR_HOLD_LAST) && frames > 0 ? frames - 1 : 0;
        // Placement relative to the view origin; others than the player sink with distance.
        const int32_t rx = wm_wrapped_offset(a->x - wm_view_origin_x, WM_WORLD_X);
        const int32_t rz = wm_wrapped_offset(a->z - wm_view_origin_z, WM_WORLD_Z);
        const int32_t drop = is_player ? 0 : wm_distance_drop(rx, rz);
        wm_pose pose = {};
        const bool flying = is_player && a->fixed_height;
        if (flying) {
            // The flyer is held at the view centre, tilted by the flight and turned by the
            // root's own angle.
            pose.position[1] = float(a->y);
            pose.rotation[0] = wm_player_tilt[0] - 64;
        } else {
            pose.position[0] = float(rx);
            pose.position[1] = float(a->y + a->vertical_offset - drop);
            pose.position[2] = float(rz);
            // Pose rotations count 256 to a turn, so -64 is a quarter turn. The facing counts
            // 4096: the mask wraps the sum, negative ones too, and the shift brings 1024 to 64.
            pose.rotation[0] = -64;
            pose.rotation[1] = ((a->facing + a->turn) & 4095) >> 4;
        }
        // The lean follows the ground only while model 6 moves on a known triangle; at rest this
        // routine leaves it as it was. A corner number past the block's vertices reads as a zero
        // vertex, not beyond the array.
        if (a->model == 6 && is_player && moved && wm_pass.ground_block &&
            wm_pass.ground_triangle) {
            const wm_block_triangle &t = *wm_pass.ground_triangle;
            const wm_block &b = *wm_pass.ground_block;
            wm_block_vertex corners[3];
            for (int i = 0; i < 3; i++)
                corners[i] =
                    t.vertex[i] < b.vertex_count ? b.vertices[t.vertex[i]] : wm_block_vertex{};
            int32_t slope[2];
            wm_ground_slope(corners, slope);
            wm_lean[0] = wm_lean_step(wm_lean[0], slope[0]);
            wm_lean[1] = wm_lean_step(wm_lean[1], slope[1]);
        }
        wm_pose_model(&pose, a, animation, l->frame);
        if (flying) {
            pose.has_root_offset = 1;
            // Root offsets keep the full 4096 steps to a turn, so facing and turn go in unshifted
            // here.
            pose.root_offset[1] = wm_player_tilt[1] + a->facing + a->turn;
            pose.root_offset[2] = wm_player_tilt[2];
        } else if (a->model == 6 && is_player) {
            pose.has_root_offset = 1;
            pose.root_offset[0] = wm_lean[0];
            pose.root_offset[2] = wm_lean[1];
        }
        // The shadow lies on the ground under the actor, sunk by the same drop as its
        // figure so that the two meet.
        l->draw_height = a->ground_height - drop;
        if (app) {
            const int32_t tint =
                a->model >= 0 && a->model < WM_MODELS ? wm_model_tints[a->model] : WM_NO_TINT;
            // The tint depends on the model number alone, so actors sharing a model record agree
            // on it and the skeleton is tinted again only on a change.
            if (tint != m->tint) {
                wm_tint_skeleton(m, tint);
                m->tint = tint;
            }
        }
        l->model = m;
        l->pose = pose;
        l->carried_model = nullptr;
        // The carried model rides at the carrier's place.
        if (wm_actor *c = a->carried) {
            wm_model *cm = wm_model_record(c->model);
            wm_actor_look *cl = wm_look_of(c);
            if (cm && cl) {
                cl->placed = 1;
                // Under model 3 the carried figure plays animation 0 with its own frame count.
                // Under another carrier it plays 3 or 2, as the carrier's animation is nonzero or
                // 0, and follows the carrier's frame.
                const int32_t ca = a->model == 3 ? 0 : animation ? 3 : 2;
                const int32_t cf = a->model == 3 ? cl->frame : l->frame;
                const int32_t cframes = frame_count(cm, ca);
                wm_pose cp = pose;
                cp.rotation[0] = flying ? wm_player_tilt[0] - 64 : -64;
                cp.rotation[1] = flying ? 0 : ((a->facing + a->turn) & 4095) >> 4;
                cp.rotation[2] = 0;
                wm_pose_model(&cp, c, ca, cframes ? cf % cframes : 0);
                l->carried_model = cm;
                l->carried_pose = cp;
                // The figure on model 3 moves on only above 199: a step of 14 along one axis gives
                // 196 and holds its frame, 15 gives 225 and advances it.
                if (a->model == 3 && moved_squared > 199 && cframes)
                    cl->frame = (cl->frame + 1) % cframes;
            }
        }
        wm_emit_movement_effects(a, a->flags & WM_ACTOR_MOVED);
        // This runs before wm_advance_frame, so the state is judged by the frame just posed.
        if (a->model == 6 && is_player && moved)
            l->state6 = wm_model6_state(l->state6, l->frame, a->terrain & 0x1F);
        // Model 3 and 5 speed up from a standing start.
        if (a->model == 3) l->rate = a->fixed_height ? 32 : l->rate ? l->rate + 1 : 0;
        // From 32 the rate climbs by one an update once the actor is no longer the player, and
        // since wm_advance_frame divides by rate / 16, the frames come more slowly. A rate of 0
        // stays 0 and gives a frame each update.
        if (a->model == 5) l->rate = is_player ? 32 : l->rate ? l->rate + 1 : 0;
        wm_advance_frame(l, frames, a->flags & WM_ACTOR_HOLD_LAST);
    }
    // Shadows need a second pass, since a carrier can change the placed mark of a carried actor
    // whose own turn came earlier in the list.
    for (int32_t i = 0; i < wm_actor_count; i++) {
        wm_actor *a = &wm_actors[wm_actor_list[i]];
        if (wm_actor_look *l = wm_look_of(a))
            l->shadow = l->placed && wm_actor_shadow_check(a, a->animation, wm_shoreline_step);
    }
}

int32_t wm_drop_of(int32_t depth, int32_t screen_dx, int32_t fog_distance) {
    const int64_t d = int64_t(depth) / 4 - fog_distance;
    if (d <= 0) return 0;
    const int64_t sx = screen_dx < 0 ? -int64_t(screen_dx) : screen_dx;
    // For a depth of 20000, a fog distance of 3000 and 100 pixels from the middle, d is 2000 and
    // the drop is (976 + 9) >> 2 = 246.
    const int64_t drop = ((d * d >> 12) + (sx * sx >> 10)) >> 2;
    return drop > INT32_MAX ? INT32_MAX : int32_t(drop);
}

int32_t wm_distance_drop(int32_t x, int32_t z) {
    float p[3];
    wm_to_view(float(x), 0.0f, float(z), p);
    // A point level with the eye or behind it has no screen position, and dividing by its depth
    // would fail or turn the sign.
    if (p[2] <= 0.0f) return 0;
    const wm_view &v = wm_current_view;
    const float sx = v.distance * p[0] / p[2] / wm_scale_f;
    return wm_drop_of(int32_t(p[2]), int32_t(sx), wm_view_follow.fog_distance);
}

int wm_actor_shadow_check(const wm_actor *a, int32_t script_animation, int shoreline_step) {
    if (!a) return 0;
    const int32_t m = a->model;
    // These two have a shadow on every ground, so they leave before the terrain test.
    if (m == 3 || m == 11) return 1;
    const bool shadowed = (m >= 0 && m <= 2 && !(script_animation >= 2 && script_animation <= 5)) ||
                          m == 4 || m == 19 || m == 41 || m == 42;
    if (!shadowed) return 0;
    // The shoreline step takes away only the player's shadow, and not when the player is model 3
    // or 11.
    if (a == wm_player_actor() && shoreline_step) return 0;
    switch (a->terrain & 0x1F) {
    case 0:
    case 2:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 16:
    case 17:
    case 19:
    case 20:
    case 24:
    case 28:
    case 29:
        return 1;
    default:
        return 0;
    }
}

int32_t wm_draw_actor_models(app_record *app) {
    if (!app) return 0;
    int32_t drawn = 0;
    for (int32_t i = 0; i < wm_actor_count; i++) {
        const wm_actor_look *l = wm_look_of(&wm_actors[wm_actor_list[i]]);
        if (!l || !l->placed) continue;
        drawn += wm_draw_posed_model(&l->pose, l->model, app);
        // A carried model is drawn through its carrier's look. Either model pointer can be null
        // here, so wm_draw_posed_model has to accept null.
        drawn += wm_draw_posed_model(&l->carried_pose, l->carried_model, app);
    }
    return drawn;
}
