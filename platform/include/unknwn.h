// IUnknown: the base of every COM interface the layer implements (Direct3D, DirectInput, DirectSound).
#pragma once
#include "guiddef.h"
#include "winerror.h"

#define interface struct
// STDMETHOD(Foo)(int a) PURE expands to virtual HRESULT Foo(int a) = 0, since STDMETHODCALLTYPE is
// empty in this layer.
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define PURE = 0
#define THIS_
#define THIS void
#define DECLARE_INTERFACE(iface) interface iface
#define DECLARE_INTERFACE_(iface, base) interface iface : public base

// {00000000-0000-0000-C000-000000000046}
DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// Declaration order fixes the vtable slots that derived interfaces extend. The protected,
// non-virtual destructor takes no slot and stops delete through an IUnknown pointer, so lifetime
// goes through Release.
interface IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** object) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
