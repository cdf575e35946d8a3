// The tokeniser: whole files cut into tokens in place, and small text routines.
#include "token/token.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "dbg/dbg.h"
#include "file/file.h"
#include "mem/mem.h"

// Loads a whole file into one buffer and cuts it into strings by writing zero bytes over the
// separators. The token array points into that buffer, so token pointers are valid only until the
// list is freed. A caller's split function can blank further separators, such as commas, before
// the tokens are counted. Readers by index return an empty string or zero when out of range, and
// the hex array reader builds on the same list to collect the bytes between braces.
static const char SRC[] = "lib/src/token/token";

static int token_is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

token_list *token_read_file_mode(token_split_proc split, const file_mode *mode, const char *path) {
    auto *list = static_cast<token_list *>(mem_calloc(1, sizeof(token_list), SRC, __LINE__));
    if (!list) return nullptr;
    list->split = split;
    int32_t size = 0;
    auto *text = static_cast<char *>(file_load_mode_extra(mode, 1, &size, path));
    if (!text || size <= 0) {
        if (text) mem_free(text, SRC, __LINE__);
        token_free(list);
        return nullptr;
    }
    list->text = text;
    list->text_size = size;
    // Lands one past the loaded bytes, so it relies on the 1 extra byte requested from the load.
    // It ends the last token when the file has no trailing whitespace.
    text[size] = 0;
    // Must run before the count, so that the zeros it writes separate tokens just as whitespace
    // does.
    if (split) split(size, text);
    for (int32_t i = 0; i < size; i++)
        if (token_is_space(text[i])) text[i] = 0;

    int32_t count = 0;
    // A token starts at a non-zero byte that is first or follows a zero, so runs of separators
    // collapse. Two spaces between a and b give one token at offset 0 and one at offset 3.
    for (int32_t i = 0; i < size; i++)
        if (text[i] && (i == 0 || !text[i - 1])) count++;
    list->count = count;
    // A file of separators alone still yields a list, with a count of 0 and no array; the range
    // checks in the readers keep them off the null pointer.
    if (count > 0) {
        list->tokens = static_cast<char **>(mem_calloc(count, sizeof(char *), SRC, __LINE__));
        if (!list->tokens) {
            token_free(list);
            return nullptr;
        }
    }
    int32_t filled = 0;
    for (int32_t i = 0; i < size && filled < count; i++)
        if (text[i] && (i == 0 || !text[i - 1])) list->tokens[filled++] = text + i;
    if (filled != count) {
        token_free(list);
        return nullptr;
    }
    return list;
}

token_list *token_read_file(token_split_proc split, const char *path) {
    // A disk READ mode: the default of the whole-file load.
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    return token_read_file_mode(split, &mode, path);
}

void token_free(token_list *list) {
    if (!list) return;
    if (list->tokens) mem_free(list->tokens, SRC, __LINE__);
    if (list->text) mem_free(list->text, SRC, __LINE__);
    mem_free(list, SRC, __LINE__);
}

const char *token_text(int32_t i, const token_list *list) {
    if (!list || i < 0 || i >= list->count) return "";
    return list->tokens[i];
}

int32_t token_int(int32_t i, const token_list *list) {
    if (!list || i < 0 || i >= list->count) return 0;
    return token_atoi(list->tokens[i]);
}

float token_float(int32_t i, const token_list *list) {
    if (!list || i < 0 || i >= list->count) return 0.0f;
    return float(token_atof(list->tokens[i]));
}

// The first-character test rejects words that strtod would accept, such as inf and nan. The whole
// token must then be consumed: -1.5 passes, 12px fails because parsing stops at the p, and a lone
// point fails because nothing is parsed.
int32_t token_is_number(int32_t i, const token_list *list) {
    const char *text = token_text(i, list);
    char c = text[0] == '-' || text[0] == '+' ? text[1] : text[0];
    if (!(c >= '0' && c <= '9') && c != '.') return 0;
    char *end = nullptr;
    strtod(text, &end);
    return end != text && *end == 0;
}

// Offsets do not move, since commas are overwritten rather than removed. Adjacent commas produce
// no empty token: a,,b becomes two tokens.
void token_split_commas(int32_t length, char *text) {
    for (int32_t i = 0; i < length; i++)
        if (text[i] == ',') text[i] = 0;
}

void token_split_commas_equals(int32_t length, char *text) {
    for (int32_t i = 0; i < length; i++)
        if (text[i] == ',' || text[i] == '=') text[i] = 0;
}

int32_t token_count_char(char c, const char *text) {
    if (!text) return 0;
    int32_t count = 0;
    for (; *text; text++)
        if (*text == c) count++;
    return count;
}

int32_t token_find_char(char c, const char *text) {
    if (!text) return -1;
    for (int32_t i = 0; text[i]; i++)
        if (text[i] == c) return i;
    return -1;
}

// With skip_prefix set, the first two characters are dropped unchecked, and a text of two
// characters or fewer gives 0.
int32_t token_parse_hex(int32_t skip_prefix, const char *text) {
    if (!text) return 0;
    int32_t first = skip_prefix ? 2 : 0;
    int32_t length = 0;
    while (text[length])
        length++;
    // Unsigned arithmetic: long or odd texts wrap rather than overflow.
    uint32_t value = 0;
    uint32_t weight = 1;
    // Works from the last digit back, multiplying the weight by 16 each time: 0x1F adds 15 * 1,
    // then 1 * 16, giving 31.
    for (int32_t i = length - 1; i >= first; i--) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t digit;
        // Lower case is folded to upper by subtracting 32, then 55 maps A (65) to 10: f is 102,
        // then 70, then 15. Other characters are not rejected and go through the same sum.
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else
            digit = uint32_t(int32_t(c >= 'a' && c <= 'z' ? c - 32 : c) - 55);
        value += digit * weight;
        weight *= 16;
    }
    return int32_t(value);
}

int32_t token_atoi(const char *text) {
    if (!text) return 0;
    long value = strtol(text, nullptr, 10);
    // Matters where long is wider than 32 bits: 3000000000 becomes 2147483647 instead of wrapping.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

double token_atof(const char *text) {
    if (!text) return 0.0;
    return strtod(text, nullptr);
}

// The caller frees the returned block. When the file cannot be read, the result is null and
// out_count is left untouched.
uint8_t *token_read_hex_array(token_split_proc split, int32_t *out_count, const char *path) {
    token_list *list = token_read_file(split, path);
    if (!list) return nullptr;
    int32_t open = -1;
    // Only the first character of a token is tested, so a brace must begin its token. With commas
    // split, { 0x1F, 0x02 } becomes four tokens, a count of 2, and the bytes 31 and 2.
    for (int32_t i = 0; i < list->count; i++)
        if (list->tokens[i][0] == '{') {
            open = i;
            break;
        }
    int32_t count = 0;
    int32_t closed = 0;
    if (open >= 0)
        for (int32_t i = open + 1; i < list->count; i++) {
            char first = list->tokens[i][0];
            if (first == '}') {
                closed = 1;
                break;
            }
            if (first != ',') count++;
        }
    if (out_count) *out_count = count;
    // At least one byte, so that an empty list is still a block the caller can free.
    auto *bytes = static_cast<uint8_t *>(mem_calloc(count > 0 ? count : 1, 1, SRC, __LINE__));
    if (bytes && closed) {
        int32_t n = 0;
        // Skips and stops on the same tokens as the counting loop, so the bytes written match the
        // size allocated. Values above one byte keep their low 8 bits: 0x1FF is stored as 255.
        for (int32_t i = open + 1; i < list->count && n < count; i++) {
            const char *token = list->tokens[i];
            if (token[0] == '}') break;
            if (token[0] != ',') bytes[n++] = uint8_t(token_parse_hex(1, token) & 0xFF);
        }
    }
    token_free(list);
    return bytes;
}
