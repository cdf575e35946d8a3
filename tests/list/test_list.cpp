// Lists and stacks.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "list/list.h"
#include "mem/mem.h"
#include "stack/stack.h"
#include "support/capture.h"

namespace {

// Values seen by record_destroy, in call order. It is file-wide because the destructor callback
// gets the item and no user pointer. Its contents outlive a test, so a test that compares it has
// to clear it first.
std::vector<int> destroyed;

// Reads the item but frees nothing, so tests can list the addresses of local ints. The int must
// still be alive when the list lets go of it.
void record_destroy(void *item) {
    destroyed.push_back(*static_cast<int *>(item));
}

int match_key(void *key, void *item) {
    return *static_cast<int *>(key) == *static_cast<int *>(item);
}

// Ascending order: a negative result puts `item` before `listed`, zero means equal. The difference
// has to fit in an int, which the small values used here ensure.
int compare_keys(void *item, void *listed) {
    return *static_cast<int *>(item) - *static_cast<int *>(listed);
}

// Follows the chain from head and ignores count and tail, which expect_sound checks. It returns
// addresses, so two items holding equal values can still be told apart.
std::vector<void *> items_of(list_record *list) {
    std::vector<void *> out;
    for (list_node *node = list->head; node; node = node->next)
        out.push_back(node->item);
    return out;
}

// Checks count and tail against the chain.
void expect_sound(list_record *list) {
    int32_t n = 0;
    // Stays null when the chain is empty, so an empty list passes with a null tail and a count of
    // 0.
    list_node *last = nullptr;
    for (list_node *node = list->head; node; node = node->next)
        n++, last = node;
    EXPECT_EQ(list->count, n);
    EXPECT_EQ(list->tail, last);
}

} // namespace

TEST(List, DestroyRunsDestructorLastToFirst) {
    int a = 1, b = 2, c = 3;
    // Both creators take the same destructor argument, so one loop holds them to the same order of
    // destruction.
    for (auto create : {list_create, list_create_untracked}) {
        // Without this the second round would compare six values, 3, 2, 1, 3, 2, 1, against three.
        destroyed.clear();
        list_record *list = create(record_destroy);
        ASSERT_NE(list, nullptr);
        list_append(&a, list);
        list_append(&b, list);
        list_append(&c, list);
        EXPECT_EQ(list_count(list), 3);
        EXPECT_EQ(list_destroy(list), 0);
        EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
    }
    destroyed.clear();
    list_record *list = list_create(record_destroy);
    // Prepending a, then b gives the chain b, a. Last to first is then 1, 2, which shows that the
    // order follows position in the list and not time of insertion.
    list_prepend(&a, list);
    list_prepend(&b, list);
    // Takes the address of the pointer so that it can null the caller's variable as well as
    // destroy the list.
    list_destroy_ref(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

// A destroy that called itself for each node would need 200000 nested calls, enough to exhaust an
// ordinary stack. The same address can be listed repeatedly because a null destructor leaves the
// items alone.
TEST(List, DeepListDestroysWithoutRecursion) {
    int item = 0;
    list_record *list = list_create(nullptr);
    for (int i = 0; i < 200000; i++)
        list_append(&item, list);
    EXPECT_EQ(list_count(list), 200000);
    list_destroy(list);
}

TEST(List, InsertSortedPutsNewBeforeEqual) {
    int k1 = 5, k2 = 1, k3 = 5;
    list_record *list = list_create(nullptr);
    list_insert_sorted(compare_keys, &k1, list);
    list_insert_sorted(compare_keys, &k2, list);
    // The chain is 1, 5 at this point. The new 5 compares equal to k1 and lands before it, giving
    // k2, k3, k1.
    list_insert_sorted(compare_keys, &k3, list);
    EXPECT_EQ(items_of(list), (std::vector<void *>{&k2, &k3, &k1}));
    EXPECT_EQ(list_count(list), 3);
    expect_sound(list);
    // 9 is larger than the listed values, so it goes in at the end, where the insertion must also
    // move tail.
    int k4 = 9;
    list_insert_sorted(compare_keys, &k4, list);
    EXPECT_EQ(list->tail->item, &k4);
    expect_sound(list);
    list_destroy(list);
}

TEST(List, FindGivesItemAndIndex) {
    int v[] = {10, 20, 30};
    list_record *list = list_create(nullptr);
    for (int &x : v)
        list_append(&x, list);
    // 99 is neither a position in the list nor -1, so the checks below prove that the call wrote
    // to it.
    int32_t index = 99;
    int key = 30;
    EXPECT_EQ(list_find(&index, match_key, &key, list), &v[2]);
    EXPECT_EQ(index, 2);
    key = 40;
    EXPECT_EQ(list_find(&index, match_key, &key, list), nullptr);
    EXPECT_EQ(index, -1);
    // A null match callback counts as no match, and the index is still set to -1.
    EXPECT_EQ(list_find(&index, nullptr, &key, list), nullptr);
    EXPECT_EQ(index, -1);
    // The returned 1 means found; the position, which also happens to be 1, comes back through
    // `index`.
    EXPECT_EQ(list_find_index(&index, list_match_pointer, &v[1], list), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list_find_index(&index, list_match_pointer, &key, list), 0);
    list_destroy(list);
}

TEST(List, RemoveKeepsTailAndCount) {
    int v[] = {1, 2, 3, 4};
    destroyed.clear();
    list_record *list = list_create(record_destroy);
    // v[3] is held back, to be appended after the tail has been removed.
    for (int i = 0; i < 3; i++)
        list_append(&v[i], list);
    // Returns the count that remains, after passing the removed item to the destructor.
    EXPECT_EQ(list_remove(&v[2], list), 2);
    EXPECT_EQ(destroyed, (std::vector<int>{3}));
    // Removing the last node has to move tail back to v[1]; otherwise the next append would link
    // onto a node that has left the list.
    EXPECT_EQ(list->tail->item, &v[1]);
    list_append(&v[3], list);
    EXPECT_EQ(items_of(list), (std::vector<void *>{&v[0], &v[1], &v[3]}));
    expect_sound(list);

    EXPECT_EQ(list_remove(&v[2], list), 3); // not listed: nothing changes
    EXPECT_EQ(list_remove(&v[0], list), 2); // head
    EXPECT_EQ(list_remove(&v[3], list), 1);
    EXPECT_EQ(list_remove(&v[1], list), 0);
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(list->tail, nullptr);
    // Appending to an emptied list has to set head and tail afresh, not just extend a tail.
    list_append(&v[0], list);
    expect_sound(list);
    // Drops the 3, 1, 4, 2 recorded by the removals, so that what follows comes from list_destroy
    // alone.
    destroyed.clear();
    list_destroy(list);
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
}

TEST(List, RemoveTakesFirstOfRepeatedItem) {
    int a = 1, b = 2;
    list_record *list = list_create(nullptr);
    list_append(&a, list);
    list_append(&b, list);
    list_append(&a, list);
    // The count would be 2 whichever a went, so the order decides: b, a means the first was taken,
    // a, b would mean the last.
    EXPECT_EQ(list_remove(&a, list), 2);
    EXPECT_EQ(items_of(list), (std::vector<void *>{&b, &a}));
    expect_sound(list);
    list_destroy(list);
}

TEST(List, VisitStopsOnZeroAndRemembersCallback) {
    int v[] = {1, 2, 3};
    list_record *list = list_create(nullptr);
    for (int &x : v)
        list_append(&x, list);
    std::vector<int> seen;
    // A lambda without captures converts to the plain callback type, so the vector travels through
    // `user`. Returning 0 at the value 2 ends the walk before 3 is seen.
    list_visit_proc until_two = [](void *item, void *user) {
        static_cast<std::vector<int> *>(user)->push_back(*static_cast<int *>(item));
        return *static_cast<int *>(item) == 2 ? 0 : 1;
    };
    list_visit(until_two, &seen, list);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(list->visit, until_two);
    seen.clear();
    list_visit_recursive(until_two, &seen, list);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    list_destroy(list);
}

TEST(List, ToArrayCopiesItemsOrPointers) {
    int v[] = {7, 8, 9};
    list_record *list = list_create(nullptr);
    // An empty list gives null, not an array of no entries.
    EXPECT_EQ(list_to_array(1, sizeof(int), list), nullptr);
    for (int &x : v)
        list_append(&x, list);
    // With 1 as first argument, the given number of bytes is copied from what each item points to;
    // with 0, as below, the entries hold the item pointers themselves.
    auto *ints = static_cast<int *>(list_to_array(1, sizeof(int), list));
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(std::vector<int>(ints, ints + 3), (std::vector<int>{7, 8, 9}));
    auto *ptrs = static_cast<void **>(list_to_array(0, sizeof(void *), list));
    ASSERT_NE(ptrs, nullptr);
    EXPECT_EQ(std::vector<void *>(ptrs, ptrs + 3), (std::vector<void *>{&v[0], &v[1], &v[2]}));
    // Wider than a pointer: the rest of each entry is zero, nothing read past the node.
    auto *wide = static_cast<unsigned char *>(list_to_array(0, 12, list));
    ASSERT_NE(wide, nullptr);
    void *first;
    std::memcpy(&first, wide, sizeof first);
    EXPECT_EQ(first, &v[0]);
    // With 8-byte pointers this checks bytes 8 to 11 of the first entry.
    for (size_t i = sizeof(void *); i < 12; i++)
        EXPECT_EQ(wide[i], 0);
    // The arrays belong to the caller and are released separately from the list.
    mem_free(ints, "t", 1);
    mem_free(ptrs, "t", 2);
    mem_free(wide, "t", 3);
    list_destroy(list);
}

TEST(List, NullListDoesNothing) {
    int a = 0;
    int32_t index = 5;
    EXPECT_EQ(list_append(&a, nullptr), nullptr);
    EXPECT_EQ(list_prepend(&a, nullptr), nullptr);
    EXPECT_EQ(list_insert_sorted(compare_keys, &a, nullptr), nullptr);
    EXPECT_EQ(list_remove(&a, nullptr), 0);
    EXPECT_EQ(list_count(nullptr), 0);
    EXPECT_EQ(list_find(&index, match_key, &a, nullptr), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(list_to_array(1, 4, nullptr), nullptr);
    EXPECT_EQ(list_destroy(nullptr), 0);
    // There is no result to compare; the check is that the call returns at all.
    list_visit([](void *, void *) { return 1; }, nullptr, nullptr);
}

// Bytes the platform heap has handed out and not had back (0 where it does not say, as
// under the sanitizer, whose leak check then covers the same ground).
size_t heap_in_use() {
    struct mallinfo2 info = mallinfo2();
    // glibc counts blocks it maps directly in hblkhd, apart from uordblks. A large block can land
    // in either, so the sum is needed.
    return info.uordblks + info.hblkhd;
}

// The addresses are compared after their blocks are gone, so they must not be dereferenced.
std::vector<void *> freed_items;

void count_then_free(void *item) {
    freed_items.push_back(item);
    list_free_item(item);
}

TEST(List, FreeItemDestructorReleasesItems) {
    // Items large enough to stand out from whatever else the heap does meanwhile.
    constexpr int32_t ITEM_BYTES = 1 << 20;
    freed_items.clear();
    size_t before = heap_in_use();
    list_record *list = list_create(count_then_free);
    void *a = mem_malloc(ITEM_BYTES, "t", 1);
    void *b = mem_malloc(ITEM_BYTES, "t", 2);
    ASSERT_TRUE(a && b);
    list_append(a, list);
    list_append(b, list);
    size_t held = heap_in_use();
    list_destroy(list);
    size_t after = heap_in_use();
    EXPECT_EQ(freed_items, (std::vector<void *>{b, a})); // last to first
    // The figures mean something only if they rose by both blocks, 2 x 1048576 = 2097152 bytes.
    // Where the heap reports 0 the comparison is skipped and the order of freed_items is the whole
    // test. Adding to `before` avoids an unsigned subtraction that could wrap.
    if (held >= before + 2 * size_t(ITEM_BYTES)) {
        EXPECT_LE(after + 2 * size_t(ITEM_BYTES), held);
    }
}

TEST(Stack, OverflowAndUnderflowMessages) {
    int a = 1, b = 2, c = 3;
    stack_record *stack = stack_create(2);
    ASSERT_NE(stack, nullptr);
    std::string out = capture_debug([&] {
        stack_push(&a, stack);
        stack_push(&b, stack);
        stack_push(&c, stack);
    });
    // The third push exceeds the capacity of 2: one message, and c is not stored.
    EXPECT_EQ(out, "ERROR: STACK OVERFLOW \n");
    EXPECT_EQ(stack->count, 2);
    EXPECT_EQ(stack_top(stack), &b);
    std::vector<void *> popped;
    out = capture_debug([&] {
        // Three pops on two items: b, a, then null with a single underflow message.
        for (int i = 0; i < 3; i++)
            popped.push_back(stack_pop(stack));
    });
    EXPECT_EQ(popped, (std::vector<void *>{&b, &a, nullptr}));
    EXPECT_EQ(out, "ERROR: STACK UNDERFLOW \n");
    EXPECT_EQ(stack_top(stack), nullptr);
    stack_destroy(stack);
}

TEST(Stack, PushEmptyKeepsTheSlot) {
    int a = 1, b = 2;
    stack_record *stack = stack_create(2);
    stack_push(&a, stack);
    stack_push(&b, stack);
    stack_pop(stack);
    // Popping lowers the count but leaves b's pointer in its slot. Raising the count from 1 to 2
    // without storing anything makes b the top again.
    stack_push_empty(stack);
    EXPECT_EQ(stack->count, 2);
    EXPECT_EQ(stack_top(stack), &b);
    EXPECT_EQ(capture_debug([&] { stack_push_empty(stack); }), "ERROR: STACK OVERFLOW \n");
    EXPECT_EQ(stack->count, 2);
    stack_destroy(stack);
}

TEST(Stack, NullOrZeroCapacityPushIsSilent) {
    int a = 0;
    stack_record *empty = stack_create(0);
    ASSERT_NE(empty, nullptr);
    // A stack of capacity 0 drops the push without the overflow message that a full stack of
    // capacity 2 gives, and a null stack is just as quiet.
    EXPECT_EQ(capture_debug([&] {
                  stack_push(&a, empty);
                  stack_push_empty(empty);
                  stack_push(&a, nullptr);
                  EXPECT_EQ(stack_top(nullptr), nullptr);
                  EXPECT_EQ(stack_pop(nullptr), nullptr);
              }),
              "");
    EXPECT_EQ(empty->count, 0);
    stack_destroy(empty);
    stack_destroy(nullptr);
}
