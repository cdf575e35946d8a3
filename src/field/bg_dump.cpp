// Development dumps of the parsed tile map and the built layers, as text in the working
// folder.
#include "field/bg_build.h"

int dump_sprite_tst(void) {
    return 0;
}
int dump_bk_tst(void) {
    return 0;
}
int dump_cover_tst(void) {
    return 0;
}
int dump_lower_tst(void) {
    return 0;
}
int dump_upper_tst(void) {
    return 0;
}
void dump_tst_tst(void) {}
