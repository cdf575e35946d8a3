// hmdata scene and hmdata kbattle: the scene archive and the kernel's battle fields
// packed from their text forms, read back, dumped again, and their refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/init/kernel_battle.h"
#include "gzip_writer.h"
#include "main/unpack.h"
#include "kernel_battle_writer.h"
#include "kernel_writer.h"
#include "scene_writer.h"
#include "support/hmdata_fixture.h"

namespace {

using hmdata_scene = hmdata_fixture;

uint32_t at16(const std::vector<uint8_t> &b, size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8);
}

TEST_F(hmdata_scene, scene_text_packs_the_archive_the_loader_reads) {
    put("scenes.txt", "scene   # the first\n"
                      "enemy_ids 100 101 65535\n"
                      "formation 2 stage 12\n"
                      "formation 2 layout 7\n"
                      "placement 2 5 enemy 101\n"
                      "placement 2 5 position -200 0 300\n"
                      "enemy 1 name \"Grub Queen\"\n"
                      "enemy 1 hp 70000\n"
                      "attack 31 id 300\n"
                      "attack 31 record 64ff\n"
                      "enemy_ai 0102ff\n"
                      "scene\n"
                      "enemy_ids 7 8 9\n");
    ASSERT_EQ(run("scene pack scenes.txt demo.bin"), 0);
    const std::string file = get("demo.bin");
    ASSERT_EQ(file.size(), SCENE_WRITER_BLOCK);
    std::vector<std::vector<uint8_t>> scenes;
    std::string error;
    ASSERT_TRUE(scene_archive_unpack(reinterpret_cast<const uint8_t *>(file.data()), file.size(),
                                     &scenes, &error))
        << error;
    ASSERT_EQ(scenes.size(), 2u);
    const std::vector<uint8_t> &s = scenes[0];
    EXPECT_EQ(at16(s, 2), 101u);
    EXPECT_EQ(at16(s, 8 + 2 * 20), 12u);
    EXPECT_EQ(s[8 + 2 * 20 + 18], 7);
    EXPECT_EQ(at16(s, 280 + 2 * 96 + 5 * 16), 101u);
    EXPECT_EQ(int16_t(at16(s, 280 + 2 * 96 + 5 * 16 + 2)), -200);
    EXPECT_EQ(s[664 + 184], 'G' - 32); // the name in the character code
    EXPECT_EQ(at16(s, 664 + 184 + 164) | at16(s, 664 + 184 + 166) << 16, 70000u);
    EXPECT_EQ(at16(s, 2112 + 62), 300u);
    EXPECT_EQ(s[1216 + 31 * 28 + 1], 0xFF);
    EXPECT_EQ(s[3712 + 2], 0xFF);
    EXPECT_EQ(at16(scenes[1], 4), 9u);

    // The dump packs to the same archive.
    ASSERT_EQ(run("scene dump demo.bin again.txt"), 0);
    ASSERT_EQ(run("scene pack again.txt again.bin"), 0);
    EXPECT_EQ(get("again.bin"), file);
    EXPECT_NE(get("again.txt").find("enemy 1 name \"Grub Queen\"\n"), std::string::npos);
}

// Every byte of a scene comes back through its text: the spare and pad bytes no field
// names, a name's bytes past its end, a name without an end or with no readable form.
TEST_F(hmdata_scene, dump_then_pack_gives_back_every_byte_of_each_scene) {
    scene_spec spec;
    spec.enemies[0].name = "Imp";
    std::vector<uint8_t> scene;
    std::string error;
    ASSERT_TRUE(scene_build(spec, &scene, &error)) << error;
    const struct {
        size_t at;
        uint8_t value;
    } pokes[] = {
        {6, 0x12},                         // after the three enemy ids
        {8 + 20 + 6, 0x34},                // a set-up block's spare word
        {280 + 3 * 96 + 5 * 16 + 9, 0x56}, // a placement's pad byte
        {664 + 163, 0x78},                 // an enemy's pad byte
        {664 + 184 + 181, 0x9A},           // the enemy record's last bytes
        {664 + 5, 0xBC},                   // past the end of "Imp"
        {664 + 1, 0xD0},                   // a byte with no readable character
        {664 + 2 * 184 + 40, 0x22},        // an element byte, a number field
    };
    for (const auto &p : pokes)
        scene[p.at] = p.value;
    for (size_t i = 0; i < 32; i++)
        scene[2176 + 7 * 32 + i] = uint8_t(0x21 + i); // a name with no end
    std::vector<uint8_t> other(scene.size());
    for (size_t i = 0; i < other.size(); i++)
        other[i] = uint8_t(i * 2654435761u >> 13);
    std::vector<uint8_t> archive;
    ASSERT_TRUE(scene_archive_pack({scene, other}, &archive, &error)) << error;
    put("demo.bin", std::string(archive.begin(), archive.end()));
    ASSERT_EQ(run("scene dump demo.bin demo.txt"), 0);
    ASSERT_EQ(run("scene pack demo.txt again.bin"), 0);
    const std::string again = get("again.bin");
    std::vector<std::vector<uint8_t>> back;
    ASSERT_TRUE(scene_archive_unpack(reinterpret_cast<const uint8_t *>(again.data()), again.size(),
                                     &back, &error))
        << error;
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < scene.size(); i++)
        ASSERT_EQ(back[0][i], scene[i]) << "byte " << i;
    EXPECT_EQ(back[1], other);
    EXPECT_NE(get("demo.txt").find("enemy 0 name \"I?p\"\n"), std::string::npos);
}

// A member whose CRC-32 is wrong is still a scene to the battle, which does not check it:
// the dump gives it, with a warning.
TEST_F(hmdata_scene, a_member_the_battle_takes_is_dumped_in_spite_of_its_crc) {
    scene_spec spec;
    spec.enemies[1].hp = 4321;
    std::vector<uint8_t> scene;
    std::string error;
    ASSERT_TRUE(scene_build(spec, &scene, &error)) << error;
    std::vector<uint8_t> archive;
    ASSERT_TRUE(scene_archive_pack({scene}, &archive, &error)) << error;
    const size_t member = size_t(archive[0] | archive[1] << 8) * 4;
    const size_t trailer = member + gzip_pack(scene.data(), scene.size()).size() - 8;
    archive[trailer] ^= 0x01;
    std::vector<uint8_t> unpacked(SCENE_WRITER_SIZE);
    ASSERT_EQ(gunzip(archive.data() + member, int32_t(archive.size() - member), unpacked.data(),
                     int32_t(unpacked.size())),
              int32_t(SCENE_WRITER_SIZE))
        << "the battle's unpacker takes it";
    put("demo.bin", std::string(archive.begin(), archive.end()));
    std::string out;
    ASSERT_EQ(run("scene dump demo.bin demo.txt 2>&1", &out), 0) << out;
    EXPECT_NE(out.find("warning: scene 0: the member's CRC-32 does not match"), std::string::npos)
        << out;
    EXPECT_NE(get("demo.txt").find("enemy 1 hp 4321\n"), std::string::npos);
    // A header the battle refuses (a name flag) is refused by the tool too.
    archive[member + 3] = 0x08;
    put("named.bin", std::string(archive.begin(), archive.end()));
    EXPECT_NE(run("scene dump named.bin 2>/dev/null"), 0);
}

TEST_F(hmdata_scene, bad_scene_texts_and_archives_are_refused) {
    const char *texts[] = {
        "enemy_ids 1 2 3\n",              // no scene line first
        "scene\nenemy_ids 1 2\n",         // too few values
        "scene\nplacement 4 0 enemy 1\n", // formation 4 does not exist
        "scene\nenemy 0 hp -1\n",         // out of range
        "scene\nenemy 0 name \"\x01\"\n", // a character without a code
        "scene\nattack 0 record 123\n",   // odd hex
        "scene\nfrobnicate 1\n",          // unknown
        "scene\nbytes 7806 aabbcc\n",     // raw bytes past the scene's end
        "scene\nbytes 12 abz0\n",         // bad hex
    };
    for (const char *text : texts) {
        put("bad.txt", text);
        std::string out;
        EXPECT_NE(run("scene pack bad.txt bad.bin 2>&1", &out), 0) << text;
        EXPECT_NE(out.find("hmdata scene"), std::string::npos) << out;
    }
    // Too many scenes for one block.
    std::string many;
    std::vector<std::vector<uint8_t>> scenes;
    for (int i = 0; i < 60; i++) {
        std::vector<uint8_t> noise(SCENE_WRITER_SIZE);
        for (size_t k = 0; k < noise.size(); k++)
            noise[k] = uint8_t(k * 2654435761u >> (i % 24));
        scenes.push_back(noise);
    }
    std::vector<uint8_t> archive;
    std::string error;
    EXPECT_FALSE(scene_archive_pack(scenes, &archive, &error));
    put("short.bin", std::string("\x01\x00\x00\x00", 4));
    EXPECT_NE(run("scene dump short.bin 2>/dev/null"), 0);
}

TEST_F(hmdata_scene, kernel_battle_fields_dump_and_pack) {
    kernel_battle_spec spec;
    spec.growth[3].limits[0] = 128 + 100;
    spec.growth[3].kills[1] = 80;
    spec.limit_data[2][3] = 0xDEADBEEF;
    spec.random_table[5] = 0x5A;
    spec.scene_blocks[1] = 123;
    spec.curves.resize(2);
    spec.curves[1].gradient[0] = 9;
    spec.curves[1].base[0] = -3;
    std::vector<uint8_t> rules;
    std::string error;
    ASSERT_TRUE(kernel_battle_build(spec, &rules, &error)) << error;
    std::vector<uint8_t> attack = attack_record_build({});
    attack[12] = 0x03;
    std::vector<uint8_t> attacks(128 * 28, 0);
    std::copy(attack.begin(), attack.end(), attacks.begin() + 7 * 28);
    std::vector<kernel_section> sections = {{1, attacks}, {2, rules}};
    std::vector<uint8_t> kernel;
    ASSERT_TRUE(kernel_archive_pack(sections, &kernel, &error)) << error;
    put("kernel.bin", std::string(kernel.begin(), kernel.end()));
    std::string text;
    ASSERT_EQ(run("kbattle dump kernel.bin", &text), 0);
    for (const char *line : {"section 2\n", "growth 3 limits 228 255", "growth 3 kills 65535 80\n",
                             "limit_data 2 0 0 0 3735928559\n", "scene_blocks 0 123 0",
                             "curve 1 09fd\n", "attack 7 target 3\n", "attack 7 flags 65535\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    put("change.txt", "section 2\nrandom_table 0102\nsection 1\nattack 7 power 40\n");
    ASSERT_EQ(run("kbattle pack change.txt kernel.bin out.bin"), 0);
    const std::string out = get("out.bin");
    std::vector<kernel_section> back;
    ASSERT_TRUE(kernel_archive_unpack(reinterpret_cast<const uint8_t *>(out.data()), out.size(),
                                      &back, &error))
        << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].data[7 * 28 + 15], 40);
    EXPECT_EQ(back[1].data[KB_RANDOM_TABLE + 1], 2);
    EXPECT_EQ(back[1].data[KB_RANDOM_TABLE + 5], 0) << "a hex field is written whole";
    put("bad.txt", "section 3\ngrowth 0 join 1\n");
    EXPECT_NE(run("kbattle pack bad.txt kernel.bin out.bin 2>/dev/null"), 0);
}

} // namespace
