/*
 * Parses the list of shots and writes each one a pass after it came due. The constructor splits
 * the shots into two sorted queues, by app time and by pass number, and each new pass takes the
 * entries it has reached from their fronts. RunScreenFrame runs once per screen: the first screen
 * of a pass moves the queues on, and every screen then writes its own file before the base class
 * draws over the picture.
 */
#include "TestShots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/Screenshot.h"

namespace {

constexpr size_t kLongestEntry = 16;

bool ParseEntry(const std::string& entry, TestShot* shot) {
    if (entry.empty() || entry.size() > kLongestEntry) {
        return false;
    }
    shot->name = entry;
    shot->byPass = entry[0] == 'p';
    const std::string number = shot->byPass ? entry.substr(1) : entry;
    // Keeps out what strtod would accept by itself: signs, exponents, hexadecimal, "inf" and
    // leading blanks.
    if (number.empty() || number.find_first_not_of(shot->byPass ? "0123456789" : "0123456789.") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    shot->when = std::strtod(number.c_str(), &end);
    // Catches "1.2.3", where strtod stops at the second point, and a lone ".", where it converts
    // nothing.
    if (end != number.c_str() + number.size() || !std::isfinite(shot->when)) {
        return false;
    }
    return !shot->byPass || shot->when >= 1.0;
}

}  // namespace

bool ParseTestShots(const char* list, std::vector<TestShot>* shots, std::string* error) {
    shots->clear();
    const std::string text = list != nullptr ? list : "";
    size_t start = 0;
    // The `<=` lets a trailing comma yield an empty entry, so "p1," is refused, as is an empty
    // list.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        TestShot shot;
        const std::string entry = text.substr(start, comma - start);
        if (!ParseEntry(entry, &shot)) {
            *error = "ORVANEL_TEST_SHOTS: \"" + entry + "\" is neither pN nor a number of seconds";
            return false;
        }
        shots->push_back(std::move(shot));
        start = comma + 1;
    }
    return true;
}

TestBuildApp::TestBuildApp(std::vector<TestShot> shots, std::string folder) : folder_(std::move(folder)) {
    for (TestShot& shot : shots) {
        (shot.byPass ? byPass_ : byTime_).push_back(std::move(shot));
    }
    const auto earlier = [](const TestShot& a, const TestShot& b) { return a.when < b.when; };
    std::stable_sort(byTime_.begin(), byTime_.end(), earlier);
    std::stable_sort(byPass_.begin(), byPass_.end(), earlier);
}

void TestBuildApp::CollectDue() {
    // The names gathered in the last pass become due now, and drawing_ starts afresh for this one.
    due_.swap(drawing_);
    drawing_.clear();
    // The app time is a float that the test clock advances in steps; a hair below the entry still counts.
    while (nextTime_ < byTime_.size() && double(appTime) >= byTime_[nextTime_].when - 1e-4) {
        drawing_.push_back(byTime_[nextTime_++].name);
    }
    while (nextPass_ < byPass_.size() && double(pass_) >= byPass_[nextPass_].when) {
        drawing_.push_back(byPass_[nextPass_++].name);
    }
    if (!drawing_.empty()) {
        std::fprintf(stderr, "test shots: pass %ld, app time %.4f:", pass_, double(appTime));
        for (const std::string& name : drawing_) {
            std::fprintf(stderr, " %s", name.c_str());
        }
        std::fprintf(stderr, "\n");
    }
}

void TestBuildApp::WriteDue() {
    // due_ is not emptied here, because the other screens of the pass still need the same names.
    for (const std::string& name : due_) {
        const std::string path = folder_ + kPathSeparator + name + "-" + std::to_string(currentUnit) + ".bmp";
        try {
            Screenshot(device, path.c_str());
        } catch (const ScreenshotError& e) {
            std::fprintf(stderr, "test shots: %s: %s\n", path.c_str(), e.what());
        }
    }
}

HRESULT TestBuildApp::RunScreenFrame() {
    // Screen numbers rise within a pass, so one that does not exceed the last starts a new pass:
    // 0, 1, 0 begins one at each 0, and a single screen begins one every frame.
    const bool newPass = currentUnit <= lastUnit_;
    lastUnit_ = currentUnit;
    if (newPass) {
        ++pass_;
        CollectDue();
    }
    if (!due_.empty()) {
        WriteDue();
    }
    return SaverApp::RunScreenFrame();
}
