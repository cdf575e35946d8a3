// Battle model sets made of any bytes: the descriptor, the header block and the animation
// pack of a model (three parts of the input) built into a model record as the loaders do,
// then posed through the frame query.
#include <cstddef>
#include <cstdint>

#include "battle/models/battle_model.h"
#include "file/file.h"
#include "fuzz_support.h"
#include "graphics/dx_rend.h"
#include "mem/mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::filesystem::path &root = fuzz_root("fuzz_battle_model_root");
    const std::vector<std::string_view> parts = fuzz_parts(data, size, 3);
    // The descriptor is parsed from memory as the loader parses the file it reads; the
    // model's own files are read by name.
    auto *set = static_cast<anim_set *>(mem_calloc(1, sizeof(anim_set), __FILE__, __LINE__));
    if (!set) return 0;
    if (!anim_set_parse(reinterpret_cast<const uint8_t *>(parts[0].data()),
                        int32_t(parts[0].size()), "/M.D", set)) {
        mem_free(set, __FILE__, __LINE__);
        return 0;
    }
    if (!fuzz_put(root / "M.B", parts[1]) || !fuzz_put(root / "M.A00", parts[2])) {
        free_anim_set(0, set);
        return 0;
    }
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    setup.mode = mode;
    // Parts and textures are other targets' files: none exist here.
    battle_model *m = build_char_model(0, 0, set, &opts, &setup, "/M.DAT");
    free_anim_set(0, set);
    for (int32_t i = 0; m && i < m->anim_count; i++) {
        const int32_t frames = battle_model_frame_count(0, i, m);
        battle_model_pose pose;
        if (battle_model_frame(0, i, frames - 1, &pose, m) && pose.bone_count > 0)
            (void)pose.bones[pose.bone_count - 1].z;
    }
    battle_model_free(m);
    return 0;
}
