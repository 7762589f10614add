// kest-mkdemo DIR: writes the demo world under DIR.
#include <cstdio>

#include "tools/mkdemo/demo_world.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kest-mkdemo DIR\n");
        return 1;
    }
    if (make_demo_world(argv[1]) != 0) {
        std::fprintf(stderr, "kest-mkdemo: cannot write the demo world under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
