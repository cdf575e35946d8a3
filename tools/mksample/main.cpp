// mksample OUTDIR: builds the sample data set in OUTDIR.
#include <cstdio>
#include <string>

#include "sample.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mksample OUTDIR\n");
        return 2;
    }
    std::string error;
    if (!sample_write_tree(argv[1], &error)) {
        fprintf(stderr, "mksample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
