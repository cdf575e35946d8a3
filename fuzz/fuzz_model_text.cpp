// The text sources of models made of any bytes. The first byte picks the reader, the
// rest holds its files separated by FUZZ_PART_MARK lines:
// 0 an RSD description;
// 1 a polygon source and an attribute source, converted into a polygon file (bit 2 of
//   the first byte: with the TIMs of an RSD, so that coordinates are texels);
// 2 an animation text, converted and the binary read back;
// 3 a model list, a skeleton file (in.hrc) and an animation (anim/m0.a) for the list's
//   entries to load, then the viewer's steps on it (bit 2: in convert mode, where the
//   animations are texts).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file/file.h"
#include "fuzz_support.h"
#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "polygon/anm.h"
#include "polygon/anm_model.h"
#include "polygon/plytopd.h"
#include "polygon/polygon.h"
#include "polygon/rsd.h"
#include "polygon/tim.h"

namespace {

const std::filesystem::path &root() {
    return fuzz_root("fuzz_model_text_root");
}

app_record *test_app() {
    static app_record app{};
    app.driver_kind = 1;
    app.cycles_per_second_count = 1000000;
    app_set(&app);
    return &app;
}

void convert_sources(bool tims, std::string_view polygon, std::string_view attribute) {
    if (!fuzz_put(root() / "in.ply", polygon) || !fuzz_put(root() / "in.mat", attribute)) return;
    // Two textures: one with a TIM of 100 x 60 texels, one without.
    tim_image tim{};
    tim.width = 100;
    tim.height = 60;
    tim_image *list[2] = {&tim, nullptr};
    rsd_desc desc{};
    desc.texture_count = 2;
    desc.tims = list;
    polygon_data *p = ply_convert(1.0f, tims ? &desc : nullptr, 1, "/in.mat", "/in.ply", "/in.p");
    if (!p) return;
    polygon_free(p);
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    polygon_free(polygon_read(&mode, 1, "/in.p"));
}

void convert_animation(std::string_view text) {
    if (!fuzz_put(root() / "in.atx", text)) return;
    std::filesystem::remove(root() / "in.a");
    if (anim_convert_text("/in.atx", "/in.a")) anim_free(anim_read_file("/in.a"));
}

void output(int32_t, int32_t, const char *, void *) {}

void load_list(bool convert, std::string_view list_text, std::string_view skeleton,
               std::string_view animation) {
    if (!fuzz_put(root() / "in.lst", list_text) || !fuzz_put(root() / "in.hrc", skeleton)) return;
    std::filesystem::remove_all(root() / "anim");
    if (!fuzz_put(root() / "anim" / "m0.a", animation)) return;
    app_record *app = test_app();
    rsd_set_convert_mode(convert ? 1 : 0);
    model_list *list = model_list_read("/in.lst");
    if (!list) return;
    render_setup setup;
    render_setup_init(&setup);
    setup.load_models = 0;
    for (int32_t i = 0; i < list->count && i < 8; i++) {
        anim_model_desc *desc = list->entries[i];
        if (desc) anim_model_load(desc->fps, 0, desc, &setup, app);
    }
    for (int32_t step : {1, -1, 2, 0}) {
        model_list_step(step, list);
        model_list_tick(list);
        model_list_toggle_pause(list);
        model_list_status(1, 0, 0, nullptr, output, list);
        if (anim_model_desc *desc = model_list_current(list))
            if (desc->model) anim_model_select(0, step, 1, desc->model);
    }
    model_list_rewind_all(list);
    model_list_free(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    root();
    rsd_set_convert_mode(1);
    std::vector<std::string_view> parts = fuzz_parts(data + 1, size - 1, 3);
    switch (data[0] & 3) {
    case 0:
        if (fuzz_put(root() / "in.rsd", parts[0])) {
            file_mode mode;
            file_mode_init(FILE_MODE_READ, &mode);
            rsd_desc_free(rsd_parse(&mode, "/in.rsd"));
        }
        break;
    case 1:
        convert_sources(data[0] & 4, parts[0], parts[1]);
        break;
    case 2:
        convert_animation(parts[0]);
        break;
    default:
        load_list(data[0] & 4, parts[0], parts[1], parts[2]);
        break;
    }
    return 0;
}
