// The figures that some spells and items bring on stage as the battle's extra model, in
// the magic archive beside the summoned creatures: the winged figure of spells 7 and 8
// (LIMIT/ANGELDAT.DAT) and the robed figure that the death effects gather smoke on
// (LIMIT/DEATHDAT.DAT). Each stands on three bones, a body and two wings, with one
// hovering animation that its only script plays; each in a hue that no fighter, stage or
// effect texture of the battle shows, so that a picture tells the figure from the rest.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "battle_model_writer.h"
#include "sample.h"

namespace {

enum { BODY, WING_L, WING_R, BONES };
constexpr int FRAMES = 16;

int16_t turn(double degrees) {
    return int16_t(std::lround(degrees * 4096.0 / 360.0));
}

battle_box box(float x0, float x1, float y0, float y1, float z0, float z1, const uint8_t (&c)[3]) {
    return {{x0, y0, z0}, {x1, y1, z1}, {c[0], c[1], c[2]}};
}

// The hover: the body rises and sinks a little while the wings beat.
int hover_anim(double height, amp_pack_entry *out, std::string *error) {
    amp_writer_anim a;
    for (int f = 0; f < FRAMES; f++) {
        const double s = std::sin(2.0 * 3.14159265358979 * f / FRAMES);
        amp_writer_frame frame{};
        // Heights as the console keeps them: negative y is up.
        frame.translation[1] = int16_t(-std::lround(height + 20.0 * s));
        frame.rotations.push_back({turn(90.0), 0, 0});
        frame.rotations.push_back({0, 0, 0});
        frame.rotations.push_back({0, turn(25.0 * s), 0});
        frame.rotations.push_back({0, turn(-25.0 * s), 0});
        a.frames.push_back(frame);
    }
    return amp_pack_entry_of(a, out, error);
}

struct figure_look {
    const char *name;
    uint8_t body[3], wing[3];
    float width, span; // the body's half width, each wing's reach
};

int figure_files(const figure_look &look, std::vector<lgp_writer_file> *files, std::string *error) {
    battle_model_set set;
    set.kind = 0;
    battle_model_header h;
    // One script: the hover, held.
    h.scripts = {{0, 0xEE}};
    h.shadow_scale_x = h.shadow_scale_z = 3000;
    h.size = 400;
    h.height = h.height_b = -700;
    h.height_c = int16_t(h.height - 900);
    h.joints[0] = BODY;
    set.header = battle_model_header_bytes(h);
    const float w = look.width, s = look.span;
    const std::vector<std::vector<battle_box>> parts = {
        {box(-w, w, -w, w, -220, 260, look.body),
         box(-w / 2, w / 2, -w / 2, w / 2, 260, 360, look.body)},
        {box(0, s, -6, 6, -160, 240, look.wing)},
        {box(-s, 0, -6, 6, -160, 240, look.wing)}};
    for (int b = 0; b < BONES; b++) {
        battle_set_bone bone;
        bone.parent = b == BODY ? -1 : BODY;
        if (!battle_box_part(parts[size_t(b)], &bone.part, error)) return 0;
        set.bones.push_back(bone);
    }
    set.anims.emplace_back();
    return hover_anim(0.0, &set.anims.back(), error) &&
           battle_model_set_files(set, look.name, 0, files, error);
}

} // namespace

int sample_extra_models(std::vector<lgp_writer_file> *files, std::string *error) {
    // Pinks about 325 degrees; blue-violets about 257.
    const figure_look looks[] = {
        {"ANGELDAT.DAT", {250, 70, 180}, {255, 120, 200}, 90, 520},
        {"DEATHDAT.DAT", {100, 50, 230}, {130, 80, 250}, 120, 300},
    };
    for (const figure_look &look : looks)
        if (!figure_files(look, files, error)) return 0;
    return 1;
}
