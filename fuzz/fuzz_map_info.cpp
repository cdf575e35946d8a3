// A camera section (the first 38 bytes) and a map information section (the rest) made of
// any bytes: both are read by the field's readers, the player steps across the map's
// gateways, doors and lines, and the camera runs frames of every scroll mode.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "field/event.h"
#include "field/field_file.h"
#include "field/field_parts.h"
#include "menu/game_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 16)) return 0;
    size_t camera_size = size < CAMERA_SECTION_BYTES ? size : CAMERA_SECTION_BYTES;
    std::vector<uint8_t> camera(data, data + camera_size);
    std::vector<uint8_t> info(data + camera_size, data + size);
    field_request = {};
    for (field_actor_state &a : field_actors)
        a = field_actor_state{};
    field_kept.camera = camera.size() == CAMERA_SECTION_BYTES ? camera.data() : nullptr;
    camera_section section;
    read_camera_section(camera.data(), uint32_t(camera.size()), &section);
    load_map_info(info.data(), uint32_t(info.size()));

    // Script lines along the map's door lines, the player on the first gateway's end.
    for (int k = 0; k < TRIGGER_LINE_COUNT; k++) {
        trigger_line &line = trigger_lines[k];
        line = trigger_line{};
        const map_trigger &t = field_map_info.triggers[k % MAP_TRIGGER_COUNT];
        memcpy(line.end1, t.end1, sizeof line.end1);
        memcpy(line.end2, t.end2, sizeof line.end2);
        line.enabled = 1;
        line.kind = uint8_t(k & 1);
    }
    trigger_line_count = TRIGGER_LINE_COUNT;
    field_request.actor_count = 3;
    field_actor_state &player = field_actors[0];
    const gateway &g = field_map_info.gateways[0];
    player.x = g.end1[0] * 4096;
    player.y = g.end1[1] * 4096;
    player.z = g.end1[2] * 4096;
    player.collision_radius = uint16_t(field_map_info.camera_height);
    player.move_direction = uint8_t(field_map_info.pad_direction);
    field_actors[1].x = g.end2[0] * 4096;
    field_actors[1].y = g.end2[1] * 4096;
    field_actors[1].talk_radius = uint16_t(field_map_info.limit_left);
    init_door_bits();
    for (int step = 0; step < 8; step++) {
        psx_vector to{g.end2[0] * 4096 * (step & 1), g.end2[1] * 4096, player.z};
        field_request.pad_window[PAD_HELD] = (step & 1) ? 0x20u : 0u;
        track_trigger_lines(&player, &to);
        check_gateways(&player, &to);
        check_map_triggers(&player, &to);
        check_trigger_lines(0);
        talk_check();
        player.x = to.x;
        player.y = to.y;
    }

    // Every scroll mode with the shakes and the camera height tween on.
    field_camera_fresh_start();
    field_request.shake[0].on = 1;
    field_request.shake[0].amplitude = field_map_info.plain_factor[0];
    field_request.shake[0].speed = field_map_info.plain_factor[1];
    field_request.shake[1].on = 1;
    field_request.shake[1].amplitude = field_map_info.plain_factor[2];
    field_request.camera_tween_kind = 2;
    field_request.camera_tween_frames = uint8_t(field_map_info.limit_line_mode);
    for (int k = 0; k < 4; k++)
        field_request.plain_scroll_speed[k] = field_map_info.plain_pos[k];
    for (uint8_t mode = 0; mode < 8; mode++) {
        field_request.scroll_mode = mode;
        field_request.scroll_state = 0;
        field_request.scroll_frames = uint16_t(field_map_info.limit_top & 7);
        field_request.followed_actor = uint8_t(mode * 3);
        field_request.scroll_target_x = field_map_info.limit_right;
        for (int frame = 0; frame < 10; frame++) {
            start_scroll_request();
            run_scroll();
            update_shake(&field_request.shake[0]);
            update_shake(&field_request.shake[1]);
            update_camera();
        }
    }
    field_kept.camera = nullptr;
    return 0;
}
