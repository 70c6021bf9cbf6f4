#include <cstdio>
int main() { std::puts("busline: starting"); return 0; }
