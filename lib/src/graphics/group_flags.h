// AND or OR a mask into the rasteriser options of a render group: the group itself, the
// group in an item's second word, of every item of a list, in an object's sixth word, or
// of every bone model of an animated model.
#pragma once

#include <cstdint>

struct anim_model;
struct list_record;
struct render_group;

void group_flags_and(uint32_t mask, render_group *group);
void group_flags_or(uint32_t mask, render_group *group);
void item_group_flags_and(uint32_t mask, void *item);
void item_group_flags_or(uint32_t mask, void *item);
void list_group_flags_and(uint32_t mask, list_record *list);
void list_group_flags_or(uint32_t mask, list_record *list);
void object_group_flags_and(uint32_t mask, void *object);
void object_group_flags_or(uint32_t mask, void *object);
// Defined with the animated models (polygon/anm_model.cpp).
void anm_group_flags_and(uint32_t mask, anim_model *model);
void anm_group_flags_or(uint32_t mask, anim_model *model);
