// Drawing the field frame.
#pragma once

#include <cstdint>

#include "field/field.h"

struct app_record;
struct render_setup;

void field_draw_frame(app_record *app);
// Releases what the frame drawing loaded (at the field's global teardown).
void field_draw_release(void);
// Presents what is drawn now (the cleared screen of an in-place map switch).
void field_present_now(app_record *app);
