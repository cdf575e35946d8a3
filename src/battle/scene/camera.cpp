// The battle camera: scripts, move tasks, the live camera's choice and the view matrices.
#include "battle/scene/camera.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "battle/scene/actor.h"
#include "battle/scene/battle_sound.h"
#include "battle/scene/camera_ops.h"
#include "battle/rules/gauges.h"
#include "battle/scene/playback.h"
#include "menu/btlmenu/btlmenu.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"

// Runs small byte scripts that move an eye point and a focus point on several channels, and picks
// which point pair becomes the live battle_camera. set_up_action_camera rewinds the scripts;
// step_camera_scripts then runs one step of each channel's focus and eye script and lets the
// camera tasks move the rows over later frames. select_action_camera copies a channel row, a scene
// camera or an easing return row into battle_camera, and build_look_at_matrix turns such a pair
// into a view matrix. Numbered cameras need a file accepted by camera_file_set; the hold and glide
// cameras are built in.
camera_channel_row eye_rows[4];
camera_channel_row focus_rows[4];
battle_camera_record battle_camera;
scene_camera scene_cameras[4];

int16_t action_camera_id = CAMERA_GLIDE;
// The channel that use_channel shows. The scripts of the other channels run as well, so their rows
// keep moving unseen.
uint8_t camera_variant;
uint8_t scene_camera_index;
// Chooses the built-in pair that camera_script returns for CAMERA_GLIDE.
uint8_t glide_camera_index;
uint8_t camera_actor;
// While nonzero, both the scripts and the tasks stand still; set_up_action_camera clears it.
uint8_t camera_lock;
// Nonzero while the view may still ease towards the scene camera. Showing a channel sets it, and
// return_to_scene_camera clears it on arrival.
uint8_t camera_returning;
uint8_t focus_on_ground;
// At 1, select_action_camera prefers the fixed scene camera over the channels for most camera ids.
uint8_t camera_option;
uint8_t scene_ready = 1;

namespace {

// The module's own copy of the camera file; empty means that none is loaded. The table offsets
// below count from its first byte.
std::vector<uint8_t> g_file;
// Table offsets in the file (eye, focus, second eye, second focus) and their ends.
size_t g_table[4];
size_t g_table_end[4];

// Scripts of one command at most: a data byte that ends every step.
constexpr uint8_t HOLD_SCRIPT[1] = {0xFF};
// The built-in pairs: set the point, glide to the scene camera in 60 frames, wait, hold.
struct glide_pair {
    int16_t eye[3];
    int16_t focus[3];
};
constexpr glide_pair GIVEN_PAIRS[3] = {
    {{1000, -32000, 1000}, {-1000, -1000, -1000}},
    {{5000, -100, 8000}, {1000, -1000, 5000}},
    {{5000, -100, 4000}, {-5000, -100, -5000}},
};
// One 16-byte script for the eye (0) and one for the focus (1) of each pair: 7 bytes to set the
// point, 6 for the glide and 3 of filler.
uint8_t g_glide[GLIDE_PAIRS][2][16];
bool g_glide_built;

void build_glide_pairs() {
    for (int32_t i = 0; i < GLIDE_PAIRS; i++) {
        // Pairs past the three given start where the second does.
        const glide_pair &p = GIVEN_PAIRS[i < 3 ? i : 1];
        for (int f = 0; f < 2; f++) {
            uint8_t *s = g_glide[i][f];
            const int16_t *v = f ? p.focus : p.eye;
            // The command that sets a point has a different code in the two kinds of script: 0xF9
            // for an eye, 0xFA for a focus.
            s[0] = f ? 0xFA : 0xF9;
            for (int k = 0; k < 3; k++)
                put_le16(s + 1 + 2 * k, uint16_t(v[k]));
            // 0xE2 starts the move, 0xF5 loads the wait counter, 0xF4 holds until it has run out,
            // and 0xFF then keeps the script where it is.
            const uint8_t tail[] = {0xE2, 60, 0xF5, 60, 0xF4, 0xFF};
            memcpy(s + 7, tail, sizeof tail);
            memset(s + 13, 0xFF, 3);
        }
    }
    g_glide_built = true;
}

camera_channel_row &row_of(int focus, int32_t channel) {
    return focus ? focus_rows[channel] : eye_rows[channel];
}

// Keeps the low 16 bits and does not saturate: 40000 becomes -25536. Row coordinates are 16-bit
// words, so a point beyond that range wraps round.
int16_t clamp16(int32_t v) {
    return int16_t(v);
}

} // namespace

// ---- the camera file

const char *camera_file_name(int32_t layout) {
    static const char *const names[9] = {"camdat0.bin", "camdat0.bin", "camdat1.bin",
                                         "camdat2.bin", "camdat2.bin", "camdat2.bin",
                                         "camdat2.bin", "camdat2.bin", "camdat0.bin"};
    // A layout outside 0-8 falls back to the first file.
    return layout >= 0 && layout < 9 ? names[layout] : names[0];
}

void camera_file_clear(void) {
    g_file.clear();
    memset(g_table, 0, sizeof g_table);
    memset(g_table_end, 0, sizeof g_table_end);
}

// The previous file is dropped before the new one is checked, so a rejected file leaves no
// numbered cameras at all. Returns 1 when the file was taken.
int32_t camera_file_set(const uint8_t *data, size_t size) {
    camera_file_clear();
    if (!data || size < 16 || size > CAMERA_FILE_MAX) {
        debug_printf("ERROR: CAMERA FILE OF %u BYTES IS NO CAMERA FILE\n", unsigned(size));
        return 0;
    }
    byte_reader in(data, size);
    size_t table[4];
    for (int i = 0; i < 4; i++) {
        const uint32_t address = in.u32();
        // The file stores absolute addresses, counted from CAMERA_FILE_BASE. The first 16 bytes
        // are the four table addresses themselves, so no table may begin inside them.
        if (address < CAMERA_FILE_BASE + 16 || address - CAMERA_FILE_BASE > size) {
            debug_printf("ERROR: CAMERA FILE TABLE %d AT 0x%08X LIES OUTSIDE THE FILE\n", i,
                         unsigned(address));
            return 0;
        }
        table[i] = address - CAMERA_FILE_BASE;
    }
    // A table runs to the next table after it, or to the end of the file.
    for (int i = 0; i < 4; i++) {
        // With tables at 16, 400, 700 and 800 in a file of 5000 bytes, the first ends at 400 and
        // the last at 5000. The tables may come in any order, which is why each is compared with
        // all the others.
        size_t end = size;
        for (int k = 0; k < 4; k++)
            if (table[k] > table[i] && table[k] < end) end = table[k];
        g_table[i] = table[i];
        g_table_end[i] = end;
    }
    // The second tables are indexed by channel alone, so they need one 4-byte entry for each
    // channel. The two main tables are checked on each lookup instead.
    for (int i = 2; i < 4; i++)
        if (g_table_end[i] - g_table[i] < 4u * CAMERA_CHANNELS) {
            debug_printf("ERROR: CAMERA FILE TABLE %d HOLDS FEWER THAN 3 SCRIPTS\n", i);
            camera_file_clear();
            return 0;
        }
    // Copied after the checks have passed; the caller's buffer is not needed afterwards.
    g_file.assign(data, data + size);
    return 1;
}

// Returns the first byte of a script, or null when there is none. The size for a file script runs
// to the end of the file, not to the end of the script, so it serves as a reading limit and not as
// a length.
const uint8_t *camera_script(int32_t camera, int32_t channel, int32_t focus, size_t *size) {
    if (!g_glide_built) build_glide_pairs();
    *size = 0;
    if (channel < 0 || channel >= CAMERA_CHANNELS) return nullptr;
    if (camera == CAMERA_HOLD) {
        *size = sizeof HOLD_SCRIPT;
        return HOLD_SCRIPT;
    }
    if (camera == CAMERA_GLIDE) {
        *size = 16;
        return g_glide[glide_camera_index < GLIDE_PAIRS ? glide_camera_index : 0][focus ? 1 : 0];
    }
    if (camera < CAMERA_SECOND) return nullptr;
    if (g_file.empty()) return nullptr;
    const int t = (camera == CAMERA_SECOND ? 2 : 0) + (focus ? 1 : 0);
    // Each camera has three consecutive entries, one a channel. Camera 59, channel 1 is entry 59 *
    // 3 + 1 = 178, which lies 712 bytes into its table.
    const size_t entry =
        g_table[t] + 4u * size_t(camera == CAMERA_SECOND ? channel : camera * 3 + channel);
    if (entry + 4 > g_table_end[t]) {
        debug_printf("ERROR: CAMERA %d IS NOT IN THE CAMERA FILE\n", int(camera));
        return nullptr;
    }
    const uint32_t address = le32(g_file.data() + entry);
    // Stricter than the check on the tables: an address equal to the end of the file is refused
    // here, since a script needs at least one byte.
    if (address < CAMERA_FILE_BASE + 16 || address - CAMERA_FILE_BASE >= g_file.size()) {
        debug_printf("ERROR: CAMERA %d SCRIPT AT 0x%08X LIES OUTSIDE THE CAMERA FILE\n",
                     int(camera), unsigned(address));
        return nullptr;
    }
    const size_t at = address - CAMERA_FILE_BASE;
    *size = g_file.size() - at;
    return g_file.data() + at;
}

// The block is four cameras of six 16-bit words, eye x, y, z and then focus x, y, z: 4 * 12 = 48
// bytes.
void set_scene_cameras(const uint8_t *block) {
    byte_reader in(block, 48);
    for (auto &c : scene_cameras) {
        for (auto &v : c.eye)
            v = in.i16();
        for (auto &v : c.focus)
            v = in.i16();
    }
}

// ---- move, follow and orbit tasks

namespace {

// The camera task words after the end word.
enum : int32_t {
    T_FRAMES = 0,
    T_TARGET = 1, // 3 words
    T_START = 4,  // 3 words
    T_CHANNEL = 7,
    T_STEP = 8, // 3 words
    T_TOTAL = 11,
    T_KIND = 12, // spare: bit 0 focus, bit 1 straight
    T_INDEX = 13,
};

// Views a slot's bytes as 16-bit words. The move, follow and orbit tasks each lay these words out
// differently, so a slot must be read with the layout of the task that was added to it.
int16_t *task_words(int32_t slot) {
    return reinterpret_cast<int16_t *>(camera_tasks.slot[slot].bytes);
}

void move_task(int32_t slot) {
    camera_task_slot &s = camera_tasks.slot[slot];
    int16_t *w = task_words(slot);
    const int focus = w[T_KIND] & 1;
    const int straight = (w[T_KIND] >> 1) & 1;
    camera_channel_row &row = row_of(focus, w[T_CHANNEL]);
    int16_t *point[3] = {&row.x, &row.y, &row.z};
    // word1 is 0 on a task's first run. The step and the total are worked out here because
    // T_FRAMES counts down from then on.
    if (s.word1 == 0) {
        s.word1 = 1;
        // A straight step is held in sixteenths of a unit. From 0 to 100 in 10 frames it is 101 *
        // 16 / 10 = 161, and the row goes 10, 20, 30 and so on, since the remainder is dropped
        // each frame.
        for (int k = 0; k < 3; k++)
            if (straight)
                w[T_STEP + k] =
                    clamp16(((w[T_TARGET + k] - w[T_START + k] + 1) * 16) / w[T_FRAMES]);
        w[T_INDEX] = 0;
        w[T_TOTAL] = w[T_FRAMES];
    }
    // The last frame writes the target itself, so rounding on the way does not leave the row
    // short. Setting word0 to -1 ends the task.
    if (w[T_FRAMES] <= 1) {
        for (int k = 0; k < 3; k++)
            *point[k] = w[T_TARGET + k];
        s.word0 = -1;
        return;
    }
    for (int k = 0; k < 3; k++) {
        // A straight move adds to the row as it now stands, so another write to the row shifts the
        // rest of the path. An eased move is worked out afresh from its stored start and overrides
        // such a write.
        if (straight)
            *point[k] = clamp16((*point[k] * 16 + w[T_STEP + k]) >> 4);
        else
            *point[k] =
                clamp16(camera_ease(w[T_START + k], w[T_TARGET + k], w[T_TOTAL], w[T_INDEX]));
    }
    w[T_INDEX]++;
    w[T_FRAMES]--;
}

// Starts a move of a row from where it stands to the target in n frames. A count of 0
// lands at once (there is no step to divide into).
void start_move(int focus, int32_t channel, const int32_t target[3], int32_t frames) {
    camera_channel_row &row = row_of(focus, channel);
    const camera_channel_row &r = row;
    // The two kinds of row keep this flag in different fields, because an eye row uses flag_a to
    // ask for turned offsets.
    const int straight = focus ? r.flag_a : r.flag_b;
    if (frames <= 0) {
        row.x = clamp16(target[0]);
        row.y = clamp16(target[1]);
        row.z = clamp16(target[2]);
        return;
    }
    const int16_t slot = add_camera_task(move_task);
    // With no free task slot the move is dropped and the row stays where it is.
    if (slot < 0) return;
    int16_t *w = task_words(slot);
    camera_tasks.slot[slot].word1 = 0;
    w[T_FRAMES] = int16_t(frames);
    const int16_t start[3] = {row.x, row.y, row.z};
    for (int k = 0; k < 3; k++) {
        w[T_TARGET + k] = clamp16(target[k]);
        w[T_START + k] = start[k];
    }
    w[T_CHANNEL] = int16_t(channel);
    w[T_KIND] = int16_t((focus ? 1 : 0) | (straight ? 2 : 0));
}

// The eye's offset near an actor: scaled by its camera scale words, and turned with its
// facing (or face angle) when the row asks.
void eye_offset(int32_t actor, int turn, int use_face_angle, int32_t off[3]) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    const battle_actor &a = battle_actors[actor];
    const actor_draw_state &d = actor_draw_states[actor];
    // A camera scale of 256 means 1. An actor scaled below 4096 gets half its camera scale, but
    // not less than 256: with 768, an offset of 1000 becomes 1500 instead of 3000.
    for (int k = 0; k < 3; k++) {
        int32_t scale = d.camera_scale[k];
        if (a.scale < 4096) scale = scale / 2 < 256 ? 256 : scale / 2;
        off[k] = (off[k] * scale) >> 8;
    }
    if (!turn) return;
    // The turn keeps the horizontal distance and adds the facing to the offset's own angle, in
    // units of 4096 to a full turn. The height, off[1], is left alone.
    const int32_t r = psx_sqrt(off[0] * off[0] + off[2] * off[2]);
    const int32_t angle =
        psx_ratan2(off[0], off[2]) + (use_face_angle ? d.face_angle : a.root.rot_y);
    off[0] = (psx_rsin(angle) * r) >> 12;
    off[2] = (psx_rcos(angle) * r) >> 12;
}

void focus_offset(int32_t actor, int32_t off[3]) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    const actor_draw_state &d = actor_draw_states[actor];
    // The height is added to the y offset, except that an actor with script_id 1 ignores a
    // positive one.
    if (!(battle_actors[actor].script_id == 1 && d.focus_height > 0)) off[1] += d.focus_height;
}

// Follow task words: actor, joint, offset, frames, channel, kind (bit 0 focus, bit 2 turn,
// bit 3 face angle).
void follow_task(int32_t slot) {
    camera_task_slot &s = camera_tasks.slot[slot];
    int16_t *w = task_words(slot);
    const int focus = w[7] & 1;
    // The offset is kept as the script gave it and scaled again each frame, so the point follows
    // changes in the actor's scale and facing as well as the joint's movement.
    int32_t off[3] = {w[2], w[3], w[4]};
    if (focus)
        focus_offset(w[0], off);
    else
        eye_offset(w[0], (w[7] >> 2) & 1, (w[7] >> 3) & 1, off);
    psx_vector p;
    actor_joint_point(w[0], w[1], &p);
    camera_channel_row &row = row_of(focus, w[6]);
    row.x = clamp16(p.x + off[0]);
    row.y = clamp16(p.y + off[1]);
    row.z = clamp16(p.z + off[2]);
    // Tested after the row is written: a count of 3 gives three updates, and a count of 0 still
    // gives one.
    if (w[5] <= 1) s.word0 = -1;
    w[5]--;
}

void orbit_task(int32_t slot) {
    camera_task_slot &s = camera_tasks.slot[slot];
    int16_t *w = task_words(slot);
    // da, r, a, dr, dy, n, channel
    w[2] = int16_t(w[2] + w[0]);
    camera_channel_row &row = eye_rows[w[6]];
    const camera_channel_row &f = focus_rows[w[6]];
    // The sine peaks at 4096 and the shift is 9, so the radius word counts in eights: a radius of
    // 100 puts the eye 800 units from the focus. The angle advances before this and the radius
    // after it, so the first frame uses the starting radius with the angle already stepped.
    row.x = clamp16(f.x + ((psx_rsin(w[2]) * w[1]) >> 9));
    row.z = clamp16(f.z + ((psx_rcos(w[2]) * w[1]) >> 9));
    row.y = int16_t(row.y + w[4]);
    w[1] = int16_t(w[1] + w[3]);
    if (--w[5] <= 0) s.word0 = -1;
}

// ---- the script step

struct script_reader {
    // The reads do not test the size. run_script first makes sure that the operand bytes listed
    // for the command lie within the script, so that listing has to cover what the command's
    // handler reads.
    const uint8_t *s;
    size_t size;
    size_t pos;
    int8_t b() { return int8_t(s[pos++]); }
    uint8_t u() { return s[pos++]; }
    int16_t w() {
        const int16_t v = int16_t(le16(s + pos));
        pos += 2;
        return v;
    }
};

// Starts a move to where the joint stands now plus the offset. The target is fixed at this moment;
// follow is the one that keeps tracking the joint.
void aim(int focus, int32_t channel, int32_t actor, int32_t joint, script_reader &r, int turn,
         int face) {
    int32_t off[3];
    for (auto &v : off)
        v = r.w();
    const int32_t frames = r.u();
    if (focus)
        focus_offset(actor, off);
    else
        eye_offset(actor, turn, face, off);
    psx_vector p;
    actor_joint_point(actor, joint, &p);
    int32_t target[3] = {p.x + off[0], p.y + off[1], p.z + off[2]};
    // Done after the offset and the joint are added, so the focus ends at height 0 whatever the
    // actor's pose.
    if (focus && focus_on_ground) target[1] = 0;
    start_move(focus, channel, target, frames);
}

// Like aim, but the row jumps to the point at once, so the command has no frame count.
void place(int focus, int32_t channel, int32_t actor, int32_t joint, script_reader &r, int turn,
           int face) {
    int32_t off[3];
    for (auto &v : off)
        v = r.w();
    if (focus)
        focus_offset(actor, off);
    else
        eye_offset(actor, turn, face, off);
    psx_vector p;
    actor_joint_point(actor, joint, &p);
    camera_channel_row &row = row_of(focus, channel);
    row.x = clamp16(p.x + off[0]);
    row.y = clamp16(p.y + off[1]);
    row.z = clamp16(p.z + off[2]);
}

void follow(int focus, int32_t channel, int32_t actor, int32_t joint, script_reader &r, int turn,
            int face) {
    int16_t off[3];
    for (auto &v : off)
        v = r.w();
    const int32_t frames = r.u();
    const int16_t slot = add_camera_task(follow_task);
    if (slot < 0) return;
    // The offset is stored unscaled because follow_task applies the actor's scale and turn on each
    // run.
    int16_t *w = task_words(slot);
    w[0] = int16_t(actor);
    w[1] = int16_t(joint);
    memcpy(w + 2, off, sizeof off);
    w[5] = int16_t(frames);
    w[6] = int16_t(channel);
    w[7] = int16_t((focus ? 1 : 0) | (turn ? 4 : 0) | (face ? 8 : 0));
}

int32_t damage_list_actor(int32_t n) {
    // The damage list belongs to the action playback; until it shows hits the target
    // stands in for every entry.
    (void)n;
    return action_target;
}

// Stands the eye near an actor at a distance taken from body sizes. The operands are a shift for
// the distance, an angle to add and a height above or below the focus.
void around(int32_t channel, int32_t actor, script_reader &r) {
    const int32_t s = r.b();
    const int32_t da = r.w();
    const int32_t dy = r.w();
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    const battle_actor &a = battle_actors[actor];
    auto size_term = [](int32_t i) {
        if (i < 0 || i >= SCENE_ACTORS) return 0;
        return (battle_actors[i].size * battle_actors[i].scale) >> 12;
    };
    // With rot_y and da both 0 the angle is 2048, half a turn: the sine is 0 and the cosine -4096,
    // so the eye lies at the actor's z minus the distance.
    const int32_t angle = 2048 - a.root.rot_y + da;
    // The distance is the sum of both actors' scaled sizes, shifted by s. Sizes of 300 and 200 at
    // scale 4096 give 500, which s = 1 makes 1000 and s = -1 makes 250.
    const int32_t r0 = size_term(actor) + size_term(camera_actor);
    camera_channel_row &row = eye_rows[channel];
    // A script's shift past the word's width saturates rather than wrapping.
    auto shift = [s](int32_t v) -> int32_t {
        if (s < 0) return v >> std::min(-s, 31);
        return int32_t(std::clamp<int64_t>(int64_t(v) * (int64_t(1) << std::min(s, 31)), INT32_MIN,
                                           INT32_MAX));
    };
    row.x = clamp16(a.root.tx - shift(psx_rsin(angle) * r0 / 4096));
    row.z = clamp16(a.root.tz + shift(psx_rcos(angle) * r0 / 4096));
    // The height comes from the focus row of the same channel, which is why the focus script runs
    // before the eye script in a step.
    row.y = clamp16(focus_rows[channel].y - dy);
}

void camera_point_move(int focus, int32_t channel, script_reader &r) {
    const int32_t k = r.b();
    const int32_t frames = r.u();
    const int32_t a = camera_actor;
    // A camera_actor past the actor table starts no move.
    if (a >= SCENE_ACTORS) return;
    // Each actor has two camera points, chosen by the first operand, with the eye in words 0-2 and
    // the focus in words 3-5. The actor's own height is added for the second point alone.
    const int16_t *pt = actor_draw_states[a].camera_points[k ? 1 : 0] + (focus ? 3 : 0);
    const battle_actor &b = battle_actors[a];
    int32_t target[3] = {pt[0] + b.root.tx, pt[1] + (k ? b.root.ty : 0), pt[2] + b.root.tz};
    start_move(focus, channel, target, frames);
}

// The commands that aim at, follow or are placed at an actor's joint: the actor from an
// operand (0), the acting actor (1) or camera_actor (2); offsets turned by the face angle.
enum : uint8_t { JOINT_AIM, JOINT_FOLLOW, JOINT_PLACE };
struct joint_command {
    uint16_t key; // the code, plus 0x100 for a focus command
    uint8_t what, who, face;
};
// A code can mean different things to the eye and the focus: 0xF8 starts an orbit in an eye
// script, while 0x1F8 places the focus at a joint. The 0x100 in the key keeps them apart.
constexpr joint_command JOINT_COMMANDS[] = {
    {0xE3, JOINT_AIM, 0, 0},     {0xE4, JOINT_AIM, 1, 0},     {0xE5, JOINT_AIM, 2, 1},
    {0xE7, JOINT_FOLLOW, 1, 0},  {0xE9, JOINT_FOLLOW, 2, 1},  {0xEB, JOINT_FOLLOW, 0, 0},
    {0xEF, JOINT_PLACE, 0, 0},   {0xF0, JOINT_PLACE, 1, 0},   {0xF7, JOINT_PLACE, 2, 1},
    {0x1E3, JOINT_AIM, 0, 0},    {0x1E4, JOINT_AIM, 1, 0},    {0x1E5, JOINT_AIM, 2, 0},
    {0x1E8, JOINT_FOLLOW, 1, 0}, {0x1EA, JOINT_FOLLOW, 2, 0}, {0x1EC, JOINT_FOLLOW, 0, 0},
    {0x1F0, JOINT_PLACE, 0, 0},  {0x1F9, JOINT_PLACE, 1, 0},  {0x1F8, JOINT_PLACE, 2, 0},
};

const joint_command *find_joint_command(uint16_t key) {
    for (const joint_command &c : JOINT_COMMANDS)
        if (c.key == key) return &c;
    return nullptr;
}

// One step of one script; returns when the step ends.
void run_script(int focus, int32_t camera, int32_t channel) {
    camera_channel_row &row = row_of(focus, channel);
    // A position of 255 is the mark for a fresh start that set_up_action_camera leaves. The
    // coordinates are not cleared, so a script that moves first starts from where the row last
    // stood.
    if (row.pos == 255) {
        row.pos = 0;
        row.wait = 0;
        row.flag_a = 0;
        row.flag_b = 0;
        if (focus) focus_on_ground = 0;
    }
    size_t size = 0;
    const uint8_t *s = camera_script(camera, channel, focus, &size);
    // Without a script the row simply keeps its point.
    if (!s) return;
    // A script that restarts itself without a wait must not hold the frame.
    for (int guard = 0; guard < 256; guard++) {
        if (row.pos >= size) return;
        const uint8_t code = s[row.pos];
        const camera_op *op = camera_find_op(focus, code);
        // An unknown byte is passed over and ends this step, so a run of such bytes costs one
        // frame each.
        if (!op) {
            row.pos++;
            return;
        }
        // A command cut off by the end of the script is not run, and the position stays on it, so
        // the script goes no further.
        if (row.pos + 1 + size_t(camera_operand_bytes(op)) > size) return;
        script_reader r{s, size, size_t(row.pos) + 1};
        const uint16_t here = row.pos;
        // The position moves on by the listed operand length, not by what the handler reads. A
        // handler that returns early, for a full task pool or a bad actor, therefore leaves the
        // script in step.
        row.pos = uint16_t(r.pos + camera_operand_bytes(op));
        const int turn = focus ? 0 : row.flag_a;
        if (const joint_command *jc = find_joint_command(focus ? 0x100 | code : code)) {
            // The operands are read in script order, the actor byte first when there is one and
            // then the joint. The helpers below go on reading from the same reader.
            const int32_t actor = jc->who == 0   ? r.b()
                                  : jc->who == 1 ? acting_actor
                                                 : int32_t(camera_actor);
            const int32_t joint = r.b();
            const int face = focus ? 0 : jc->face;
            if (jc->what == JOINT_AIM) aim(focus, channel, actor, joint, r, turn, face);
            if (jc->what == JOINT_FOLLOW) follow(focus, channel, actor, joint, r, turn, face);
            if (jc->what == JOINT_PLACE) {
                place(focus, channel, actor, joint, r, turn, face);
                // Placing a point ends the step, so the commands after it wait for the next frame.
                // Aiming and following carry straight on.
                return;
            }
            continue;
        }
        switch (focus ? 0x100 | code : code) {
        case 0xD5:
            play_sound_centre(uint16_t(r.w()));
            break;
        case 0xD6:
            play_sound_centre(268);
            break;
        case 0xD7:
            r.pos += 2;
            break; // the scene bytes belong to the action playback
        case 0xD8: {
            const int32_t n = r.u(), j = r.b();
            aim(0, channel, damage_list_actor(n), j, r, turn, 1);
            break;
        }
        case 0x1D8: {
            const int32_t n = r.u(), j = r.b();
            // Set before the aim so that it already applies to this one. It stays on for later
            // focus aims until a focus script starts afresh.
            focus_on_ground = 1;
            aim(1, channel, damage_list_actor(n), j, r, 0, 0);
            break;
        }
        case 0xD9:
            // Takes over the point now on show, so that a following move sets off from the current
            // view without a jump.
            row.x = battle_camera.eye.x, row.y = battle_camera.eye.y, row.z = battle_camera.eye.z;
            break;
        case 0x1D9:
            row.x = battle_camera.focus.x, row.y = battle_camera.focus.y,
            row.z = battle_camera.focus.z;
            break;
        case 0xDA:
            row.flag_b = 0;
            break;
        case 0xDB:
            row.flag_b = 1;
            break;
        case 0xDC:
            row.flag_a = 1;
            break;
        case 0x1DB:
            row.flag_a = 0;
            break;
        case 0x1DC:
            row.flag_a = 1;
            break;
        case 0xDD:
        case 0x1DD:
            // The mask keeps the index within the four scene cameras.
            scene_camera_index = r.u() & 3;
            break;
        case 0xDE:
        case 0x1DE:
            if (r.b()) camera_actor = 3;
            break;
        case 0xDF:
        case 0x1DF:
            camera_actor = ACTOR_TARGETS;
            break;
        case 0xE0:
        case 0x1E0:
            camera_point_move(focus, channel, r);
            break;
        case 0xE1:
        case 0x1E1: {
            const int16_t *p = focus ? scene_cameras[scene_camera_index].focus
                                     : scene_cameras[scene_camera_index].eye;
            row.x = p[0], row.y = p[1], row.z = p[2];
            break;
        }
        case 0xE2:
        case 0x1E2: {
            const int16_t *p = focus ? scene_cameras[scene_camera_index].focus
                                     : scene_cameras[scene_camera_index].eye;
            const int32_t target[3] = {p[0], p[1], p[2]};
            // The frame count follows the code directly, as the target comes from the scene camera
            // and not from operands.
            start_move(focus, channel, target, r.u());
            break;
        }
        case 0xE6:
        case 0x1E6: {
            int32_t target[3];
            for (auto &v : target)
                v = r.w();
            start_move(focus, channel, target, r.u());
            break;
        }
        case 0xF1:
            row.flag_a = 0;
            break;
        case 0xF2:
            around(channel, acting_actor, r);
            break;
        case 0xF3:
            around(channel, camera_actor, r);
            break;
        case 0xF4:
        case 0x1F4:
            // The script stays on this command while the counter runs down. After a wait of 2,
            // this step and the next one end here, and the third goes on. The tasks keep moving
            // the row meanwhile.
            if (row.wait) {
                row.wait--;
                row.pos = here;
                return;
            }
            break;
        case 0xF5:
        case 0x1F5:
            row.wait = r.u();
            break;
        case 0xF8: {
            const int16_t slot = add_camera_task(orbit_task);
            if (slot < 0) break;
            int16_t *w = task_words(slot);
            // The words arrive in the order orbit_task uses: angle step, radius, angle, radius
            // step, height step and frame count.
            for (int k = 0; k < 6; k++)
                w[k] = r.w();
            w[6] = int16_t(channel);
            break;
        }
        case 0xF9:
        case 0x1FA:
            // Sets the point without ending the step, so a glide that follows in the same script
            // starts from it in the same frame.
            row.x = r.w();
            row.y = r.w();
            row.z = r.w();
            break;
        case 0xFE:
        case 0x1FE:
            // Restarts the script when the next byte is 0xC0 and no wait is left. The position
            // becomes 0 and not 255, so the row's flags survive the restart.
            if (row.wait == 0 && row.pos < size && s[row.pos] == 0xC0) row.pos = 0;
            break;
        case 0xFF:
        case 0x1FF:
            // The position is put back on this command, so later frames stop here as well until
            // the camera is set up again.
            row.pos = here;
            return;
        default:
            break;
        }
    }
}

} // namespace

void step_camera_scripts(int32_t camera, int32_t action_id) {
    (void)action_id;
    if (camera_lock) return;
    for (int32_t channel = 0; channel < CAMERA_CHANNELS; channel++) {
        // The focus goes first because the eye's around commands read the focus row. The tasks run
        // after the scripts, so a move started in this step also makes its first step now.
        run_script(1, camera, channel);
        run_script(0, camera, channel);
    }
    run_camera_tasks();
}

void set_up_action_camera(int32_t camera, uint32_t frame_counter) {
    // An id of -4 restarts the camera that is already set.
    if (camera != -4) action_camera_id = int16_t(camera);
    camera_lock = 0;
    for (int i = 0; i < 4; i++) {
        eye_rows[i].pos = 255;
        focus_rows[i].pos = 255;
    }
    // Tasks left over from the last camera would otherwise go on writing to the rows.
    reset_camera_tasks();
    // The frame counter serves as a cheap choice of channel: 10 & 3 gives channel 2, while 11 & 3
    // gives 3, which keeps the previous choice.
    if ((frame_counter & 3) != 3) camera_variant = uint8_t(frame_counter & 3);
}

// ---- the live camera

namespace {

void use_row(int32_t r) {
    battle_camera.eye = {eye_rows[r].x, eye_rows[r].y, eye_rows[r].z, 0};
    battle_camera.focus = {focus_rows[r].x, focus_rows[r].y, focus_rows[r].z, 0};
}

void use_scene_camera() {
    const scene_camera &c = scene_cameras[scene_camera_index & 3];
    battle_camera.eye = {c.eye[0], c.eye[1], c.eye[2], 0};
    battle_camera.focus = {c.focus[0], c.focus[1], c.focus[2], 0};
}

void return_to_scene_camera() {
    camera_channel_row &e = eye_rows[CAMERA_RETURN_ROW];
    camera_channel_row &f = focus_rows[CAMERA_RETURN_ROW];
    // The return row is loaded from the live camera each time, so the glide sets off from whatever
    // was last shown.
    e.x = battle_camera.eye.x, e.y = battle_camera.eye.y, e.z = battle_camera.eye.z;
    f.x = battle_camera.focus.x, f.y = battle_camera.focus.y, f.z = battle_camera.focus.z;
    if (camera_returning) {
        const scene_camera &c = scene_cameras[scene_camera_index & 3];
        int16_t *p[6] = {&e.x, &e.y, &e.z, &f.x, &f.y, &f.z};
        const int16_t goal[6] = {c.eye[0], c.eye[1], c.eye[2], c.focus[0], c.focus[1], c.focus[2]};
        int moved = 0;
        for (int k = 0; k < 6; k++) {
            // Half the remaining distance is covered each frame, rounded towards zero: 100 away
            // becomes 50, 25, 13, 7, 4, 2 and 1. The last unit is never covered, so a coordinate
            // can come to rest one short of the goal.
            const int32_t half = (goal[k] - *p[k]) / 2;
            if (half) moved = 1;
            *p[k] = int16_t(*p[k] + half);
        }
        // From here on the view stands still, even if another scene camera is chosen, until
        // use_channel sets the flag again.
        if (!moved) camera_returning = 0;
    }
    use_row(CAMERA_RETURN_ROW);
}

void use_channel() {
    // Sets the flag so that the next return to the scene camera glides from this channel's view.
    camera_returning = 1;
    use_row(camera_variant < CAMERA_CHANNELS ? camera_variant : 0);
}

} // namespace

// Decides once per call what battle_camera shows; the first matching case wins, and while an
// effect is busy the camera is left untouched. The rows must have been stepped before, since this
// just copies them.
void select_action_camera(int32_t camera, int32_t stage_id) {
    if (stage_id == 78) camera_option = 0;
    // A large effect drives the camera itself until it is done.
    if (effect_busy) return;
    // Once the victory check has run, the victory camera's channel plays to the end,
    // whether or not an action is under way.
    if (end_markers[0] == END_MARKER_DONE) {
        if (camera_option == 1)
            use_scene_camera();
        else
            use_channel();
        return;
    }
    // While the player picks a target with the pointer shown, the view goes back to the
    // scene camera, whatever the action's camera does.
    if (gauge_active_window == 0 && !cursor_hidden) {
        return_to_scene_camera();
        return;
    }
    // The glide camera shows its channel whatever camera_option and scene_ready say.
    if (camera == CAMERA_GLIDE) {
        use_channel();
    } else if (camera == CAMERA_HOLD) {
        if (camera_option == 1)
            use_scene_camera();
        else
            return_to_scene_camera();
    } else if (camera_option == 1) {
        // With camera_option at 1, these cameras still show their channel, provided scene_ready is
        // not 1; other ids get the fixed scene camera.
        static const int16_t channel_cameras[] = {59, 60, 69, 89, 109, 119, 203};
        bool listed = false;
        for (int16_t c : channel_cameras)
            listed = listed || c == camera;
        if (!listed)
            use_scene_camera();
        else if (scene_ready == 1)
            return_to_scene_camera();
        else
            use_channel();
    } else if (scene_ready == 1) {
        // Stage 78 stays on the channel even when the scene is ready, where other stages ease back
        // to the scene camera.
        if (stage_id == 78)
            use_channel();
        else
            return_to_scene_camera();
    } else {
        use_channel();
    }
}

int32_t camera_ease(int32_t a, int32_t b, int32_t total, int32_t i) {
    if (total <= 0) return b;
    // The angle runs from half a turn to a full one, so the cosine plus 4096 goes from 0 to 8192
    // with a slow start and end. From 0 to 1000 over 10 frames, frame 5 has a cosine of 0 and
    // gives 4096 * 1000 / 8192 = 500.
    return a + ((psx_rcos(i * 2048 / total + 2048) + 4096) * (b - a)) / 8192;
}

// ---- view matrices

namespace {

void look_at(psx_matrix *out, const psx_svector *eye, const psx_svector *target,
             const psx_vector *up, int negate) {
    psx_vector d = {target->x - eye->x, target->y - eye->y, target->z - eye->z};
    psx_vector z, x, y, t;
    psx_vector_normal(&d, &z);
    // Looking straight along the up vector leaves no side axis: nudge it.
    if (z.z == up->z) z.z += 1;
    // The side axis is made from the view direction and up, and the third axis from the view
    // direction and the side. That keeps the three at right angles even when up is not square to
    // the view.
    psx_outer_product12(&z, up, &t);
    psx_vector_normal(&t, &x);
    psx_outer_product12(&z, &x, &t);
    psx_vector_normal(&t, &y);
    const psx_vector rows[3] = {x, y, z};
    for (int r = 0; r < 3; r++) {
        out->m[r][0] = int16_t(rows[r].x);
        out->m[r][1] = int16_t(rows[r].y);
        out->m[r][2] = int16_t(rows[r].z);
    }
    psx_vector e = {eye->x, eye->y, eye->z}, p;
    // The rotation part must be complete by now, as the eye is turned by it. With the result
    // negated, the matrix carries the eye position to the origin.
    scene_rotate(out, &e, &p);
    out->t[0] = negate ? -p.x : p.x;
    out->t[1] = negate ? -p.y : p.y;
    out->t[2] = negate ? -p.z : p.z;
}

} // namespace

void build_look_at_matrix(psx_matrix *out, const psx_svector *eye, const psx_svector *target,
                          const psx_vector *up) {
    look_at(out, eye, target, up, 1);
}

// The camera's other matrix builders: nothing in the battle calls them.
void build_look_at_matrix_plain(psx_matrix *out, const psx_svector *eye, const psx_svector *target,
                                const psx_vector *up) {
    look_at(out, eye, target, up, 0);
}

void build_view_from_angles(psx_matrix *out, const psx_svector *eye, const psx_svector *angles) {
    // The rotation comes straight from the angles; the translation is then found as in the look-at
    // matrix, by turning the eye and negating it.
    psx_rot_matrix(angles, out);
    psx_vector e = {eye->x, eye->y, eye->z}, p;
    scene_rotate(out, &e, &p);
    out->t[0] = -p.x;
    out->t[1] = -p.y;
    out->t[2] = -p.z;
}

void scene_rotate(const psx_matrix *m, const psx_vector *v, psx_vector *out) {
    // The sums are 64-bit because coordinates times 4096-scaled entries can pass 32 bits. The
    // input is read in full before the output is written, so both may be the same vector.
    const int64_t in[3] = {v->x, v->y, v->z};
    int32_t r[3];
    for (int i = 0; i < 3; i++)
        r[i] = int32_t((m->m[i][0] * in[0] + m->m[i][1] * in[1] + m->m[i][2] * in[2]) >> 12);
    *out = {r[0], r[1], r[2]};
}

void scene_mul_rotation(const psx_matrix *a, const psx_matrix *b, psx_matrix *out) {
    // The product is built in a local matrix, so out may be a or b. Its translation is left as it
    // was.
    psx_matrix r;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r.m[i][j] =
                int16_t((int32_t(a->m[i][0]) * b->m[0][j] + int32_t(a->m[i][1]) * b->m[1][j] +
                         int32_t(a->m[i][2]) * b->m[2][j]) >>
                        12);
    memcpy(out->m, r.m, sizeof r.m);
}

// Built with the camera's matrix routines; nothing in the battle calls it.
void copy_psx_matrix(psx_matrix *out, const psx_matrix *in) {
    memcpy(out->m, in->m, sizeof out->m);
    memcpy(out->t, in->t, sizeof out->t);
}

// For the tests: the scene start sets each of these itself.
void reset_battle_camera(void) {
    memset(eye_rows, 0, sizeof eye_rows);
    memset(focus_rows, 0, sizeof focus_rows);
    memset(&battle_camera, 0, sizeof battle_camera);
    camera_variant = 0;
    // Starts at 1 so that the first return eases towards the scene camera. camera_actor,
    // camera_option, scene_ready, the glide index, the loaded file and running tasks are not
    // touched here.
    camera_returning = 1;
    scene_camera_index = 0;
    camera_lock = 0;
    focus_on_ground = 0;
    action_camera_id = CAMERA_GLIDE;
}
