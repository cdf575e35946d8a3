// The effect-loading thread: one worker that runs one effect module's loader at a time.
// The worker never touches the battle's render pool, the device or the folders: the file
// sets its loader asks for are built and added to the pool by the main thread when a poll
// finds the worker done.
#pragma once

#include <cstdint>

#include "battle/fx/dispatch.h"

struct render_file_entry;
struct render_object;
struct thread_desc;
struct thread_template;

extern thread_desc *magic_thread_record;
extern uint8_t magic_thread_busy;

// How the thread is made and started; tests swap in a synchronous fake.
struct magic_thread_backend {
    thread_desc *(*copy_desc)(const thread_template *templ);
    int (*start)(thread_desc *desc);
};
extern magic_thread_backend magic_thread_ops;
extern const magic_thread_backend magic_thread_real_ops;

void start_magic_thread(effect_loader loader);
// 0 no load under way, else the worker's state (1 starting, 2 running, 3 finished).
int32_t poll_magic_thread(void);
void wait_magic_thread(void);
void close_magic_thread(void);
void preload_in_magic_thread(effect_loader loader);

// What every effect module's loader calls: unless the battle's 3-D data is missing or the
// handle is already set, load the module's file set (key 0, life 1500) from its folder
// under the effects folder. On the worker the set is only named, for the main thread.
void load_effect_module(render_object **handle, const char *folder, int32_t row_count,
                        const render_file_entry *rows);
// The same with the render pool's key: 0 expires when not drawn for a while, 1 never (the
// battle's own sets, which stay for the battle).
void load_effect_set(render_object **handle, const char *folder, int32_t row_count,
                     const render_file_entry *rows, int32_t key);
