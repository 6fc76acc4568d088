// The list records start from defined values, and the state block keeps its start flag inside its array.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effects/engine/EffectRecords.h"

namespace {

// The constructor takes the counts of ints, flags, floats and vectors, then the start index. A
// count of zero leaves that array's pointer null, so code that reads a block must know which
// arrays it asked for.
TEST(EffectRecords, AStateBlockHasZeroedArraysAndItsStartFlag) {
    EffectStateBlock block(4, 4, 7, 0, 0);
    ASSERT_NE(block.ints, nullptr);
    ASSERT_NE(block.flags, nullptr);
    ASSERT_NE(block.floats, nullptr);
    EXPECT_EQ(block.vectors, nullptr);
    EXPECT_EQ(block.current, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(block.ints[i], 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(block.flags[i], i == 0 ? 1 : 0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(block.floats[i], 0.0f);
    EXPECT_EQ(block.floatCount, 7);

    // Start 1 of two flags is the last valid index, so flags[1] is set here.
    EffectStateBlock vectors(0, 2, 0, 3, 1);
    EXPECT_EQ(vectors.ints, nullptr);
    EXPECT_EQ(vectors.flags[1], 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vectors.vectors[i], D3DXVECTOR3(0, 0, 0));
}

// Index 4 is one past the last of four flags and -1 lies before the first. The flag write is
// skipped for them, but `current` still takes the value as given, so it can't be used as an index
// unchecked.
TEST(EffectRecords, AStartOutsideTheFlagsWritesNoFlag) {
    for (int start : {4, 5, -1}) {
        SCOPED_TRACE(start);
        EffectStateBlock block(0, 4, 0, 0, start);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(block.flags[i], 0);
        EXPECT_EQ(block.current, start);
    }
    // With no flags at all even start 0 lies outside, and nothing may be written through the null
    // pointer.
    EffectStateBlock none(0, 0, 0, 0, 0);
    EXPECT_EQ(none.flags, nullptr);
}

// Life starts at 1 while size, position and colour start at zero, so a new particle has no extent
// until its effect sets one.
TEST(EffectRecords, NewRecordsHaveTheirDefaults) {
    ParticleNode particle;
    EXPECT_EQ(particle.life, 1.0f);
    EXPECT_EQ(particle.size, 0.0f);
    EXPECT_EQ(particle.position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(particle.startColour, D3DXCOLOR(0, 0, 0, 0));
    EXPECT_EQ(particle.aux.index, 0);
    EXPECT_EQ(particle.next, nullptr);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    FrameParticle frame;
    EXPECT_EQ(frame.frame, identity);
    EXPECT_EQ(frame.life, 1.0f);
    BeamElement element;
    EXPECT_EQ(element.frame, identity);
    EXPECT_EQ(element.life, 1.0f);
    EXPECT_EQ(element.path, nullptr);

    // A path made in pass 17 is not advanced again in pass 17; its divisions start zeroed.
    BeamPath path(17);
    EXPECT_EQ(path.lastFrame, 17);
    EXPECT_EQ(path.divisionCount, 0);
    for (int i = 0; i < BeamPath::kDivisions; ++i) {
        EXPECT_EQ(path.divisions[i].time, 0.0f);
        EXPECT_EQ(path.divisions[i].turn, 0);
    }
    EXPECT_EQ(path.extra, nullptr);
}

// The kept length is one less than the field, which leaves room for the terminator. A null name is
// accepted and becomes an empty string.
TEST(EffectRecords, ALinkKeepsAsMuchOfItsNameAsTheFieldHolds) {
    EntityLink link(std::string(30, 'n').c_str());
    EXPECT_EQ(std::strlen(link.name), size_t(EntityLink::kNameLength - 1));
    EXPECT_EQ(link.entity, nullptr);
    EntityLink unnamed(nullptr);
    EXPECT_STREQ(unnamed.name, "");
}

}  // namespace
