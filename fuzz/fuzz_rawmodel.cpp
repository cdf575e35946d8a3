// Raw battle model files made of any bytes, through the converters: the first byte picks
// the layout (enemy, effect model in word offsets, party, frog, transformation, stage,
// limit data) and
// whether the binary set is written; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "battle/models/battle_model.h"
#include "battle/models/convert.h"
#include "battle/models/stage_model.h"
#include "file/file.h"
#include "fuzz_support.h"
#include "graphics/dx_rend.h"
#include "polygon/anm.h"
#include "tool_app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const std::filesystem::path &root = fuzz_root("fuzz_rawmodel_root");
    // The parts' render models belong to the application record that built them.
    static tool_app app;
    const std::string_view file(reinterpret_cast<const char *>(data + 1), size - 1);
    if (!fuzz_put(root / "RAW.DAT", file)) return 0;
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    file_mode_init(FILE_MODE_READ, &setup.mode);
    opts.convert = data[0] >> 7;
    opts.single_bone_anims = (data[0] >> 6) & 1;
    battle_model *m = nullptr;
    switch (data[0] & 7) {
    case 0:
        m = load_enemy_model(&opts, &setup, "/RAW.DAT");
        break;
    case 1:
        opts.word_units = 1;
        m = load_enemy_model(&opts, &setup, "/RAW.DAT");
        break;
    case 2:
        m = load_player_model(&opts, &setup, "/RAW.DAT");
        break;
    case 3:
        opts.no_texture = 1;
        m = load_player_model(&opts, &setup, "/RAW.DAT");
        break;
    case 4:
        opts.no_weapons = 1;
        m = load_player_model(&opts, &setup, "/RAW.DAT");
        break;
    case 5:
        stage_free(load_stage_model_raw(1, &opts, &setup, "/RAW.DAT"));
        break;
    default:
        m = create_battle_model(0, 0);
        if (m) m->skel = skeleton_create(1 + (data[0] >> 3 & 7));
        if (m && fuzz_put(root / "LIMIT" / "RAW.DAT", file))
            convert_limit_anims(&opts, m, "RAW.DAT");
        break;
    }
    for (int32_t i = 0; m && i < m->anim_count; i++)
        pose_battle_model(0, i, 0, m);
    battle_model_free(m);
    return 0;
}
