// Battle stage sets made of any bytes: a stage's descriptor and header block (two parts of
// the input) built into a stage record as its loader does, and, with the first byte odd,
// the rest as a raw LMD part of the shadow and marker models.
#include <cstddef>
#include <cstdint>

#include "battle/models/battle_model.h"
#include "battle/models/lmd.h"
#include "battle/models/stage_model.h"
#include "file/file.h"
#include "fuzz_support.h"
#include "graphics/dx_rend.h"
#include "polygon/polygon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    if (data[0] & 1) {
        polygon_free(lmd_to_polygon_raw(data + 1, int32_t(size - 1), "IN.DAT"));
        return 0;
    }
    const std::filesystem::path &root = fuzz_root("fuzz_stage_root");
    const std::vector<std::string_view> parts = fuzz_parts(data + 1, size - 1, 2);
    if (!fuzz_put(root / "STAGE01.D", parts[0]) || !fuzz_put(root / "STAGE01.B", parts[1]))
        return 0;
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    file_mode_init(FILE_MODE_READ, &setup.mode);
    stage_model *stage = build_stage_model(1, &opts, &setup, "/STAGE01.DAT");
    for (int32_t i = 0; i <= stage_part_count(stage) + 1; i++)
        (void)stage_get_part(i, stage);
    (void)stage_kind(stage);
    (void)stage_header_byte(1, stage);
    stage_free(stage);
    return 0;
}
