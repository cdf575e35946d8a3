// The sample's showcase: an animated two-bone figure of coloured boxes (skeleton,
// RSD, polygon file converted from its text sources, a looping animation) and the
// model list that names it, in field/showcase; and the same figure as the field's
// walking model, with standing, walking and running animations.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "anim_writer.h"
#include "hrc_writer.h"
#include "host/host_file.h"
#include "model_list_writer.h"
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

// A box of half-size h whose six faces have their own colours, gouraud shaded.
void box_sources(float h, std::string *polygon, std::string *attribute) {
    std::vector<ply_text_vertex> v;
    for (int i = 0; i < 8; i++)
        v.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
    // Each face's corners in quad order (0, 1, 2, 3 with 1, 3, 2 the second triangle).
    const int faces[6][4] = {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                             {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};
    const uint8_t colors[6][3] = {{220, 60, 40},  {40, 200, 60},  {50, 80, 230},
                                  {230, 210, 40}, {200, 60, 200}, {40, 210, 210}};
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
            for (int k = 0; k < 3; k++)
                a.rgb[c][k] = uint8_t(colors[f][k] * (c == 0 ? 1.0 : 0.75));
        attributes.push_back(a);
    }
    *polygon = ply_polygon_text(v, {}, quads);
    *attribute = ply_attribute_text(attributes);
}

// The box's sources and its converted polygon file in a folder of the tree.
int write_box(const std::string &data, const std::string &folder, float half, std::string *error) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        *error = folder + ": " + code.message();
        return 0;
    }
    std::string polygon, attribute;
    box_sources(half, &polygon, &attribute);
    rsd_text rsd;
    rsd.polygon = "BOX.PLY";
    rsd.attribute = "BOX.MAT";
    rsd.group = "BOX.GRP";
    if (!put(folder + "/BOX.PLY", polygon, error) || !put(folder + "/BOX.MAT", attribute, error) ||
        !put(folder + "/BOX.RSD", rsd_text_build(rsd), error))
        return 0;
    // The game reads binaries only: convert the sources once here.
    host_set_data_root(data.substr(0, data.size() - std::string("/kv3/data").size()).c_str());
    std::string ply = tool_engine_path((folder + "/BOX.PLY").c_str());
    std::string mat = tool_engine_path((folder + "/BOX.MAT").c_str());
    std::string out = tool_engine_path((folder + "/BOX.P").c_str());
    polygon_data *p = ply_convert(1.0f, nullptr, 1, mat.c_str(), ply.c_str(), out.c_str());
    host_set_data_root(nullptr);
    if (!p) {
        *error = folder + "/BOX.P: the box could not be converted";
        return 0;
    }
    polygon_free(p);
    return 1;
}

// A loop of `frames` frames: the body bobs by `bob` units, turns `sway` degrees either
// way and the head nods `nod` degrees, `cycles` times per loop.
std::vector<uint8_t> figure_loop(int frames, float bob, float sway, float nod, int cycles) {
    anim_writer_binary a;
    a.frame_count = frames;
    a.bone_count = 2;
    for (int f = 0; f < frames; f++) {
        double phase = 2.0 * 3.14159265 * cycles * f / frames;
        anim_writer_frame frame{};
        frame.root[1] = float(sway * std::sin(phase));
        frame.root[4] = float(bob * std::fabs(std::sin(phase)));
        frame.bones = {0.0f, 0.0f, 0.0f, float(nod * std::sin(phase)), 0.0f, 0.0f};
        a.frames.push_back(frame);
    }
    return anim_write_binary(a);
}

} // namespace

int sample_write_field_figure(const std::string &root, std::string *error) {
    const std::string data = root + "/kv3/data";
    const std::string folder = data + "/field";
    if (!write_box(data, folder, 60.0f, error)) return 0;
    std::vector<hrc_writer_bone> bones = {{"body", "root", 0.0f, {"BOX"}},
                                          {"head", "body", 140.0f, {"BOX"}}};
    if (!put(folder + "/" + std::string(SAMPLE_FIGURE_SKELETON), hrc_write_text("figure", bones),
             error))
        return 0;
    // The field reads a model's animations by bare name from the current folder, which
    // starts at the root of the tree.
    return put(root + "/" + std::string(SAMPLE_FIGURE_IDLE), figure_loop(40, 4.0f, 0.0f, 6.0f, 1),
               error) &&
           put(root + "/" + std::string(SAMPLE_FIGURE_WALK),
               figure_loop(24, 12.0f, 10.0f, 15.0f, 2), error) &&
           put(root + "/" + std::string(SAMPLE_FIGURE_RUN), figure_loop(16, 20.0f, 18.0f, 25.0f, 2),
               error);
}

int sample_write_models(const std::string &data, std::string *error) {
    const std::string folder = data + "/field/showcase";
    if (!write_box(data, folder, 60.0f, error)) return 0;

    std::vector<hrc_writer_bone> bones = {{"body", "root", 0.0f, {"BOX"}},
                                          {"head", "body", 140.0f, {"BOX"}}};
    if (!put(folder + "/SHOW.HRC", hrc_write_text("showcase", bones), error)) return 0;

    // One turn in 30 frames, the head nodding on its bone.
    anim_writer_binary a;
    a.frame_count = 30;
    a.bone_count = 2;
    for (int f = 0; f < 30; f++) {
        anim_writer_frame frame{};
        frame.root[1] = float(f) * 12.0f;
        frame.root[0] = 20.0f;
        frame.bones = {0.0f, 0.0f, 0.0f, float(30.0 * std::sin(f * 3.14159265 / 15.0)), 0.0f, 0.0f};
        a.frames.push_back(frame);
    }
    if (!put(folder + "/TURN.A", anim_write_binary(a), error)) return 0;

    const std::string engine_folder = "\\kv3\\data\\field\\showcase";
    model_list_writer_entry e{engine_folder + "\\SHOW.HRC", engine_folder, engine_folder, "A", 15};
    return put(folder + "/MODELS.LST", model_list_write_text({e}), error);
}
