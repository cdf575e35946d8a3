// The tokeniser: a whole text file cut into tokens in place (whitespace plus the
// separators of a split callback), tokens taken by number as texts, integers or floats,
// and a few small text routines (character count and search, hexadecimal numbers, the
// first brace-enclosed list of hexadecimal bytes of a file).
#pragma once

#include <cstdint>

struct file_mode;

// Overwrites the separator characters of the first `length` bytes of `text` with 0.
using token_split_proc = void (*)(int32_t length, char *text);

struct token_list {
    int32_t count;
    char **tokens;
    int32_t text_size;
    char *text;
    token_split_proc split;
};

token_list *token_read_file_mode(token_split_proc split, const file_mode *mode, const char *path);
token_list *token_read_file(token_split_proc split, const char *path);
void token_free(token_list *list);

const char *token_text(int32_t i, const token_list *list);
int32_t token_int(int32_t i, const token_list *list);
float token_float(int32_t i, const token_list *list);
// 1 when token i is a whole decimal number (an integer or a float), 0 otherwise.
int32_t token_is_number(int32_t i, const token_list *list);

void token_split_commas(int32_t length, char *text);
void token_split_commas_equals(int32_t length, char *text);

int32_t token_count_char(char c, const char *text);
int32_t token_find_char(char c, const char *text);
int32_t token_parse_hex(int32_t skip_prefix, const char *text);
int32_t token_atoi(const char *text);
double token_atof(const char *text);

uint8_t *token_read_hex_array(token_split_proc split, int32_t *out_count, const char *path);
