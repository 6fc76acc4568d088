// D3DX texture creation from files in memory, empty textures sized for the device, and render-to-surface,
// checked against the recording device (which keeps texture memory, so texels can be read back).
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ImageFixtures.h"
#include "support/RecordingDevice.h"

using orv::test::DdsSpec;
using orv::test::MakeDds;
using orv::test::MakePng;
using orv::test::PatternPixel;
using orv::test::RecordingDevice;
using orv::test::Texel32;

namespace {

// Releases the texture at the end of the scope, also when a failed ASSERT leaves the test early.
// Declare it after the device, so that it is destroyed first. Code that releases the texture by
// hand must null the pointer, and a copy of the holder would release the same texture twice.
struct TextureHolder {
    IDirect3DTexture9* texture = nullptr;
    ~TextureHolder() {
        if (texture) texture->Release();
    }
};

// Loads with the arguments the program's resource textures use, apart from the ones a case changes.
struct LoadArgs {
    // One level unless a case asks for more; D3DX_DEFAULT as the level count gives a whole mip
    // chain.
    UINT width = D3DX_DEFAULT, height = D3DX_DEFAULT, levels = 1;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD filter = D3DX_FILTER_NONE;
    // Zero turns colour keying off.
    D3DCOLOR colorKey = 0;
};

// The pool is always managed here; tests that need another pool or null arguments call the D3DX
// function themselves. The result goes straight into out->texture without a Release of what was
// there, so pass a holder that owns no texture yet.
HRESULT Load(RecordingDevice& device, const std::vector<unsigned char>& file, const LoadArgs& a, TextureHolder* out,
             D3DXIMAGE_INFO* info = nullptr) {
    return D3DXCreateTextureFromFileInMemoryEx(&device, file.data(), UINT(file.size()), a.width, a.height, a.levels, 0,
                                               a.format, D3DPOOL_MANAGED, a.filter, D3DX_FILTER_NONE, a.colorKey, info,
                                               nullptr, &out->texture);
}

struct LoadCase {
    const char* name;
    std::vector<unsigned char> file;
    LoadArgs args;
    // From here on the fields are what the case expects; what it asks for is in args.
    UINT width, height;
    D3DFORMAT format;
    bool alpha;
    D3DXIMAGE_FILEFORMAT fileFormat;
};

// Each case checks the texture, the image information and every texel, so a size or format that is
// reported correctly but filled wrongly still fails.
TEST(TextureFromFileInMemory, LoadsSizesAndFormatsAsTheFileGivesThem) {
    DdsSpec noAlpha;
    noAlpha.alpha = false;
    DdsSpec wide;
    wide.width = 16;
    wide.height = 8;
    // 5 x 3 would be rounded up to 8 x 4 under D3DX_DEFAULT. The small PNG cases ask for the
    // file's own size instead.
    LoadArgs exact;
    exact.width = exact.height = D3DX_DEFAULT_NONPOW2;
    const LoadCase cases[] = {
        {"dds argb", MakeDds(DdsSpec{}), {}, 4, 2, D3DFMT_A8R8G8B8, true, D3DXIFF_DDS},
        {"dds xrgb", MakeDds(noAlpha), {}, 4, 2, D3DFMT_X8R8G8B8, false, D3DXIFF_DDS},
        {"dds 16x8", MakeDds(wide), {}, 16, 8, D3DFMT_A8R8G8B8, true, D3DXIFF_DDS},
        {"png rgba", MakePng(5, 3, true), exact, 5, 3, D3DFMT_A8R8G8B8, true, D3DXIFF_PNG},
        {"png rgb", MakePng(5, 3, false), exact, 5, 3, D3DFMT_X8R8G8B8, false, D3DXIFF_PNG},
        {"png 64x32", MakePng(64, 32, true), {}, 64, 32, D3DFMT_A8R8G8B8, true, D3DXIFF_PNG},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDevice device;
        {
            // The holder lives in an inner scope so that the texture is already released when the
            // live objects are counted below.
            TextureHolder t;
            D3DXIMAGE_INFO info{};
            ASSERT_EQ(Load(device, c.file, c.args, &t, &info), D3D_OK);
            ASSERT_NE(t.texture, nullptr);
            EXPECT_EQ(t.texture->GetLevelCount(), 1u);
            D3DSURFACE_DESC desc{};
            ASSERT_EQ(t.texture->GetLevelDesc(0, &desc), D3D_OK);
            EXPECT_EQ(desc.Width, c.width);
            EXPECT_EQ(desc.Height, c.height);
            EXPECT_EQ(desc.Format, c.format);
            EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
            EXPECT_EQ(info.Width, c.width);
            EXPECT_EQ(info.Height, c.height);
            EXPECT_EQ(info.Format, c.format);
            EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
            EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
            // A file without alpha has to read back as opaque: the OR sets the expected top byte
            // to 0xFF, so a pattern value of 0x12345678 would be compared as 0xFF345678. ASSERT
            // stops at the first wrong texel instead of listing them all.
            for (UINT y = 0; y < c.height; ++y)
                for (UINT x = 0; x < c.width; ++x)
                    ASSERT_EQ(Texel32(t.texture, 0, x, y), PatternPixel(x, y, 0) | (c.alpha ? 0 : 0xFF000000u))
                        << x << "," << y;
        }
        // Zero also rules out a helper object that the loader made and kept.
        EXPECT_EQ(device.LiveObjects(), 0);
    }
}

// Bad file contents give D3DXERR_INVALIDDATA, while bad arguments, tried after the loop, give
// D3DERR_INVALIDCALL. In the loop the output pointer has to end up null and the device must not
// have been asked for a texture.
TEST(TextureFromFileInMemory, RejectsDamagedAndCompressedFilesWithoutMakingATexture) {
    DdsSpec dxt5;
    // The code is little-endian: the low byte 0x44 is 'D', followed by 0x58 'X', 0x54 'T' and 0x35
    // '5'.
    dxt5.fourCC = 0x35545844;  // "DXT5"
    std::vector<unsigned char> truncated = MakeDds(DdsSpec{});
    // The header stays whole and only the end of the texel data is missing, so the loader has to
    // compare the size the header implies with the bytes it was given.
    truncated.resize(truncated.size() - 3);
    std::vector<unsigned char> badMagic = MakeDds(DdsSpec{});
    // The DDS signature is "DDS" and a space; this overwrites the space.
    badMagic[3] = 'X';
    std::vector<unsigned char> damagedPng = MakePng(8, 8, true);
    damagedPng.resize(damagedPng.size() / 2);
    const std::vector<unsigned char> files[] = {truncated, badMagic, MakeDds(dxt5), damagedPng};
    for (const auto& file : files) {
        // The loop variable is a reference into the array, so the difference of the addresses is
        // the index of the file.
        SCOPED_TRACE(&file - files);
        RecordingDevice device;
        TextureHolder t;
        t.texture = reinterpret_cast<IDirect3DTexture9*>(&device);  // must be cleared by the call
        const HRESULT hr = Load(device, file, {}, &t);
        EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
        EXPECT_EQ(t.texture, nullptr);
        EXPECT_TRUE(device.CallsOf("CreateTexture").empty());
        // The image information reads only the header, which the damaged PNG still has whole.
        D3DXIMAGE_INFO info;
        // Picks out the damaged PNG by its place in the array, so the order of files matters. The
        // truncated DDS has to be refused here as well, although its header is whole.
        if (&file != &files[3]) {
            EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), D3DXERR_INVALIDDATA);
        }
    }
    RecordingDevice device;
    TextureHolder t;
    const std::vector<unsigned char> dds = MakeDds(DdsSpec{});
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(&device, nullptr, 10, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, nullptr, nullptr, &t.texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(nullptr, dds.data(), UINT(dds.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                  0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, nullptr, nullptr, &t.texture),
              D3DERR_INVALIDCALL);
}

// The device is limited to 64 on each side. A side of 64 must load and 65 must fail, with width
// and height tried apart so that each limit is seen to be checked.
TEST(TextureFromFileInMemory, RefusesAnImageLargerThanTheDeviceHoldsBeforeDecodingIt) {
    struct SizeCase {
        const char* name;
        std::vector<unsigned char> file;
        HRESULT result;
    };
    DdsSpec atLimit;
    atLimit.width = 64;
    atLimit.height = 1;
    DdsSpec wider = atLimit;
    wider.width = 65;
    DdsSpec taller;
    taller.width = 1;
    taller.height = 65;
    const SizeCase cases[] = {
        {"dds as wide as the device allows", MakeDds(atLimit), D3D_OK},
        {"dds one texel wider", MakeDds(wider), D3DXERR_INVALIDDATA},
        {"dds one texel taller", MakeDds(taller), D3DXERR_INVALIDDATA},
        {"png one texel wider", MakePng(65, 1, true), D3DXERR_INVALIDDATA},
        // A few bytes that declare 16384 x 16384 would cost a gigabyte of pixels if decoded.
        {"png header of 16384 x 16384", orv::test::PngDeclaring(16384, 16384), D3DXERR_INVALIDDATA},
    };
    // Asks for the file's own size, so that no rounding to a power of two comes between the
    // declared size and the limit.
    LoadArgs exact;
    exact.width = exact.height = D3DX_DEFAULT_NONPOW2;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDevice device;
        device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = 64;
        TextureHolder t;
        EXPECT_EQ(Load(device, c.file, exact, &t), c.result);
        // Both sides are truth values: there must be a texture exactly when the case expects
        // success.
        EXPECT_EQ(t.texture != nullptr, c.result == D3D_OK);
        if (c.result != D3D_OK) {
            EXPECT_TRUE(device.CallsOf("CreateTexture").empty());
        }
    }
}

// The key is the pattern's own value at (1, 0), alpha included. That texel has to become 0 in all
// four channels, while two others keep their values, which relies on the pattern giving them
// different colours.
TEST(TextureFromFileInMemory, ColourKeyTexelsBecomeTransparentBlack) {
    RecordingDevice device;
    const std::vector<unsigned char> dds = MakeDds(DdsSpec{});
    LoadArgs keyed;
    keyed.colorKey = PatternPixel(1, 0, 0);
    TextureHolder t;
    ASSERT_EQ(Load(device, dds, keyed, &t), D3D_OK);
    EXPECT_EQ(Texel32(t.texture, 0, 1, 0), 0u);
    EXPECT_EQ(Texel32(t.texture, 0, 0, 0), PatternPixel(0, 0, 0));
    EXPECT_EQ(Texel32(t.texture, 0, 2, 1), PatternPixel(2, 1, 0));
}

// Three separate loads, each changing one argument: the size is left to be rounded, the levels are
// asked for as a chain, and the format is 16-bit.
TEST(TextureFromFileInMemory, SizesLevelsAndFormatsTheCallerAsksFor) {
    RecordingDevice device;
    const std::vector<unsigned char> png = MakePng(5, 3, true);

    // D3DX_DEFAULT rounds the 5 x 3 image up to 8 x 4; without a filter it is padded with transparent black.
    TextureHolder padded;
    ASSERT_EQ(Load(device, png, {}, &padded), D3D_OK);
    D3DSURFACE_DESC desc{};
    padded.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 4u);
    // The three texels sit on the border of the image: (4, 2) is its last texel, (5, 0) the first
    // column to its right and (0, 3) the first row below it.
    EXPECT_EQ(Texel32(padded.texture, 0, 4, 2), PatternPixel(4, 2, 0));
    EXPECT_EQ(Texel32(padded.texture, 0, 5, 0), 0u);
    EXPECT_EQ(Texel32(padded.texture, 0, 0, 3), 0u);

    // A whole mip chain: each level the 2 x 2 mean of the one above.
    LoadArgs chain;
    chain.levels = D3DX_DEFAULT;
    DdsSpec square;
    // 4 x 4 gives the levels 4, 2 and 1, which are the three counted below.
    square.width = square.height = 4;
    TextureHolder mipped;
    ASSERT_EQ(Load(device, MakeDds(square), chain, &mipped), D3D_OK);
    ASSERT_EQ(mipped.texture->GetLevelCount(), 3u);
    const DWORD t00 = PatternPixel(0, 0, 0), t10 = PatternPixel(1, 0, 0), t01 = PatternPixel(0, 1, 0),
                t11 = PatternPixel(1, 1, 0);
    DWORD mean = 0;
    // The channels are summed one byte at a time so that none carries into the next. Adding 2
    // before dividing by 4 rounds to the nearest: a sum of 7 gives 9 / 4 = 2, where plain division
    // would give 1.
    for (int c = 0; c < 4; ++c) {
        const DWORD sum = ((t00 >> 8 * c) & 0xFF) + ((t10 >> 8 * c) & 0xFF) + ((t01 >> 8 * c) & 0xFF) +
                          ((t11 >> 8 * c) & 0xFF);
        mean |= ((sum + 2) / 4) << 8 * c;
    }
    EXPECT_EQ(Texel32(mipped.texture, 1, 0, 0), mean);

    // A 16-bit format: the texels are converted.
    LoadArgs sixteen;
    sixteen.format = D3DFMT_A4R4G4B4;
    TextureHolder small;
    ASSERT_EQ(Load(device, MakeDds(DdsSpec{}), sixteen, &small), D3D_OK);
    small.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    D3DLOCKED_RECT rect{};
    ASSERT_EQ(small.texture->LockRect(0, &rect, nullptr, D3DLOCK_READONLY), D3D_OK);
    const DWORD p = PatternPixel(3, 1, 0);
    // Keeps the high four bits of each channel: 0xABCDEF12 becomes 0xACE1.
    const WORD expected = WORD((p >> 28) << 12 | ((p >> 20) & 0xF) << 8 | ((p >> 12) & 0xF) << 4 | ((p >> 4) & 0xF));
    // Pitch counts bytes, so it is added to a BYTE pointer before the cast to WORD. One pitch down
    // and three texels along is texel (3, 1).
    EXPECT_EQ(reinterpret_cast<const WORD*>(static_cast<const BYTE*>(rect.pBits) + rect.Pitch)[3], expected);
    small.texture->UnlockRect(0);
}

// A plain default pool texture cannot be locked, so the loader has to fill a second texture in
// system memory and hand it over with UpdateTexture.
TEST(TextureFromFileInMemory, ADefaultPoolTextureIsFilledThroughASystemMemoryCopy) {
    RecordingDevice device;
    const std::vector<unsigned char> dds = MakeDds(DdsSpec{});
    TextureHolder t;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(&device, dds.data(), UINT(dds.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                  0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, nullptr, nullptr, &t.texture),
              D3D_OK);
    const auto updates = device.CallsOf("UpdateTexture");
    ASSERT_EQ(updates.size(), 1u);
    // The recorded object is the texture the caller receives, so the update went into the result
    // and not into the helper.
    EXPECT_EQ(updates[0].object, t.texture);
    D3DSURFACE_DESC desc{};
    t.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(Texel32(t.texture, 0, 3, 1), PatternPixel(3, 1, 0));
    // Released by hand so that the count can be taken while the test still runs. The pointer is
    // then nulled, or the holder would release the texture again.
    t.texture->Release();
    t.texture = nullptr;
    EXPECT_EQ(device.LiveObjects(), 0);  // the copy is gone too
}

// The file is written under a path with forward slashes and opened by the same path with
// backslashes. Where a backslash is no path separator, that works only if the loader converts it.
TEST(TextureFromFile, ReadsAFileNamedWithBackslashes) {
    const std::string dir = std::string(ORV_BINARY_DIR) + "/d3dx9tex-files";
    std::filesystem::create_directories(dir + "/texture");
    const std::vector<unsigned char> png = MakePng(4, 4, true);
    {
        // The inner scope closes the stream, so the whole file is written out before it is loaded.
        std::ofstream out(dir + "/texture/white.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    RecordingDevice device;
    TextureHolder t;
    const std::string windowsPath = dir + "\\texture\\white.png";
    ASSERT_EQ(D3DXCreateTextureFromFileA(&device, windowsPath.c_str(), &t.texture), D3D_OK);
    EXPECT_EQ(Texel32(t.texture, 0, 2, 3), PatternPixel(2, 3, 0));
    IDirect3DTexture9* missing = nullptr;
    // A file that cannot be found counts as a bad call, not as bad data, and the pointer stays
    // null.
    EXPECT_EQ(D3DXCreateTextureFromFileA(&device, (dir + "/texture/none.png").c_str(), &missing), D3DERR_INVALIDCALL);
    EXPECT_EQ(missing, nullptr);
}

// The device's own error code has to reach the caller unchanged, whichever step failed.
TEST(TextureFromFileInMemory, PassesOnADeviceFailure) {
    RecordingDevice device;
    device.FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    TextureHolder t;
    EXPECT_EQ(Load(device, MakeDds(DdsSpec{}), {}, &t), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(t.texture, nullptr);

    // This time the texture already exists when the lock fails, so the loader has to release it
    // before returning. The live object count below would otherwise not be zero.
    device.FailNext("Texture::LockRect", D3DERR_INVALIDCALL);
    EXPECT_EQ(Load(device, MakeDds(DdsSpec{}), {}, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(t.texture, nullptr);
    EXPECT_EQ(device.LiveObjects(), 0);
}

// ---- D3DXCreateTexture ----

struct CreateCase {
    const char* name;
    DWORD textureCaps;
    DWORD maxSide;
    UINT width, height, levels;
    D3DFORMAT format;
    std::vector<D3DFORMAT> refused;
    UINT gotWidth, gotHeight, gotLevels;
    D3DFORMAT gotFormat;
};

// A level count of 0 asks for a full chain, and a device without mipmaps still gives one level. A
// refused format is replaced by a 16-bit one that keeps the alpha channel if there was one:
// A8R8G8B8 falls back to A4R4G4B4, X8R8G8B8 to R5G6B5.
TEST(CreateTexture, RoundsToWhatTheDeviceHoldsAndReturnsTheRealFormat) {
    const DWORD mip = D3DPTEXTURECAPS_MIPMAP;
    // The sizes work out as follows: 100 x 60 rounds up to 128 x 64, 64 x 16 on a square-only
    // device takes the longer side for both, and 512 x 256 is cut to 128 on each side by itself,
    // which loses its proportions. The full chain for 64 x 16 follows the longer side: 64, 32, 16,
    // 8, 4, 2, 1 makes 7 levels.
    const CreateCase cases[] = {
        {"as asked", mip, 4096, 256, 256, 1, D3DFMT_X8R8G8B8, {}, 256, 256, 1, D3DFMT_X8R8G8B8},
        {"power of two", mip | D3DPTEXTURECAPS_POW2, 4096, 100, 60, 1, D3DFMT_A8R8G8B8, {}, 128, 64, 1,
         D3DFMT_A8R8G8B8},
        {"square only", mip | D3DPTEXTURECAPS_SQUAREONLY, 4096, 64, 16, 1, D3DFMT_A8R8G8B8, {}, 64, 64, 1,
         D3DFMT_A8R8G8B8},
        {"device maximum", mip, 128, 512, 256, 1, D3DFMT_A8R8G8B8, {}, 128, 128, 1, D3DFMT_A8R8G8B8},
        {"full chain", mip, 4096, 64, 16, 0, D3DFMT_A8R8G8B8, {}, 64, 16, 7, D3DFMT_A8R8G8B8},
        {"no mipmaps", 0, 4096, 64, 64, 0, D3DFMT_A8R8G8B8, {}, 64, 64, 1, D3DFMT_A8R8G8B8},
        {"default size and format", mip, 4096, D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, {}, 256, 256, 1,
         D3DFMT_A8R8G8B8},
        {"alpha format refused", mip, 4096, 64, 64, 1, D3DFMT_A8R8G8B8, {D3DFMT_A8R8G8B8}, 64, 64, 1,
         D3DFMT_A4R4G4B4},
        {"opaque format refused", mip, 4096, 64, 64, 1, D3DFMT_X8R8G8B8, {D3DFMT_X8R8G8B8}, 64, 64, 1,
         D3DFMT_R5G6B5},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDevice device;
        device.caps.TextureCaps = c.textureCaps;
        device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = c.maxSide;
        device.refusedFormats = c.refused;
        TextureHolder t;
        ASSERT_EQ(D3DXCreateTexture(&device, c.width, c.height, c.levels, 0, c.format, D3DPOOL_MANAGED, &t.texture),
                  D3D_OK);
        D3DSURFACE_DESC desc{};
        t.texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, c.gotWidth);
        EXPECT_EQ(desc.Height, c.gotHeight);
        EXPECT_EQ(t.texture->GetLevelCount(), c.gotLevels);
        EXPECT_EQ(desc.Format, c.gotFormat);
    }
}

// Usage and pool are read back from the texture's description, so they must have been passed
// through unchanged. The second half checks that a failed creation returns the device's code and a
// null pointer.
TEST(CreateTexture, RenderTargetUsageAndPoolReachTheDevice) {
    RecordingDevice device;
    TextureHolder t;
    ASSERT_EQ(D3DXCreateTexture(&device, 256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                &t.texture),
              D3D_OK);
    D3DSURFACE_DESC desc{};
    t.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    device.FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DTexture9* failed = nullptr;
    EXPECT_EQ(D3DXCreateTexture(&device, 64, 64, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &failed),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(failed, nullptr);
}

// ---- ID3DXRenderToSurface ----

TEST(RenderToSurface, DrawsIntoTheSurfaceAndPutsTheDeviceBack) {
    RecordingDevice device;
    TextureHolder target;
    ASSERT_EQ(D3DXCreateTexture(&device, 256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                &target.texture),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target.texture->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    // Kept to compare with the target that EndScene puts back. The call adds a reference, which is
    // released at the end of the test.
    device.GetRenderTarget(0, &backBuffer);

    ID3DXRenderToSurface* rts = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(&device, 256, 256, D3DFMT_X8R8G8B8, FALSE, D3DFMT_UNKNOWN, &rts), D3D_OK);
    D3DXRTS_DESC desc{};
    ASSERT_EQ(rts->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_FALSE(desc.DepthStencil);

    // Empties the record so that it starts with the scene; the indices into device.calls below
    // count from here.
    device.ClearCalls();
    // EndScene without an open scene and a second BeginScene are both refused. Neither may touch
    // the device, as the list of calls below has no room for them.
    EXPECT_EQ(rts->EndScene(D3DX_FILTER_NONE), D3DERR_INVALIDCALL);
    ASSERT_EQ(rts->BeginScene(surface, nullptr), D3D_OK);
    EXPECT_EQ(rts->BeginScene(surface, nullptr), D3DERR_INVALIDCALL);
    D3DVIEWPORT9 vp{};
    device.GetViewport(&vp);
    // No viewport was passed to BeginScene, so it has to cover the whole surface.
    EXPECT_EQ(vp.Width, 256u);
    EXPECT_EQ(vp.Height, 256u);
    ASSERT_EQ(rts->EndScene(D3DX_FILTER_NONE), D3D_OK);

    std::vector<std::string> methods;
    // The order matters as much as the names. SetRenderTarget resets the viewport to the full
    // target, so SetViewport has to follow it, both on the way in and on the way back. The targets
    // are restored only after the device's own EndScene.
    for (const auto& c : device.calls) methods.push_back(c.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"SetRenderTarget", "SetDepthStencilSurface", "SetViewport",
                                                 "BeginScene", "EndScene", "SetRenderTarget",
                                                 "SetDepthStencilSurface", "SetViewport"}));
    EXPECT_EQ(device.calls[0].object, surface);
    EXPECT_EQ(device.calls[1].object, nullptr);  // no depth buffer asked for
    // Calls 0 and 5 are the two SetRenderTarget calls: the first sets the caller's surface, the
    // second the target that was there before.
    EXPECT_EQ(device.calls[5].object, backBuffer);
    device.GetViewport(&vp);
    // The width the device had before the scene.
    EXPECT_EQ(vp.Width, 640u);

    // A surface of another size is refused.
    TextureHolder other;
    D3DXCreateTexture(&device, 64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &other.texture);
    IDirect3DSurface9* otherSurface = nullptr;
    other.texture->GetSurfaceLevel(0, &otherSurface);
    // The previous scene is closed by now, so the refusal comes from the size: 64 x 64 against the
    // 256 x 256 the object was made for.
    EXPECT_EQ(rts->BeginScene(otherSurface, nullptr), D3DERR_INVALIDCALL);
    otherSurface->Release();

    EXPECT_EQ(rts->OnLostDevice(), D3D_OK);
    EXPECT_EQ(rts->OnResetDevice(), D3D_OK);
    rts->Release();
    surface->Release();
    backBuffer->Release();
}

// The count of live objects on the device follows the depth buffer alone; the render-to-surface
// object itself is not counted.
TEST(RenderToSurface, ADepthBufferIsMadeAndDroppedWithTheDevice) {
    RecordingDevice device;
    ID3DXRenderToSurface* rts = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(&device, 128, 64, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D16, &rts), D3D_OK);
    EXPECT_EQ(device.LiveObjects(), 1);  // its depth buffer
    // A device cannot be reset while default pool resources such as a depth buffer are alive. The
    // object has to drop it on loss and make a new one after the reset.
    rts->OnLostDevice();
    EXPECT_EQ(device.LiveObjects(), 0);
    rts->OnResetDevice();
    EXPECT_EQ(device.LiveObjects(), 1);
    // The buffer made after the reset has to go with the object, just as the first one would.
    rts->Release();
    EXPECT_EQ(device.LiveObjects(), 0);
}

}  // namespace
