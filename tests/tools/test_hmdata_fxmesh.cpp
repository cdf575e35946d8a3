// hmdata fxmesh: the program's carried meshes agree with their generator, each mesh is
// printed as the byte table its module includes, and an unknown name is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/hmdata_fixture.h"

namespace {

using hmdata_fxmesh = hmdata_fixture;

std::string source_file(const std::string &path) {
    std::ifstream in(std::string(HM_SOURCE_DIR) + "/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(hmdata_fxmesh, TheCarriedMeshesAreTheGeneratorsOwn) {
    std::string out;
    ASSERT_EQ(run("fxmesh check", &out), 0);
    EXPECT_EQ(out, "ice_block current\ncrystal current\nseal current\n");
    const struct {
        const char *name, *file;
    } meshes[] = {{"ice_block", "src/effects/magic/klomet2_block.inc"},
                  {"crystal", "src/effects/magic/klomet2_crystal.inc"},
                  {"seal", "src/effects/magic/seald_disc.inc"}};
    for (const auto &m : meshes) {
        std::string table;
        ASSERT_EQ(run(std::string("fxmesh ") + m.name, &table), 0);
        EXPECT_EQ(table, source_file(m.file)) << m.name;
    }
    EXPECT_NE(run("fxmesh hexagon 2>/dev/null"), 0);
}

} // namespace
