// Object registries: a list behind one pointer.
#include "file/registry.h"

#include "mem/mem.h"

// Keeps objects in a list behind one pointer and passes most calls straight to the list functions.
// A registry starts with registry_create, whose destructor goes to the list, and ends with
// registry_destroy, which gives up the list before the record that holds it. A null registry is
// accepted throughout: searches give null and the other calls do nothing.
static const char SRC[] = "lib/src/file/registry";

object_registry *registry_create(list_destructor destructor) {
    auto *registry =
        static_cast<object_registry *>(mem_calloc(1, sizeof(object_registry), SRC, __LINE__));
    if (!registry) return nullptr;
    registry->list = list_create(destructor);
    // A registry is not handed out without its list, so the other functions can pass the list on.
    if (!registry->list) {
        mem_free(registry, SRC, __LINE__);
        return nullptr;
    }
    return registry;
}

void registry_destroy(object_registry *registry) {
    if (!registry) return;
    list_destroy_ref(&registry->list);
    mem_free(registry, SRC, __LINE__);
}

void *registry_find(void *key, list_match_proc match, object_registry *registry) {
    if (!registry) return nullptr;
    return list_find(nullptr, match, key, registry->list);
}

void *registry_find_by(int32_t index, void *key, registry_match3_proc match,
                       object_registry *registry) {
    if (!registry || !registry->list || !match) return nullptr;
    // Walks the nodes here because this match takes an extra index; the first match in list order
    // wins.
    for (list_node *node = registry->list->head; node; node = node->next)
        if (match(index, key, node->item)) return node->item;
    return nullptr;
}

void registry_add(void *item, object_registry *registry) {
    if (registry) list_append(item, registry->list);
}

void registry_remove(void *item, object_registry *registry) {
    if (registry) list_remove(item, registry->list);
}

void registry_visit(list_visit_proc callback, void *user, object_registry *registry) {
    if (registry) list_visit(callback, user, registry->list);
}
