// rand and srand with the generator of the Windows C runtime (15-bit results, RAND_MAX 32767), replacing
// the C library's in our program: effects depend on that sequence and range. Like that runtime, each
// thread has its own seed, starting at 1.
#include <stdlib.h>

namespace {
thread_local unsigned int t_seed = 1;
}

extern "C" {

int rand(void) noexcept {
    t_seed = t_seed * 214013u + 2531011u;
    return static_cast<int>((t_seed >> 16) & 0x7fffu);
}

void srand(unsigned int seed) noexcept { t_seed = seed; }

}  // extern "C"
