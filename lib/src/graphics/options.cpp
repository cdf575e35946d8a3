// The display option file: up to thirteen positional words, keywords in any letter case.
#include "graphics/options.h"

#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "token/token.h"

static int options_word_is(const char *word, const char *keyword) {
    for (; *word && *keyword; word++, keyword++) {
        char a = *word >= 'A' && *word <= 'Z' ? char(*word + 32) : *word;
        if (a != *keyword) return 0;
    }
    return *word == 0 && *keyword == 0;
}

// A word that sets a flag to 1 when it is the keyword and to 0 otherwise.
static void options_flag(int32_t i, const char *keyword, const token_list *words, int32_t *flag) {
    if (i < words->count) *flag = options_word_is(token_text(i, words), keyword);
}

// A word choosing between two keywords; any other word leaves the option unchanged.
static void options_choice(int32_t i, const char *one, const char *zero, const char *path,
                           const token_list *words, int32_t *option) {
    if (i >= words->count) return;
    const char *word = token_text(i, words);
    if (options_word_is(word, one))
        *option = 1;
    else if (options_word_is(word, zero))
        *option = 0;
    else
        debug_printf("ERROR: UNKNOWN OPTION %s IN FILE %s \n", word, path);
}

// A decimal number; a word that does not start as one leaves the option unchanged.
static void options_number(int32_t i, const char *path, const token_list *words, int32_t *option) {
    if (i >= words->count) return;
    const char *word = token_text(i, words);
    const char *digits = *word == '-' || *word == '+' ? word + 1 : word;
    if (*digits < '0' || *digits > '9') {
        debug_printf("ERROR: INVALID NUMBER %s IN FILE %s \n", word, path);
        return;
    }
    *option = token_int(i, words);
}

static void options_apply(const char *path, const token_list *words, app_record *app) {
    options_number(0, path, words, &app->width);
    options_number(1, path, words, &app->height);
    options_choice(2, "p", "np", path, words, &app->primary_device);
    options_choice(3, "sw", "hw", path, words, &app->software_device);
    options_flag(4, "sys", words, &app->system_memory);
    options_flag(5, "full", words, &app->full_screen);
    options_flag(6, "caps", words, &app->caps);
    options_flag(7, "alpha", words, &app->alpha);
    options_flag(8, "d3d2", words, &app->d3d2);
    // "dx" is the DirectX driver (0), "sw" the software rasteriser (1).
    options_choice(9, "sw", "dx", path, words, &app->driver_kind);
    options_flag(10, "log", words, &app->log_output);
    options_flag(11, "debug", words, &app->debug_output);
    options_flag(12, "sw_lock", words, &app->sw_lock);
}

void gfx_options_parse(const char *pointer_path, app_record *app) {
    if (!app) return;
    // Both files are data the person chose: their faults reach standard error (the debug
    // routing is not set up yet at start-up), and an option file that proves missing is
    // the fault of the pointer file that named it.
    data_file_reading pointer_reading(pointer_path);
    token_list *pointer = token_read_file(nullptr, pointer_path);
    if (!pointer) {
        debug_printf("ERROR: COULD NOT READ OPTION FILE %s \n", pointer_path ? pointer_path : "");
        return;
    }
    const char *path = token_text(0, pointer);
    if (!*path) {
        debug_printf("ERROR: NO OPTION FILE NAMED IN %s \n", pointer_path);
    } else {
        data_file_reading option_reading(path);
        token_list *words = token_read_file(nullptr, path);
        if (words) {
            options_apply(path, words, app);
            token_free(words);
        } else {
            debug_printf("ERROR: COULD NOT READ OPTION FILE %s \n", path);
        }
    }
    token_free(pointer);
}
