// The sections the actors stand on, made of any bytes: camera, model list, walkmesh,
// encounters and map information go through their loaders, and then an actor walks on
// the result for some frames with the triggers, the encounter roll and the camera running.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "field/event.h"
#include "field/field_file.h"
#include "field/field_models.h"
#include "field/field_parts.h"
#include "field/model_list.h"
#include "main/orbs.h"
#include "menu/game_state.h"
#include "field_writer.h"

namespace {

// The input's first five bytes give the parts' shares of the rest.
constexpr int SECTIONS[] = {FIELD_SECTION_CAMERA, FIELD_SECTION_MODELS, FIELD_SECTION_WALKMESH,
                            FIELD_SECTION_ENCOUNTERS, FIELD_SECTION_INFO};
constexpr int PARTS = int(sizeof SECTIONS / sizeof SECTIONS[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < PARTS || size > (1u << 18)) return 0;
    std::vector<std::vector<uint8_t>> sections(FIELD_SECTION_COUNT);
    const uint8_t *rest = data + PARTS;
    size_t left = size - PARTS;
    for (int k = 0; k < PARTS; k++) {
        size_t n = k == PARTS - 1 ? left : left * data[k] / (255 * (PARTS - k));
        if (n > left) n = left;
        sections[size_t(SECTIONS[k])].assign(rest, rest + n);
        rest += n;
        left -= n;
    }
    std::vector<uint8_t> file;
    std::string error;
    if (!field_file_build(sections, &file, &error) ||
        !field_file_adopt(file.data(), uint32_t(file.size())))
        return 0;
    game_state_clear();
    field_request = {};
    for (field_actor_state &a : field_actors)
        a = field_actor_state{};

    // The loaders, as a map load calls them.
    const uint8_t *camera = get_field_section(FIELD_SECTION_CAMERA);
    camera_section view;
    if (read_camera_section(camera, get_field_section_size(FIELD_SECTION_CAMERA), &view))
        field_kept.camera = camera;
    load_model_list("fuzz.fcc");
    field_kept.walkmesh = get_field_section(FIELD_SECTION_WALKMESH);
    walkmesh_set(field_kept.walkmesh, get_field_section_size(FIELD_SECTION_WALKMESH));
    field_kept.encounters = get_field_section(FIELD_SECTION_ENCOUNTERS);
    field_kept.info = get_field_section(FIELD_SECTION_INFO);
    load_map_info(field_kept.info, get_field_section_size(FIELD_SECTION_INFO));

    field_request.map_scale = 512;
    field_request.actor_count = 2;
    field_request.dest_x = 0x7FFF;
    party_modifiers[1] = 32;
    field_encounter_counters[ENCOUNTER_ACCUMULATOR] = 0xF000;
    place_player();
    field_actors[0].visible = 1;
    field_actors[1] = field_actors[0];
    field_actors[1].move_mode = 1;
    field_actors[1].target_x = field_actors[0].x + 300 * 4096;
    field_actors[1].target_y = field_actors[0].y + 120 * 4096;
    field_camera_fresh_start();
    init_door_bits();
    clear_trigger_touchable();

    const uint16_t pads[] = {0x1000, 0x3020, 0x2000, 0x6040, 0x4020, 0xC000, 0x8000, 0x9008};
    for (int frame = 0; frame < 48; frame++) {
        const uint16_t pad = pads[(frame / 6) % 8];
        field_request.pad_window[PAD_HELD] = pad;
        start_scroll_request();
        run_scroll();
        update_shake(&field_request.shake[0]);
        update_shake(&field_request.shake[1]);
        update_camera();
        move_entities(pad);
        check_trigger_lines(field_request.player_actor);
        talk_check();
        // A gateway or an encounter asked for another module: it is served at once.
        field_request.reason = 0;
    }

    walkmesh_set(nullptr, 0);
    field_kept = {};
    model_list_free();
    free_field_file();
    return 0;
}
