#include <cstdio>

int main() {
    std::puts("quorvel-cli");
    return 0;
}
