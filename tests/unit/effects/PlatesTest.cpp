// The plate machinery: a path's division count and plates, the rectangles its turns trace, which plates are
// collected when (envelope, colour, alpha, distance, at most 300), the sort, the quads, and the plate
// texture's step into textures A and B.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "effects/engine/Plates.h"
#include "PlateEffectContext.h"

using orv::test::RecordedCall;

namespace {

// Compares component by component, so the tolerance applies to each axis and not to the distance
// between the points.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A path of divisionCount divisions whose plates all start at plateTime, centred at centre.
BeamPath* PathWithPlates(int divisionCount, float plateTime, const D3DXVECTOR3& centre) {
    auto* beam = new BeamPath(0);
    beam->divisionCount = divisionCount;
    // Integer division drops an incomplete group: 77 divisions give 11 plates, 21 give 3 and 14
    // give 2.
    const int plates = divisionCount / kDivisionsPerPlate;
    beam->extra = new BYTE[sizeof(Plate) * size_t(plates)];
    for (int q = 0; q < plates; ++q) {
        // The storage behind `extra` is raw bytes, so each plate is constructed in place before
        // its fields are set.
        Plate* plate = new (&PlatesOf(*beam)[q]) Plate();
        plate->time = plateTime;
        plate->centre = centre;
    }
    return beam;
}

// Each test gets a created effect of type 40 over the built-in plate values. Tests then change
// single values or call the plate functions directly, without running whole passes.
class PlatesTest : public ::testing::Test {
protected:
    PlatesTest() {
        entity = t.AddBuiltinPlates(40);
        t.manager->CreateEffect(entity);
    }
    EffectInstance& Instance() { return t.InstanceOf(entity); }
    // The texels of texture A or B of device d, read at the pitch their lock gives.
    std::vector<DWORD> Texels(int d, int which) {
        IDirect3DTexture9* texture = which == PlateTextures::kA ? t.targets[d]->textureA : t.targets[d]->textureB;
        D3DLOCKED_RECT locked{};
        // The texels start at zero and are returned that way if the lock fails.
        std::vector<DWORD> out(64 * 64);
        if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return out;
        for (int row = 0; row < 64; ++row) {
            // Copies 256 bytes, 64 texels of 4 bytes, from each row. The rows are found by the
            // pitch, which can be larger than 256.
            std::memcpy(&out[size_t(row) * 64], static_cast<BYTE*>(locked.pBits) + row * locked.Pitch, 256);
        }
        texture->UnlockRect(0);
        return out;
    }

    PlateEffectContext t;
    Entity* entity = nullptr;
};

TEST_F(PlatesTest, APathHasOnePlatePerCompleteGroupOfSevenDivisionsAndAtMostEightyDivisions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The counts within range fit 1 + 79 * numDivs, truncated: 0.075 gives 6.925 and so 6, one
    // short of a plate, while 0.076 gives 7.004 and so 7. Values above 1 stop at 80 divisions, and
    // 80 / 7 gives 11 plates. Negative values and NaN give a single division. The 1e30 case needs
    // the limit applied before the conversion, as it doesn't fit an int.
    const struct {
        float numDivs;
        int divisions;
        int plates;
    } kCases[] = {{0.0f, 1, 0},   {0.075f, 6, 0}, {0.076f, 7, 1}, {0.4697845f, 38, 5}, {1.0f, 80, 11},
                  {3.0f, 80, 11}, {1e30f, 80, 11}, {-0.5f, 1, 0}, {nan, 1, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.numDivs);
        Instance().values[kPlateNumDivs] = c.numDivs;
        BeamPath beam(0);
        beam.speed = 100.0f;
        D3DXMATRIX frame;
        D3DXMatrixIdentity(&frame);
        BuildPlatePath(&beam, Instance(), frame, D3DXVECTOR3(0, 0, 0));
        EXPECT_EQ(beam.divisionCount, c.divisions);
        EXPECT_EQ(PlateCountOf(beam), c.plates);
    }
}

TEST_F(PlatesTest, ThePlatesOfAPathAreRectanglesAtTheCornersOfItsTrack) {
    EffectInstance& instance = Instance();
    instance.values[kPlateNumDivs] = 1.0f;  // 80 divisions, 11 plates
    // A fixed seed makes whatever is drawn from the C generator repeat from run to run.
    std::srand(3);
    BeamPath beam(0);
    beam.speed = 474.0f;
    D3DXMATRIX frame;
    D3DXMatrixRotationYawPitchRoll(&frame, 0.3f, 0.2f, 0.1f);
    const D3DXVECTOR3 start(10, 20, 30);
    SetTranslation(frame, start);
    BuildPlatePath(&beam, instance, frame, start);
    ASSERT_EQ(PlateCountOf(beam), 11);

    // The track from the division table alone: straight between divisions, turning at each.
    std::vector<D3DXVECTOR3> track;
    D3DXMATRIX f = frame;
    D3DXVECTOR3 p = start;
    float previous = 0.0f;
    for (int i = 0; i < beam.divisionCount; ++i) {
        // The path moves along the third row of its frame, the local z axis, by the time since the
        // last division times the speed.
        p += MatrixRow(f, 2) * (beam.divisions[i].time - previous) * beam.speed;
        previous = beam.divisions[i].time;
        track.push_back(p);
        D3DXMATRIX turned;
        // The turn is the left factor, so with D3DX's row vectors it acts in the path's own frame.
        // Swapping the factors would turn the path about the world axes.
        D3DXMatrixMultiply(&turned, &TurnMatrix(beam.divisions[i].turn), &f);
        f = turned;
        // A group's first turn differs from the one before; its last three take one right angle, again and again.
        const int r = i % 7;
        // The first division has none before it and is compared with turn 0, so its own turn can't
        // be 0.
        const int32_t turn = beam.divisions[i].turn, before = i == 0 ? 0 : beam.divisions[i - 1].turn;
        if (r == 0) {
            EXPECT_NE(turn, before) << i;
        } else if (r == 4) {
            EXPECT_EQ(turn, (before + 1) % 4) << i;
        } else if (r >= 5) {
            EXPECT_EQ(turn, before) << i;
        }
    }
    // The path's life, 1 / (1 - 0.95 * fade time), is divided evenly over 80 divisions, and the
    // first division comes early by `dev`. A direction ratio from 0 to 1 makes `dev` 0.01 to 0.99
    // of the mean, so the first time stays above zero and before the second.
    const float mean = 1.0f / (1.0f - 0.95f * instance.values[kPlateFadeTime]) / 80.0f;
    const float dev = (instance.values[kPlateDirRatio] * 0.98f + 0.01f) * mean;
    EXPECT_NEAR(beam.divisions[0].time, mean - dev, 1e-6f);
    EXPECT_NEAR(beam.divisions[1].time, 2 * mean, 1e-6f);

    for (int q = 0; q < 11; ++q) {
        SCOPED_TRACE(q);
        const Plate& plate = PlatesOf(beam)[q];
        // Plate q takes its corners from divisions 7q + 3 to 7q + 6, the last four of its group,
        // where the track turns by the same right angle. The last plate uses 73 to 76, so
        // divisions 77 to 79 belong to no plate.
        for (int k = 0; k < 4; ++k) {
            ExpectNear(plate.corners[k].position, track[size_t(7 * q + 3 + k)]);
            EXPECT_EQ(plate.corners[k].time, beam.divisions[7 * q + 3 + k].time);
        }
        EXPECT_EQ(plate.time, plate.corners[0].time);
        // Opposite sides must be equal and reversed and neighbouring sides perpendicular. The
        // length check rules out a plate collapsed to a point, which would pass the other two.
        const D3DXVECTOR3 a = plate.corners[1].position - plate.corners[0].position;
        const D3DXVECTOR3 b = plate.corners[2].position - plate.corners[1].position;
        ExpectNear(plate.corners[3].position - plate.corners[2].position, -a);
        EXPECT_NEAR(D3DXVec3Dot(&a, &b), 0.0f, 1e-2f);
        EXPECT_GT(D3DXVec3Length(&a), 1.0f);
        ExpectNear(plate.centre, (plate.corners[0].position + plate.corners[2].position) * 0.5f);
    }
}

TEST_F(PlatesTest, APlateIsCollectedWhileItFadesWithItsEnvelopeDistanceColourAndAlpha) {
    EffectInstance& instance = Instance();
    std::unique_ptr<BeamPath> beam(PathWithPlates(7, 0.1f, D3DXVECTOR3(0, 0, 300)));
    beam->plateColour = D3DXCOLOR(1.0f, 0.5f, 0.0f, 1.0f);
    // The plate starts at 0.1, fades in over 1 second and out over 2, so it is gone at 3.1. At 0.6
    // the envelope is (0.6 - 0.1) / 1 = 0.5, and at 2.1 it is (3.1 - 2.1) / 2 = 0.5. Alpha follows
    // the envelope until little of the path's life is left; then it is thinned further, down to
    // zero.
    const struct {
        float fadeRate;
        float a;  // seconds since the beam started
        bool visible;
        float envelope;
        float alpha;
    } kCases[] = {
        {0.2f, 0.05f, false, 0, 0},  {0.2f, 0.6f, true, 0.5f, 0.5f},       {0.2f, 1.1f, true, 1.0f, 1.0f},
        {0.2f, 2.1f, true, 0.5f, 0.5f}, {0.2f, 3.09f, true, 0.005f, 0.005f}, {0.2f, 3.2f, false, 0, 0},
        {0.3f, 2.9f, true, 0.1f, 0.1f * 0.4f},  // f = 0.13: alpha thins
        {0.5f, 1.1f, true, 1.0f, 1.0f},           // f = 0.45
        {0.5f, 1.95f, true, 0.575f, 0.0f},        // f = 0.025: gone early
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.fadeRate << " at " << c.a);
        // Inverts rate = 1 - 0.95 * fade time, so that the effect ends up with the rate of the
        // case: 0.2 needs a fade time of 0.8 / 0.95, about 0.842.
        instance.values[kPlateFadeTime] = (1.0f - c.fadeRate) / 0.95f;
        // Collecting appends to the visible list, so the count is reset before each case.
        instance.plateCount = 0;
        // A start other than zero shows that the age is the clock minus the start time and not the
        // clock itself.
        beam->startTime = 7.0f;
        instance.clock = 7.0f + c.a;
        CollectVisiblePlates(*beam, instance, t.world, 1.0f, 2.0f);
        ASSERT_EQ(instance.plateCount, c.visible ? 1 : 0);
        if (!c.visible) continue;
        const Plate& plate = *VisiblePlates(instance)[0];
        // The list holds pointers into the path's own plates, not copies, and collecting writes
        // the envelope, colour and distance into those plates.
        EXPECT_EQ(&plate, PlatesOf(*beam));
        EXPECT_NEAR(plate.envelope, c.envelope, 1e-4f);
        EXPECT_NEAR(plate.colour.a, c.alpha, 1e-4f);
        // The share of the path's life that remains. At rate 0.2 and 0.6 seconds it is 1 - 0.12 =
        // 0.88, so red is 0.88 and green 0.44.
        const float f = 1.0f - c.fadeRate * c.a;
        EXPECT_NEAR(plate.colour.r, f, 1e-4f) << "from the newest sprite's colour 2 (none: black) to the plate's";
        EXPECT_NEAR(plate.colour.g, 0.5f * f, 1e-4f);
        EXPECT_NEAR(plate.distance, 300.0f, 0.05f);
    }
}

TEST_F(PlatesTest, AtMostThreeHundredPlatesAreCollectedAndDrawn) {
    EffectInstance& instance = Instance();
    // The beams are kept until the end of the test because both the visible list and DrawPlates
    // read plates that live inside them.
    std::vector<std::unique_ptr<BeamPath>> beams;
    instance.plateCount = 0;
    instance.clock = 0.5f;
    for (int i = 0; i < 28; ++i) {  // 308 plates in view
        beams.emplace_back(PathWithPlates(77, 0.1f, D3DXVECTOR3(0, 0, float(100 + i))));
        CollectVisiblePlates(*beams.back(), instance, t.world, 1.0f, 1.0f);
    }
    ASSERT_EQ(instance.plateCount, kMaxVisiblePlates);
    // The first 27 beams fill 297 places, so the last one adds only its first three plates and the
    // rest of its eleven are dropped.
    EXPECT_EQ(VisiblePlates(instance)[299], &PlatesOf(*beams[27])[2]);

    // Forgets the calls made so far, so that only the draw under test is counted.
    t.devices[0].ClearCalls();
    DrawPlates(*t.manager, entity);
    const std::vector<RecordedCall> draws = t.devices[0].CallsOf("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    // 300 plates of two triangles each make 600 primitives and 1800 vertices, all in a single
    // call.
    EXPECT_EQ(draws[0].value, 600u);
    EXPECT_EQ(draws[0].vertices.size(), 1800u * sizeof(PlateVertex));
}

TEST_F(PlatesTest, ThePlatesOfAPathDeletedInTheStepThatCollectedThemLeaveTheVisibleList) {
    EffectInstance& instance = Instance();
    instance.plateCount = 0;
    instance.clock = 0.5f;
    std::unique_ptr<BeamPath> other(PathWithPlates(14, 0.1f, D3DXVECTOR3(0, 0, 50)));
    CollectVisiblePlates(*other, instance, t.world, 1.0f, 1.0f);
    // A path whose one sprite advances it (collecting its plates) and then dies at its last division.
    BeamPath* ending = PathWithPlates(21, 0.1f, D3DXVECTOR3(0, 0, 80));
    // The sprite stands at the last division, number 20, whose time equals the step of 0.01 taken
    // below, so this step brings it to its end.
    ending->divisions[20].time = 0.01f;
    auto* sprite = new BeamElement();
    sprite->path = ending;
    sprite->number = 20;
    // With one live sprite and the path marked done, the sprite's death also ends the path. The
    // step deletes both, which is why neither is held by a unique_ptr here.
    ending->liveCount = 1;
    ending->done = 1;
    instance.elements = sprite;
    instance.elementCount = 1;
    BeamRules rules;
    // Without this the path's plates would never enter the list, and the count of 2 at the end
    // would prove nothing about their removal.
    rules.collectsPlates = true;
    rules.fadeIn = rules.fadeOut = 1.0f;
    BeamValues values;
    const BeamEmitter emitter = MakeBeamEmitter(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    // The path was made with pass number 0, and a path is not advanced again in the pass it last
    // saw. The count must move on or its plates would not be collected.
    ++t.frameCount;
    StepBeamSprites(*t.manager, instance, emitter, rules, values, 0.01f);
    EXPECT_EQ(instance.elements, nullptr);
    // The two plates are those of the 14 divisions of `other`. Three pointers into freed memory
    // would remain if deleting a path left the list alone.
    ASSERT_EQ(instance.plateCount, 2) << "only the other path's";
    EXPECT_EQ(VisiblePlates(instance)[0], &PlatesOf(*other)[0]);
    EXPECT_EQ(VisiblePlates(instance)[1], &PlatesOf(*other)[1]);
}

TEST_F(PlatesTest, SortingPutsTheFarthestPlateFirst) {
    // The cases cover one element, both orders of two, repeated and all equal distances, and a
    // negative one.
    const std::vector<std::vector<float>> kCases = {
        {1}, {1, 2}, {2, 1}, {5, 1, 4, 1, 5, 9, 2, 6}, {3, 3, 3}, {10, 0, 10, 0, 10}, {-1, 7, 0.5f}};
    for (const std::vector<float>& distances : kCases) {
        std::vector<Plate> plates(distances.size());
        std::vector<Plate*> list;
        for (size_t i = 0; i < distances.size(); ++i) {
            plates[i].distance = distances[i];
            list.push_back(&plates[i]);
        }
        // Both bounds are inclusive, so a list of one is sorted with 0 and 0.
        SortPlatesByDistance(list.data(), 0, int(list.size()) - 1);
        // Only a non-rising order is required; plates at equal distance may come in either order.
        for (size_t i = 1; i < list.size(); ++i) EXPECT_GE(list[i - 1]->distance, list[i]->distance);
    }
}

// The four values of a channel are added before the division by 4. In the first row 0x80 / 4 is
// 0x20 and 0xFF / 4 is 63.75, cut to 0x3F. Four times 0xFF must stay 0xFF, whereas dividing each
// value first would give 0xFC. No carry may pass into the next channel.
TEST_F(PlatesTest, AverageColor4TruncatesEachChannelOnItsOwn) {
    const struct {
        D3DCOLOR a, b, c, d, average;
    } kCases[] = {
        {0x80FFFFFF, 0, 0, 0, 0x203F3F3F},
        {0x80FFFFFF, 0x80FFFFFF, 0, 0, 0x407F7F7F},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {0x01020304, 0x01020304, 0x01020304, 0x00000000, 0x00010203},
        {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x3F3F3F3F},
    };
    for (const auto& c : kCases) EXPECT_EQ(AverageColor4(c.a, c.b, c.c, c.d), c.average);
}

TEST_F(PlatesTest, AQuadCoversThePlateWithTheTextureTwiceOrAPictureOnce) {
    Plate plate{};
    const D3DXVECTOR3 corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
    for (int k = 0; k < 4; ++k) plate.corners[k].position = corners[k];
    // An alpha of 2 is above the range and must be limited to 0xFF instead of wrapping. With green
    // 0.5 becoming 0x80, the packed colour is 0xFFFF8000.
    plate.colour = D3DXCOLOR(1.0f, 0.5f, 0.0f, 2.0f);
    // The quad is two triangles that share the diagonal from corner 0 to corner 2. The texture
    // coordinates below follow the same order, with v = 1 at corners 0 and 1.
    const int kCorner[6] = {0, 1, 2, 0, 2, 3};
    const float kU[6] = {0, 1, 1, 0, 1, 0}, kV[6] = {1, 1, 0, 1, 0, 0};
    for (float repeat : {2.0f, 1.0f}) {
        // The seventh vertex is a guard: it must remain zero, and the cursor must stop on it after
        // six writes.
        PlateVertex vertices[7] = {};
        PlateVertex* cursor = vertices;
        (repeat == 2.0f ? WritePlateQuad : WritePictureQuad)(plate, D3DXVECTOR3(1, 0, 0), cursor);
        EXPECT_EQ(cursor, vertices + 6);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            ExpectNear(D3DXVECTOR3(vertices[i].x, vertices[i].y, vertices[i].z), corners[kCorner[i]]);
            ExpectNear(D3DXVECTOR3(vertices[i].nx, vertices[i].ny, vertices[i].nz), D3DXVECTOR3(1, 0, 0));
            EXPECT_EQ(vertices[i].colour, 0xFFFF8000u);
            EXPECT_EQ(vertices[i].u, kU[i] * repeat);
            EXPECT_EQ(vertices[i].v, kV[i] * repeat);
        }
        EXPECT_EQ(vertices[6].colour, 0u);
    }
}

TEST_F(PlatesTest, OneTextureStepStrokesTheSourceAndBlursItUpAndLeftIntoTheDestination) {
    // Rows padded past their texels: the step writes at the locked pitch and leaves the padding alone.
    t.devices[0].rowPadding = 40;
    // The pair made by the fixture dates from before the padding was set, so it is replaced by one
    // with padded rows.
    t.MakeSmallTextures(0, D3DFMT_A8R8G8B8);
    EffectInstance& instance = Instance();
    std::srand(77);
    // The step's phase is the fourth value of the generator after the seed. The test discards
    // three values, computes the phase from the next, then seeds again so that the step sees the
    // same sequence. A change to the number or order of draws in the step breaks this.
    for (int i = 0; i < 3; ++i) std::rand();
    const float phase = float(std::rand()) / 32767.0f * 64.0f;
    std::srand(77);
    AnimatePlateTexture(*t.manager, instance);
    EXPECT_EQ(instance.stateBlock->flags[1], 1) << "destination B, source A";

    const std::vector<DWORD> a = Texels(0, PlateTextures::kA), b = Texels(0, PlateTextures::kB);
    int stroke = 0;
    for (int row = 0; row < 64; ++row) {
        for (int x = 0; x < 64; ++x) {
            // The stroke has one texel in each of the columns 42 to 61, hence 20 in all. Its row
            // swings by up to 12 around row 49, so it stays within rows 37 to 61.
            const bool inStroke = x >= 42 && x <= 61 &&
                                  row == 49 - int(12.0f * std::sin(phase + float(x) * 6.2831853f / (64.0f + phase)));
            EXPECT_EQ(a[size_t(row * 64 + x)], inStroke ? 0x80FFFFFFu : 0u) << row << ", " << x;
            stroke += inStroke;
        }
    }
    EXPECT_EQ(stroke, 20);
    auto at = [&](int row, int x) { return a[size_t(std::min(row, 63) * 64 + std::min(x, 63))]; };
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            // The blur is centred one texel down and right of the one written, which moves the
            // picture up and left at each step. The limit of 62 keeps the neighbours inside the
            // texture: rows 61, 62 and 63 all use centre 62 and read rows 61 to 63.
            const int r = std::min(i + 1, 62), c = std::min(j + 1, 62);
            // Only the four direct neighbours are averaged; the centre texel itself has no part.
            EXPECT_EQ(b[size_t(i * 64 + j)], AverageColor4(at(r - 1, c), at(r, c + 1), at(r + 1, c), at(r, c - 1)))
                << i << ", " << j;
        }
    }
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t.targets[0]->textureB->LockRect(0, &locked, nullptr, 0), S_OK);
    EXPECT_EQ(locked.Pitch, 64 * 4 + 40);
    for (int row = 0; row < 64; ++row) {
        // The padding starts 256 bytes into each row, after its 64 texels.
        const BYTE* padding = static_cast<BYTE*>(locked.pBits) + row * locked.Pitch + 256;
        EXPECT_EQ(std::count(padding, padding + 40, BYTE(0)), 40) << row;
    }
    t.targets[0]->textureB->UnlockRect(0);

    // The next step goes the other way: B, now the source, gets the stroke, and A the blur of B.
    AnimatePlateTexture(*t.manager, instance);
    EXPECT_EQ(instance.stateBlock->flags[1], 0);
    const std::vector<DWORD> a2 = Texels(0, PlateTextures::kA), b2 = Texels(0, PlateTextures::kB);
    EXPECT_NE(b2, b);
    EXPECT_EQ(a2[0], AverageColor4(b2[1], b2[64 + 2], b2[128 + 1], b2[64])) << "the blur of the source around (1, 1)";

    // Device 1 has its own pair, written with the same texels when it asks.
    t.SelectDevice(1);
    // The step ran on device 0 only. Device 1 gets the resulting texels from the manager without a
    // step of its own, so both screens show the same picture.
    t.manager->PlateTextureCopies().WriteTo(t.targets[1].get(), 1);
    EXPECT_EQ(Texels(1, PlateTextures::kA), a2);
    EXPECT_EQ(Texels(1, PlateTextures::kB), b2);
}

TEST_F(PlatesTest, TheTextureStepWritesOnlyThirtyTwoBitTexturesAndNeedsBoth) {
    EffectInstance& instance = Instance();
    t.MakeSmallTextures(0, D3DFMT_R5G6B5);
    AnimatePlateTexture(*t.manager, instance);
    EXPECT_EQ(instance.stateBlock->flags[1], 1) << "the step ran";
    for (int which : {PlateTextures::kA, PlateTextures::kB}) {
        IDirect3DTexture9* texture = which == PlateTextures::kA ? t.targets[0]->textureA : t.targets[0]->textureB;
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
        const BYTE* bits = static_cast<BYTE*>(locked.pBits);
        // The whole locked area must still be zero. Rows of 64 16-bit texels have half the bytes
        // that 32-bit writes would need.
        EXPECT_EQ(std::count(bits, bits + 64 * locked.Pitch, BYTE(0)), 64 * locked.Pitch) << "a 16-bit texture";
        texture->UnlockRect(0);
    }

    // Without a pair on the current device nothing steps, and the generator is left alone.
    SafeRelease(t.targets[0]->textureB);
    std::srand(5);
    // Remembers the first value after the seed. Getting it again at the end proves that neither of
    // the two calls drew from the generator, the one with texture B missing and the one with no
    // render targets at all.
    const int first = std::rand();
    std::srand(5);
    AnimatePlateTexture(*t.manager, instance);
    t.renderTargets = nullptr;
    AnimatePlateTexture(*t.manager, instance);
    // The flag is still the one left by the 16-bit step, so the direction of the next step has not
    // changed.
    EXPECT_EQ(instance.stateBlock->flags[1], 1);
    EXPECT_EQ(std::rand(), first);
}

}  // namespace
