// hmdata fx in a fresh folder with a sample data set made there by mksample: the trace's
// own lines (its event lines and its last line) without the engine's debug output.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/hmdata_fixture.h"
#include "support/test_paths.h"

class hmdata_fx_fixture : public hmdata_fixture {
  protected:
    hmdata_fx_fixture() : hmdata_fixture("fx ") {}
    void SetUp() override {
        hmdata_fixture::SetUp();
        if (IsSkipped()) return;
        const std::string mk = std::string(HM_BUILD_DIR) + "/tools/mksample";
        ASSERT_EQ(system(("'" + mk + "' '" + dir + "/sample' > /dev/null 2>&1").c_str()), 0);
    }
    std::string trace(const std::string &args) {
        std::string out, kept;
        EXPECT_EQ(run("trace " + args + " --root '" + dir + "/sample'", &out), 0);
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("frame ", 0) == 0 || line.rfind("hits ", 0) == 0) kept += line + "\n";
        return kept;
    }
};
