// Runs one effect entry on the battle scene as the game wires it (its effect hooks, 3-D
// data and render pool, task pools, event ring and sound), over a battle data set, three
// party members and six enemies in their battle places, headless on the software
// rasteriser; and reports per frame the hits, sounds and end, and the draws, and the
// pictures of the frames asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct app_record;
struct fx_module;

using fx_trace_entry = int32_t (*)(uint16_t targets, int32_t actor);

struct fx_trace_request {
    std::string root; // the data set: the folder mksample wrote
    uint16_t targets = 0x10;
    int32_t actor = 0;
    int32_t frames = 30;
    uint32_t seed = 1;
    std::vector<int32_t> pictures; // the frames kept as pictures, each once
    bool until_end = false;        // stop at the frame the effect ends, if before `frames`
};

// A drawn frame as the software rasteriser left it.
struct fx_trace_picture {
    int32_t frame = 0;
    int32_t width = 0, height = 0;
    int32_t draws = 0;        // the effect draws made in that frame
    std::vector<uint8_t> rgb; // three bytes a pixel, rows from the top
};

struct fx_trace_result {
    std::vector<std::string> lines; // the event lines and the last line
    int32_t hits = 0, sounds = 0, end = -1, draws = 0;
    int32_t last_drawn = -1;                // the last frame that made an effect draw
    std::vector<fx_trace_picture> pictures; // in the order of their frames
};

// The entry of FOLDER[:ENTRY] (1 the first): a module of the registry (a module without a
// folder by the name of its entry, start_fx_sparkle_item0), or one of the
// battle's own effects (EFFECT/HITMARK, MAGIC/LIMIT). Null with a message when none.
fx_trace_entry fx_trace_find(const std::string &spec, std::string *error);
// The module of FOLDER[:ENTRY] and its entry's index (0 the first), built or not; null with
// a message when the registry has none or the entry is out of range.
const fx_module *fx_trace_module(const std::string &spec, int32_t *entry, std::string *error);
// Every run starts from no effect data loaded and with the battle camera where the stage
// set it, so it reads its files anew and owes nothing to the runs before it. 1 when the
// run was made; 0 with a message when the data set could not be set up.
int fx_trace_run(fx_trace_entry entry, const fx_trace_request &request, fx_trace_result *out,
                 std::string *error);

// The battle stage of the runs, for benchmarks: set up over the data set on a back end
// (the runner's own software rasteriser when null; a stage on another back end is taken
// down first), its actors posed and handed to the effects. The record, or null with a
// message.
app_record *fx_trace_stage(const std::string &root, app_record *app, std::string *error);
// One battle frame on that stage: the pools run, the scene and the effects drawn.
void fx_trace_frame(app_record *app);
// An entry started on that stage as a run starts it (the stage's words, camera and actors
// as the stage placed them, the request's targets, actor and seed; its root and frames
// unused), for the frames to be drawn one by one. 0 when the stage is not set up on app.
int fx_trace_start(fx_trace_entry entry, const fx_trace_request &request, app_record *app);
// 1 while an effect or sequence task of a started entry lives.
int fx_trace_running(void);
