#include <cstdio>

int main() {
    std::fprintf(stderr, "kest-rnc: not built yet\n");
    return 1;
}
