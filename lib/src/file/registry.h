// Object registries: a list behind one pointer with find, add, remove and visit by
// callback (the texture registry is one).
#pragma once

#include <cstdint>

#include "list/list.h"

// match3 (index, key, item): non-zero when the item matches.
using registry_match3_proc = int (*)(int32_t index, void *key, void *item);

struct object_registry {
    list_record *list;
};

object_registry *registry_create(list_destructor destructor);
void registry_destroy(object_registry *registry);
void *registry_find(void *key, list_match_proc match, object_registry *registry);
void *registry_find_by(int32_t index, void *key, registry_match3_proc match,
                       object_registry *registry);
void registry_add(void *item, object_registry *registry);
void registry_remove(void *item, object_registry *registry);
void registry_visit(list_visit_proc callback, void *user, object_registry *registry);
