// The field module's test bench: a data root whose field archive (slot 1) holds a map
// list and small map files, an application record whose driver table records the
// calls the field makes, and a counter of the test's own for the pacing.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "field/event.h"
#include "field/field.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field/field_parts.h"
#include "file/file_fixture.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "main/hub.h"
#include "menu/game_state.h"

namespace field_test {

// The maps of the test list are "map000" .. "map699": map n's member is named so.
constexpr int32_t MAP_COUNT = 700;

inline std::string map_name(int32_t id) {
    char name[16];
    snprintf(name, sizeof name, "map%03d", id);
    return name;
}

inline std::vector<uint8_t> map_list_bytes() {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.u16(uint16_t(MAP_COUNT));
    for (int32_t id = 0; id < MAP_COUNT; id++) {
        char name[MAP_NAME_SIZE] = {};
        snprintf(name, sizeof name, "%s", map_name(id).c_str());
        w.bytes(name, MAP_NAME_SIZE);
    }
    return out;
}

// An event section of one entity and one actor whose scripts are all the same empty
// script, so the entity idles; `entities` other than 1 makes a section the interpreter
// refuses when it is above 48.
inline std::vector<uint8_t> event_section_bytes(int32_t entities = 1) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.u8(2);
    w.u8(5);
    w.u8(uint8_t(entities));
    w.u8(1);    // actors
    w.u16(0);   // no texts
    w.u16(0);   // no data blocks
    w.u16(512); // map scale
    w.skip(22);
    for (int32_t e = 0; e < entities; e++)
        w.bytes("entity\0\0", 8);
    uint32_t scripts = uint32_t(32 + 8 * entities + 64 * entities);
    for (int32_t e = 0; e < entities; e++)
        for (int32_t s = 0; s < 32; s++)
            w.u16(uint16_t(scripts));
    w.u8(0); // script 0 ends at once
    w.u8(0); // the main loop idles
    return out;
}

// A field file of nine sections; a section given empty is stored with length 0.
inline std::vector<uint8_t> field_file_bytes(const std::vector<std::vector<uint8_t>> &sections) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.u16(0);
    w.i32(int32_t(sections.size()));
    uint32_t at = uint32_t(6 + 4 * sections.size());
    for (const std::vector<uint8_t> &s : sections) {
        w.u32(at);
        at += uint32_t(4 + s.size());
    }
    for (const std::vector<uint8_t> &s : sections) {
        w.u32(uint32_t(s.size()));
        if (!s.empty()) w.bytes(s.data(), s.size());
    }
    return out;
}

// The sections of a map the field can load: a sound event section, a camera, an empty
// model list, an image, and prebuilt layers; `camera_height` is the map information's
// word at offset 10.
struct map_fixture {
    std::vector<std::vector<uint8_t>> sections;
    explicit map_fixture(int16_t camera_height = 0) {
        sections.resize(FIELD_SECTION_COUNT, std::vector<uint8_t>(64, 0));
        sections[FIELD_SECTION_EVENT] = event_section_bytes();
        std::vector<uint8_t> camera(64, 0);
        camera[0] = camera[1] = 0;
        camera[36] = 0x00;
        camera[37] = 0x01; // projection distance 256
        sections[FIELD_SECTION_CAMERA] = camera;
        sections[FIELD_SECTION_MODELS] = {0, 0, 0, 0, 0, 0};
        put_le16(&sections[FIELD_SECTION_INFO][10], uint16_t(camera_height));
        // Prebuilt layers: none present, no page in use (134 bytes, all zero).
        sections[FIELD_SECTION_PREBUILT].assign(134, 0);
    }
    std::vector<uint8_t> bytes() const { return field_file_bytes(sections); }
};

// The driver calls the field makes, in order.
inline std::vector<std::string> &driver_calls() {
    static std::vector<std::string> calls;
    return calls;
}
inline float *last_clear_colour() {
    static float colour[4];
    return colour;
}

inline void drv_flip(app_record *) {
    driver_calls().push_back("flip");
}
inline void drv_clear_all(app_record *) {
    driver_calls().push_back("clear");
}
inline void drv_clear_colour(const float *colour, app_record *) {
    for (int i = 0; i < 4; i++)
        last_clear_colour()[i] = colour[i];
    char text[64];
    snprintf(text, sizeof text, "colour %g %g %g", colour[2], colour[1], colour[0]);
    driver_calls().push_back(text);
}
inline int drv_begin_scene(int, app_record *) {
    driver_calls().push_back("begin");
    return 1;
}
inline void drv_end_scene(app_record *) {
    driver_calls().push_back("end");
}

// The test's counter: reads return `now` and then move it by the next scripted step;
// a wait moves it to the count waited for and is remembered.
struct fake_counter {
    uint64_t now = 0;
    std::deque<uint64_t> steps; // added to `now` after each read
    std::vector<uint64_t> waits;
    int reads = 0;
};
inline fake_counter &counter() {
    static fake_counter c;
    return c;
}
inline uint64_t fake_read(void) {
    fake_counter &c = counter();
    c.reads++;
    uint64_t value = c.now;
    if (!c.steps.empty()) {
        c.now += c.steps.front();
        c.steps.pop_front();
    }
    return value;
}
inline void fake_wait(uint64_t count) {
    fake_counter &c = counter();
    c.waits.push_back(count);
    if (c.now < count) c.now = count;
}
inline const field_clock FAKE_CLOCK = {fake_read, fake_wait};

// Counts per second of the test's counter: the period is 100000 - 10000 = 90000.
constexpr double TEST_RATE = 3000000.0;
constexpr uint64_t TEST_PERIOD = 90000;

class field_bench : public data_root_test {
  protected:
    void SetUp() override {
        data_root_test::SetUp();
        app = app_record{};
        table = driver_table{};
        table.flip = drv_flip;
        table.clear_all = drv_clear_all;
        table.set_clear_color = drv_clear_colour;
        table.begin_scene = drv_begin_scene;
        table.end_scene = drv_end_scene;
        app.driver_table = &table;
        app.cycles_per_second = TEST_RATE;
        app_set(&app);
        driver_calls().clear();
        counter() = fake_counter{};
        field_set_clock(&FAKE_CLOCK);
        // A late frame of the test before is none of this one's.
        field_late_flag = 0;
        field_frame_excess = 0.0;
        field_request = {};
        field_request_pointer = nullptr;
        prev_module = 0;
        main_state = MAIN_STATE_FIELD;
        current_map_id = 0;
        game_state_clear();
        members.clear();
        members.push_back({"MAPLIST", map_list_bytes()});
    }
    void TearDown() override {
        if (opened) field_global_exit();
        unload_map();
        free_field_file();
        field_set_clock(nullptr);
        app_set(nullptr);
        data_root_test::TearDown();
    }
    // Adds a map member to the archive (call before open_archive).
    void add_map(int32_t id, const std::vector<uint8_t> &file) {
        members.push_back({map_name(id), file});
    }
    // Writes the archive into slot 1 and runs the field's game-start set-up.
    void open_archive() {
        put_archive("fdemo.lgp", members);
        ASSERT_EQ(lgp_open("fdemo.lgp", FIELD_ARCHIVE_SLOT), 1);
        set_field_display_mode(0, 2);
        field_global_init(&app, "field/", "field/");
        opened = true;
    }
    // A map the field can start, entered as the hub enters it.
    void enter_map(int32_t id) {
        current_map_id = uint16_t(id);
        ASSERT_EQ(field_module_init(&app), 1);
    }
    bool leave_pending() const { return app.switch_pending != 0; }
    void clear_pending() {
        app.switch_pending = 0;
        app.callbacks.pending_module = {};
    }
    app_record app;
    driver_table table;
    std::vector<lgp_writer_file> members;
    bool opened = false;
};

} // namespace field_test
