// The field models that the scripts animate. No map has field models yet, so starting an
// animation reports no frames.
#include "field/event.h"

int32_t set_model_animation(int32_t actor, int32_t animation) {
    return 0;
}
