// A family table's row built from its module's constant arrays, the counts taken from
// the arrays themselves so that a row never disagrees with its lists.
#pragma once

#include <cstddef>

#include "effects/registry.h"

template <size_t R, size_t E, size_t X, size_t P>
constexpr fx_module fx_module_of(const char *folder, uint8_t family,
                                 const render_file_entry (&rows)[R], const fx_entry (&entries)[E],
                                 const fx_reach (&reach)[X], const int16_t (&preload)[P],
                                 effect_loader load = nullptr) {
    return {folder,     family, rows,       int32_t(R), load,      entries,
            int32_t(E), reach,  int32_t(X), preload,    int32_t(P)};
}
