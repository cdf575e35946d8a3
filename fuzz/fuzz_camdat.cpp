// Camera files made of any bytes: the file is taken, then every camera id the first byte
// names (and the built-in ones) runs its scripts for a few frames.
#include <cstddef>
#include <cstdint>

#include "battle/fx/task_pool.h"
#include "battle/scene/camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    reset_task_pools();
    reset_battle_camera();
    glide_camera_index = data[0];
    if (!camera_file_set(data + 1, size - 1)) return 0;
    for (int32_t camera = -3; camera < 1 + (data[0] & 7); camera++) {
        set_up_action_camera(camera, uint32_t(camera));
        for (int frame = 0; frame < 40; frame++) {
            step_camera_scripts(camera, 0);
            select_action_camera(camera, 1);
        }
    }
    camera_file_clear();
    return 0;
}
