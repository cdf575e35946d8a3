// The showcase that the stand-in modules draw: each frame's primitives go back to the
// record's pools, so a long run holds no more pool memory than a short one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "graphics/display/display_fixture.h"
#include "graphics/dx_graph.h"
#include "graphics/instance.h"
#include "host/host_file.h"
#include "main/initpath.h"
#include "main/showcase.h"
#include "mem/heap.h"
#include "support/test_folder.h"

namespace {

struct pool_size {
    int32_t chunks = 0, used = 0;
    bool operator==(const pool_size &o) const { return chunks == o.chunks && used == o.used; }
};

std::ostream &operator<<(std::ostream &os, const pool_size &s) {
    return os << s.chunks << " blocks, " << s.used << " records in use";
}

pool_size size_of(const heap_pool *pool) {
    pool_size s;
    for (; pool; pool = pool->next) {
        s.chunks++;
        s.used += pool->used;
    }
    return s;
}

class Showcase : public display_test::display_fixture {
  protected:
    void SetUp() override {
        display_fixture::SetUp();
        root = test_folder();
        host_set_data_root(root.c_str());
        setenv("HARROWMERE_REGISTRY", (root + "/none.reg").c_str(), 1);
        std::string command = HM_BUILD_DIR "/tools/mksample " + root;
        ASSERT_EQ(system(command.c_str()), 0) << command;
        init_paths();
        start_ok();
    }
    void TearDown() override {
        showcase_close(app);
        free_paths();
        display_fixture::TearDown();
        unsetenv("HARROWMERE_REGISTRY");
        host_set_data_root(nullptr);
    }
    std::string root;
};

TEST_F(Showcase, ManyFramesHoldNoMorePoolMemoryThanAFew) {
    ASSERT_EQ(showcase_open(app), 1); // the figure as well as the panel
    for (int i = 0; i < 5; i++)
        showcase_frame(app);
    pool_size records = size_of(app->prim_batch_pool->records);
    pool_size chunks = size_of(app->prim_batch_pool->chunks);
    EXPECT_GT(records.used, 0);
    // Two records a frame would fill the first block of records within 130 frames.
    for (int i = 0; i < 300; i++)
        showcase_frame(app);
    EXPECT_EQ(size_of(app->prim_batch_pool->records), records);
    EXPECT_EQ(size_of(app->prim_batch_pool->chunks), chunks);
}

} // namespace
