// The object registry: a list of objects with find, add, remove and visit.
#include <gtest/gtest.h>

#include <vector>

#include "file/registry.h"

namespace {

// Takes one registry from creation to destruction and checks which items the destroy callback
// receives and in what order. The callback notes each item's value in this shared list, so the
// test clears it first.
std::vector<int> destroyed;

void record_destroy(void *item) {
    destroyed.push_back(*static_cast<int *>(item));
}

int match_key(void *key, void *item) {
    return *static_cast<int *>(key) == *static_cast<int *>(item);
}

} // namespace

TEST(Registry, FindAddRemoveVisit) {
    int v[] = {4, 5, 6};
    destroyed.clear();
    object_registry *registry = registry_create(record_destroy);
    ASSERT_NE(registry, nullptr);
    for (int &x : v)
        registry_add(&x, registry);
    int key = 5;
    EXPECT_EQ(registry_find(&key, match_key, registry), &v[1]);
    registry_match3_proc by_index = [](int32_t index, void *key, void *item) {
        return static_cast<int *>(item)[0] == *static_cast<int *>(key) + index ? 1 : 0;
    };
    // The matcher wants key + index: 5 + 2 = 7 is not in the list, while key 4 gives 6, the third
    // item.
    EXPECT_EQ(registry_find_by(2, &key, by_index, registry), nullptr);
    key = 4;
    EXPECT_EQ(registry_find_by(2, &key, by_index, registry), &v[2]);

    registry_remove(&v[1], registry);
    EXPECT_EQ(destroyed, (std::vector<int>{5}));
    std::vector<int> seen;
    registry_visit(
        [](void *item, void *user) {
            static_cast<std::vector<int> *>(user)->push_back(*static_cast<int *>(item));
            return 1;
        },
        &seen, registry);
    EXPECT_EQ(seen, (std::vector<int>{4, 6}));
    registry_destroy(registry);
    // Destruction hands over the remaining items newest first, 6 before 4, although a visit sees 4
    // before 6.
    EXPECT_EQ(destroyed, (std::vector<int>{5, 6, 4}));

    // The calls accept a null registry; finds then return null.
    EXPECT_EQ(registry_find(&key, match_key, nullptr), nullptr);
    EXPECT_EQ(registry_find_by(0, &key, by_index, nullptr), nullptr);
    registry_add(&key, nullptr);
    registry_remove(&key, nullptr);
    registry_destroy(nullptr);
}
