// The field's two jointed figures, the player and the villager, each in its own colours,
// with head, body, arms and legs on bones of their own and standing, walking and running
// animations that move them.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "anim_writer.h"
#include "hrc_writer.h"
#include "host/host_file.h"
#include "ply_text_writer.h"
#include "polygon/plytopd.h"
#include "polygon/polygon.h"
#include "rsd_writer.h"
#include "sample.h"
#include "tool_file.h"

namespace {

int put(const std::string &path, const std::string &text, std::string *error) {
    if (tool_write_file(path.c_str(), reinterpret_cast<const uint8_t *>(text.data()), text.size()))
        return 1;
    *error = path + ": cannot write";
    return 0;
}

int put(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error) {
    if (tool_write_file(path.c_str(), bytes.data(), bytes.size())) return 1;
    *error = path + ": cannot write";
    return 0;
}

// A box between two corners whose six faces have their own colours, gouraud shaded:
// `colour` gives each face's colour, or every face one colour shaded by its side.
struct box_spec {
    float lo[3], hi[3];
    uint8_t colour[3];
    bool many_colours;
};

void box_sources(const box_spec &b, std::string *polygon, std::string *attribute) {
    std::vector<ply_text_vertex> v;
    for (int i = 0; i < 8; i++)
        v.push_back(
            {i & 1 ? b.hi[0] : b.lo[0], i & 2 ? b.hi[1] : b.lo[1], i & 4 ? b.hi[2] : b.lo[2]});
    // Each face's corners in quad order (0, 1, 2, 3 with 1, 3, 2 the second triangle).
    const int faces[6][4] = {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                             {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};
    const uint8_t colors[6][3] = {{220, 60, 40},  {40, 200, 60},  {50, 80, 230},
                                  {230, 210, 40}, {200, 60, 200}, {40, 210, 210}};
    // One colour lit from above and the front-left, so that the sides stay apart.
    const double side_light[6] = {0.62, 1.0, 0.8, 0.7, 0.86, 0.74};
    std::vector<ply_text_polygon> quads;
    std::vector<ply_text_attribute> attributes;
    for (int f = 0; f < 6; f++) {
        ply_text_polygon q;
        q.type = 1;
        for (int c = 0; c < 4; c++)
            q.vertex[c] = faces[f][c];
        quads.push_back(q);
        ply_text_attribute a;
        a.polygons = std::to_string(f);
        a.kind = 'G';
        a.flags = 0x2; // both sides: the figure turns
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 3; k++) {
                const double base = b.many_colours ? colors[f][k] : b.colour[k] * side_light[f];
                a.rgb[c][k] = uint8_t(base * (c == 0 ? 1.0 : b.many_colours ? 0.75 : 0.9));
            }
        attributes.push_back(a);
    }
    *polygon = ply_polygon_text(v, {}, quads);
    *attribute = ply_attribute_text(attributes);
}

// A box's sources and its converted polygon file NAME.P in a folder of the tree.
int write_box(const std::string &data, const std::string &folder, const std::string &name,
              const box_spec &box, std::string *error) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        *error = folder + ": " + code.message();
        return 0;
    }
    std::string polygon, attribute;
    box_sources(box, &polygon, &attribute);
    rsd_text rsd;
    rsd.polygon = name + ".PLY";
    rsd.attribute = name + ".MAT";
    rsd.group = name + ".GRP";
    const std::string base = folder + "/" + name;
    if (!put(base + ".PLY", polygon, error) || !put(base + ".MAT", attribute, error) ||
        !put(base + ".RSD", rsd_text_build(rsd), error))
        return 0;
    // The game reads binaries only: convert the sources once here.
    host_set_data_root(data.substr(0, data.size() - std::string("/kv3/data").size()).c_str());
    std::string ply = tool_engine_path((base + ".PLY").c_str());
    std::string mat = tool_engine_path((base + ".MAT").c_str());
    std::string out = tool_engine_path((base + ".P").c_str());
    polygon_data *p = ply_convert(1.0f, nullptr, 1, mat.c_str(), ply.c_str(), out.c_str());
    host_set_data_root(nullptr);
    if (!p) {
        *error = base + ".P: the box could not be converted";
        return 0;
    }
    polygon_free(p);
    return 1;
}

} // namespace

int sample_write_box(const std::string &data, const std::string &folder, const std::string &name,
                     const float *lo, const float *hi, const uint8_t *colour, std::string *error) {
    box_spec box{
        {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, {colour[0], colour[1], colour[2]}, false};
    return write_box(data, folder, name, box, error);
}

namespace {

// The jointed field figure. The root turns the figure's z up; its hips sit HIP_HEIGHT
// above the feet, which stand on the actor's point. Bones: the hips (the root, no length),
// the body (from the hips, as long as the torso; a skeleton's lengths point down its z,
// hence the sign), the head and both arms at the top of the body, both legs at the hips. Each limb
// hangs from its joint, so its bone's rotation about x swings it there.
constexpr int FIGURE_BONES = SAMPLE_FIGURE_BONES;
enum {
    HIPS = SAMPLE_FIGURE_HIPS,
    BODY = SAMPLE_FIGURE_BODY,
    HEAD = SAMPLE_FIGURE_HEAD,
    ARM_L = SAMPLE_FIGURE_ARM_L,
    ARM_R = SAMPLE_FIGURE_ARM_R,
    LEG_L = SAMPLE_FIGURE_LEG_L,
    LEG_R = SAMPLE_FIGURE_LEG_R
};
constexpr float HIP_HEIGHT = 100.0f, TORSO = 90.0f, HEAD_SIZE = 50.0f, ARM = 86.0f;

struct figure_colours {
    uint8_t skin[3], hair[3], tunic[3], sleeves[3], legs[3];
};

// The parts of one figure, by bone, with their base names: prefix + part.
struct figure_part {
    const char *part;
    int bone;
    box_spec box;
};

std::vector<figure_part> figure_parts(const figure_colours &c) {
    auto part = [](const char *name, int bone, float x0, float x1, float y0, float y1, float z0,
                   float z1, const uint8_t(&rgb)[3]) {
        return figure_part{name, bone, {{x0, y0, z0}, {x1, y1, z1}, {rgb[0], rgb[1], rgb[2]}}};
    };
    return {
        part("BODY", BODY, -34, 34, -20, 20, -8, TORSO, c.tunic),
        part("HEAD", HEAD, -22, 22, -22, 22, 4, 4 + HEAD_SIZE, c.skin),
        part("HAIR", HEAD, -24, 24, -24, 10, 4 + HEAD_SIZE - 14, 4 + HEAD_SIZE + 6, c.hair),
        part("ARML", ARM_L, 36, 56, -10, 10, -ARM, 4, c.sleeves),
        part("ARMR", ARM_R, -56, -36, -10, 10, -ARM, 4, c.sleeves),
        part("LEGL", LEG_L, 4, 30, -13, 13, -HIP_HEIGHT, 0, c.legs),
        part("LEGR", LEG_R, -30, -4, -13, 13, -HIP_HEIGHT, 0, c.legs),
    };
}

int write_figure(const std::string &data, const std::string &folder, const std::string &file,
                 const char *prefix, const figure_colours &colours, std::string *error) {
    std::vector<std::vector<std::string>> models(FIGURE_BONES);
    for (const figure_part &p : figure_parts(colours)) {
        const std::string name = std::string(prefix) + p.part;
        if (!write_box(data, folder, name, p.box, error)) return 0;
        models[size_t(p.bone)].push_back(name);
    }
    return put(folder + "/" + file, hrc_write_text(prefix, sample_figure_bones(models, TORSO)),
               error);
}

} // namespace

std::vector<hrc_writer_bone>
sample_figure_bones(const std::vector<std::vector<std::string>> &models, float torso) {
    auto of = [&models](int bone) {
        return size_t(bone) < models.size() ? models[size_t(bone)] : std::vector<std::string>();
    };
    return {
        {"hips", "root", 0.0f, of(HIPS)},   {"body", "hips", -torso, of(BODY)},
        {"head", "body", 0.0f, of(HEAD)},   {"arm_l", "body", 0.0f, of(ARM_L)},
        {"arm_r", "body", 0.0f, of(ARM_R)}, {"leg_l", "hips", 0.0f, of(LEG_L)},
        {"leg_r", "hips", 0.0f, of(LEG_R)},
    };
}

// A loop of `frames` frames of `steps` strides: the legs swing `legs` degrees either way,
// the arms `arms` against them, the body leans `lean` forward and bobs `bob` units at every
// step, and the head nods `nod` degrees.
std::vector<uint8_t> sample_figure_loop(float hip, int frames, int steps, float legs, float arms,
                                        float lean, float bob, float nod) {
    anim_writer_binary a;
    a.frame_count = frames;
    a.bone_count = SAMPLE_FIGURE_BONES;
    for (int f = 0; f < frames; f++) {
        const double phase = 2.0 * 3.14159265 * steps * f / frames;
        const float swing = float(std::sin(phase));
        anim_writer_frame frame{};
        frame.root[0] = 90.0f; // the figure's z up
        frame.root[4] = hip + float(bob * std::fabs(std::sin(phase)));
        frame.bones.assign(3 * SAMPLE_FIGURE_BONES, 0.0f);
        frame.bones[3 * BODY] = lean;
        frame.bones[3 * HEAD] = float(nod * std::sin(2.0 * phase)) - lean;
        frame.bones[3 * ARM_L] = arms * swing - lean;
        frame.bones[3 * ARM_R] = -arms * swing - lean;
        frame.bones[3 * LEG_L] = -legs * swing;
        frame.bones[3 * LEG_R] = legs * swing;
        a.frames.push_back(frame);
    }
    return anim_write_binary(a);
}

int sample_write_field_figure(const std::string &root, std::string *error) {
    const std::string data = root + "/kv3/data";
    const std::string folder = data + "/field";
    // The player in blue with dark hair, the villager in green with grey hair.
    const figure_colours player = {
        {236, 190, 150}, {60, 40, 30}, {40, 70, 210}, {70, 110, 230}, {90, 60, 40}};
    const figure_colours villager = {
        {220, 170, 130}, {170, 170, 170}, {50, 160, 60}, {90, 190, 80}, {120, 100, 70}};
    if (!write_figure(data, folder, SAMPLE_FIGURE_SKELETON, "P", player, error) ||
        !write_figure(data, folder, SAMPLE_VILLAGER_SKELETON, "V", villager, error))
        return 0;
    // The field reads a model's animations by bare name from the current folder, which
    // starts at the root of the tree.
    return put(root + "/" + std::string(SAMPLE_FIGURE_IDLE),
               sample_figure_loop(HIP_HEIGHT, 40, 1, 0.0f, 3.0f, 0.0f, 2.0f, 4.0f), error) &&
           put(root + "/" + std::string(SAMPLE_FIGURE_WALK),
               sample_figure_loop(HIP_HEIGHT, 24, 1, 28.0f, 22.0f, 4.0f, 6.0f, 3.0f), error) &&
           put(root + "/" + std::string(SAMPLE_FIGURE_RUN),
               sample_figure_loop(HIP_HEIGHT, 16, 1, 42.0f, 36.0f, 12.0f, 10.0f, 4.0f), error);
}
