// A battle model made the way the shipped sets are: its boxes written as a raw enemy file
// (a model section of LMD parts, the header block, the packed animations and a TIM) and
// run through the converters, whose polygon files become the set's parts.
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "battle/models/battle_model.h"
#include "battle/models/convert.h"
#include "graphics/dx_rend.h"
#include "host/host_file.h"
#include "raw_model_writer.h"
#include "sample.h"
#include "tim_writer.h"
#include "tool_app.h"
#include "tool_file.h"

namespace {

// The converter wants a texture section; the boxes use none of it.
std::vector<uint8_t> blank_tim(void) {
    return tim_file_bytes(tim_file_make(0, 16, 16, 1));
}

} // namespace

int sample_convert_body(const std::vector<std::vector<battle_box>> &parts, battle_model_set *set,
                        std::string *error) {
    raw_enemy_file raw;
    for (size_t b = 0; b < set->bones.size(); b++) {
        raw_mdl_bone bone;
        bone.parent = int16_t(set->bones[b].parent);
        bone.length = int16_t(set->bones[b].length);
        if (b < parts.size() && !parts[b].empty())
            bone.part = lmd_part_bytes(battle_box_lmd(parts[b]));
        raw.body.bones.push_back(bone);
    }
    raw.header = set->header;
    for (const amp_pack_entry &a : set->anims)
        raw.anims.push_back(a.data);
    raw.tim = blank_tim();

    std::error_code code;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(code) / ("hm_convert_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder, code);
    const std::string path = (folder / "MODEL.DAT").string();
    const std::vector<uint8_t> file = raw_sections_bytes(raw_enemy_sections(raw));
    int ok = tool_write_file(path.c_str(), file.data(), file.size());
    if (ok) {
        battle_load_opts opts;
        render_setup setup;
        battle_convert_setup(&opts, &setup);
        tool_app app;
        // tool_engine_path moves the data root to "/": the caller's root comes back after.
        const char *root = host_data_root();
        const std::string saved_root = root ? root : "";
        battle_model *m = load_enemy_model(&opts, &setup, tool_engine_path(path.c_str()).c_str());
        host_set_data_root(root ? saved_root.c_str() : nullptr);
        ok = m != nullptr;
        battle_model_free(m);
    }
    for (size_t b = 0; ok && b < set->bones.size(); b++) {
        if (set->bones[b].part.empty()) continue;
        char name[16];
        snprintf(name, sizeof name, "MODEL.P%02d", int(b));
        ok = tool_read_file((folder / name).string().c_str(), &set->bones[b].part);
    }
    std::filesystem::remove_all(folder, code);
    if (!ok) *error = "the raw model could not be converted";
    return ok;
}
