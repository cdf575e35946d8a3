// hmdata fxmesh: every carried mesh's file in the source tree is its generator's, each is
// printed as the file its module includes, a write remakes a stale one, and an unknown
// name or a missing tree is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/hmdata_fixture.h"
#include "support/test_paths.h"

namespace {

using hmdata_fxmesh = hmdata_fixture;

std::string text_of(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(hmdata_fxmesh, TheCarriedMeshesAreTheGeneratorsOwn) {
    std::string out;
    ASSERT_EQ(run(std::string("fxmesh check '") + HM_SOURCE_DIR + "'", &out), 0) << out;
    std::string list;
    ASSERT_EQ(run("fxmesh list", &list), 0);
    std::istringstream rows(list);
    std::string name, path;
    int files = 0;
    while (rows >> name >> path) {
        SCOPED_TRACE(name);
        std::string table;
        ASSERT_EQ(run("fxmesh " + name, &table), 0);
        EXPECT_EQ(table, text_of(std::string(HM_SOURCE_DIR) + "/" + path));
        EXPECT_NE(out.find(name + " current\n"), std::string::npos);
        files++;
    }
    EXPECT_GT(files, 0);
    EXPECT_NE(run("fxmesh hexagon 2>/dev/null"), 0);
    EXPECT_NE(run("fxmesh check 2>/dev/null"), 0);
}

// The boss parts the modules carry (the ground spike and its key shapes, the stone) are
// in the one list, not a command of their own.
TEST_F(hmdata_fxmesh, TheCarriedBossPartsAreListed) {
    std::string out;
    ASSERT_EQ(run("fxmesh ground_spike", &out), 0);
    EXPECT_NE(out.find("const uint8_t WEAPON1_SPIKE[8948] = {\n    0xa8, 0x0a,"),
              std::string::npos);
    EXPECT_NE(out.find("const uint8_t WEAPON1_KEY_BYTES[19096] = {\n"), std::string::npos);
    ASSERT_EQ(run("fxmesh thrown_stone", &out), 0);
    EXPECT_NE(out.find("const uint8_t TOSEKI_STONE[436] = {\n"), std::string::npos);
    for (const char *gone : {"spike", "keys", "stone", "check"})
        EXPECT_NE(run(std::string("bossmodel ") + gone + " 2>/dev/null"), 0) << gone;
}

TEST_F(hmdata_fxmesh, AWriteRemakesAStaleTree) {
    std::string list, out;
    ASSERT_EQ(run("fxmesh list", &list), 0);
    std::istringstream rows(list);
    std::string name, path;
    while (rows >> name >> path) {
        const std::string full = dir + "/tree/" + path;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full) << "// edited by hand\n";
    }
    EXPECT_NE(run("fxmesh check '" + dir + "/tree'", &out), 0);
    EXPECT_NE(out.find("stale"), std::string::npos);
    ASSERT_EQ(run("fxmesh write '" + dir + "/tree'"), 0);
    EXPECT_EQ(run("fxmesh check '" + dir + "/tree'", &out), 0) << out;
}

} // namespace
