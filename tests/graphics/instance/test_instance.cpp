// Instance lists: generations, taking instances for a head, the lazy discard of an
// earlier frame's instances, pool chunks and releasing a head.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "graphics/instance.h"
#include "mem/heap.h"

namespace {

std::vector<draw_instance *> chain_of(const instance_head &head) {
    std::vector<draw_instance *> out;
    for (draw_instance *i = head.first; i; i = i->next)
        out.push_back(i);
    return out;
}

TEST(InstanceList, CreateResetAndFree) {
    instance_list *list = instance_list_create(4);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->generation, 1u);
    ASSERT_NE(list->pool, nullptr);
    EXPECT_EQ(list->pool->blocks_per_chunk, 4);
    EXPECT_EQ(list->pool->block_size, int32_t(sizeof(draw_instance)));
    EXPECT_EQ(instance_list_reset(list), 1);
    EXPECT_EQ(list->generation, 2u);
    EXPECT_EQ(instance_list_reset(nullptr), 0);
    instance_list_free(list);
    instance_list_free(nullptr);
    EXPECT_EQ(instance_list_create(0), nullptr);

    // The app record's list goes through its own reset.
    app_record app = {};
    EXPECT_EQ(instance_pool_reset(&app), 0);
    app.instances = instance_list_create(2);
    EXPECT_EQ(instance_pool_reset(&app), 1);
    EXPECT_EQ(app.instances->generation, 2u);
    EXPECT_EQ(instance_pool_reset(nullptr), 0);
    instance_list_free(app.instances);
}

TEST(InstanceList, HeadInitLeavesModeTwo) {
    instance_head head;
    memset(&head, 0x5A, sizeof head);
    instance_head_init(&head);
    EXPECT_EQ(head.active, 0);
    EXPECT_EQ(head.count, 0);
    EXPECT_EQ(head.matrix_mode, 2);
    EXPECT_EQ(head.generation, 0u);
    EXPECT_EQ(head.first, nullptr);
    EXPECT_EQ(head.list, nullptr);
    instance_head_init(nullptr);
}

TEST(InstanceList, TakenNewestFirstAndDiscardedByANewGeneration) {
    instance_list *list = instance_list_create(512);
    instance_head head;
    instance_head_init(&head);
    std::vector<draw_instance *> taken;
    for (int i = 0; i < 3; i++) {
        draw_instance *inst = instance_alloc(&head, list);
        ASSERT_NE(inst, nullptr);
        EXPECT_EQ(inst->data, nullptr);
        inst->data = &head; // left behind for the next frame's block
        taken.insert(taken.begin(), inst);
    }
    EXPECT_EQ(head.active, 1);
    EXPECT_EQ(head.count, 3);
    EXPECT_EQ(head.generation, 1u);
    EXPECT_EQ(chain_of(head), taken); // reverse order of taking

    // The next frame: the old instances are forgotten when the head next takes one.
    instance_list_reset(list);
    EXPECT_EQ(head.count, 3);
    EXPECT_NE(head.generation, list->generation);
    draw_instance *fresh = instance_alloc(&head, list);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh, taken.back()); // the pool starts again at its first block
    EXPECT_EQ(fresh->data, nullptr);
    EXPECT_EQ(fresh->next, nullptr);
    EXPECT_EQ(head.count, 1);
    EXPECT_EQ(head.generation, 2u);

    // The 513th instance of a frame comes from a second chunk.
    for (int i = 1; i < 512; i++)
        ASSERT_NE(instance_alloc(&head, list), nullptr);
    EXPECT_EQ(list->pool->next, nullptr);
    draw_instance *extra = instance_alloc(&head, list);
    ASSERT_NE(extra, nullptr);
    ASSERT_NE(list->pool->next, nullptr);
    EXPECT_GE(reinterpret_cast<unsigned char *>(extra), list->pool->next->memory);
    EXPECT_EQ(head.count, 513);

    EXPECT_EQ(instance_alloc(nullptr, list), nullptr);
    EXPECT_EQ(instance_alloc(&head, nullptr), nullptr);
    instance_list_free(list);
}

TEST(InstanceList, ReleaseReturnsOnlyACurrentInstance) {
    instance_list *list = instance_list_create(4);
    instance_head head;
    instance_head_init(&head);
    instance_alloc(&head, list);
    draw_instance *second = instance_alloc(&head, list);
    instance_head_release(&head, list);
    EXPECT_EQ(head.active, 0);
    EXPECT_EQ(head.generation, 0u);
    EXPECT_EQ(head.first, nullptr);
    EXPECT_EQ(list->pool->free_count, 1);
    // A second release frees nothing more.
    instance_head_release(&head, list);
    EXPECT_EQ(list->pool->free_count, 1);

    // The freed block is the next one handed out.
    instance_head other;
    instance_head_init(&other);
    EXPECT_EQ(instance_alloc(&other, list), second);

    // After a reset the head's instance may be another head's: it is not freed.
    instance_list_reset(list);
    instance_head third;
    instance_head_init(&third);
    draw_instance *reused = instance_alloc(&third, list);
    EXPECT_NE(reused, nullptr);
    instance_head_release(&other, list);
    EXPECT_EQ(list->pool->free_count, 0);
    instance_head_release(nullptr, list);
    instance_list_free(list);
}

} // namespace
