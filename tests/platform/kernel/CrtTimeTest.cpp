// The C runtime's date and time strings: "MM/DD/YY" and "HH:MM:SS" of the local clock.
#include <gtest/gtest.h>
#include <windows.h>
#include <time.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

std::string Local(const char* format, std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    char text[16];
    std::strftime(text, sizeof(text), format, &local);
    return text;
}

TEST(CrtTime, DateAndTimeOfTheLocalClock) {
    // Any zone but UTC, so a clock read in UTC shows.
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    setenv("TZ", "XST-9", 1);
    tzset();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        char date[16];
        char clock[16];
        std::memset(date, 'x', sizeof(date));
        std::memset(clock, 'x', sizeof(clock));
        ASSERT_EQ(_strdate(date), date);
        ASSERT_EQ(_strtime(clock), clock);
        if (std::time(nullptr) != before) continue;  // the second turned between the reads
        EXPECT_EQ(std::string(date), Local("%m/%d/%y", before));
        EXPECT_EQ(std::string(clock), Local("%H:%M:%S", before));
        EXPECT_EQ(std::strlen(date), 8u);
        EXPECT_EQ(std::strlen(clock), 8u);
        break;
    }
    if (previous) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}

}  // namespace
