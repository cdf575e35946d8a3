// The world map's files and its module's choices: names, the variant and file number by
// entry kind, destination and stage, the tables read from the archive and their bounds,
// the field entries and the packet areas.
#include <algorithm>
#include <cstring>

#include "field/field.h"
#include "menu/menu_layer.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_save.h"
#include "lzss_writer.h"
#include "wm_fixture.h"

namespace {

TEST(WorldMapFiles, NamesFollowTheFileNumber) {
    EXPECT_STREQ(wm_file_name(WM_EXT_EV, 2), "WM2.EV");
    const std::string path = wm_file_path(WM_EXT_MAP, 11);
    EXPECT_EQ(path.substr(path.size() - 10), "wm/WMB.MAP");
    EXPECT_STREQ(wm_file_name(WM_EXT_BOT, 12), "WMC.BOT");
    EXPECT_STREQ(wm_file_name(WM_EXT_STXZ, 0), "WM0S.TXZ");
}

TEST(WorldMapModule, VariantAndFileNumberByEntryDestinationAndStage) {
    struct row {
        uint32_t kind, destination;
        int32_t stage, saved, variant, file;
    };
    const row rows[] = {
        {0, 37, 0, 0, 0, 9},  {0, 37, 3, 0, 0, 10}, {1, 37, 0, 2, 2, 11}, {0, 56, 0, 0, 2, 11},
        {0, 60, 0, 0, 3, 12}, {0, 1, 4, 0, 0, 4},   {0, 30, 0, 0, 2, 11}, {2, 5, 0, 3, 3, 12},
    };
    for (const row &r : rows) {
        const int32_t v = wm_choose_variant(r.kind, r.destination, 0, r.saved);
        EXPECT_EQ(v, r.variant) << r.kind << " " << r.destination;
        EXPECT_EQ(wm_choose_file_number(r.kind, r.destination, v, r.stage), r.file)
            << r.kind << " " << r.destination << " " << r.stage;
    }
    // The change of variant by phase.
    EXPECT_EQ(wm_choose_variant(0, 1, 6, 0), 2);
    EXPECT_EQ(wm_choose_variant(0, 61, 7, 0), 0);
}

TEST(WorldMapModule, ThePacketAreaHandsOutAtMostItsPackets) {
    std::vector<uint8_t> buffer(WM_WORK_BYTES);
    wm_work_buffer = buffer.data();
    wm_frame_records[0].packets = buffer.data() + WM_PACKET_AREA_AT;
    wm_frame_records[1].packets = buffer.data() + WM_PACKET_AREA_AT + WM_PACKET_AREA_BYTES;
    wm_current_record = 0;
    wm_reset_packets();
    EXPECT_EQ(buffer[WM_PACKET_AREA_AT + 7], 0x34);
    EXPECT_EQ(buffer[WM_PACKET_AREA_AT + WM_PACKET_AREA_BYTES + 40 * 3327 + 3], 9);
    wm_error_count = 0;
    EXPECT_EQ(wm_alloc_packets(WM_PACKETS_PER_AREA), nullptr);
    EXPECT_EQ(wm_last_error, WM_ERROR_PACKETS);
    uint8_t *first = wm_alloc_packets(3000);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(wm_alloc_packets(327), nullptr);
    EXPECT_EQ(wm_alloc_packets(1), nullptr) << "the area's last packet";
    wm_swap_frame_record();
    EXPECT_EQ(wm_alloc_packets(1), wm_frame_records[1].packets);
    wm_frame_records[0].packets = wm_frame_records[1].packets = nullptr;
    wm_work_buffer = nullptr;
}

class WorldMapTables : public wm_data_test {};

TEST_F(WorldMapTables, TheTablesAreReadWithTheirBounds) {
    std::vector<wm_field_entry_spec> entries(128);
    entries[32 * 2 + 1] = {11, -22, 33, 458, 7};
    entries[32 * 2] = {5, 6, 7, 99, 0};
    std::vector<uint8_t> ta = wm_ta_build({{8, 4}, {0, 3}, {4, 0}});
    open_archive({{"wm.ta", ta},
                  {"WM0.EV", assemble("script system 0\n  return\n")},
                  {"mes", wm_mes_build({{1, 2, 3}, {4}})},
                  {"field.tbl", wm_field_table_build(entries)},
                  {"atn.tbl", wm_atn_build()},
                  {"enc_w.bin", wm_encounter_build({})}});
    wm_read_tables(0);
    EXPECT_EQ(wm_texture_animation_count, 3);
    wm_texture_animation_record r;
    ASSERT_TRUE(wm_texture_animation(0, &r));
    EXPECT_EQ(wm_animation_frame(r, 100), 1) << "25 mod 8";
    // Zero frames or zero ticks stand still rather than divide by zero.
    ASSERT_TRUE(wm_texture_animation(1, &r));
    EXPECT_EQ(wm_animation_frame(r, 100), -1);
    ASSERT_TRUE(wm_texture_animation(2, &r));
    EXPECT_EQ(wm_animation_frame(r, 100), -1);
    EXPECT_FALSE(wm_texture_animation(3, &r));
    // Variants 2 and 3 do not animate.
    wm_read_tables(2);
    EXPECT_EQ(wm_texture_animation_count, 0);

    ASSERT_NE(wm_text(1), nullptr);
    EXPECT_EQ(wm_text(1)[0], 4);
    EXPECT_EQ(wm_text(2), nullptr);
    EXPECT_EQ(wm_text(-1), nullptr);

    field_request = {};
    EXPECT_EQ(wm_set_field_entry(0x2101), 1);
    EXPECT_EQ(field_request.dest_x, 11);
    EXPECT_EQ(field_request.dest_y, -22);
    EXPECT_EQ(field_request.dest_triangle, 33);
    EXPECT_EQ(field_request.parameter, 458);
    EXPECT_EQ(wm_destination_code, 0x2101u);
    // Codes that name no destination write nothing.
    for (uint32_t code : {0x0001u, 0x4100u, 0xFF00u, 0x10000u}) {
        field_request = {};
        EXPECT_EQ(wm_set_field_entry(code), 0) << code;
        EXPECT_EQ(field_request.parameter, 0) << code;
    }
    EXPECT_EQ(wm_atn(256), 512) << "the angle of a slope of 1 is an eighth of a turn";
    // A level battle (bit 30) leaves for its battle with destination 33's first side as
    // the field's entry; a plain battle leaves the entry alone.
    field_request = {};
    wm_phase = 1;
    wm_leave_to_battle((1u << 30) | 12);
    EXPECT_EQ(wm_phase, 3);
    EXPECT_EQ(wm_exit_kind, 1u);
    EXPECT_EQ(wm_exit_battle_word, (1u << 30) | 12);
    EXPECT_EQ(field_request.parameter, 99);
    field_request = {};
    wm_phase = 1;
    wm_leave_to_battle(12);
    EXPECT_EQ(field_request.parameter, 0);
    EXPECT_EQ(wm_exit_battle_word, 12u);
    wm_phase = 0;
}

TEST_F(WorldMapTables, AnAnimationCountAboveTheListIsCut) {
    std::vector<wm_ta_record> many(40, {2, 2});
    open_archive({{"wm.ta", wm_ta_build(many)}});
    wm_read_tables(0);
    EXPECT_EQ(wm_texture_animation_count, WM_ANIMATED_TEXTURES);
}

} // namespace

namespace {

int callbacks;
void count_callback(void) {
    callbacks++;
}

TEST_F(WorldMapTables, APackedFileUnpacksNoFurtherThanItsDestination) {
    std::vector<uint8_t> plain(300);
    for (size_t i = 0; i < plain.size(); i++)
        plain[i] = uint8_t(i * 7);
    put_bytes("wm/packed.bin", lzss_pack(plain.data(), plain.size()));
    std::vector<uint8_t> out(plain.size() + 16, 0xAA);
    callbacks = 0;
    EXPECT_EQ(wm_load_packed_file("wm/packed.bin", 0, out.data(), 300, count_callback), 300);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
    // A destination smaller than the data is filled and nothing past it is touched.
    std::fill(out.begin(), out.end(), 0xAA);
    EXPECT_LE(wm_load_packed_file("wm/packed.bin", 0, out.data(), 100, nullptr), 100);
    EXPECT_EQ(out[100], 0xAA);
    EXPECT_EQ(wm_load_packed_file("wm/none.bin", 0, out.data(), 100, count_callback), -1);
    EXPECT_EQ(callbacks, 1);
}

// The load picks the terrain file and the carried model by the story's stage, read from
// the saved variables: with the main variant the file number is the stage.
TEST(WorldMapModule, TheLoadTakesTheStoryStageFromTheSavedState) {
    const struct {
        uint16_t value;
        uint8_t flag_a;
        int16_t file;
        int32_t carried;
    } cases[] = {{999, 0, 0, 0}, {1200, 1, 2, 0}, {1620, 0, 6, 1}};
    for (const auto &c : cases) {
        wm_module_init(nullptr);
        put_le16(wm_saved_area(), c.value);
        wm_saved_area()[WM_SAVE_PROGRESS_A] = c.flag_a;
        uint32_t kind = 0, destination = 1, battle = 0;
        wm_frame(&kind, &destination, &battle, 0);
        EXPECT_EQ(wm_file_number, c.file) << c.value;
        EXPECT_EQ(wm_carried_model_flag, c.carried) << c.value;
        put_le16(wm_saved_area(), 0);
        wm_saved_area()[WM_SAVE_PROGRESS_A] = 0;
        wm_global_exit();
    }
}

// The start sets the menu layer to the world map's display layout (the engine's 640x480),
// whatever layout the layer was left in.
TEST(WorldMapModule, TheStartSetsTheMenuLayersLayout) {
    menu_set_display_mode(1);
    menu_draw_enable_flag = 0;
    wm_module_init(nullptr);
    EXPECT_EQ(menu_draw_enable_flag, 1);
    EXPECT_EQ(menu_low_res, 0);
    EXPECT_EQ(menu_viewport(0), 0);
    EXPECT_EQ(menu_viewport(1), 0);
    EXPECT_EQ(menu_viewport(2), 640);
    EXPECT_EQ(menu_viewport(3), 480);
    wm_global_exit();
}

uint32_t no_timer(uint32_t, host_timer_proc, uintptr_t) {
    return 0;
}

TEST(WorldMapModule, AFailedTimerStartIsReported) {
    wm_timer_start = no_timer;
    wm_module_init(nullptr);
    EXPECT_EQ(wm_timer_failed, 1);
    wm_global_exit();
    wm_timer_start = host_timer_set;
    wm_module_init(nullptr);
    EXPECT_EQ(wm_timer_failed, 0);
    wm_global_exit();
}

} // namespace
