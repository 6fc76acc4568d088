// The golden replay of the camera route. Under the test clock (50 ms a pass), the application on a real device
// of the layer loads the built-in scene in its sixth drawing and flies the recorded route by itself. The
// camera's cell and position are recorded every 10 s of route time over the whole route (465 s), then every
// 10 s of the autopilot's approach once the route has ended, until the route starts again from its first key.
// The record must equal tests/unit/app/golden/camera_route.txt line by line, so a change to the route, the
// scene reader or the flight fails the test.
//
// When such a change is meant, regenerate the file on purpose and commit it with the change:
//   ORVANEL_WRITE_GOLDEN=1 tests/run-with-xvfb build-test/tests/unit_app --gtest_filter='CameraRouteReplay.*'
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RealScreens.h"
#include "base/AppTimer.h"
#include "camera/Autopilot.h"
#include "camera/FlightPath.h"
#include "kernel/KernelTestHooks.h"
#include "scene/Entity.h"
#include "scene/World.h"

namespace orv::test {
namespace {

constexpr const char* kGoldenFile = ORV_SOURCE_DIR "/tests/unit/app/golden/camera_route.txt";
constexpr float kSampleSpacing = 10.0f;
constexpr float kRouteEnd = 464.626f;
// The approach back to the route's start takes about a minute; beyond this it has gone wrong.
constexpr float kLongestApproach = 300.0f;

class CameraRouteReplay : public RealScreens {
protected:
    void SetUp() override {
        RealScreens::SetUp();
        plat::test::SetFixedClockStep("50");
        AppTimerUseClock(nullptr);
        AppTimer(TimerReset);
    }
    void TearDown() override {
        RealScreens::TearDown();
        plat::test::SetFixedClockStep(nullptr);
        AppTimerUseClock(nullptr);
    }

    FlightPath* CameraPath() const { return app->cameraEntity ? app->cameraEntity->FlightPathPayload() : nullptr; }

    // One line of the record: what, then the camera's cell and position (camera convention, local units).
    std::string Line(const std::string& what) const {
        char line[160];
        std::snprintf(line, sizeof(line), "%s cell %2d position %8.1f %8.1f %8.1f", what.c_str(),
                      int(app->world->currentCell), double(app->cameraPosition.x), double(app->cameraPosition.y),
                      double(app->cameraPosition.z));
        return line;
    }
};

std::vector<std::string> ReadLines(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(CameraRouteReplay, TheCameraFliesTheRecordedRouteAndTheAutopilotBringsItBackToItsStart) {
    app->realStep = true;
    ASSERT_NO_FATAL_FAILURE(OpenScreen(0, 0));
    while (!app->sceneLoaded) app->DrawAllScreens();
    FlightPath* route = CameraPath();
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(app->autopilotEnabled, 1);

    std::vector<std::string> record;
    char what[64];
    // The route, every 10 s of its time, while the camera carries it.
    int sample = 0;
    while (CameraPath() == route && route->active) {
        if (route->elapsed >= kSampleSpacing * float(sample)) {
            std::snprintf(what, sizeof(what), "route %3d s", int(kSampleSpacing) * sample);
            record.push_back(Line(what));
            ++sample;
        }
        // The camera is always reckoned in the cell that holds it.
        for (float c : {app->cameraPosition.x, app->cameraPosition.y, app->cameraPosition.z}) {
            ASSERT_LE(std::fabs(c), 2500.5f) << "at " << route->elapsed << " s";
        }
        ASSERT_LT(route->elapsed, kRouteEnd + 1.0f) << "the route does not end";
        app->DrawAllScreens();
    }
    std::snprintf(what, sizeof(what), "route ends after %5.1f s", double(route->elapsed));
    record.push_back(Line(what));

    // The autopilot's approach, every 10 s, until the route flies again from its start.
    const float approachStart = app->appTime;
    float nextSample = approachStart + kSampleSpacing;
    while (!(CameraPath() == route && route->active)) {
        ASSERT_NE(app->autopilot->savedPath, nullptr) << "the approach leads to no route";
        ASSERT_LT(app->appTime - approachStart, kLongestApproach) << "the approach does not end";
        app->DrawAllScreens();
        if (app->appTime >= nextSample) {
            std::snprintf(what, sizeof(what), "approach %3d s", int(std::lround(nextSample - approachStart)));
            record.push_back(Line(what));
            nextSample += kSampleSpacing;
        }
    }
    std::snprintf(what, sizeof(what), "back on the route after %5.1f s, at %4.1f s of it",
                  double(app->appTime - approachStart), double(route->elapsed));
    record.push_back(Line(what));

    if (std::getenv("ORVANEL_WRITE_GOLDEN")) {
        std::ofstream out(kGoldenFile, std::ios::trunc);
        for (const std::string& line : record) out << line << "\n";
        ASSERT_TRUE(out.good()) << "cannot write " << kGoldenFile;
        std::printf("wrote %s (%zu lines)\n", kGoldenFile, record.size());
    }
    const std::vector<std::string> golden = ReadLines(kGoldenFile);
    ASSERT_FALSE(golden.empty()) << "no golden record at " << kGoldenFile;
    EXPECT_EQ(record.size(), golden.size());
    for (size_t i = 0; i < record.size() && i < golden.size(); ++i) {
        EXPECT_EQ(record[i], golden[i]) << "line " << i + 1;
    }
}

}  // namespace
}  // namespace orv::test
