// ballstream: parses the options, builds the app and runs it.
#include <cstdio>

int main() {
    std::puts("ballstream");
    return 0;
}
