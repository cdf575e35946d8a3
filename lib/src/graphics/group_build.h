// The render-group builder: the render group of a model, or a state-only group
// without one, with the render states, source-data locks and sort buffers the set-up
// asks for.
#pragma once

struct app_record;
struct matrix_set;
struct polygon_data;
struct render_group;
struct render_setup;
struct render_state;

// Null on failure.
render_group *gfx_create_render_group(matrix_set *set, render_state *states, polygon_data *model,
                                      render_setup *setup, app_record *app);
