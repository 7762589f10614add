#include <cstdio>

#include "host/host.h"

int main() {
    if (int refused = host_start()) return refused;
    std::fprintf(stderr, "kest-install: not built yet\n");
    return 1;
}
