// hmdata fx in a fresh folder with a sample data set made there by mksample: the trace's
// own lines (its event lines and its last line) without the engine's debug output.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/hmdata_fixture.h"
#include "support/test_paths.h"
#include "support/test_sample.h"

class hmdata_fx_fixture : public hmdata_fixture {
  protected:
    hmdata_fx_fixture() : hmdata_fixture("fx ") {}
    void SetUp() override {
        hmdata_fixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(copy_sample(dir + "/sample"), "");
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
