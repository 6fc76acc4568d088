// The kernel's string helpers, MulDiv and OutputDebugStringA.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

int WINAPI lstrlenA(LPCSTR s) { return s == nullptr ? 0 : static_cast<int>(std::strlen(s)); }

LPSTR WINAPI lstrcpyA(LPSTR to, LPCSTR from) {
    if (to == nullptr || from == nullptr) return nullptr;
    // The length, terminator included, is measured before anything moves, and memmove allows the
    // two buffers to overlap.
    std::memmove(to, from, std::strlen(from) + 1);
    return to;
}

LPSTR WINAPI lstrcpynA(LPSTR to, LPCSTR from, int maxLength) {
    if (to == nullptr || maxLength <= 0) return to;
    if (from == nullptr) from = "";
    size_t n = 0;
    // One place is kept for the terminator: with maxLength 4, "abcdef" is cut to "abc". The check
    // above guarantees at least 1 here, so the subtraction cannot wrap.
    const size_t limit = static_cast<size_t>(maxLength) - 1;
    while (n < limit && from[n] != '\0') {
        to[n] = from[n];
        ++n;
    }
    to[n] = '\0';
    return to;
}

LPSTR WINAPI lstrcatA(LPSTR to, LPCSTR from) {
    if (to == nullptr || from == nullptr) return nullptr;
    std::memmove(to + std::strlen(to), from, std::strlen(from) + 1);
    return to;
}

int WINAPI MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The product of two ints fits in 64 bits, so only the quotient needs a range check. For -7 *
    // 1 / 2 the division gives -3, remainder -1; twice that reaches the denominator, so the result
    // moves away from zero to -4.
    const long long product = static_cast<long long>(number) * numerator;
    // Rounded half away from zero, as Windows rounds.
    long long quotient = product / denominator;
    const long long remainder = product % denominator;
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<long long>(denominator))) {
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    }
    if (quotient > 0x7fffffffLL || quotient < -0x7fffffffLL - 1) return -1;
    return static_cast<int>(quotient);
}

// The environment is read once, at the first call; setting the variable later has no effect.
void WINAPI OutputDebugStringA(LPCSTR text) {
    // No debugger listens on Linux; the text goes to stderr when ORVANEL_DEBUG is set.
    static const bool enabled = std::getenv("ORVANEL_DEBUG") != nullptr;
    if (enabled && text != nullptr) std::fputs(text, stderr);
}

}  // extern "C"
