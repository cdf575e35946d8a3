// Battle stages, the stage depth table, and the shadow and marker models.
#include "battle/models/stage_model.h"

#include "graphics/dx_caps.h"

#include <cstdio>
#include <cstring>

#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle/models/lmd.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "graphics/directx.h"
#include "graphics/dx_caps.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/psx.h"
#include "graphics/vertex_op.h"
#include "host/host_device.h"
#include "mem/mem.h"
#include "polygon/polygon.h"
#include "polygon/rsd.h"

// Loads a battle stage as a header block and a list of part models, hands its parts out by number
// and draws them one at a time, and also loads the small raw models through the LMD reader. A
// stage is built first, then drawn part by part, and given back with stage_free, which releases
// the header and parts with it. The depth table is shared by all stages and filled on first use;
// it decides whether part 1 is drawn with the depth buffer.
static const char SRC[] = "src/battle/models/stage_model";

namespace {

uint8_t g_stage_depth[BATTLE_STAGE_COUNT];

void fill_stage_depth(void) {
    // Each number indexes the table directly and must stay below BATTLE_STAGE_COUNT.
    static const uint8_t DEEP[] = {1, 10, 11, 18, 27, 28, 40, 68, 69, 70, 71, 80, 81, 85};
    memset(g_stage_depth, 0, sizeof g_stage_depth);
    for (uint8_t n : DEEP)
        g_stage_depth[n] = 1;
}

void fill_stage_depth_when_needed(void) {
    // Entry 40 doubles as the mark of a filled table. If 40 left the list, the table would be
    // filled again on each call.
    if (!g_stage_depth[40]) fill_stage_depth();
}

} // namespace

int32_t stage_flag(int32_t number) {
    fill_stage_depth_when_needed();
    return number >= 0 && number < BATTLE_STAGE_COUNT ? g_stage_depth[number] : 0;
}

int32_t stage_header_byte(int32_t offset, const stage_model *stage) {
    // An offset outside the header gives 0, which a stored byte may also be.
    if (!stage || !stage->header || offset < 0 || offset >= stage->header_size) return 0;
    return stage->header[offset];
}

int32_t stage_kind(const stage_model *stage) {
    return stage_header_byte(0, stage);
}

int32_t stage_part_count(const stage_model *stage) {
    return stage && stage->parts ? stage->parts->count : 0;
}

stage_model *build_stage_model(int32_t number, battle_load_opts *opts, render_setup *setup,
                               const char *name) {
    (void)opts;
    if (!setup || !name) return nullptr;
    battle_dir_save save;
    // From here on there is a single way out, so battle_dir_leave runs even when the set or the
    // stage could not be made.
    battle_dir_enter(&save);
    // Without its stage a battle is fought on nothing: said once a file.
    data_file_reading reading(name);
    anim_set *set = load_anim_set(0, &setup->mode, name);
    if (!set) debug_printf("ERROR: COULD NOT LOAD BATTLE STAGE %s\n", name);
    stage_model *stage = nullptr;
    if (set) stage = static_cast<stage_model *>(mem_calloc(1, sizeof(stage_model), SRC, __LINE__));
    if (stage) {
        stage->number = number;
        char path[FILE_PATH_MAX];
        file_replace_ext("B", name, path);
        int32_t size = 0;
        stage->header = static_cast<uint8_t *>(file_load_mode(&setup->mode, &size, path));
        // A missing header file does not stop the build: the stage keeps a null header of size 0
        // and stage_header_byte answers 0.
        stage->header_size = stage->header ? size : 0;
        app_record *app = app_get();
        stage->parts = rsd_list_create(set->part_count, app);
        for (int32_t i = 0; stage->parts && i < set->part_count; i++) {
            file_name_numbered('P', i, name, path);
            polygon_data *polygon = polygon_read(&setup->mode, 0, path);
            // A part that cannot be read leaves its slot alone, so later parts keep their numbers.
            if (polygon)
                stage->parts->items[i] = make_part_model(set->texture_count, name, polygon, setup);
        }
    }
    // Released only now because the loop above takes the part and texture counts from it.
    free_anim_set(0, set);
    battle_dir_leave(&save);
    return stage;
}

void stage_free(stage_model *stage) {
    if (!stage) return;
    // Parts and header go first, as the stage holds the only pointers to them used here.
    rsd_list_free(stage->parts, app_get());
    mem_free(stage->header, SRC, __LINE__);
    mem_free(stage, SRC, __LINE__);
}

rsd_resource *stage_get_part(int32_t part, stage_model *stage) {
    if (!stage || !stage->parts || part < 1 || part > stage->parts->count) return nullptr;
    return stage->parts->items[part - 1];
}

void draw_stage_part(uint32_t colour, int32_t part, stage_model *stage) {
    fill_stage_depth_when_needed();
    rsd_resource *model = stage_get_part(part, stage);
    if (!model) return;
    app_record *app = app_get();
    if (model->group) {
        vertex_op op;
        memset(&op, 0, sizeof op);
        // The low 24 bits choose the operation: 0xFF000000 takes 10, 0x00000001 takes 9. The
        // colour is written after the init and before the operation is applied.
        vertex_op_init(colour & 0xFFFFFF ? 9 : 10, &op);
        put_le32(op.color, colour);
        vertex_op_apply(&op, model->group);
    }
    float_matrix world;
    psx_matrix_to_float_transposed(psx_get_matrix(), &world);
    // Row 3 of the transposed matrix holds the translation, so this shifts the part by 10 along y.
    world.m[3][1] += 10.0f;
    rsd_set_matrix(&world, model, app);
    // Part 1 of a stage not in the depth table is drawn without depth test or write, so it leaves
    // no depth that could hide what is drawn later. Both states are then set to 1, not to their
    // earlier values.
    if (part == 1 && !stage_flag(stage->number)) {
        gfx_set_render_state(RS_Z_TEST, 0, app);
        gfx_set_render_state(RS_Z_WRITE, 0, app);
        gfx_draw_rsd(model, app);
        gfx_set_render_state(RS_Z_TEST, 1, app);
        gfx_set_render_state(RS_Z_WRITE, 1, app);
    } else {
        gfx_draw_rsd(model, app);
    }
}

rsd_resource *load_battle_data_model(int matrix, int32_t blend_mode, const char *name,
                                     tim_image *tim) {
    (void)tim; // the part's texture coordinates stay raw: no TIM is cut
    if (!name) return nullptr;
    render_setup setup;
    render_setup_init(&setup);
    render_setup_set_mode(blend_mode, &setup);
    setup.flags |= RSD_FLAG_LIT;
    // A model with a matrix of its own is drawn through instances that carry the whole
    // world matrix.
    if (matrix) {
        setup.matrix_count = 1;
        setup.instance_mode = 1;
    }
    char path[BATTLE_PATH_SIZE];
    if (!battle_data_path(name, sizeof path, path)) return nullptr;
    int32_t size = 0;
    auto *data = static_cast<uint8_t *>(file_load(&size, path));
    if (!data) return nullptr;
    polygon_data *polygon = nullptr;
    {
        data_file_reading reading(path);
        polygon = lmd_to_polygon_raw(data, size, path);
    }
    // The file data can go before the result is tested: the polygon data was built from converted
    // copies, and this frees it on failure as well.
    mem_free(data, SRC, __LINE__);
    return polygon ? make_part_model(0, path, polygon, &setup) : nullptr;
}

namespace {

// Vertex 2 is the disc's dark centre only where the device blends it well.
bool g_strong_centre;

void shadow_colour(int32_t index, host_d3d_lvertex *vertex) {
    // Both colours are black and differ in alpha alone: 0xFF is opaque, 0x60 is 96 of 255.
    vertex->color = index == 2 && g_strong_centre ? 0xFF000000u : 0x60000000u;
}

} // namespace

rsd_resource *load_shadow_model(int matrix) {
    rsd_resource *model = load_battle_data_model(matrix, 0, "KAGE.DAT", nullptr);
    if (model && model->group) {
        const app_record *app = app_get();
        // The blend-capability word of the hardware triangles, not the "caps" option.
        g_strong_centre = app && app->driver_kind == 0 &&
                          (app->caps_summary[CAPS_HW_TRIANGLE][1] & CAPS_BLEND_GOURAUD);
        // The flag has to be settled before this walk, which reads it for vertex 2. Without an app
        // record all vertices get the lighter alpha.
        render_group_for_each_vertex(shadow_colour, model->group);
    }
    return model;
}
