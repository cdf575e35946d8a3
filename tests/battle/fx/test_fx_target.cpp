// The renderer's target: an effect's model instance joins the instance list its render
// group draws from, so that the group finds it current when it is drawn.
#include <gtest/gtest.h>

#include <memory>

#include "battle/fx/fx_target.h"
#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "graphics/instance.h"

namespace {

// A model of an effect module comes from a render pool, whose groups draw the pool's own
// instance list; the program's list runs generations apart from it (it is reset by every
// module, the pool's only while the battle draws). A group without a list of its own draws
// the program's.
TEST(FxRendererTarget, AModelInstanceJoinsTheListItsGroupDrawsFrom) {
    auto app = std::make_unique<app_record>();
    app->instances = instance_list_create(8);
    instance_list *pool = instance_list_create(8);
    ASSERT_NE(app->instances, nullptr);
    ASSERT_NE(pool, nullptr);
    for (int i = 0; i < 3; i++)
        instance_list_reset(app->instances);
    app_set(app.get());
    for (instance_list *own : {pool, static_cast<instance_list *>(nullptr)}) {
        SCOPED_TRACE(own ? "pooled group" : "group of the program's list");
        render_group group{};
        instance_head_init(&group.instances);
        group.instances.list = own;
        fx_model m{};
        m.group = &group;
        ASSERT_EQ(fx_renderer_target.model(&m), 1);
        const instance_list *drawn = own ? own : app->instances;
        EXPECT_EQ(group.instances.generation, drawn->generation);
        ASSERT_NE(group.instances.first, nullptr);
        EXPECT_EQ(group.instances.first->type, INSTANCE_VERTEX_OP);
        EXPECT_EQ(group.instances.count, 1);
    }
    app_set(nullptr);
    instance_list_free(pool);
    instance_list_free(app->instances);
}

} // namespace
