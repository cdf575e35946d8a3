// The sample battle's models in the battle archive (slot 2) under its four-letter names:
// a plain stage (0) and a stage whose props spin (1); the Cave Rat (enemy model 100) and
// the Hex Moth (101) with the lantern it carries as its extra part; the party's figures,
// one set for every party model file, jointed (hips, body, head, arms and legs on bones of
// their own) with idle, ready, attack, hurt and fall animations and a sword and a staff to
// hold; and the shadow and target marker of the battle data folder.
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "battle_model_writer.h"
#include "lmd_writer.h"
#include "sample.h"
#include "tool_file.h"

namespace {

// Rotations in 4096ths of a turn.
int16_t turn(double degrees) {
    return int16_t(std::lround(degrees * 4096.0 / 360.0));
}

enum : int { IDLE, READY, ATTACK, HURT, FALL, ANIM_COUNT };

// One frame's pose: the root's height and forward step, the root's lean and, per bone, x,
// y and z angles in degrees.
struct pose {
    double height, forward, lean;
    std::vector<std::array<double, 3>> bones;
};
using pose_fn = pose (*)(int anim, double t); // t: 0..1 over the animation

int encode_anim(int bones, int anim, int frames, pose_fn fn, amp_pack_entry *out,
                std::string *error) {
    amp_writer_anim a;
    for (int f = 0; f < frames; f++) {
        const pose p = fn(anim, frames > 1 ? double(f) / (frames - 1) : 0.0);
        amp_writer_frame frame{};
        // Heights are stored as the console keeps them: negative y is up.
        frame.translation[1] = int16_t(-std::lround(p.height));
        frame.translation[2] = int16_t(std::lround(p.forward));
        frame.rotations.push_back({turn(90.0 + p.lean), 0, 0});
        for (int b = 0; b < bones; b++) {
            const std::array<double, 3> r =
                size_t(b) < p.bones.size() ? p.bones[size_t(b)] : std::array<double, 3>{};
            frame.rotations.push_back({turn(r[0]), turn(r[1]), turn(r[2])});
        }
        a.frames.push_back(frame);
    }
    return amp_pack_entry_of(a, out, error);
}

// ---- the party's figure

enum { HIPS, BODY, HEAD, ARM_L, ARM_R, LEG_L, LEG_R, FIGURE_BONES };
constexpr float HIP = 110.0f, TORSO = 100.0f, ARM = 90.0f;

pose figure_pose(int anim, double t) {
    const double s = std::sin(2.0 * 3.14159265 * t);
    pose p{HIP, 0.0, 0.0, std::vector<std::array<double, 3>>(FIGURE_BONES)};
    switch (anim) {
    case IDLE:
        p.height = HIP + 3.0 * s;
        p.bones[ARM_L][0] = 6.0 * s;
        p.bones[ARM_R][0] = -6.0 * s;
        break;
    case READY:
        p.lean = 10.0;
        p.bones[ARM_L][0] = -50.0;
        p.bones[ARM_R][0] = -50.0;
        p.bones[LEG_L][0] = -15.0;
        p.bones[LEG_R][0] = 15.0;
        break;
    case ATTACK:
        p.forward = 300.0 * std::sin(3.14159265 * t);
        p.bones[ARM_R][0] = -150.0 * std::sin(3.14159265 * t);
        p.bones[LEG_L][0] = -30.0 * s;
        p.bones[LEG_R][0] = 30.0 * s;
        break;
    case HURT:
        p.lean = -25.0 * std::sin(3.14159265 * t);
        p.bones[HEAD][0] = -20.0 * std::sin(3.14159265 * t);
        p.bones[ARM_L][0] = 30.0 * std::sin(3.14159265 * t);
        p.bones[ARM_R][0] = 30.0 * std::sin(3.14159265 * t);
        break;
    default: // fall: over onto the back
        p.lean = -85.0 * t;
        p.height = HIP - (HIP - 25.0) * t;
        p.bones[LEG_L][0] = -20.0 * t;
        p.bones[LEG_R][0] = -20.0 * t;
        break;
    }
    return p;
}

struct figure_colours {
    uint8_t skin[3], hair[3], tunic[3], arms[3], legs[3];
};

battle_box box(float x0, float x1, float y0, float y1, float z0, float z1, const uint8_t (&c)[3]) {
    return {{x0, y0, z0}, {x1, y1, z1}, {c[0], c[1], c[2]}};
}

// The five animations, a frame count each.
const int FRAMES[ANIM_COUNT] = {16, 8, 14, 8, 10};

// The body animations; with `body_anims` the list is filled up to that many with idle ones,
// so that the weapon or extra part animations that follow line up with the body's.
int add_anims(int bones, pose_fn fn, battle_model_set *set, std::string *error,
              int body_anims = ANIM_COUNT) {
    for (int a = 0; a < body_anims; a++) {
        amp_pack_entry e;
        const int anim = a < ANIM_COUNT ? a : IDLE;
        if (!encode_anim(bones, anim, FRAMES[anim], fn, &e, error)) return 0;
        set->anims.push_back(e);
    }
    return 1;
}

// One animation per body animation for a part held at `at` (x, height above the root,
// forward) that follows the root's height, step and lean: the weapon's or extra part's.
int add_part_anims(const std::array<double, 3> &at, pose_fn fn, battle_model_set *set,
                   std::string *error) {
    for (int anim = 0; anim < ANIM_COUNT; anim++) {
        amp_writer_anim a;
        for (int f = 0; f < FRAMES[anim]; f++) {
            const pose p = fn(anim, FRAMES[anim] > 1 ? double(f) / (FRAMES[anim] - 1) : 0.0);
            amp_writer_frame frame{};
            frame.translation[0] = int16_t(std::lround(at[0]));
            frame.translation[1] = int16_t(-std::lround(p.height + at[1]));
            frame.translation[2] = int16_t(std::lround(p.forward + at[2]));
            frame.rotations.push_back({turn(90.0 + p.lean), 0, 0});
            a.frames.push_back(frame);
        }
        amp_pack_entry e;
        if (!amp_pack_entry_of(a, &e, error)) return 0;
        set->anims.push_back(e);
        set->weapon_anim_count++;
    }
    return 1;
}

// The scripts: each animation then back to idle, the idle one first; then the actions.
// An attack faces its target, steps up to it, names itself, strikes (the hit lands 8
// frames into the swing), steps back home and faces front again. The enemies' hurt script
// (their reaction 1) checks for their fall.
constexpr int ENEMY_ATTACK_SCRIPT = 8;
constexpr size_t LIMIT_SCRIPT_FIRST = 60, LIMIT_SCRIPT_END = 73;
std::vector<std::vector<uint8_t>> scripts(bool enemy, bool limits = false) {
    std::vector<std::vector<uint8_t>> out;
    for (uint8_t a = 0; a < ANIM_COUNT; a++)
        out.push_back({a, 0xEE});
    const std::vector<uint8_t> attack = {0xFC, 0xD1, 150,  0,    0,    0,      6,    0xF4,
                                         6,    0xF3, 0xEA, 0xF7, 8,    ATTACK, 0xA8, 0,
                                         6,    0xF4, 6,    0xF3, 0xF9, 0xEE};
    if (enemy) {
        out[1] = {HURT, 0xF6, 0xEE};
        out.resize(SAMPLE_ENEMY_MAGIC_SCRIPT + 1, out[0]);
        out[ENEMY_ATTACK_SCRIPT] = attack;
        // Magic as the battle's own script 52 plays it, named as its effect starts.
        out[SAMPLE_ENEMY_MAGIC_SCRIPT] = {0xE8, 0xC9, 0xF4, 1, 0xF3, 0xCA, 0xEC, 0xEA, 0xEE};
        return out;
    }
    out.resize(36, out[0]);
    for (int hurt : {5, 6, 7, 15, 18})
        out[size_t(hurt)] = {HURT, 0xEE};
    out[20] = out[21] = attack;
    // Magic preloads its effect, waits for the loading thread, names itself and starts it.
    out[29] = out[30] = {0xE8, 0xC9, 0xF4, 1, 0xF3, 0xCA, 0xEA, READY, 0xEC, 0xF4, 10, 0xF3, 0xEE};
    // A summon the same way: its sequence takes the stage from there.
    out[31] = out[29];
    // Items on members (32) and on enemies (33) play their effects the same way, which
    // lands their hits; 34 and 35: named, the hits at once, a short ready pose.
    out[32] = out[33] = {0xE8, 0xC9, 0xF4, 1, 0xF3, 0xCA, 0xEA, READY, 0xEB, 0xF4, 10, 0xF3, 0xEE};
    out[34] = out[35] = {0xEA, 0xF7, 4, READY, 0xF4, 4, 0xF3, 0xEE};
    // Limits (60 on, by the entry's place in the member's list) play their effects as
    // magic does. The reels' member keeps the first script there: its techniques, which
    // chain on the same scripts, land as they always have.
    if (!limits) return out;
    out.resize(LIMIT_SCRIPT_END, out[0]);
    for (size_t i = LIMIT_SCRIPT_FIRST; i < LIMIT_SCRIPT_END; i++)
        out[i] = out[29];
    return out;
}

// The multi-hit limits' scripts of party member `member`, the figure's character (end of
// file).
void add_limit_hit_scripts(int member, std::vector<std::vector<uint8_t>> *scripts);
// The bones the multi-hit limits' forms hang from, added to member `member`'s figure after
// its own (end of file); the pose that animates them, or the figure's own pose when the
// member strikes no such limit.
pose_fn add_limit_user_bones(int member, battle_model_set *set);

// A party model's weapon animations follow 52 body animations, an enemy's extra part's 16.
constexpr int PARTY_BODY_ANIMS = 52, ENEMY_BODY_ANIMS = 16;
// Header flag: the model has a second pass (a weapon or an extra part).
constexpr uint8_t SECOND_PASS = 0x80;

int figure_set(const figure_colours &c, int16_t model_word, bool limit_scripts,
               battle_model_set *set, std::string *error) {
    set->kind = 2;
    battle_model_header h;
    h.model_word = model_word;
    h.flags = SECOND_PASS;
    h.size = 180;
    h.shadow_scale_x = h.shadow_scale_z = 4096;
    h.height = int16_t(-(HIP + TORSO + 80));
    h.height_b = h.height;
    h.height_c = int16_t(h.height - 100);
    h.joints[0] = BODY;
    h.joints[1] = ARM_R;
    h.joints[2] = ARM_L;
    h.joints[3] = HEAD;
    h.scripts = scripts(false, limit_scripts);
    if (limit_scripts) add_limit_hit_scripts(model_word, &h.scripts);
    set->header = battle_model_header_bytes(h);
    const std::vector<std::vector<battle_box>> parts = {
        {},
        {box(-36, 36, -22, 22, -8, TORSO, c.tunic)},
        {box(-24, 24, -24, 24, 4, 56, c.skin), box(-26, 26, -26, 12, 44, 62, c.hair)},
        {box(38, 58, -11, 11, -ARM, 4, c.arms)},
        {box(-58, -38, -11, 11, -ARM, 4, c.arms)},
        {box(5, 32, -14, 14, -HIP, 0, c.legs)},
        {box(-32, -5, -14, 14, -HIP, 0, c.legs)},
    };
    const int parents[FIGURE_BONES] = {-1, HIPS, BODY, BODY, BODY, HIPS, HIPS};
    for (int b = 0; b < FIGURE_BONES; b++) {
        battle_set_bone bone;
        bone.parent = parents[b];
        bone.length = b == BODY ? TORSO : 0.0f;
        if (!parts[size_t(b)].empty() && !battle_box_part(parts[size_t(b)], &bone.part, error))
            return 0;
        set->bones.push_back(bone);
    }
    const pose_fn body_pose = limit_scripts ? add_limit_user_bones(model_word, set) : figure_pose;
    // The weapon table: 0 a sword, 1 a staff (the kernel's weapon records choose), held
    // upright in the right hand; the second pass draws them.
    const uint8_t steel[3] = {190, 190, 210}, wood[3] = {150, 95, 40};
    for (const battle_box &weapon :
         {box(-5, 5, -5, 5, -20, 130, steel), box(-6, 6, -6, 6, -110, 190, wood)}) {
        set->weapons.emplace_back();
        if (!battle_box_part({weapon}, &set->weapons.back(), error)) return 0;
    }
    return add_anims(int(set->bones.size()), body_pose, set, error, PARTY_BODY_ANIMS) &&
           add_part_anims({-48.0, 10.0, 22.0}, figure_pose, set, error);
}

// ---- the enemies

enum { RAT_BODY, RAT_HEAD, RAT_TAIL, RAT_LEGS_F, RAT_LEGS_B, RAT_BONES };

pose rat_pose(int anim, double t) {
    const double s = std::sin(2.0 * 3.14159265 * t);
    pose p{40.0, 0.0, -90.0, std::vector<std::array<double, 3>>(RAT_BONES)};
    p.bones[RAT_TAIL][1] = 20.0 * s;
    switch (anim) {
    case IDLE:
        p.bones[RAT_HEAD][0] = 8.0 * s;
        break;
    case READY:
        p.bones[RAT_HEAD][0] = -15.0;
        break;
    case ATTACK:
        p.forward = 250.0 * std::sin(3.14159265 * t);
        p.bones[RAT_HEAD][0] = 30.0 * std::sin(3.14159265 * t);
        p.bones[RAT_LEGS_F][0] = 25.0 * s;
        p.bones[RAT_LEGS_B][0] = -25.0 * s;
        break;
    case HURT:
        p.lean = -90.0 - 20.0 * std::sin(3.14159265 * t);
        break;
    default:
        p.bones[RAT_BODY][2] = 90.0 * t;
        p.height = 40.0 - 20.0 * t;
        break;
    }
    return p;
}

enum { MOTH_BODY, MOTH_WING_L, MOTH_WING_R, MOTH_BONES };

pose moth_pose(int anim, double t) {
    const double flap = std::sin(4.0 * 3.14159265 * t);
    pose p{420.0 + 30.0 * std::sin(2.0 * 3.14159265 * t), 0.0, 0.0,
           std::vector<std::array<double, 3>>(MOTH_BONES)};
    p.bones[MOTH_WING_L][1] = 40.0 * flap;
    p.bones[MOTH_WING_R][1] = -40.0 * flap;
    if (anim == ATTACK) p.forward = 280.0 * std::sin(3.14159265 * t);
    if (anim == HURT) p.lean = 30.0 * std::sin(3.14159265 * t);
    if (anim == FALL) {
        p.height = 420.0 * (1.0 - t);
        p.lean = -80.0 * t;
    }
    return p;
}

int enemy_set(int which, battle_model_set *set, std::string *error) {
    set->kind = 0;
    battle_model_header h;
    h.scripts = scripts(true);
    h.shadow_scale_x = h.shadow_scale_z = which == 0 ? 4096 : 3000;
    std::vector<std::vector<battle_box>> parts;
    std::vector<int> parents;
    std::vector<float> lengths;
    if (which == 1) h.flags = SECOND_PASS;
    if (which == 0) {
        const uint8_t fur[3] = {130, 110, 90}, dark[3] = {80, 60, 50}, pink[3] = {220, 150, 160};
        h.size = 160;
        h.height = h.height_b = -200;
        h.joints[0] = RAT_HEAD;
        parts = {{box(-40, 40, -35, 35, -90, 90, fur)},
                 {box(-28, 28, -26, 26, 0, 60, fur), box(-8, 8, -8, 8, 60, 78, pink)},
                 {box(-5, 5, -5, 5, -120, 0, pink)},
                 {box(-38, -22, -10, 10, -40, 0, dark), box(22, 38, -10, 10, -40, 0, dark)},
                 {box(-38, -22, -10, 10, -40, 0, dark), box(22, 38, -10, 10, -40, 0, dark)}};
        parents = {-1, RAT_BODY, RAT_BODY, RAT_BODY, RAT_BODY};
        lengths = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    } else {
        // 1 the moth; 2 the summoned wyrm, the moth's shape four times over and golden.
        const bool wyrm = which == 2;
        const float k = wyrm ? 4.0f : 1.0f;
        const uint8_t moth_body[3] = {90, 60, 120}, moth_wing[3] = {200, 120, 230};
        const uint8_t gold_body[3] = {170, 110, 30}, gold_wing[3] = {250, 200, 60};
        const uint8_t(&body)[3] = wyrm ? gold_body : moth_body;
        const uint8_t(&wing)[3] = wyrm ? gold_wing : moth_wing;
        h.size = int16_t(140 * k);
        h.height = h.height_b = -520;
        h.joints[0] = MOTH_BODY;
        parts = {{box(-16 * k, 16 * k, -16 * k, 16 * k, -40 * k, 60 * k, body)},
                 {box(0, 150 * k, -2 * k, 2 * k, -50 * k, 70 * k, wing)},
                 {box(-150 * k, 0, -2 * k, 2 * k, -50 * k, 70 * k, wing)}};
        parents = {-1, MOTH_BODY, MOTH_BODY};
        lengths = {0.0f, 0.0f, 0.0f};
    }
    h.height_c = int16_t(h.height - 900);
    set->header = battle_model_header_bytes(h);
    for (size_t b = 0; b < parts.size(); b++) {
        battle_set_bone bone;
        bone.parent = parents[b];
        bone.length = lengths[b];
        if (!battle_box_part(parts[b], &bone.part, error)) return 0;
        set->bones.push_back(bone);
    }
    if (which == 0) return add_anims(int(parts.size()), rat_pose, set, error);
    // The moth's extra part: a glowing lantern that hangs under it, drawn in the second pass.
    const uint8_t glow[3] = {120, 240, 90}, cord[3] = {90, 60, 120};
    set->weapons.emplace_back();
    if (!battle_box_part(
            {box(-26, 26, -26, 26, -160, -100, glow), box(-4, 4, -4, 4, -100, -40, cord)},
            &set->weapons.back(), error))
        return 0;
    if (!add_anims(int(parts.size()), moth_pose, set, error, ENEMY_BODY_ANIMS) ||
        !add_part_anims({0.0, 0.0, 0.0}, moth_pose, set, error))
        return 0;
    // The Hex Moth's body comes through the converters, from its boxes as raw parts.
    return sample_convert_body(parts, set, error);
}

// ---- the stages

// Kind 1 (plain): the ground, then three walls drawn as parts 2-4 (H is 5: no parts
// between). Kind 3: the ground, three standing stones, a ring of crystals round the field
// (part 5) and two crystals (parts 6, 7) that the stage's drawing turns, each at its own
// speed.
int stage_set(int kind, battle_model_set *set, std::string *error) {
    set->kind = 1;
    set->has_skeleton = 0;
    set->header = {uint8_t(kind), 5, 0, 0};
    const uint8_t ground[3] = {70, 90, 60}, wall[3] = {110, 100, 90}, stone[3] = {120, 120, 130};
    const uint8_t crystal[3] = {90, 200, 230};
    // The ground is drawn without the depth test: flat, which every back end can draw so.
    battle_box floor = box(-4000, 4000, 0, 40, -4000, 4000, ground);
    floor.flat = true;
    std::vector<std::vector<battle_box>> parts = {{floor}};
    if (kind == 1) {
        parts.push_back({box(-4000, 4000, -1600, 0, -3800, -3600, wall)});
        parts.push_back({box(-4000, -3800, -1600, 0, -4000, 4000, wall)});
        parts.push_back({box(3800, 4000, -1600, 0, -4000, 4000, wall)});
    } else {
        for (int i = 0; i < 3; i++) {
            const float x = float(-2400 + 2400 * i);
            parts.push_back({box(x - 150, x + 150, -900, 0, -3100, -2800, stone)});
        }
        // Part 5 turns about the field's centre: a ring of crystals floating round it.
        std::vector<battle_box> ring;
        for (int k = 0; k < 8; k++) {
            const double a = (22.5 + 45.0 * k) * 3.14159265358979 / 180.0;
            const float x = float(5500.0 * std::sin(a)), z = float(-5500.0 * std::cos(a));
            ring.push_back(box(x - 160, x + 160, -1700, -1100, z - 160, z + 160, crystal));
            ring.push_back(box(x - 60, x + 60, -1900, -900, z - 60, z + 60, crystal));
        }
        parts.push_back(ring);
        for (int i = 1; i < 3; i++) {
            const float x = float(-2400 + 2400 * i);
            parts.push_back({box(x - 120, x + 120, -1500, -1100, -3070, -2830, crystal),
                             box(x - 40, x + 40, -1620, -980, -2990, -2910, crystal)});
        }
    }
    for (const auto &p : parts) {
        set->stage_parts.emplace_back();
        if (!battle_box_part(p, &set->stage_parts.back(), error)) return 0;
    }
    return 1;
}

// The party model files: every name the scene may ask for.
const char *const PARTY_FILES[] = {
    "BRENK.DAT",    "DASKORN.DAT",  "ROVA.DAT",     "ILVERA.DAT",  "QUORV.DAT",    "URVA.DAT",
    "GASKU.DAT",    "HALVRIN.DAT",  "ZEB1.DAT",     "ULMARIS.DAT", "DASKORN2.DAT", "DASKORN3.DAT",
    "DASKORN4.DAT", "HALVRIN2.DAT", "HALVRIN3.DAT", "HIBRENK.DAT", "FROG.DAT"};

figure_colours colours_of(int i) {
    static const figure_colours LOOKS[] = {
        {{230, 190, 160}, {90, 60, 30}, {40, 80, 200}, {40, 80, 200}, {60, 50, 40}},
        {{210, 170, 140}, {30, 30, 30}, {180, 40, 40}, {210, 170, 140}, {50, 50, 70}},
        {{240, 200, 170}, {200, 170, 60}, {60, 150, 70}, {60, 150, 70}, {90, 70, 50}},
        {{200, 160, 120}, {120, 40, 30}, {150, 100, 40}, {150, 100, 40}, {40, 40, 40}},
    };
    return LOOKS[i % 4];
}

// SUMMON/OXU's creature: the wyrm's frame of six bones, its smoke pouring from the jaw
// (bone 5); body, wings, head, tail and jaw in its cyans.
enum { OXU_BODY, OXU_WING_L, OXU_WING_R, OXU_HEAD, OXU_TAIL, OXU_JAW, OXU_BONES };

pose oxu_pose(int anim, double t) {
    const double flap = std::sin(4.0 * 3.14159265 * t);
    pose p{420.0 + 30.0 * std::sin(2.0 * 3.14159265 * t), 0.0, 0.0,
           std::vector<std::array<double, 3>>(OXU_BONES)};
    p.bones[OXU_WING_L][1] = 40.0 * flap;
    p.bones[OXU_WING_R][1] = -40.0 * flap;
    p.bones[OXU_TAIL][1] = 15.0 * flap;
    p.bones[OXU_JAW][0] = 10.0 + 10.0 * flap;
    if (anim == ATTACK) p.forward = 280.0 * std::sin(3.14159265 * t);
    return p;
}

// A summoned creature's header: its size, its height and the bone of its first joint.
std::vector<uint8_t> creature_header(int16_t size, int16_t height, uint8_t root) {
    battle_model_header h;
    h.scripts = scripts(true);
    h.shadow_scale_x = h.shadow_scale_z = 3000;
    h.size = size;
    h.height = h.height_b = height;
    h.height_c = int16_t(h.height - 900);
    h.joints[0] = root;
    return battle_model_header_bytes(h);
}

int oxu_creature_set(battle_model_set *set, std::string *error) {
    set->kind = 0;
    set->header = creature_header(560, -520, OXU_BODY);
    const uint8_t body[3] = {40, 200, 200}, wing[3] = {60, 220, 220}, dark[3] = {20, 110, 110};
    const std::vector<std::vector<battle_box>> parts = {
        {box(-64, 64, -64, 64, -160, 240, body)},  {box(0, 600, -8, 8, -200, 280, wing)},
        {box(-600, 0, -8, 8, -200, 280, wing)},    {box(-48, 48, -40, 56, 240, 360, body)},
        {box(-24, 24, -24, 24, -420, -160, dark)}, {box(-36, 36, -70, -40, 250, 350, dark)},
    };
    for (size_t b = 0; b < parts.size(); b++) {
        battle_set_bone bone;
        bone.parent = b == OXU_JAW ? OXU_HEAD : b == OXU_BODY ? -1 : OXU_BODY;
        bone.length = 0.0f;
        if (!battle_box_part(parts[b], &bone.part, error)) return 0;
        set->bones.push_back(bone);
    }
    return add_anims(OXU_BONES, oxu_pose, set, error);
}

int add_set(const battle_model_set &set, const char *name, std::vector<lgp_writer_file> *files,
            std::string *error) {
    return battle_model_set_files(set, name, 1, files, error);
}

} // namespace

int sample_summon_models(std::vector<lgp_writer_file> *files, std::string *error) {
    battle_model_set wyrm;
    if (!enemy_set(2, &wyrm, error) ||
        !battle_model_set_files(wyrm, "PIMOLIDA.DAT", 0, files, error))
        return 0;
    // The creatures of summons 7 and 16: the wyrm's shape, its body and wings in colours of
    // each one's own. Summon 2's has a frame of its own (its smoke pours from bone 5). Each
    // creature's hue is found nowhere else in the battle nor among its module's textures, so
    // that a picture tells the creature from the rest.
    const struct {
        const char *name;
        uint8_t body[3], wing[3];
    } others[] = {{"GRELDDAT.DAT", {150, 200, 30}, {180, 230, 60}},
                  {"DEBVELDA.DAT", {40, 160, 220}, {80, 190, 250}}};
    battle_model_set oxu;
    if (!oxu_creature_set(&oxu, error) ||
        !battle_model_set_files(oxu, "OXURENDA.DAT", 0, files, error))
        return 0;
    for (const auto &o : others) {
        battle_model_set set;
        if (!enemy_set(2, &set, error) ||
            !battle_box_part({box(-64, 64, -64, 64, -160, 240, o.body)}, &set.bones[0].part,
                             error) ||
            !battle_box_part({box(0, 600, -8, 8, -200, 280, o.wing)}, &set.bones[1].part, error) ||
            !battle_box_part({box(-600, 0, -8, 8, -200, 280, o.wing)}, &set.bones[2].part, error) ||
            !battle_model_set_files(set, o.name, 0, files, error))
            return 0;
    }
    return 1;
}

namespace {

// The wardens: an armoured giant of 49 bones hung from the torso (bone 0), a helm on bone
// 6 and the blade on the warden's weapon bone, lying along the bone's z axis as far as the
// light trail the summon draws along it; one animation, as long as the longest warden
// poses, swings the blade.
constexpr int WARDEN_BONES = 49, WARDEN_FRAMES = 128;
struct warden_blade {
    int bone;
    float near_z, far_z;
};
constexpr warden_blade WARDEN_BLADES[13] = {
    {33, -2000, 0}, {47, -2554, 2180}, {30, -1476, 1517}, {43, -2129, 0},    {33, -2709, 0},
    {43, -2007, 0}, {30, -591, 567},   {47, -2376, 2296}, {30, -1401, 1426}, {47, -2270, 2364},
    {43, -1952, 0}, {33, -1818, 0},    {48, -6160, 0}};
int g_warden_bone;

pose warden_pose(int, double t) {
    pose p{0.0, 0.0, 0.0, std::vector<std::array<double, 3>>(WARDEN_BONES)};
    p.bones[size_t(g_warden_bone)][0] = -60.0 + 150.0 * std::sin(3.14159265 * t);
    p.bones[size_t(g_warden_bone)][1] = 40.0 * std::sin(2.0 * 3.14159265 * t);
    return p;
}

} // namespace

int sample_warden_set(int k, battle_model_set *set, std::string *error) {
    if (k < 1 || k > 13) {
        *error = "no warden " + std::to_string(k);
        return 0;
    }
    set->kind = 0;
    battle_model_header h;
    h.scripts = scripts(true);
    h.size = 800;
    h.height = h.height_b = -1600;
    h.height_c = int16_t(h.height - 900);
    set->header = battle_model_header_bytes(h);
    const warden_blade &w = WARDEN_BLADES[k - 1];
    // Steel whose hue turns with k; the blade pale blue.
    const uint8_t steel[3] = {uint8_t(120 + 9 * k), uint8_t(140 - 5 * k), uint8_t(200 - 7 * k)};
    const uint8_t helm[3] = {200, 190, 150}, edge[3] = {170, 210, 250};
    set->bones.clear();
    for (int b = 0; b < WARDEN_BONES; b++) {
        battle_set_bone bone;
        bone.parent = b == 0 ? -1 : 0;
        std::vector<battle_box> boxes;
        if (b == 0) boxes = {box(-400, 400, -1500, 0, -250, 250, steel)};
        if (b == 6) boxes = {box(-180, 180, -1900, -1500, -180, 180, helm)};
        if (b == w.bone)
            boxes = {box(-40, 40, -80, 80, w.near_z, w.far_z == 0 ? 60 : w.far_z, edge)};
        if (!boxes.empty() && !battle_box_part(boxes, &bone.part, error)) return 0;
        set->bones.push_back(bone);
    }
    g_warden_bone = w.bone;
    for (int a = 0; a < ENEMY_BODY_ANIMS; a++) {
        amp_pack_entry e;
        if (!encode_anim(WARDEN_BONES, ATTACK, WARDEN_FRAMES, warden_pose, &e, error)) return 0;
        set->anims.push_back(e);
    }
    return 1;
}

int sample_battle_models(const std::string &data, std::vector<lgp_writer_file> *files,
                         std::string *error) {
    for (int kind : {1, 3}) {
        battle_model_set stage;
        if (!stage_set(kind, &stage, error) ||
            !add_set(stage, kind == 1 ? "STAGE00.DAT" : "STAGE01.DAT", files, error))
            return 0;
    }
    // Every arena fight is on stage 37: the plain stage again.
    battle_model_set arena_stage;
    if (!stage_set(1, &arena_stage, error) || !add_set(arena_stage, "STAGE37.DAT", files, error))
        return 0;
    // The rainy field's stage: the plain stage once more.
    battle_model_set rain_stage;
    if (!stage_set(1, &rain_stage, error) || !add_set(rain_stage, "STAGE58.DAT", files, error))
        return 0;
    for (int which = 0; which < 2; which++) {
        battle_model_set enemy;
        if (!enemy_set(which, &enemy, error) ||
            !add_set(enemy, which == 0 ? "ENEMY100.DAT" : "ENEMY101.DAT", files, error))
            return 0;
    }
    // The figure's parts are the same for every party file but its colours.
    for (size_t i = 0; i < sizeof PARTY_FILES / sizeof PARTY_FILES[0]; i++) {
        battle_model_set figure;
        if (!figure_set(colours_of(int(i)), int16_t(i), i != SAMPLE_TECHNIQUE_MEMBER, &figure,
                        error) ||
            !add_set(figure, PARTY_FILES[i], files, error))
            return 0;
    }
    const std::vector<uint8_t> kage = lmd_part_bytes(lmd_shadow_disc(140));
    const std::vector<uint8_t> mark = lmd_part_bytes(lmd_marker(24, {250, 230, 60}));
    const std::string folder = data + "/battle";
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (!tool_write_file((folder + "/KAGE.DAT").c_str(), kage.data(), kage.size()) ||
        !tool_write_file((folder + "/MARK.DAT").c_str(), mark.data(), mark.size())) {
        *error = folder + ": the shadow and marker models cannot be written";
        return 0;
    }
    return 1;
}

namespace {

// The multi-hit limits strike blow by blow: each hit byte names the kind of blow the limit
// module draws and lands. The member steps up to its target, swings at every blow and
// waits out each blow's timeline, then waits for the effects and the target before it goes
// home. Every entry before 10 is filled, so entry 10 + k plays limit script 70 + k.
// Character 0 alone has them: character 1's limit 2 plays its scripts 70 and 71 as they
// are. Entry 10 strikes hits 0-4, entry 11 hit 5, a byte that names no hit, and hit 6.
const std::vector<uint8_t> LIMIT_HITS[SAMPLE_HIT_LIMIT_SCRIPTS] = {{0, 1, 2, 3, 4}, {5, 7, 6}};
// The frames a blow's timeline runs, by hit byte; 0 for a byte that starts nothing.
constexpr uint8_t HIT_FRAMES[8] = {24, 32, 20, 52, 28, 64, 130, 0};

void add_limit_hit_scripts(int member, std::vector<std::vector<uint8_t>> *scripts) {
    if (member != 0) return;
    for (int k = 0; k < SAMPLE_HIT_LIMIT_SCRIPTS; k++) {
        // Preload the module and wait for the loading thread; face the target, step up,
        // name the limit.
        std::vector<uint8_t> s = {0xE8, 0xC9, 0xF4, 1, 0xF3, 0xCA, 0xFC, 0xD1, 150,
                                  0,    0,    0,    6, 0xF4, 6,    0xF3, 0xEA};
        for (uint8_t b : LIMIT_HITS[k]) {
            s.insert(s.end(), {ATTACK, 0x9D, b});
            if (HIT_FRAMES[b & 7]) s.insert(s.end(), {0xF4, HIT_FRAMES[b & 7], 0xF3});
        }
        // The effects and the target done, home again and facing front.
        s.insert(s.end(), {0x9E, 0xA8, 0, 6, 0xF4, 6, 0xF3, 0xF9, 0xEE});
        const size_t at = LIMIT_SCRIPT_FIRST + SAMPLE_HIT_LIMIT_ENTRY + size_t(k);
        if (scripts->size() <= at) scripts->resize(at + 1, scripts->front());
        (*scripts)[at] = s;
    }
}

// The multi-hit limits' forms hang from the striker's bones: the blows' ribbons, glow and
// grip from its hand (bones 22, 23, 27 and 32, the fist at the end of the right arm), the
// sweep from its foot (bones 15 and 16, the right leg's end). A wrist (bone 7) turned a
// quarter about y reaches out to the arm's box, and the hand turns back, so that the
// hand's frame is the arm's. Bones without boxes draw nothing, and the figure's own bones
// keep their poses: its pictures stay as they were.
constexpr int WRIST = FIGURE_BONES, LIMIT_USER_BONES = 33;
constexpr int HAND_BONES[] = {22, 23, 27, 32}, FOOT_BONES[] = {15, 16};

pose limit_user_pose(int anim, double t) {
    pose p = figure_pose(anim, t);
    p.bones.resize(LIMIT_USER_BONES);
    p.bones[WRIST][1] = -90.0;
    for (int b : HAND_BONES)
        p.bones[size_t(b)][1] = 90.0;
    return p;
}

pose_fn add_limit_user_bones(int member, battle_model_set *set) {
    if (member != 0) return figure_pose;
    set->bones[ARM_R].length = -ARM;
    set->bones[LEG_R].length = -HIP;
    set->bones.resize(LIMIT_USER_BONES);
    for (int b = FIGURE_BONES; b < LIMIT_USER_BONES; b++)
        set->bones[size_t(b)].parent = HIPS;
    set->bones[WRIST].parent = ARM_R;
    set->bones[WRIST].length = 48.0f;
    for (int b : HAND_BONES)
        set->bones[size_t(b)].parent = WRIST;
    for (int b : FOOT_BONES)
        set->bones[size_t(b)].parent = LEG_R;
    return limit_user_pose;
}

} // namespace

namespace {

// SUMMON/selm's creature: a water serpent of nine bones, a chain of neck bones rising from
// the body (bone 0) to the head (bone 8), where the camera fastens itself; blues of its own.
constexpr int SELM_BONES = 9;

pose selm_pose(int, double t) {
    const double sway = std::sin(2.0 * 3.14159265 * t);
    pose p{600.0, 0.0, 0.0, std::vector<std::array<double, 3>>(SELM_BONES)};
    for (int b = 1; b < SELM_BONES; b++)
        p.bones[size_t(b)][2] = 6.0 * sway;
    return p;
}

} // namespace

int sample_selm_creature(std::vector<lgp_writer_file> *files, std::string *error) {
    battle_model_set set;
    set.kind = 0;
    set.header = creature_header(600, -600, 0);
    const uint8_t looks[3][3] = {{30, 70, 230}, {60, 110, 250}, {20, 40, 160}};
    for (int b = 0; b < SELM_BONES; b++) {
        battle_set_bone bone;
        bone.parent = b - 1;
        bone.length = b == 0 ? 0.0f : 160.0f;
        const uint8_t(&c)[3] = looks[b == 0 ? 0 : b == SELM_BONES - 1 ? 2 : 1];
        const int w = b == 0 ? 120 : 60;
        if (!battle_box_part({box(-w, w, -w, w, -160, 160, c)}, &bone.part, error)) return 0;
        set.bones.push_back(bone);
    }
    return add_anims(SELM_BONES, selm_pose, &set, error) &&
           battle_model_set_files(set, "SELMDAT.DAT", 0, files, error);
}

namespace {

// SUMMON/PELO's creature: an ice bird of 49 bones, a body (bone 0) with two wings of
// feather bones each hung from the one before; the core forms before bone 47 and the snow
// swirls round bone 48, the two tips of the wings; pale blues of its own.
constexpr int PELO_BONES = 49;

pose pelo_pose(int, double t) {
    const double flap = std::sin(2.0 * 3.14159265 * t);
    pose p{1000.0 + 120.0 * flap, 0.0, 0.0, std::vector<std::array<double, 3>>(PELO_BONES)};
    for (int b = 1; b < PELO_BONES; b++)
        p.bones[size_t(b)][2] = (b % 2 ? 2.0 : -2.0) * flap;
    return p;
}

} // namespace

int sample_pelo_creature(std::vector<lgp_writer_file> *files, std::string *error) {
    battle_model_set set;
    set.kind = 0;
    set.header = creature_header(700, -900, 0);
    const uint8_t body[3] = {150, 210, 250}, feather[3] = {200, 235, 255};
    for (int b = 0; b < PELO_BONES; b++) {
        battle_set_bone bone;
        // Odd bones the right wing, even the left, each after the last of its side.
        bone.parent = b <= 2 ? (b == 0 ? -1 : 0) : b - 2;
        bone.length = b == 0 ? 0.0f : 60.0f;
        const int w = b == 0 ? 160 : 40;
        if (!battle_box_part({box(-w, w, -w / 2, w / 2, -200, 200, b == 0 ? body : feather)},
                             &bone.part, error))
            return 0;
        set.bones.push_back(bone);
    }
    return add_anims(PELO_BONES, pelo_pose, &set, error) &&
           battle_model_set_files(set, "PELUDAT.DAT", 0, files, error);
}

namespace {

// SUMMON/KESP's creature: a stone giant of 46 bones, a trunk (bone 0) with four limbs of
// eleven bones each and a head (bone 45), before whose face the flash and the bolts form;
// greys of its own.
constexpr int KESP_BONES = 46;

pose kesp_pose(int, double t) {
    const double sway = std::sin(2.0 * 3.14159265 * t);
    pose p{900.0, 0.0, 0.0, std::vector<std::array<double, 3>>(KESP_BONES)};
    for (int b = 1; b < KESP_BONES - 1; b++)
        p.bones[size_t(b)][0] = 1.5 * sway;
    return p;
}

} // namespace

int sample_kesp_creature(std::vector<lgp_writer_file> *files, std::string *error) {
    battle_model_set set;
    set.kind = 0;
    set.header = creature_header(800, -1200, 0);
    const uint8_t trunk[3] = {120, 110, 100}, limb[3] = {150, 140, 125}, head[3] = {90, 85, 80};
    for (int b = 0; b < KESP_BONES; b++) {
        battle_set_bone bone;
        // Limb k's bones 1 + 11k .. 11 + 11k hang one from the next; the head from the trunk.
        const bool first = b == KESP_BONES - 1 || (b - 1) % 11 == 0;
        bone.parent = b == 0 ? -1 : first ? 0 : b - 1;
        bone.length = b == 0 ? 0.0f : 50.0f;
        const int w = b == 0 ? 220 : 60;
        const uint8_t(&c)[3] = b == 0 ? trunk : b == KESP_BONES - 1 ? head : limb;
        if (!battle_box_part({box(-w, w, -w, w, -120, 120, c)}, &bone.part, error)) return 0;
        set.bones.push_back(bone);
    }
    return add_anims(KESP_BONES, kesp_pose, &set, error) &&
           battle_model_set_files(set, "KESDAT.DAT", 0, files, error);
}

namespace {

// SUMMON/VORNE's creature: a winged beast of seven bones, a body (bone 0) with a neck and
// head, two wings and a tail; it stands over the blast point from frame 229 to 333. The
// module reads none of its bones. Reds of its own.
constexpr int VORNE_BONES = 7;

pose vorne_pose(int, double t) {
    const double beat = std::sin(2.0 * 3.14159265 * t);
    pose p{1200.0 + 80.0 * beat, 0.0, 0.0, std::vector<std::array<double, 3>>(VORNE_BONES)};
    p.bones[3][2] = 12.0 * beat;
    p.bones[4][2] = -12.0 * beat;
    return p;
}

} // namespace

int sample_vorne_creature(std::vector<lgp_writer_file> *files, std::string *error) {
    battle_model_set set;
    set.kind = 0;
    set.header = creature_header(900, -1400, 0);
    const uint8_t body[3] = {170, 40, 30}, wing[3] = {220, 90, 40}, head[3] = {120, 20, 20};
    // Neck 1 and head 2 in a chain; wings 3 and 4 and tail 5 from the body; 6 the tail tip.
    const int parents[VORNE_BONES] = {-1, 0, 1, 0, 0, 0, 5};
    for (int b = 0; b < VORNE_BONES; b++) {
        battle_set_bone bone;
        bone.parent = parents[b];
        bone.length = b == 0 ? 0.0f : 220.0f;
        const uint8_t(&c)[3] = b == 0 ? body : b == 2 ? head : b == 3 || b == 4 ? wing : body;
        const int w = b == 0 ? 260 : b == 3 || b == 4 ? 300 : 80;
        if (!battle_box_part({box(-w, w, -60, 60, -140, 140, c)}, &bone.part, error)) return 0;
        set.bones.push_back(bone);
    }
    return add_anims(VORNE_BONES, vorne_pose, &set, error) &&
           battle_model_set_files(set, "VORNELDA.DAT", 0, files, error);
}
