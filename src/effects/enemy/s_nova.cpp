// The frame of the solar-system attack: begin, the wait for the stage to turn, the
// 1718-frame timeline scene by scene, the camera script and the two whitening tasks.
#include "effects/enemy/s_nova.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "dbg/dbg.h"
#include "effects/enemy/s_nova_scene.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "host/host_rand.h"

render_object *s_nova_handle;
// Is 1 from timeline frame 20, when the space scenes begin, until frame 1377, when the actors are
// shown again.
int16_t s_nova_stop;
// Raised by the last timeline frame. fx_s_nova_main tests it right after the scene events, so the
// clean-up runs in the same pass.
int16_t s_nova_end;
// Each actor's flags as they stood at the start. hide_actors(false) puts the whole word back, so a
// change made to those flags in between is lost.
uint32_t s_nova_saved_flags[10];
// Rests at 20, full white, between uses: a hold starts at full strength, lowers the level at its
// end and then sets it back to 20. The pulse level rests at 0 in the same way.
int16_t s_nova_white_level = 20;
int16_t s_nova_pulse_level;
psx_matrix s_nova_matrix;
// Installed by the battle scene, which keeps the stage's layers; until it does, the wait
// runs to its bound.

namespace {

// Counted as scene_events sees them, one less than the main task's word1.
constexpr int32_t HIT_FRAME = 1677, LAST_FRAME = 1716;
constexpr uint32_t ACTORS_HIDDEN = 0x06; // draw-flag bits 1 and 2: the actor is not drawn
constexpr uint8_t STAGE_HIDDEN = 0x07;   // nothing of the stage is drawn
constexpr int32_t PARTY = 3;

uint16_t s_nova_mask;
int32_t s_nova_actor;
void *s_nova_cursor[3];
int16_t s_nova_party_z[PARTY];
camera_script_player s_nova_camera = {&CAMERA_FORM_ENEMY_OFFSET, {}, {}, nullptr, 0, nullptr};

// ---- the camera script: each channel's steps, merged into the player's words in the order
// the player asks for them (the channel whose step ends first reads first).

enum : int16_t { WAIT = 0, SET = 1, LINE = 2, ORBIT = 3, EASE = 5, HOLD = 9 };
// n is the step's length in frames, e an extra word that only EASE writes, and x, y, z the point
// the step leads to. The op values must stay below 0x40, because put_step adds the channel in the
// bits above.
struct cam_step {
    int16_t op, n, e, x, y, z;
};

// The steps add up to 1717 frames, the same as those of EYE, and many of the SET jumps fall on
// scene changes of the timeline, such as 480, 565, 710 and 870. Making one step longer delays
// those after it, so EYE and scene_events have to move along with it.
const cam_step FOCUS[] = {
    {HOLD, 0, 0, 0, 0, 0},
    {SET, 0, 0, 0, -3000, -5000},
    {WAIT, 20, 0, 0, 0, 0},
    {WAIT, 60, 0, 0, 0, 0},
    {EASE, 25, -496, 3500, -3000, -5000},
    {EASE, 26, 496, 7000, -3000, -5000},
    {EASE, 25, -704, 8500, 1000, -6500},
    {EASE, 26, 704, 10000, 5000, -8000},
    {EASE, 26, -448, 5000, 0, -9000},
    {EASE, 27, 448, 0, -5000, -10000},
    {LINE, 75, 0, -125, -2958, -14083},
    {LINE, 30, 0, 0, 0, -20000},
    {WAIT, 75, 0, 0, 0, 0},
    {LINE, 45, 0, -300, -100, -19800},
    {WAIT, 20, 0, 0, 0, 0},
    {SET, 0, 0, -200, 100, 0},
    {WAIT, 30, 0, 0, 0, 0},
    {WAIT, 55, 0, 0, 0, 0},
    {SET, 0, 0, 500, 500, 0},
    {LINE, 50, 0, 0, 200, 0},
    {SET, 0, 0, 1500, 600, 0},
    {WAIT, 30, 0, 0, 0, 0},
    {EASE, 65, -640, 3500, 1600, 0},
    {SET, 0, 0, 0, 200, 500},
    {WAIT, 70, 0, 0, 0, 0},
    {WAIT, 30, 0, 0, 0, 0},
    {LINE, 15, 0, 0, 300, 0},
    {WAIT, 25, 0, 0, 0, 0},
    {WAIT, 20, 0, 0, 0, 0},
    {SET, 0, 0, 0, 1000, 0},
    {WAIT, 90, 0, 0, 0, 0},
    {SET, 0, 0, 0, 1000, 0},
    {WAIT, 30, 0, 0, 0, 0},
    {SET, 0, 0, 0, -450, 700},
    {WAIT, 22, 0, 0, 0, 0},
    {SET, 0, 0, 0, 100, 0},
    {WAIT, 45, 0, 0, 0, 0},
    {SET, 0, 0, 0, 100, 200},
    {WAIT, 20, 0, 0, 0, 0},
    {SET, 0, 0, 0, 25, 1020},
    {LINE, 90, 0, 0, 0, 900},
    {SET, 0, 0, 50, -5, 1650},
    {LINE, 90, 0, 0, 100, 1650},
    {SET, 0, 0, 0, 240, 4500},
    {LINE, 120, 0, 0, 0, 3200},
    {WAIT, 20, 0, 0, 0, 0},
    {SET, 0, 0, 0, -3000, -5000},
    {WAIT, 60, 0, 0, 0, 0},
    {SET, 0, 0, 0, -4000, -5000},
    {WAIT, 80, 0, 0, 0, 0},
    {SET, 0, 0, 0, -500, 0},
    {WAIT, 40, 0, 0, 0, 0},
    {LINE, 60, 0, 0, -500, 1500},
    {WAIT, 10, 0, 0, 0, 0},
    {SET, 0, 0, 0, -2500, 0},
    {WAIT, 70, 0, 0, 0, 0},
};

// Each SET falls on the same frame as its counterpart in FOCUS, though the steps between are cut
// differently: from frame 80 to 235 FOCUS takes six eases, where EYE takes a single line of 155.
const cam_step EYE[] = {
    {HOLD, 0, 0, 0, 0, 0},
    {SET, 0, 0, 0, -3000, 15000},
    {WAIT, 20, 0, 0, 0, 0},
    {WAIT, 60, 0, 0, 0, 0},
    {LINE, 155, 0, -600, 4800, -29600},
    {LINE, 30, 0, -55, -4101, -11796},
    {ORBIT, 15, 0, 425, -3775, -12450},
    {LINE, 30, 0, 2925, -3775, -12450},
    {LINE, 30, 0, -125, -2091, -15716},
    {LINE, 75, 0, -160, -1692, -16492},
    {EASE, 45, -704, -300, -100, -19800},
    {WAIT, 20, 0, 0, 0, 0},
    {SET, 0, 0, 0, 100, 2500},
    {WAIT, 30, 0, 0, 0, 0},
    {LINE, 55, 0, -4000, 500, 12000},
    {SET, 0, 0, 0, -15000, 30000},
    {EASE, 50, 704, 0, 400, 5000},
    {SET, 0, 0, 1500, 600, 8000},
    {EASE, 30, 640, 1500, 600, 7000},
    {WAIT, 65, 0, 0, 0, 0},
    {SET, 0, 0, -200, -150, 30000},
    {EASE, 70, 384, -200, -150, 5000},
    {WAIT, 30, 0, 0, 0, 0},
    {EASE, 15, 704, -5000, -5000, 15000},
    {WAIT, 25, 0, 0, 0, 0},
    {WAIT, 20, 0, 0, 0, 0},
    {SET, 0, 0, 900, 500, 20000},
    {EASE, 90, 384, -2000, 2000, 10000},
    {SET, 0, 0, 0, 1000, 20000},
    {WAIT, 30, 0, 0, 0, 0},
    {SET, 0, 0, 700, -450, 2000},
    {WAIT, 22, 0, 0, 0, 0},
    {SET, 0, 0, 0, 0, 3000},
    {WAIT, 24, 0, 0, 0, 0},
    {LINE, 21, 0, 0, 0, 2000},
    {SET, 0, 0, -2000, 100, 200},
    {WAIT, 20, 0, 0, 0, 0},
    {SET, 0, 0, -300, 25, 1020},
    {LINE, 90, 0, -4000, 0, 1400},
    {SET, 0, 0, 0, 20, 1950},
    {LINE, 90, 0, 0, 100, 3650},
    {SET, 0, 0, 4000, 240, 6500},
    {LINE, 120, 0, 300, 0, 3800},
    {WAIT, 20, 0, 0, 0, 0},
    {SET, 0, 0, 0, -3000, 15000},
    {WAIT, 60, 0, 0, 0, 0},
    {SET, 0, 0, 0, -4000, 2000},
    {WAIT, 80, 0, 0, 0, 0},
    {SET, 0, 0, 8000, -1000, 1500},
    {WAIT, 40, 0, 0, 0, 0},
    {LINE, 60, 0, 5000, 0, 3000},
    {WAIT, 10, 0, 0, 0, 0},
    {SET, 0, 0, 0, -2500, 25000},
    {WAIT, 70, 0, 0, 0, 0},
};

// A record's length depends on its op: WAIT and HOLD take two words, SET four, LINE and ORBIT
// five, EASE six. The focus step {EASE, 25, -496, 3500, -3000, -5000} becomes 0x85, 25, -496,
// 3500, -3000, -5000. A word too many or too few would make the player misread everything behind
// it.
void put_step(std::vector<int16_t> &w, const cam_step &s, int16_t channel) {
    w.push_back(int16_t(s.op | channel));
    if (s.op != SET) w.push_back(s.n);
    if (s.op == EASE) w.push_back(s.e);
    if (s.op == SET || s.op == LINE || s.op == ORBIT || s.op == EASE) {
        w.push_back(s.x);
        w.push_back(s.y);
        w.push_back(s.z);
    }
}

// te and tf are the frames at which each channel's steps written so far run out. The channel with
// the earlier end gives the next step, and the eye goes first on a tie. After the two 60-frame
// waits both stand at 80; the eye writes its line of 155, reaching 235, and the focus then writes
// six eases before it catches up. When one table is used up, the other supplies the rest.
std::vector<int16_t> build_script(void) {
    std::vector<int16_t> w;
    size_t e = 0, f = 0;
    int32_t te = 0, tf = 0;
    while (e < std::size(EYE) || f < std::size(FOCUS)) {
        const bool eye = f >= std::size(FOCUS) || (e < std::size(EYE) && te <= tf);
        const cam_step &s = eye ? EYE[e++] : FOCUS[f++];
        put_step(w, s, eye ? 0x40 : 0x80);
        (eye ? te : tf) += s.op == SET ? 0 : s.n;
    }
    w.push_back(int16_t(-1));
    return w;
}

// ---- the whitening

struct white_data {
    // Slot data starts at word 2, so nine words of padding put life at word 11.
    int16_t pad[9];
    int16_t life; // 11
};

// Takes a level from 0 to 20 and maps it through nearly a quarter of a sine wave: level 0 is
// black, level 10 about 179 and level 20 practically full white. The curve makes the last steps
// toward white the smallest.
void draw_white(int16_t level) {
    const int32_t k = psx_rsin(level * 51) * 255 >> 12;
    s_nova_cursor[0] = fill_screen_colour(uint8_t(k), uint8_t(k), uint8_t(k));
}

// Shows full white and fades it over the last 20 frames. With a life of 40, frames 0 to 19 hold
// the level and frames 20 to 39 take it from 20 to 0; with a life of 20 the fade begins at once. A
// shorter life would end before the white is gone.
void fx_s_nova_white_hold(int32_t) {
    task_slot &s = fx_running_slot();
    const white_data &d = slot_data<white_data>(s);
    draw_white(s_nova_white_level);
    if (fx_paused()) return;
    if (s.word1 >= d.life - 20) s_nova_white_level--;
    if (++s.word1 >= d.life) {
        s_nova_white_level = 20;
        fx_end(s);
    }
}

// Rises for 20 frames, stays, and falls for the last 20, so a life of 60 holds full white for 20
// frames and a life of 50 for 10. The level is shared: two pulses running at once would both move
// it, and the timeline keeps them far apart.
void fx_s_nova_white_pulse(int32_t) {
    task_slot &s = fx_running_slot();
    const white_data &d = slot_data<white_data>(s);
    draw_white(s_nova_pulse_level);
    if (fx_paused()) return;
    if (s.word1 < 20) s_nova_pulse_level++;
    if (s.word1 >= d.life - 20) s_nova_pulse_level--;
    if (++s.word1 >= d.life) {
        s_nova_pulse_level = 0;
        fx_end(s);
    }
}

void add_white(task_routine routine, int16_t life) {
    if (white_data *d = fx_add<white_data>(routine)) {
        *d = {};
        d->life = life;
    }
}

// ---- the timeline

void sound(int32_t id) {
    play_effect_sound(' ', 64, id);
}

psx_svector at(int16_t x, int16_t y, int16_t z) {
    return {x, y, z, 0};
}

// The two scales travel through shared variables and not through the arguments of s_nova_add, so
// they have to be set before the add.
void comet(psx_svector from, const int16_t *v, int16_t span, psx_vector scale_from,
           psx_vector scale_to) {
    s_nova_comet_from = scale_from;
    s_nova_comet_to = scale_to;
    s_nova_add(fx_s_nova_comet, from, v, 0, 0, 0, span);
}

// Hiding adds bits to the current flags, while showing copies back the word saved by
// begin_fx_s_nova. Actor numbers with no actor behind them are skipped.
void hide_actors(bool hide) {
    for (int32_t a = 0; a < 10; a++)
        if (fx_actor *p = fx_actor_of(a))
            p->state_flags = hide ? p->state_flags | ACTORS_HIDDEN : s_nova_saved_flags[a];
}

// Scene 11's watched comet: M turns its path and the shards a sixteenth about z.
void scene_11(void) {
    const psx_svector tilt = {0, 0, 256, 0};
    psx_matrix m{};
    psx_rot_matrix(&tilt, &m);
    auto turned = [&](int16_t x, int16_t y, int16_t z) {
        const psx_svector p = {x, y, z, 0};
        psx_vector o{};
        psx_apply_matrix(&m, &p, &o);
        return psx_svector{int16_t(o.x), int16_t(o.y), int16_t(o.z), 0};
    };
    const psx_svector ring = turned(2000, 0, 0);
    s_nova_add(fx_s_nova_saturn_ring, at(ring.x, ring.y, int16_t(ring.z + 2000)));
    for (int32_t n = 0; n < 32; n++) {
        // Strings the shards out along the comet's path: x runs from -580 for the first to 3450
        // for the last. Their span grows with it, from 45 to 91 frames, so the farther shards stay
        // longer.
        const int16_t x = int16_t(n * 130 - 580);
        const int16_t y = int16_t(2 * (host_rand() % 500) - 500);
        const int16_t z = int16_t(2 * (host_rand() % 2500) + 1000);
        int16_t angles[3];
        for (int16_t &a : angles)
            a = int16_t(host_rand() % 1024);
        const int16_t variant = int16_t(host_rand() % 3);
        s_nova_add(fx_s_nova_ice_shard, turned(x, y, z), angles, 0, variant, 0,
                   int16_t((n * 24 >> 4) + 45));
    }
    const psx_svector from = turned(-16492, 0, -4461), to = turned(25600, 0, 16000);
    // The x distance is about 38900, more than 16 bits hold, but the subtraction is done in int
    // and only the quotient, about 409, is narrowed. The divisor 95 matches the span given to the
    // comet, so it covers the whole path in its life.
    const int16_t v[3] = {int16_t((to.x - from.x) / 95), int16_t((to.y - from.y) / 95),
                          int16_t((to.z - from.z) / 95)};
    s_nova_watched_comet_ended = 0;
    // Raised only around this one add, so that this comet is told apart from those of the other
    // scenes. The ended flag is cleared first, so a value left by an earlier run cannot count for
    // this one.
    s_nova_watching = 1;
    comet(from, v, 95, {20224, 20224, 32256}, {20224, 20224, 32256});
    s_nova_watching = 0;
}

// A point far along z turned about y, for a face ordering. 33536 lies past what a 16-bit
// word holds: it is carried in 32 bits and kept at the edge of the range, so that the
// ordering still starts from the side it faces.
psx_svector turned_point(int32_t turn_y, int32_t z) {
    const psx_svector angles = {0, int16_t(turn_y), 0, 0};
    psx_matrix m{};
    psx_rot_matrix(&angles, &m);
    const psx_vector far = {0, 0, z};
    psx_vector o{};
    psx_apply_matrix_lv(&m, &far, &o);
    // Half a turn takes z = 33536 to about -33536. Plain narrowing would wrap that to 32000, on
    // the opposite side, while clamping gives -32768 and keeps the sign.
    auto word = [](int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); };
    return {word(o.x), word(o.y), word(o.z), 0};
}

// Pushes the first three actors along z by 5 a frame and shakes them by 10 either way. The sign
// flips with each frame and between neighbours, so they do not shake in step. Positions are worked
// out from the saved z each time, so the shudder does not add up. The first call must be at 1537,
// which does the saving.
void party_shake(int32_t f) {
    if (f == 1537)
        for (int32_t a = 0; a < PARTY; a++)
            s_nova_party_z[a] = fx_actors[a].z;
    const int32_t d = f - 1537;
    for (int32_t a = 0; a < PARTY; a++) {
        const int32_t shudder = (f - 1397 + a) % 2 ? 10 : -10;
        fx_actors[a].z = int16_t(s_nova_party_z[a] + d * 500 / 100 + shudder);
    }
    // Comes after the push, so the last frame overrides it and leaves the actors exactly where
    // they stood.
    if (f == 1636)
        for (int32_t a = 0; a < PARTY; a++)
            fx_actors[a].z = s_nova_party_z[a];
}

// Most events match one exact frame, so f must go up by one per call without a gap: a skipped
// frame loses its event, and a repeated one would add its tasks twice. The first call comes with f
// one below the task's starting count, which matches nothing when that count is 0.
void scene_events(int32_t f) {
    // Shared by two comets that look like one: the first leaves (0, -5000, -10000) at frame 235
    // and after 90 frames has come to (-90, -2570, -14860). The second takes over near that point
    // at frame 325 and shrinks to nothing, where the first grew along z.
    static const int16_t COMET_PATH[3] = {-1, 27, -54};
    switch (f) {
    case 0:
        // The acting actor's action-flag bit 1 is not kept: the battle reads no action-flag
        // bit but the action in progress (action_done), so nothing would see it.
        s_nova_select_faces(1);
        break;
    case 1:
        sound(41);
        break;
    case 19:
        // Stays set through the whole timeline; fx_s_nova_main clears it again when the attack
        // ends.
        stage_hide_flags |= STAGE_HIDDEN;
        break;
    case 20:
        sound(503), sound(676);
        s_nova_add(fx_s_nova_stage_spin, {});
        scatter_background_stars();
        s_nova_add(fx_s_nova_star_field, {});
        s_nova_stop = 1;
        s_nova_add(fx_s_nova_cosmos, {});
        s_nova_add(fx_s_nova_nebula, at(3000, 0, 3000), nullptr, 0, 0);
        s_nova_add(fx_s_nova_nebula, at(-2000, 0, -2000), nullptr, 0, 1);
        break;
    case 99:
        hide_actors(true);
        break;
    case 110:
        sound(724);
        s_nova_add(fx_s_nova_tendou, at(0, 400, 4000));
        break;
    case 160:
        sound(680);
        s_nova_add(fx_s_nova_formula_slide, {});
        break;
    case 210:
        s_nova_add(fx_s_nova_formula_column, {});
        break;
    case 235:
        sound(306);
        s_nova_add(fx_s_nova_formula, at(-700, -400, 4000), nullptr, 30, 0);
        comet(at(0, -5000, -10000), COMET_PATH, 90, {4096, 4096, 0}, {4096, 4096, 4096});
        break;
    case 265:
        s_nova_add(fx_s_nova_formula, at(0, 100, 4000), nullptr, 30, 1);
        break;
    case 325: {
        sound(652);
        const int16_t turn[3] = {0, 0, 2048};
        s_nova_add(fx_s_nova_galaxy, at(0, 0, -20000), turn);
        comet(at(-150, -2550, -14900), COMET_PATH, 90, {4096, 4096, 4096}, {0, 0, 0});
        break;
    }
    case 340:
        sound(306);
        break;
    case 440:
        sound(304);
        add_white(fx_s_nova_white_pulse, 60);
        break;
    case 469:
        s_nova_morph_giant(0);
        break;
    case 480: {
        sound(117);
        s_nova_select_faces(2);
        s_nova_add(fx_s_nova_pluto_shatter, {});
        start_face_order(1, at(0, 0, 10000));
        // Moving 240 a frame toward smaller z for 85 frames covers 20400, so the comet passes from
        // z = 12000 to -8400 while it shrinks to nothing.
        const int16_t in[3] = {0, 0, -240};
        comet(at(0, 0, 12000), in, 85, {16128, 16128, 16128}, {0, 0, 0});
        break;
    }
    case 500:
        s_nova_add(fx_s_nova_caption, at(500, 200, 4000), nullptr, 0, 0);
        break;
    case 510:
        sound(437);
        break;
    case 530:
        sound(657);
        s_nova_add(fx_s_nova_burst_slow, {}, nullptr, 0, 0, 12288);
        break;
    case 565:
        sound(111);
        s_nova_add(fx_s_nova_saturn, {});
        s_nova_add(fx_s_nova_caption, at(500, 200, 4000), nullptr, 0, 1);
        break;
    case 615:
        scene_11();
        break;
    case 655:
        sound(437);
        break;
    case 685:
    case 690:
    case 695:
        sound(250);
        break;
    case 710: {
        sound(279), sound(115);
        s_nova_add(fx_s_nova_jupiter, {});
        const int16_t in[3] = {0, 0, -357};
        comet(at(0, 0, 25000), in, 100, {4096, 4096, 8192}, {4096, 4096, 8192});
        break;
    }
    case 715:
        s_nova_add(fx_s_nova_caption, at(500, 200, 4000), nullptr, 0, 2);
        break;
    case 780:
        sound(163);
        break;
    case 810:
        sound(130);
        break;
    case 830:
        s_nova_add(fx_s_nova_burst, {}, nullptr, 0, 0, 32512);
        break;
    case 849:
        add_white(fx_s_nova_white_hold, 40);
        break;
    case 870: {
        sound(572);
        s_nova_add(fx_s_nova_planet_sprite, {}, nullptr, 0, 0, 12288);
        s_nova_add(fx_s_nova_planet_sprite, at(1500, 600, 2000), nullptr, 0, 1, 8192);
        s_nova_add(fx_s_nova_planet, at(-1800, 0, 8000), nullptr, 0, 0, 16384);
        s_nova_add(fx_s_nova_planet, at(1800, -600, 12000), nullptr, 0, 1, 16384);
        s_nova_add(fx_s_nova_meteor, at(-200, 400, 15000));
        const int16_t in[3] = {-5, -10, -344};
        comet(at(400, 800, 20000), in, 60, {12288, 12288, 24576}, {0, 0, 0});
        break;
    }
    case 960: {
        sound(393);
        const int16_t v[3] = {300, -300, -300};
        s_nova_add(fx_s_nova_lens_flare, {}, v);
        add_white(fx_s_nova_white_hold, 20);
        break;
    }
    case 989:
        s_nova_morph_sun(0, 1);
        break;
    case 990:
        sound(383);
        s_nova_add(fx_s_nova_sun_birth, {});
        break;
    case 1012:
        s_nova_select_faces(1);
        s_nova_add(fx_s_nova_sun_corona, {}, nullptr, 0, 0, 512);
        break;
    case 1020:
        sound(386);
        s_nova_add(fx_s_nova_flash_line, {});
        break;
    case 1022:
        s_nova_add(fx_s_nova_flash_ring, {});
        break;
    case 1030:
        s_nova_add(fx_s_nova_impact, {});
        break;
    case 1077:
        s_nova_add(fx_s_nova_caption, at(500, 200, 4000), nullptr, 0, 3);
        s_nova_add(fx_s_nova_mercury_shatter, at(0, 0, 900));
        start_face_order(2, turned_point(3072, 32000));
        break;
    case 1167:
        s_nova_add(fx_s_nova_caption, at(500, 200, 4000), nullptr, 0, 4);
        s_nova_add(fx_s_nova_venus_shatter, at(0, 0, 1650));
        start_face_order(3, turned_point(2048, 33536));
        break;
    case 1257:
        s_nova_add(fx_s_nova_earth, at(0, 0, 3500));
        break;
    case 1357:
        add_white(fx_s_nova_white_pulse, 60);
        break;
    case 1377:
        // Bit 2 of every actor's action-flag byte is left unset for the same reason as bit 1.
        hide_actors(false);
        s_nova_stop = 0;
        break;
    case 1397:
        sound(0);
        s_nova_add(fx_s_nova_sun_swell, at(0, -4000, -8000), nullptr, 0, 0, 8192);
        s_nova_add(fx_s_nova_debris, {});
        break;
    case 1617:
        add_white(fx_s_nova_white_pulse, 50);
        break;
    case 1646:
        s_nova_clear_star_stream();
        break;
    case 1647:
        sound(686), sound(688);
        s_nova_add(fx_s_nova_nova_glow, {});
        s_nova_add(fx_s_nova_nova_ring, {});
        s_nova_add(fx_s_nova_nova_core, {});
        s_nova_add(fx_s_nova_star_stream, {});
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(4096, 1);
        break;
    case HIT_FRAME:
        // Bit a of the mask stands for actor a, so a mask of 5 queues hits for actors 0 and 2. The
        // targets are struck in the same frame.
        for (int16_t a = 0; a < 10; a++)
            if (s_nova_mask >> a & 1) queue_hit_event(a);
        break;
    case LAST_FRAME:
        s_nova_end = 1;
        break;
    default:
        break;
    }
    if (f >= 810 && f <= 839) {
        // One ray a frame for 30 frames. The first angle lies between -511 and 512, within an
        // eighth of a turn of 0, and the third anywhere in the full circle.
        const int16_t angles[3] = {int16_t(512 - host_rand() % 1024), 0,
                                   int16_t(host_rand() % 4096)};
        // Gives 24576 to 32511, which stays inside a signed 16-bit word; a wider random range
        // would soon turn the scale negative.
        const int16_t scale = int16_t(host_rand() % 7936 + 24576);
        s_nova_add(fx_s_nova_ray, {}, angles, 0, 0, scale);
    }
    if (f >= 1537 && f <= 1636) party_shake(f);
}

void fx_s_nova_main(int32_t) {
    // Leaving before the count moves means a held timeline resumes on the frame it stopped at,
    // with no event lost or doubled.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    scene_events(s.word1 - 1);
    s.word1++;
    if (!s_nova_end) return;
    // Ends what the timeline leaves switched on: the dim started at frame 1647, the hidden stage
    // and the hidden cursor. The actors' flags need nothing here, as they went back at frame 1377.
    start_stage_dim(0, 30);
    stage_hide_flags &= uint8_t(~STAGE_HIDDEN);
    cursor_hidden = 0;
    fx_end(s);
}

// Starts the camera script and the timeline together, since they are bound only by running for the
// same number of frames.
void start_attack(void) {
    size_t words = 0;
    const int16_t *script = s_nova_camera_script(&words);
    start_camera_script(&s_nova_camera, script, words, &s_nova_matrix, int16_t(s_nova_actor));
    if (!fx_add_task(fx_s_nova_main)) {
        // The hits ride on the timeline: without it they land at once, and the stage and
        // the cursor come back.
        for (int16_t a = 0; a < 10; a++)
            if (s_nova_mask >> a & 1) queue_hit_event(a);
        cursor_hidden = 0;
    }
}

// Holds the attack back until the stage's layers have turned apart, looking again on each frame
// that is not held. A single pair apart is enough. A layer without an angle counts as 0, so if
// none of them has one, the wait runs to its limit.
void fx_s_nova_wait(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t angles[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3; i++)
        if (int16_t *a = fx_world.stage_layer(i).angle_z) angles[i] = *a;
    if (s_nova_layers_apart(angles) == 0) {
        // A stage whose layers never turn apart would hold the battle for ever.
        if (++s.word1 < S_NOVA_WAIT_LIMIT) return;
        debug_printf("s_nova: the stage layers did not turn apart in %d frames; starting\n",
                     S_NOVA_WAIT_LIMIT);
    }
    fx_end(s);
    start_attack();
}

void begin_fx_s_nova(uint16_t mask, int32_t actor) {
    s_nova_mask = mask;
    s_nova_actor = actor;
    fx_add_task(fx_s_nova_wait);
    s_nova_matrix = {};
    psx_identity_matrix(&s_nova_matrix);
    load_fx_s_nova();
    for (void *&c : s_nova_cursor)
        c = psx_get_prim_buffer();
    // Must be taken before the timeline hides anyone: flags saved while the actors are hidden
    // would keep them hidden when they are put back.
    for (int32_t a = 0; a < 10; a++)
        if (const fx_actor *p = fx_actor_of(a)) s_nova_saved_flags[a] = p->state_flags;
    s_nova_stop = 0;
    s_nova_end = 0;
    s_nova_reset_scene();
    cursor_hidden = 1;
}

} // namespace

// Counts the pairs of layers, 0 to 3, that stand more than 256 apart on a circle of 4096, taking
// the shorter way round. For 0, 300 and 4000 the distances are 300, 96 and 396, so the result is
// 2. The mask brings negative angles into the circle too: -96 becomes 4000.
int32_t s_nova_layers_apart(const int16_t angles[3]) {
    int32_t n = 0;
    for (int32_t i = 0; i < 3; i++)
        for (int32_t j = i + 1; j < 3; j++) {
            int32_t d = ((angles[i] & 4095) - (angles[j] & 4095) + 4096) % 4096;
            if (d > 2048) d = 4096 - d;
            n += d > 256;
        }
    return n;
}

const int16_t *s_nova_camera_script(size_t *words) {
    // Built on the first call and kept for the rest of the program. The camera player goes on
    // reading the words over many frames, so a vector local to one call would leave it with a dead
    // pointer.
    static const std::vector<int16_t> script = build_script();
    *words = script.size();
    return script.data();
}

void load_fx_s_nova(void) {
    fx_load_module(&s_nova_handle, "weapon/s_nova");
}

int32_t start_fx_s_nova(uint16_t targets, int32_t actor) {
    begin_fx_s_nova(targets, actor);
    return 0;
}
