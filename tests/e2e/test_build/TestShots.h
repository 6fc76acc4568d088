// The test build's timed shots: the front buffer of every screen device written as a BMP at given moments of
// the program's own time, so an end-to-end test analyses exact frames instead of wall-clock screenshots.
//   ORVANEL_TEST_SHOTS="p1,p5,3,6.5,40"   entries "pN": the image of drawing pass N (1 is the first);
//                                        entries in seconds: the image of the first pass whose app time has
//                                        reached them
//   ORVANEL_TEST_SHOT_DIR=FOLDER         where "<entry>-<screen>.bmp" files go (screen 0 first)
// The image of a pass is on the front buffer once the pass has presented, so each device's file is written at
// the start of its frame in the next pass; a program ended before that pass writes no file for it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/SaverApp.h"

struct TestShot {
    std::string name;  // the entry as written, which names its files
    bool byPass = false;
    double when = 0.0;  // seconds of app time, or the pass number
};

// Parses the entry list: false, with a message in error, for an empty entry, an entry that is neither
// "p<whole number ≥ 1>" nor a finite decimal number ≥ 0, or one longer than 16 characters.
bool ParseTestShots(const char* list, std::vector<TestShot>* shots, std::string* error);

// The program with its timed shots.
class TestBuildApp final : public SaverApp {
public:
    TestBuildApp(std::vector<TestShot> shots, std::string folder);
    HRESULT RunScreenFrame() override;

private:
    // The shots of this pass, to be written at the next one.
    void CollectDue();
    void WriteDue();

    std::vector<TestShot> byTime_;  // sorted by app time
    std::vector<TestShot> byPass_;  // sorted by pass
    size_t nextTime_ = 0;
    size_t nextPass_ = 0;
    std::string folder_;
    std::vector<std::string> due_;      // the names of the last pass's shots
    std::vector<std::string> drawing_;  // the names of this pass's shots
    long pass_ = 0;
    unsigned lastUnit_ = MaxScreenRecords;
};
