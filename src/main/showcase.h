// The sample scene the stand-in modules draw until the real ones exist: the animated
// figure of the sample's model list and a framed panel drawn as primitive batches, so
// that a run shows the engine's model, animation and batch drawing at work.
#pragma once

struct app_record;

// Loads the scene from the data folder once, after the game's start-up has set the load
// words; 0 (with the loaders' lines) when it is absent.
int showcase_open(app_record *app);
// One frame (opening the scene the first time): the per-frame pools reset, then both
// passes, the draw list and the sorted list inside one device scene.
void showcase_frame(app_record *app);
void showcase_close(app_record *app);
