/*
 * Draws summon models through the shared mesh face walk, under one of two forms differing only in
 * halve_uv; a null form picks the halving one.
 */
#include "effects/frame/chunk.h"

const mesh_form CHUNK_FORM_COMMON = {
    0x19F, MESH_SEMI | MESH_BOTH_SIDES | MESH_OWN_INTENSITY, -1, 1, 0, 1};
const mesh_form CHUNK_FORM_AS_STORED = {
    0x19F, MESH_SEMI | MESH_BOTH_SIDES | MESH_OWN_INTENSITY, -1, 1, 0, 0};

// The summon modules' chunk tasks call this.
uint8_t *draw_chunk_model(const chunk_model_draw *record, const mesh_form *form) {
    return draw_mesh_form(record, form ? form : &CHUNK_FORM_COMMON);
}
