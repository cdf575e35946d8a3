// Bounded stacks of pointers (the matrix stacks use push_empty and then write the
// new top in place).
#pragma once

#include <cstdint>

struct stack_record {
    int32_t capacity;
    int32_t count;
    void **items;
};

stack_record *stack_create(int32_t capacity);
void stack_destroy(stack_record *stack);
void stack_push(void *item, stack_record *stack);
void stack_push_empty(stack_record *stack);
void *stack_pop(stack_record *stack);
void *stack_top(stack_record *stack);
