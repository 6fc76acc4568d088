// D3DX textures from image files in memory or on disk: uncompressed 32-bit DDS and PNG (TexImage.cpp
// decodes them), sized, keyed, mip-filtered and converted into a texture the device makes. Resampling is
// point sampling for any filter but D3DX_FILTER_NONE (which pads or crops), and generated mip levels are
// box-filtered; the shipped textures are loaded at their own size and level count, where neither applies.
#include <d3dx9.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "d3dx9/TexImage.h"

using orv::d3dx::DecodedImage;
using orv::d3dx::DecodeStatus;
using orv::d3dx::ImageFile;
using orv::d3dx::ImageHeader;
using orv::d3dx::PixelLevel;

namespace {

HRESULT FromStatus(DecodeStatus status) {
    switch (status) {
    case DecodeStatus::Ok: return D3D_OK;
    case DecodeStatus::OutOfMemory: return E_OUTOFMEMORY;
    default: return D3DXERR_INVALIDDATA;
    }
}

void FillInfo(const ImageHeader& header, D3DXIMAGE_INFO* info) {
    info->Width = header.width;
    info->Height = header.height;
    info->Depth = 1;
    info->MipLevels = header.mipLevels;
    info->Format = header.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = header.file == ImageFile::Png ? D3DXIFF_PNG : D3DXIFF_DDS;
}

UINT NextPow2(UINT v) {
    UINT p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// A size argument: 0 and D3DX_DEFAULT take the file's size rounded up to a power of two,
// D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE the file's size as it is.
UINT SizeArgument(UINT asked, UINT file) {
    if (asked == 0 || asked == D3DX_DEFAULT) return NextPow2(file);
    if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE) return file;
    return asked;
}

bool Filtered(DWORD filter) { return (filter & 0xFF) != D3DX_FILTER_NONE; }

// Writes every level of the texture from the decoded image.
HRESULT FillLevels(IDirect3DTexture9* texture, D3DFORMAT format, DecodedImage& image, DWORD filter) {
    const DWORD levels = texture->GetLevelCount();
    PixelLevel current;
    for (DWORD i = 0; i < levels; ++i) {
        D3DSURFACE_DESC desc{};
        HRESULT hr = texture->GetLevelDesc(i, &desc);
        if (FAILED(hr)) return hr;
        // The file's own level when it has one of this size, else one made from the level above.
        if (i < image.levels.size() && image.levels[i].width == desc.Width && image.levels[i].height == desc.Height) {
            current = std::move(image.levels[i]);
        } else if (i == 0) {
            current = orv::d3dx::ResizeLevel(image.levels[0], desc.Width, desc.Height, Filtered(filter));
        } else {
            current = orv::d3dx::HalveLevel(current);
            if (current.width != desc.Width || current.height != desc.Height)
                current = orv::d3dx::ResizeLevel(current, desc.Width, desc.Height, true);
        }
        D3DLOCKED_RECT rect{};
        hr = texture->LockRect(i, &rect, nullptr, 0);
        if (FAILED(hr)) return hr;
        auto* row = static_cast<BYTE*>(rect.pBits);
        for (UINT y = 0; y < desc.Height; ++y, row += rect.Pitch)
            orv::d3dx::WriteTexelRow(format, &current.pixels[size_t(y) * desc.Width], desc.Width, row);
        texture->UnlockRect(i);
    }
    return D3D_OK;
}

HRESULT FillTexture(IDirect3DTexture9* texture, D3DFORMAT format, DecodedImage& image, DWORD filter) {
    try {
        return FillLevels(texture, format, image, filter);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

HRESULT WINAPI D3DXGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo) {
    if (!pSrcData || SrcDataSize == 0) return D3DERR_INVALIDCALL;
    ImageHeader header;
    const DecodeStatus status = orv::d3dx::ProbeImage(pSrcData, SrcDataSize, &header);
    if (status != DecodeStatus::Ok) return FromStatus(status);
    if (pSrcInfo) FillInfo(header, pSrcInfo);
    return D3D_OK;
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                   PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE9* ppTexture) {
    if (ppTexture) *ppTexture = nullptr;
    if (!pDevice || !pSrcData || SrcDataSize == 0 || !ppTexture) return D3DERR_INVALIDCALL;
    (void)MipFilter;
    (void)pPalette;  // no palettized format is ever made

    // An image the device cannot hold is refused from its header, before its pixels are allocated.
    ImageHeader probed;
    DecodeStatus status = orv::d3dx::ProbeImage(pSrcData, SrcDataSize, &probed);
    if (status != DecodeStatus::Ok) return FromStatus(status);
    D3DCAPS9 caps{};
    const HRESULT capsResult = pDevice->GetDeviceCaps(&caps);
    if (FAILED(capsResult)) return capsResult;
    if ((caps.MaxTextureWidth != 0 && probed.width > caps.MaxTextureWidth) ||
        (caps.MaxTextureHeight != 0 && probed.height > caps.MaxTextureHeight)) {
        return D3DXERR_INVALIDDATA;
    }

    DecodedImage image;
    try {
        status = orv::d3dx::DecodeImage(pSrcData, SrcDataSize, &image);
    } catch (const std::bad_alloc&) {
        status = DecodeStatus::OutOfMemory;
    }
    if (status != DecodeStatus::Ok) return FromStatus(status);
    const ImageHeader& header = image.header;
    const D3DFORMAT fileFormat = header.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;

    UINT width = SizeArgument(Width, header.width);
    UINT height = SizeArgument(Height, header.height);
    UINT levels = MipLevels == D3DX_FROM_FILE ? header.mipLevels : MipLevels;
    D3DFORMAT format = (Format == D3DFMT_UNKNOWN || Format == D3DFMT_FROM_FILE) ? fileFormat : Format;
    HRESULT hr = D3DXCheckTextureRequirements(pDevice, &width, &height, &levels, Usage, &format, Pool);
    if (FAILED(hr)) return hr;
    // Formats the converter cannot write are loaded in the file's own format.
    if (orv::d3dx::TexelBytes(format) == 0) {
        format = fileFormat;
        hr = D3DXCheckTextureRequirements(pDevice, &width, &height, &levels, Usage, &format, Pool);
        if (FAILED(hr)) return hr;
        if (orv::d3dx::TexelBytes(format) == 0) return D3DERR_NOTAVAILABLE;
    }

    if (ColorKey != 0)
        for (PixelLevel& level : image.levels) orv::d3dx::ApplyColorKey(&level, ColorKey);

    // A default-pool texture that is not dynamic cannot be locked: it is filled through a system-memory copy.
    const bool staged = Pool == D3DPOOL_DEFAULT && !(Usage & D3DUSAGE_DYNAMIC);
    IDirect3DTexture9* texture = nullptr;
    hr = pDevice->CreateTexture(width, height, levels, Usage, format, Pool, &texture, nullptr);
    if (FAILED(hr)) return hr;
    IDirect3DTexture9* target = texture;
    if (staged) {
        hr = pDevice->CreateTexture(width, height, texture->GetLevelCount(), 0, format, D3DPOOL_SYSTEMMEM, &target,
                                    nullptr);
        if (FAILED(hr)) {
            texture->Release();
            return hr;
        }
    }
    hr = FillTexture(target, format, image, Filter);
    if (SUCCEEDED(hr) && staged) hr = pDevice->UpdateTexture(target, texture);
    if (staged) target->Release();
    if (FAILED(hr)) {
        texture->Release();
        return hr;
    }
    *ppTexture = texture;
    if (pSrcInfo) FillInfo(header, pSrcInfo);
    return D3D_OK;
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE9* ppTexture) {
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// Files are read whole and loaded as from memory; the program's Windows paths (backslashes) name the same
// files with slashes here.
HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE9* ppTexture) {
    if (ppTexture) *ppTexture = nullptr;
    if (!pDevice || !pSrcFile || !ppTexture) return D3DERR_INVALIDCALL;
    std::string path(pSrcFile);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return D3DERR_INVALIDCALL;  // what D3DX reports for a file it cannot open
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t got;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        // Larger than any texture the loaders accept.
        if (bytes.size() + got > (size_t(1) << 31)) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    if (tooLarge || bytes.empty()) return D3DXERR_INVALIDDATA;
    return D3DXCreateTextureFromFileInMemory(pDevice, bytes.data(), UINT(bytes.size()), ppTexture);
}
