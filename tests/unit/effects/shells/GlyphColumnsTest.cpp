// The glyph columns of the built-in scene through the recording device: the atlas table and the random
// pieces, the columns' life (rate, cap, column limit, the pool), the message every N glyphs and its bytes,
// the digit flicker, the time rebase, and the drawing (colours, quads, batches, the linked shell).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "effects/engine/BeamElements.h"
#include "effects/engine/EffectColors.h"
#include "effects/engine/ShellOpenness.h"
#include "effects/shells/GlyphColumns.h"
#include "scene_block/CameraRoute.h"
#include "unit/effects/EffectTestContext.h"
#include "unit/effects/ShowEntities.h"

using orv::test::RecordedCall;

namespace {

constexpr float kStep = 0.02f;

std::vector<BeamElement*> Active(const EffectInstance& instance) {
    std::vector<BeamElement*> out;
    for (BeamElement* e = instance.elements; e; e = e->next) out.push_back(e);
    return out;
}

int Pooled(const EffectInstance& instance) {
    int n = 0;
    for (const BeamElement* e = instance.freeElements; e; e = e->next) ++n;
    return n;
}

// The columns of the active glyphs, each with its glyphs in the order they were added (as long as none of
// them died, element numbers count them).
std::map<BeamPath*, std::vector<BeamElement*>> Columns(const EffectInstance& instance) {
    std::map<BeamPath*, std::vector<BeamElement*>> columns;
    for (BeamElement* e : Active(instance)) columns[e->path].push_back(e);
    for (auto& [path, glyphs] : columns) {
        std::sort(glyphs.begin(), glyphs.end(),
                  [](const BeamElement* a, const BeamElement* b) { return a->elementNumber < b->elementNumber; });
    }
    return columns;
}

std::vector<EffectVertex> VerticesOf(const RecordedCall& draw) {
    std::vector<EffectVertex> out(draw.vertices.size() / sizeof(EffectVertex));
    std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(EffectVertex));
    return out;
}

class GlyphColumnsTest : public ::testing::Test {
protected:
    GlyphColumnsTest() {
        t.RestoreAll();
        registry.RegisterAll(nullptr);
        // The built-in camera's first view.
        show::LookAlong(t, sceneblock::StartView());
        show::PlaceEye(t, sceneblock::StartEye());
        t.frameTime = kStep;
        std::srand(0);
    }

    // The block's glyph entity, created; `change` adjusts its values before the create.
    template <class Change>
    Entity* MakeGlyphs(Change&& change) {
        sceneblock::EntityRecord record = show::BuiltinRecord("hText shell");
        change(record.effect.values);
        Entity* entity = show::MakeEffectEntity(t.context, *t.scene, *t.manager, registry, record);
        EXPECT_TRUE(entity->EffectPayload()->Created());
        return entity;
    }
    Entity* MakeGlyphs() {
        return MakeGlyphs([](auto&) {});
    }
    // One pass: the frame count moves on and Update runs once.
    void Pass(Entity* glyphs) {
        t.frameCount += 1;
        t.appTime += t.frameTime;
        t.manager->UpdateEffect(*glyphs);
    }
    void Run(Entity* glyphs, float seconds) {
        for (int i = 0, n = int(std::lround(seconds / t.frameTime)); i < n; ++i) Pass(glyphs);
    }
    void SetMessage(const char* message, int frequency) {
        std::memset(t.embeddedMessage, 0, sizeof(t.embeddedMessage));
        std::strncpy(t.embeddedMessage, message, sizeof(t.embeddedMessage) - 1);
        t.messageRepeatFrequency = frequency;
    }
    std::vector<RecordedCall> Draws(int d, Entity* glyphs) {
        t.world->Cull();
        t.Select(d);
        t.devices[d].ClearCalls();
        t.manager->RenderEffect(*glyphs);
        t.Select(0);
        return t.devices[d].CallsOf("DrawPrimitive");
    }

    EffectTestContext t;
    EffectRegistry registry;
};

TEST_F(GlyphColumnsTest, TheAtlasTableAndTheGlyphsOfMessageBytes) {
    BuildGlyphAtlasTable();
    const float step = 0.09765625f;
    struct Cell {
        int glyph;
        int row, column;
    };
    for (const Cell& c : {Cell{0, 0, 0}, Cell{13, 1, 3}, Cell{95, 9, 5}, Cell{99, 9, 9}}) {
        SCOPED_TRACE(c.glyph);
        const GlyphAtlasCell& cell = GlyphAtlasCellOf(c.glyph);
        EXPECT_EQ(cell.left, float(c.column) * step);
        EXPECT_EQ(cell.top, float(c.row) * step);
        EXPECT_EQ(cell.right, float(c.column + 1) * step);
        EXPECT_EQ(cell.bottom, float(c.row + 1) * step);
    }
    EXPECT_EQ(&GlyphAtlasCellOf(-1), &GlyphAtlasCellOf(0));
    EXPECT_EQ(&GlyphAtlasCellOf(100), &GlyphAtlasCellOf(0));

    // Bytes 32..127 show as themselves; control bytes and the bytes of UTF-8 sequences as '?'.
    struct Byte {
        unsigned char byte;
        int glyph;
    };
    for (const Byte& b : {Byte{' ', 0}, Byte{'A', 33}, Byte{'~', 94}, Byte{127, 95}, Byte{31, 31}, Byte{1, 31},
                          Byte{128, 31}, Byte{0xC3, 31}, Byte{0xFF, 31}, Byte{'?', 31}}) {
        EXPECT_EQ(GlyphOfCharacter(b.byte), b.glyph) << int(b.byte);
    }
}

TEST_F(GlyphColumnsTest, RandomGlyphsComeFromTheirRangesInTheirShares) {
    struct Range {
        int first, last;
        double share;
    };
    const Range ranges[] = {{0, 15, 0.40}, {16, 25, 0.20}, {26, 32, 0.12}, {33, 58, 0.03},
                            {59, 64, 0.12}, {65, 90, 0.03}, {91, 95, 0.10}};
    std::srand(7);
    const int draws = 100000;
    std::vector<int> seen(96, 0);
    for (int i = 0; i < draws; ++i) {
        const int g = RandomGlyph();
        ASSERT_GE(g, 0);
        ASSERT_LE(g, 95);
        ++seen[size_t(g)];
    }
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.first);
        int n = 0;
        for (int g = r.first; g <= r.last; ++g) {
            EXPECT_GT(seen[size_t(g)], 0) << "every glyph of the range is drawn: " << g;
            n += seen[size_t(g)];
        }
        EXPECT_NEAR(double(n) / draws, r.share, 0.01);
    }
}

TEST_F(GlyphColumnsTest, StartPointsLieInTheForegroundOrTheBackgroundOfTheView) {
    Entity* glyphs = MakeGlyphs();
    EffectInstance& instance = *glyphs->EffectPayload();
    const float radius = instance.values[4] * 1000.0f;
    const float halfAngle = std::tan(t.fieldOfViewInUse / 2.0f);
    struct Case {
        float foreground;  // FG_BKGD
        float nearest, farthest, spread;
    };
    for (const Case& c : {Case{1.0f, 0.0f, 1.0f, 2.0f}, Case{0.0f, 1.1f, 3.1f, 1.3f}}) {
        SCOPED_TRACE(c.foreground);
        instance.values[2] = c.foreground;
        float widest = 0.0f;
        for (int i = 0; i < 2000; ++i) {
            const D3DXVECTOR3 p = RandomFrustumPoint(instance);
            ASSERT_GE(p.z, c.nearest * radius - 1e-3f);
            ASSERT_LE(p.z, c.farthest * radius + 1e-3f);
            const float h = halfAngle * p.z * c.spread;
            ASSERT_LE(std::fabs(p.x), h * t.aspect + 1e-3f);
            ASSERT_LE(std::fabs(p.y), h + 1e-3f);
            if (p.z > 0.0f) widest = std::max(widest, std::fabs(p.y) / h);
        }
        EXPECT_GT(widest, 0.95f) << "the points spread to the edge";
    }
}

TEST_F(GlyphColumnsTest, TheEffectStandsInFrontOfTheViewerAndItsSphereAtTheViewer) {
    Entity* glyphs = MakeGlyphs();
    const D3DXVECTOR3 eye = show::Eye(t);
    struct Case {
        D3DXVECTOR3 forward;
        D3DXVECTOR3 direction;
    };
    const float h = 0.707f;
    const Case cases[] = {
        {D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, h, h)},            // level: 45 degrees above the view
        {D3DXVECTOR3(-0.71f, 0.7f, 0), D3DXVECTOR3(-h, h, 0)},   // up to 0.707 still 45 degrees up
        {D3DXVECTOR3(0, 0.8f, 0.6f), D3DXVECTOR3(0, 0.8f, 0.6f)},  // steeply up: straight ahead
        {D3DXVECTOR3(0, -0.8f, 0.6f), D3DXVECTOR3(0, 0, 0)},     // steeply down: at the viewer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forward.y);
        D3DXVECTOR3 forward = c.forward;
        D3DXVec3Normalize(&forward, &forward);
        show::LookAlong(t, forward);
        PlaceHTextShellAtCamera(glyphs, 144.0f);
        const D3DXVECTOR3 expected = eye + c.direction * 144.0f;
        EXPECT_NEAR(glyphs->Position().x, expected.x, 0.01f);
        EXPECT_NEAR(glyphs->Position().y, expected.y, 0.01f);
        EXPECT_NEAR(glyphs->Position().z, expected.z, 0.01f);
        EXPECT_EQ(glyphs->sphereCentre, eye);
        EXPECT_EQ(glyphs->sphereRadius, 144.0f);
        EXPECT_EQ(glyphs->EffectPayload()->radius, 144.0f);
        EXPECT_EQ(glyphs->cell, t.world->currentCell);
    }
}

TEST_F(GlyphColumnsTest, ColumnsStartAtTheirRateAndFallStraightDownFromTheirStart) {
    Entity* glyphs = MakeGlyphs();
    EffectInstance& instance = *glyphs->EffectPayload();
    const float* v = instance.values;
    EXPECT_STREQ(instance.paramNames[1], "EMIT_RATE_BEAM");
    EXPECT_STREQ(instance.paramNames[20], "SAT_2");
    EXPECT_STREQ(instance.paramNames[21], "");
    Run(glyphs, 1.0f);
    const auto columns = Columns(instance);
    // 0.3626 x 50 = 18.1 columns a second.
    EXPECT_EQ(columns.size(), 18u);
    EXPECT_EQ(int(Active(instance).size()), instance.elementCount);
    const D3DXCOLOR colour1 = EffectColour(v[15], v[16], v[17]), colour2 = EffectColour(v[18], v[19], v[20]);
    const float spacing = v[6] * 100.0f;
    size_t longest = 0;
    for (const auto& [column, list] : columns) {
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->liveCount, int(list.size()));
        longest = std::max(longest, list.size());
        const D3DXVECTOR3 start = column->startPoint;
        EXPECT_EQ(MatrixRow(list[0]->frame, 3), start) << "the first glyph stands at the start";
        for (size_t i = 0; i < list.size(); ++i) {
            const D3DXVECTOR3 p = MatrixRow(list[i]->frame, 3);
            EXPECT_NEAR(p.x, start.x, 1e-2f);
            EXPECT_NEAR(p.z, start.z, 1e-2f);
            EXPECT_NEAR(p.y, start.y - float(i) * spacing, 1e-2f);
            EXPECT_EQ(list[i]->cell, t.world->currentCell);
            EXPECT_EQ(list[i]->colour1, colour1);
            EXPECT_EQ(list[i]->colour2, colour2);
        }
        // One glyph of each column carries the head flag: the one that advanced it.
        int heads = 0;
        for (const BeamElement* e : list) heads += e->head;
        EXPECT_EQ(heads, 1);
    }
    EXPECT_GT(longest, 10u) << "55 to 194 units a second, 8.5 apart";
}

TEST_F(GlyphColumnsTest, TheCapAndTheColumnLimitBoundTheGlyphs) {
    // NUM_PARTS 0.01: at most 61 glyphs.
    Entity* capped = MakeGlyphs([](auto& v) { v[5] = 0.01f; });
    EffectInstance& instance = *capped->EffectPayload();
    int most = 0;
    for (int i = 0; i < 150; ++i) {
        Pass(capped);
        ASSERT_LE(instance.elementCount, 61);
        most = std::max(most, instance.elementCount);
    }
    EXPECT_EQ(most, 61);

    // BEAM_COUNT 0.05 (limit 11), a fast fall and a slow fade: a column stops at 10 live glyphs and fades.
    Entity* limited = MakeGlyphs([](auto& v) {
        v[3] = 0.05f;
        v[9] = 1.0f;
        v[14] = 0.0f;
        v[13] = 1.0f;
    });
    EffectInstance& columns = *limited->EffectPayload();
    Run(limited, 2.0f);
    int done = 0;
    for (const auto& [column, list] : Columns(columns)) {
        EXPECT_LE(list.size(), 10u);
        EXPECT_LE(column->liveCount, 10);
        done += column->done;
    }
    EXPECT_GT(done, 20);
}

TEST_F(GlyphColumnsTest, DeadGlyphsArePooledAndReusedBeforeAnyIsMade) {
    Entity* glyphs = MakeGlyphs();
    EffectInstance& instance = *glyphs->EffectPayload();
    int reused = 0;
    for (int i = 0; i < 400; ++i) {
        // A glyph is the same one after the pass when its element keeps its birth time.
        std::map<const BeamElement*, float> before;
        for (const BeamElement* e : Active(instance)) before[e] = e->birthTime;
        const int pooled = Pooled(instance), made = instance.elementCount + pooled;
        Pass(glyphs);
        int survivors = 0;
        for (const BeamElement* e : Active(instance)) {
            auto was = before.find(e);
            survivors += was != before.end() && was->second == e->birthTime;
        }
        const int added = instance.elementCount - survivors;
        const int grown = instance.elementCount + Pooled(instance) - made;
        // Nothing is freed, and only what the pool could not give was made.
        ASSERT_GE(grown, 0) << i;
        ASSERT_LE(grown, std::max(0, added - pooled)) << i;
        reused += added - grown;
    }
    EXPECT_GT(Pooled(instance), 0) << "glyphs fade in about two seconds";
    EXPECT_GT(reused, 1000);
}

TEST_F(GlyphColumnsTest, ColumnsSpellTheMessageEveryFrequencyGlyphs) {
    struct Case {
        const char* message;
        int frequency;
        std::vector<int> glyphs;  // from each column's first glyph on; -1 a random glyph
    };
    const int H = 'H' - 32, I = 'I' - 32, Q = '?' - 32;
    const Case cases[] = {
        {"HI", 3, {-1, -1, -1, H, I, 0, -1, -1, H, I, 0, -1}},
        // Frequency 1: right after the first glyph, again and again; the glyph after the message keeps
        // the number its element had (0 for a new one).
        {"HI", 1, {-1, H, I, 0, H, I, 0, H}},
        {"", 1, {-1, 0, 0, 0, 0, 0}},
        // Bytes beyond 127 (UTF-8) and control bytes show as '?'; 127 has its glyph.
        {"\xC3\xA9\x01~\x7F", 1, {-1, Q, Q, Q, '~' - 32, 95, 0, Q}},
        {"A", 100, std::vector<int>(100, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SCOPED_TRACE(c.frequency);
        SetMessage(c.message, c.frequency);
        // About one column a second that falls fast and fades slowly, so none of its glyphs dies.
        Entity* glyphs = MakeGlyphs([](auto& v) {
            v[1] = 0.02f;
            v[3] = 1.0f;
            v[9] = 1.0f;
            v[14] = 0.0f;
            v[13] = 1.0f;
        });
        std::vector<int> expected = c.glyphs;
        if (c.frequency == 100) expected.push_back('A' - 32);
        Run(glyphs, c.frequency == 100 ? 5.0f : 1.5f);
        int checked = 0;
        for (const auto& [column, list] : Columns(*glyphs->EffectPayload())) {
            if (list.size() < expected.size()) continue;
            for (size_t i = 0; i < expected.size(); ++i) {
                if (expected[i] >= 0) {
                    EXPECT_EQ(list[i]->number, expected[i]) << "glyph " << i;
                }
            }
            ++checked;
        }
        EXPECT_GE(checked, 1);
    }
}

TEST_F(GlyphColumnsTest, DigitsFlickerAtTheMultiplesOfTheirStepWhileTheyFade) {
    SetMessage("", 1000000);  // never a message
    Entity* glyphs = MakeGlyphs();
    EffectInstance& instance = *glyphs->EffectPayload();
    Run(glyphs, 1.0f);
    int flickers = 0;
    for (int i = 0; i < 100; ++i) {
        // A glyph is the same one after the pass when its element keeps its birth time.
        std::map<BeamElement*, std::pair<int, float>> before;
        for (BeamElement* e : Active(instance)) before[e] = {e->number, e->birthTime};
        Pass(glyphs);
        for (BeamElement* e : Active(instance)) {
            auto was = before.find(e);
            if (was == before.end() || was->second.second != e->birthTime) continue;  // new this pass
            const int g = was->second.first;
            int expected = g;
            if (g >= 16 && g <= 25 && int(e->life * 100.0f) % ((g - 13) / 2 + 8) == 0) {
                expected = g + 7 > 25 ? 16 + (g + 7 - 16) % 10 : g + 7;
            }
            ASSERT_EQ(e->number, expected) << "from " << g << " at life " << e->life;
            flickers += expected != g;
        }
    }
    EXPECT_GT(flickers, 20);
}

TEST_F(GlyphColumnsTest, PastFortyFiveSecondsTheClocksMoveBackAndRunningColumnsStallAndFade) {
    Entity* glyphs = MakeGlyphs();
    EffectInstance& instance = *glyphs->EffectPayload();
    t.frameTime = 0.1f;
    while (instance.clock + t.frameTime <= 45.0f) Pass(glyphs);
    Pass(glyphs);
    ASSERT_GT(instance.clock, 45.0f);
    // The columns and glyphs of before are marked in fields this type leaves alone (paths are never reused;
    // a glyph that dies and comes back from the pool in this pass joins a new column).
    const float clock = instance.clock, last = instance.lastEmission;
    std::map<BeamElement*, float> births;
    std::map<BeamPath*, float> running;
    for (BeamElement* e = instance.freeElements; e; e = e->next) e->flag = 0;
    for (BeamElement* e : Active(instance)) {
        e->flag = 1;
        e->path->turnIndex = 1;
        births[e] = e->birthTime;
        running[e->path] = e->path->runningTime;
    }
    Pass(glyphs);
    EXPECT_NEAR(instance.clock, clock - 35.0f + 0.1f, 1e-4f);
    EXPECT_LE(instance.lastEmission, instance.clock);
    EXPECT_GT(instance.lastEmission, last - 35.0f - 1e-3f);
    std::map<BeamPath*, int> emitted;
    for (BeamElement* e : Active(instance)) {
        if (!e->flag || e->path->turnIndex != 1) continue;
        EXPECT_NEAR(e->birthTime, births[e] - 35.0f, 1e-4f);
        EXPECT_NEAR(e->path->runningTime, running[e->path] - 35.0f + 0.1f, 1e-4f);
        emitted[e->path] = e->path->emittedCount;
    }
    ASSERT_GT(emitted.size(), 10u);
    // The old columns add nothing more and fade out; new ones take over.
    Run(glyphs, 1.0f);
    for (BeamElement* e : Active(instance)) {
        if (e->path->turnIndex == 1) {
            EXPECT_EQ(e->path->emittedCount, emitted[e->path]);
        }
    }
    Run(glyphs, 2.0f);
    for (BeamElement* e : Active(instance)) EXPECT_NE(e->path->turnIndex, 1) << "an old column lives on";
    EXPECT_GT(instance.elementCount, 100);
}

TEST_F(GlyphColumnsTest, GlyphsAreDrawnInTheirColoursAsAtlasQuadsInBatchesOf128) {
    Entity* glyphs = MakeGlyphs();
    EffectInstance& instance = *glyphs->EffectPayload();
    // Resource textures up to the atlas (the context releases them).
    for (int slot = 0; slot <= kGlyphAtlasSlot; ++slot) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(t.devices[0].CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
        t.services.textures[0].push_back(texture);
    }
    IDirect3DTexture9* atlas = t.services.textures[0][kGlyphAtlasSlot];
    Run(glyphs, 2.0f);
    const std::vector<BeamElement*> active = Active(instance);
    ASSERT_GT(active.size(), 256u);
    const float lives[] = {1.0f, 0.96f, 0.8f, 0.5f, 0.0f};
    for (size_t i = 0; i < 5; ++i) active[i]->life = lives[i];

    std::vector<RecordedCall> draws = Draws(0, glyphs);
    const size_t full = active.size() / 128, rest = active.size() % 128;
    ASSERT_EQ(draws.size(), full + (rest ? 1 : 0));
    for (size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i].value, i < full ? 256u : UINT(rest * 2)) << i;
    EXPECT_EQ(t.devices[0].CurrentTexture(0), atlas) << "the glyph atlas, whatever surface 0 names";
    EXPECT_EQ(t.devices[0].CurrentRenderState(D3DRS_LIGHTING), DWORD(FALSE));
    EXPECT_EQ(t.devices[0].CurrentRenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_ONE));

    const std::vector<EffectVertex> vertices = VerticesOf(draws[0]);
    const D3DXCOLOR c1 = active[0]->colour1, c2 = active[0]->colour2;
    const D3DXCOLOR mostly1(c2.r + (c1.r - c2.r) * 0.8f, c2.g + (c1.g - c2.g) * 0.8f, c2.b + (c1.b - c2.b) * 0.8f,
                            c1.a * 0.8f);
    const D3DXCOLOR half((c1.r + c2.r) / 2, (c1.g + c2.g) / 2, (c1.b + c2.b) / 2, c1.a * 0.5f);
    const D3DCOLOR colours[5] = {PackColour(c2), PackColour(c2), PackColour(mostly1), PackColour(half),
                                 PackColour(D3DXCOLOR(c2.r, c2.g, c2.b, 0.0f))};
    for (size_t g = 0; g < 5; ++g) {
        SCOPED_TRACE(g);
        for (size_t k = 0; k < 6; ++k) EXPECT_EQ(vertices[g * 6 + k].colour, colours[g]);
    }
    // The first glyph's quad: its position +- rows 1 and 0 of its frame at half-size 4.26, the atlas cell
    // of its number.
    const BeamElement& first = *active[0];
    const float size = instance.values[6] * 50.0f + 0.001f;
    const D3DXVECTOR3 p = MatrixRow(first.frame, 3), a = MatrixRow(first.frame, 0) * size,
                      b = MatrixRow(first.frame, 1) * size;
    const GlyphAtlasCell& cell = GlyphAtlasCellOf(first.number);
    const D3DXVECTOR3 corners[6] = {p + b + a, p - b + a, p + b - a, p + b - a, p - b + a, p - b - a};
    const float us[6] = {cell.left, cell.left, cell.right, cell.right, cell.left, cell.right};
    const float vs[6] = {cell.top, cell.bottom, cell.top, cell.top, cell.bottom, cell.bottom};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(vertices[k].x, corners[k].x, 1e-3f);
        EXPECT_NEAR(vertices[k].y, corners[k].y, 1e-3f);
        EXPECT_NEAR(vertices[k].z, corners[k].z, 1e-3f);
        EXPECT_EQ(vertices[k].u, us[k]);
        EXPECT_EQ(vertices[k].v, vs[k]);
    }
    // Only the slot's offset moves the cell-local glyphs into view.
    const D3DXMATRIX world = t.devices[0].CallsOf("SetTransform").back().matrix;
    const D3DXVECTOR3 offset = t.manager->SlotOffsetOf(glyphs);
    D3DXMATRIX expected;
    D3DXMatrixTranslation(&expected, offset.x, offset.y, offset.z);
    D3DXMatrixMultiply(&expected, &expected, &t.viewMatrix);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(world.m[i / 4][i % 4], expected.m[i / 4][i % 4], 1e-3f) << i;

    // A glyph of another cell is drawn where it stands, seen from the camera's cell.
    active[0]->cell = t.world->currentCell == 6 ? 7 : 6;
    D3DXVECTOR3 moved = p;
    t.world->RebaseToCell(&t.world->currentCell, &moved, active[0]->cell);
    draws = Draws(0, glyphs);
    EXPECT_NEAR(VerticesOf(draws[0])[0].x, (moved + b + a).x, 1e-2f);

    // The second screen draws the same glyphs.
    const std::vector<RecordedCall> second = Draws(1, glyphs);
    ASSERT_EQ(second.size(), draws.size());
    EXPECT_EQ(second[1].vertices, draws[1].vertices);
}

TEST_F(GlyphColumnsTest, ALinkedShellShowsTheGlyphsOnlyWhileItIsOpenAtAll) {
    Entity* shell = show::MakeEffectEntity(t.context, *t.scene, *t.manager, registry, show::BuiltinRecord("shell"));
    sceneblock::EntityRecord record = show::BuiltinRecord("hText shell");
    record.effect.links = {"shell"};
    Entity* glyphs = show::MakeEffectEntity(t.context, *t.scene, *t.manager, registry, record);
    t.manager->LinkEffects(*t.scene);
    ASSERT_TRUE(glyphs->EffectPayload()->Created());
    Run(glyphs, 0.5f);
    float& openness = shell->EffectPayload()->stateBlock->floats[kShellOpenness];
    for (float o : {0.0f, 0.001f, 0.0011f, 1.0f}) {
        openness = o;
        EXPECT_EQ(Draws(0, glyphs).empty(), o <= 0.001f) << o;
    }
    // A link that names no entity reads as open.
    glyphs->EffectPayload()->Link(0)->entity = nullptr;
    openness = 0.0f;
    EXPECT_FALSE(Draws(0, glyphs).empty());
}

}  // namespace
