// The world-map script machine on any script file: the system functions run a few turns
// each, with the currents and the roamer; variable offsets, the value stack, jumps and
// commands must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wm/module/wm_actor.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_movers.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > size_t(WM_SCRIPT_BYTES)) return 0;
    std::vector<uint8_t> file(data, data + size);
    wm_scripts_init(file.data(), int32_t(file.size()));
    wm_actors_reset();
    wm_world_reset();
    wm_currents_reset();
    wm_roamer_reset();
    for (int32_t f = 0; f < 6; f++) {
        wm_request_system(f);
        // The movers follow whatever the scripts made of the player.
        for (int turn = 0; turn < 4; turn++) {
            wm_run_scripts();
            wm_currents_frame();
            wm_roamer_frame();
        }
    }
    return 0;
}
