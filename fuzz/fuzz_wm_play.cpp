// The world map's logic driven by a random pad and random but well-formed scripts: each
// command gets its operands pushed as literals. Player control, the camera, boarding,
// encounters and the saved state's round trip must stay in bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bytes/bytes.h"
#include "input/pad.h"
#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_control.h"
#include "wm/module/wm_encounter.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_save.h"
#include "wm/module/wm_track.h"
#include "wm/module/wm_vehicle.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"

namespace {

struct reader {
    const uint8_t *p, *end;
    uint8_t byte() { return p < end ? *p++ : 0; }
    int16_t word() { return int16_t(byte() | byte() << 8); }
};

// One script of n random commands, each after a reset and four literal operands.
void random_script(reader *in, std::vector<uint16_t> *code, int n) {
    for (int i = 0; i < n; i++) {
        code->push_back(0x100);
        for (int k = 0; k < 4; k++) {
            code->push_back(0x110);
            // Small values mostly, so that models, indices and slots hit their ranges.
            const uint8_t b = in->byte();
            code->push_back(uint16_t(b & 0x80 ? in->word() : b & 0x3F));
        }
        code->push_back(uint16_t(0x300 + in->byte() % 0x56));
    }
    code->push_back(0x203);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    reader in{data, data + size};
    std::vector<uint16_t> code = {0};
    std::vector<std::pair<uint16_t, uint16_t>> scripts;
    // System function 0 makes the party's model the player first.
    scripts.push_back({0, uint16_t(code.size())});
    for (uint16_t w : {0x100, 0x110, 0, 0x300, 0x302})
        code.push_back(w);
    random_script(&in, &code, in.byte() % 8);
    scripts.push_back({1, uint16_t(code.size())});
    random_script(&in, &code, in.byte() % 4);
    for (int f = 0; f < 4; f++) {
        const uint16_t model = in.byte() % 8;
        scripts.push_back({uint16_t(0x4000 | model << 8 | f), uint16_t(code.size())});
        random_script(&in, &code, in.byte() % 6);
    }
    std::sort(scripts.begin(), scripts.end());
    scripts.erase(std::unique(scripts.begin(), scripts.end(),
                              [](auto &a, auto &b) { return a.first == b.first; }),
                  scripts.end());
    std::vector<uint8_t> file(4 * WM_SCRIPT_HEADER_ENTRIES + 2 * code.size());
    const size_t pad = WM_SCRIPT_HEADER_ENTRIES - scripts.size();
    for (size_t i = 0; i < WM_SCRIPT_HEADER_ENTRIES; i++) {
        const auto &s = scripts[i < pad ? 0 : i - pad];
        put_le16(&file[4 * i], s.first);
        put_le16(&file[4 * i + 2], s.second);
    }
    for (size_t i = 0; i < code.size(); i++)
        put_le16(&file[4 * WM_SCRIPT_HEADER_ENTRIES + 2 * i], code[i]);
    if (file.size() > size_t(WM_SCRIPT_BYTES)) return 0;

    // A random encounter table and saved area: the state block may or may not add up.
    for (int32_t i = 0; i < WM_ENCOUNTER_BYTES; i += 2)
        put_le16(wm_encounter_table + i, uint16_t(in.word()));
    for (int32_t i = 0; i < WM_STATE_BLOCK_BYTES; i++)
        game_state[GS_SCRIPT_BANKS + WM_STATE_BLOCK + i] = in.byte();
    wm_variant = in.byte() & 3;
    wm_phase = 1;
    wm_world_reset();
    wm_actors_reset();
    wm_encounters_reset();
    wm_vehicle_reset();
    wm_control_reset();
    wm_camera_follow_reset();
    wm_lock_control(6);
    wm_unlock_control(6);
    wm_restore_state(in.byte() % 3, 0);
    wm_scripts_init(file.data(), int32_t(file.size()));
    wm_request_system(0);
    wm_run_scripts();
    for (int frame = 0; frame < 120 && in.p < in.end; frame++) {
        const uint32_t held = uint16_t(in.word());
        pad_set_held_pressed(held, held);
        for (int32_t i = 0; i < wm_actor_count; i++)
            wm_actor_frame_start(&wm_actors[wm_actor_list[i]]);
        wm_camera_height_step();
        if (wm_control_on()) wm_player_control(held);
        wm_camera_ease();
        wm_boarding_step(0);
        if (held & 0x0100) wm_request_model(in.byte() % 8, in.byte() % 4);
        wm_run_scripts();
        wm_camera_control_step();
        wm_camera_pitch();
        wm_sink_step();
        wm_track_frame(int32_t(held & 4095));
        if (wm_phase == 1) wm_check_encounter();
        if (held & 0x0800) {
            wm_save_state();
            wm_restore_state(1, 0);
        }
    }
    pad_set_held_pressed(0, 0);
    return 0;
}
