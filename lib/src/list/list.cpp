// Singly linked lists of item pointers.
#include "list/list.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "mem/mem.h"

// Keeps item pointers in a chain with a head, a tail and a count, which every insertion and
// removal has to keep in step. The list's untracked flag picks the allocator for its record and
// nodes, and the same flag picks the matching free. The destructor, if there is one, runs on an
// item when list_remove or list_destroy drops it. Searching, sorting and visiting are driven by
// callbacks from the caller, and list_to_array flattens the chain into one block.
static const char SRC[] = "lib/src/list/list";

// Zeroed allocation gives the empty list its null head and tail and its count of 0.
static list_record *list_make(int32_t untracked, list_destructor destructor) {
    list_record *list;
    if (untracked)
        list = static_cast<list_record *>(std::calloc(1, sizeof(list_record)));
    else
        list = static_cast<list_record *>(mem_calloc(1, sizeof(list_record), SRC, __LINE__));
    if (!list) return nullptr;
    list->untracked = untracked;
    list->destructor = destructor;
    return list;
}

static list_node *node_alloc(void *item, list_record *list) {
    list_node *node;
    if (list->untracked)
        node = static_cast<list_node *>(std::malloc(sizeof(list_node)));
    else
        node = static_cast<list_node *>(mem_malloc(sizeof(list_node), SRC, __LINE__));
    if (!node) return nullptr;
    node->next = nullptr;
    node->item = item;
    return node;
}

// Reads the list's flag, so nodes have to be freed before the list record is.
static void node_free(list_node *node, list_record *list) {
    if (list->untracked)
        std::free(node);
    else
        mem_free(node, SRC, __LINE__);
}

list_record *list_create(list_destructor destructor) {
    return list_make(0, destructor);
}

list_record *list_create_untracked(list_destructor destructor) {
    return list_make(1, destructor);
}

int list_destroy(list_record *list) {
    if (!list) return 0;
    // Items leave from the last to the first, each node freed right after its item.
    // Reversing the chain in place gives that order without recursing per node.
    list_node *reversed = nullptr;
    for (list_node *node = list->head; node;) {
        list_node *next = node->next;
        node->next = reversed;
        reversed = node;
        node = next;
    }
    // The record is emptied before the destructors run, so one that looks at this list finds no
    // items.
    list->head = list->tail = nullptr;
    list->count = 0;
    while (reversed) {
        list_node *next = reversed->next;
        // The next pointer was saved above because the node is gone after this step. The
        // destructor also receives null items.
        if (list->destructor) list->destructor(reversed->item);
        node_free(reversed, list);
        reversed = next;
    }
    if (list->untracked)
        std::free(list);
    else
        mem_free(list, SRC, __LINE__);
    return 0;
}

// Clears the caller's pointer as well, so a second call does nothing.
void list_destroy_ref(list_record **list) {
    if (!list) return;
    list_destroy(*list);
    *list = nullptr;
}

int32_t list_count(list_record *list) {
    return list ? list->count : 0;
}

// Returns null if the node cannot be allocated. The list is then unchanged and the item still
// belongs to the caller, as its destructor has not run. The same holds for list_append.
list_record *list_prepend(void *item, list_record *list) {
    if (!list) return nullptr;
    list_node *node = node_alloc(item, list);
    if (!node) return nullptr;
    node->next = list->head;
    list->head = node;
    // In an empty list the new node is also the last one.
    if (!list->tail) list->tail = node;
    list->count++;
    return list;
}

list_record *list_append(void *item, list_record *list) {
    if (!list) return nullptr;
    list_node *node = node_alloc(item, list);
    if (!node) return nullptr;
    if (list->tail)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
    list->count++;
    return list;
}

// Removes the first node holding this exact pointer; later duplicates stay. The result is the
// number of items left, whether or not one was found.
int32_t list_remove(void *item, list_record *list) {
    if (!list) return 0;
    list_node *prev = nullptr;
    for (list_node *node = list->head; node; prev = node, node = node->next) {
        if (node->item != item) continue;
        if (prev)
            prev->next = node->next;
        else
            list->head = node->next;
        // Removing the only node makes the tail null, because prev is null at the head.
        if (list->tail == node) list->tail = prev;
        list->count--;
        if (list->destructor) list->destructor(item);
        node_free(node, list);
        break;
    }
    return list->count;
}

// The next pointer is read after the callback returns, so a callback must not remove the item it
// is being shown.
void list_visit(list_visit_proc callback, void *user, list_record *list) {
    if (!list || !callback) return;
    list->visit = callback;
    for (list_node *node = list->head; node; node = node->next)
        if (!callback(node->item, user)) break;
}

void list_visit_recursive(list_visit_proc callback, void *user, list_record *list) {
    list_visit(callback, user, list);
}

// Returns the first match. A stored null item can match too, so the index, -1 when nothing
// matched, is the clearer sign of success.
void *list_find(int32_t *index, list_match_proc match, void *key, list_record *list) {
    if (index) *index = -1;
    if (!list || !match) return nullptr;
    int32_t position = 0;
    for (list_node *node = list->head; node; node = node->next, position++) {
        if (match(key, node->item)) {
            if (index) *index = position;
            return node->item;
        }
    }
    return nullptr;
}

int list_find_index(int32_t *index, list_match_proc match, void *key, list_record *list) {
    int32_t position = -1;
    list_find(&position, match, key, list);
    if (index) *index = position;
    return position >= 0 ? 1 : 0;
}

// Relies on the list already being in the order of the same compare.
list_record *list_insert_sorted(list_compare_proc compare, void *item, list_record *list) {
    if (!list) return nullptr;
    // The new item goes before the first listed item it does not compare above, so
    // it lands ahead of equal items; with no compare it is appended.
    list_node *prev = nullptr;
    list_node *at = compare ? list->head : nullptr;
    // Inserting 3 into 1, 3, 5 passes the 1, stops at the 3 where compare gives 0, and lands
    // before it.
    while (at && compare(item, at->item) > 0) {
        prev = at;
        at = at->next;
    }
    // Covers an empty list and an item that sorts last; appending moves the tail. Below this point
    // a node always follows the new one, so the tail stays put.
    if (!at) return list_append(item, list);
    list_node *node = node_alloc(item, list);
    if (!node) return nullptr;
    node->next = at;
    if (prev)
        prev->next = node;
    else
        list->head = node;
    list->count++;
    return list;
}

// With copy_items set, each non-null item must have item_size readable bytes. Otherwise the array
// holds the pointers themselves. The block comes from mem_malloc even for an untracked list, so
// the caller releases it with mem_free.
void *list_to_array(int32_t copy_items, int32_t item_size, list_record *list) {
    if (!list || list->count <= 0 || item_size <= 0) return nullptr;
    // The 64-bit product catches sizes the allocator's int32_t cannot carry: 70000 items of 40000
    // bytes make 2.8 billion.
    int64_t total = int64_t{item_size} * list->count;
    if (total > INT32_MAX) {
        mem_report_failure(list->count, item_size, SRC, __LINE__);
        return nullptr;
    }
    auto *array =
        static_cast<unsigned char *>(mem_malloc(static_cast<int32_t>(total), SRC, __LINE__));
    if (!array) return nullptr;
    unsigned char *out = array;
    for (list_node *node = list->head; node; node = node->next, out += item_size) {
        if (copy_items) {
            if (node->item)
                std::memcpy(out, node->item, item_size);
            else
                std::memset(out, 0, item_size);
        } else {
            // The pointer's own bytes; an item size beyond a pointer is zero-filled
            // rather than read past the node.
            size_t n = item_size < int32_t{sizeof(void *)} ? item_size : sizeof(void *);
            std::memcpy(out, &node->item, n);
            if (n < size_t(item_size)) std::memset(out + n, 0, item_size - n);
        }
    }
    return array;
}

// Suits only items that came from the tracked allocator.
void list_free_item(void *item) {
    mem_free(item, SRC, __LINE__);
}

int list_match_pointer(void *a, void *b) {
    return a == b ? 1 : 0;
}
