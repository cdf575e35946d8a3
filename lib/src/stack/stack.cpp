// Bounded stacks of pointers.
#include "stack/stack.h"

#include "dbg/dbg.h"
#include "mem/mem.h"

// Keeps a fixed-capacity, last-in-first-out list of untyped pointers in an array allocated apart
// from its record. The count doubles as the index of the next free slot, so the top sits at count
// - 1. A refused push and a pop from an empty stack leave the record unchanged. The items stay the
// caller's: destroying a stack frees only the array and the record.
static const char SRC[] = "lib/src/stack/stack";

stack_record *stack_create(int32_t capacity) {
    auto *stack = static_cast<stack_record *>(mem_calloc(1, sizeof(stack_record), SRC, __LINE__));
    if (!stack) return nullptr;
    stack->items = static_cast<void **>(mem_calloc(capacity, sizeof(void *), SRC, __LINE__));
    if (!stack->items) {
        mem_free(stack, SRC, __LINE__);
        return nullptr;
    }
    stack->capacity = capacity;
    stack->count = 0;
    return stack;
}

void stack_destroy(stack_record *stack) {
    if (!stack) return;
    mem_free(stack->items, SRC, __LINE__);
    mem_free(stack, SRC, __LINE__);
}

// 1 when there is room for one more item; a full stack reports the overflow.
static int stack_room(stack_record *stack) {
    if (!stack || stack->capacity <= 0) return 0;
    if (stack->count >= stack->capacity) {
        debug_print("ERROR: STACK OVERFLOW \n");
        return 0;
    }
    return 1;
}

void stack_push(void *item, stack_record *stack) {
    if (!stack_room(stack)) return;
    stack->items[stack->count++] = item;
}

// The slot is not written, so the new top is whatever it last held: push A, pop, push empty makes
// A the top again.
void stack_push_empty(stack_record *stack) {
    if (!stack_room(stack)) return;
    stack->count++;
}

void *stack_pop(stack_record *stack) {
    if (!stack) return nullptr;
    if (stack->count <= 0) {
        debug_print("ERROR: STACK UNDERFLOW \n");
        return nullptr;
    }
    return stack->items[--stack->count];
}

void *stack_top(stack_record *stack) {
    if (!stack || stack->count <= 0) return nullptr;
    return stack->items[stack->count - 1];
}
