#include <cstdio>

int main() {
    std::fprintf(stderr, "kest-mkdemo: not built yet\n");
    return 1;
}
