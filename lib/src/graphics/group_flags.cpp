// The rasteriser option flags of render groups, reached through the group itself, an
// item, a list of items or a draw object.
#include "graphics/group_flags.h"

#include "graphics/dx_rend.h"
#include "list/list.h"

void group_flags_and(uint32_t mask, render_group *group) {
    if (group) group->raster_options &= mask;
}

void group_flags_or(uint32_t mask, render_group *group) {
    if (group) group->raster_options |= mask;
}

// Instances and draw objects hold their render group in their second word.
static render_group *item_group(void *item) {
    return item ? static_cast<render_group **>(item)[1] : nullptr;
}

void item_group_flags_and(uint32_t mask, void *item) {
    group_flags_and(mask, item_group(item));
}

void item_group_flags_or(uint32_t mask, void *item) {
    group_flags_or(mask, item_group(item));
}

void list_group_flags_and(uint32_t mask, list_record *list) {
    if (!list) return;
    for (list_node *n = list->head; n; n = n->next)
        item_group_flags_and(mask, n->item);
}

void list_group_flags_or(uint32_t mask, list_record *list) {
    if (!list) return;
    for (list_node *n = list->head; n; n = n->next)
        item_group_flags_or(mask, n->item);
}

static render_group *object_group(void *object) {
    return object ? static_cast<render_group **>(object)[5] : nullptr;
}

void object_group_flags_and(uint32_t mask, void *object) {
    group_flags_and(mask, object_group(object));
}

void object_group_flags_or(uint32_t mask, void *object) {
    group_flags_or(mask, object_group(object));
}
