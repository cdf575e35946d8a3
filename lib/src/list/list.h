// Singly linked lists of opaque item pointers. A list owns its items through the
// item destructor given at creation; an untracked list keeps its record and nodes
// on the platform heap so that the tracked allocator can use lists itself.
#pragma once

#include <cstdint>

using list_destructor = void (*)(void *item);
// Returns non-zero to go on visiting.
using list_visit_proc = int (*)(void *item, void *user);
// Returns non-zero when the item matches the key.
using list_match_proc = int (*)(void *key, void *item);
// compare (new item, listed item): positive while the new item belongs further on.
using list_compare_proc = int (*)(void *item, void *listed);

struct list_node {
    list_node *next;
    void *item;
};

struct list_record {
    int32_t untracked;
    int32_t count;
    list_node *head;
    list_node *tail;
    list_destructor destructor;
    list_visit_proc visit;
};

list_record *list_create(list_destructor destructor);
list_record *list_create_untracked(list_destructor destructor);
int list_destroy(list_record *list);
void list_destroy_ref(list_record **list);
int32_t list_count(list_record *list);
list_record *list_prepend(void *item, list_record *list);
list_record *list_append(void *item, list_record *list);
int32_t list_remove(void *item, list_record *list);
void list_visit(list_visit_proc callback, void *user, list_record *list);
void list_visit_recursive(list_visit_proc callback, void *user, list_record *list);
void *list_find(int32_t *index, list_match_proc match, void *key, list_record *list);
int list_find_index(int32_t *index, list_match_proc match, void *key, list_record *list);
list_record *list_insert_sorted(list_compare_proc compare, void *item, list_record *list);
void *list_to_array(int32_t copy_items, int32_t item_size, list_record *list);

// Ready-made callbacks.
void list_free_item(void *item);
int list_match_pointer(void *a, void *b);
