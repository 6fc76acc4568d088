// With our SDK header before the C library's, RAND_MAX is still the Windows value.
#include <d3d9.h>
#include <stdlib.h>
#include <cstdlib>

static_assert(RAND_MAX == 32767, "our header came first, then the C library's");
