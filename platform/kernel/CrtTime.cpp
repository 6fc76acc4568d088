// The Windows C runtime's date and time strings, _strdate ("MM/DD/YY") and _strtime ("HH:MM:SS"), in local
// time, over the C library's clock. Each writes 9 characters with the terminator.
#include <windows.h>

#include <ctime>

namespace {

char* FormatNow(char* buffer, const char* format) {
    if (buffer == nullptr) {
        return nullptr;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (localtime_r(&now, &local) == nullptr || std::strftime(buffer, 9, format, &local) != 8) {
        buffer[0] = '\0';
    }
    return buffer;
}

}  // namespace

extern "C" {

char* _strdate(char* buffer) { return FormatNow(buffer, "%m/%d/%y"); }

char* _strtime(char* buffer) { return FormatNow(buffer, "%H:%M:%S"); }

}  // extern "C"
