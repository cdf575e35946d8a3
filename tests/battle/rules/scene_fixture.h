// A scene archive built with the writer: scenes 123-128 (battles 492-515) in the first
// block, written as demo.bin into a battle folder of the test's own, and the kernel's
// scene-block table that finds them there.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/init/kernel_battle.h"
#include "host/host_file.h"
#include "main/initpath.h"
#include "scene_writer.h"
#include "tool_file.h"
#include "support/test_folder.h"

class scene_fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_folder();
        init_paths();
        ASSERT_NE(get_battle_path(), nullptr);
        // Program paths resolve inside the data root.
        host_set_data_root(dir.c_str());
        snprintf(get_battle_path(), GAME_PATH_SIZE, "/battle/");
        std::filesystem::create_directories(dir + "/battle");
        uint8_t *table = kernel_battle_rules() + KB_SCENE_BLOCKS;
        memset(table, 255, KB_SCENE_BLOCK_COUNT);
        table[0] = 0;
        table[1] = 123; // the first block of the file holds scenes 123 on
        for (int i = 0; i < 6; i++)
            scenes[i] = plain_scene(i);
    }
    void TearDown() override { free_paths(); }
    // Scene 123 + n: one enemy kind (id 100 + n) in formation f at z = f * 100 - 150.
    static scene_spec plain_scene(int n) {
        scene_spec s;
        s.enemy_ids[0] = uint16_t(100 + n);
        s.enemies[0].name = "Grub";
        s.enemies[0].hp = uint32_t(1000 + n);
        for (int f = 0; f < 4; f++) {
            s.formations[f].stage_id = uint16_t(10 * n + f);
            s.formations[f].placements[0].enemy_id = int16_t(100 + n);
            s.formations[f].placements[0].z = int16_t(f * 100 - 150);
        }
        return s;
    }
    void write_archive(void) {
        std::vector<std::vector<uint8_t>> bytes;
        std::string error;
        for (const scene_spec &s : scenes) {
            std::vector<uint8_t> b;
            ASSERT_TRUE(scene_build(s, &b, &error)) << error;
            bytes.push_back(b);
        }
        ASSERT_TRUE(scene_archive_pack(bytes, &archive, &error)) << error;
        write_file(archive);
    }
    void write_file(const std::vector<uint8_t> &data) {
        ASSERT_TRUE(tool_write_file((dir + "/battle/demo.bin").c_str(), data.data(), data.size()));
    }
    std::string dir;
    scene_spec scenes[6];
    std::vector<uint8_t> archive;
};
