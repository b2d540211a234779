#pragma once
// The few plain types the program's system calls are declared with.
#include <cstdint>

using BOOL = int32_t;
using UINT = uint32_t;
using DWORD = uint32_t;
using MMRESULT = uint32_t;
using UINT_PTR = uintptr_t;
using HMODULE = void*;
using HWND = void*;
using HINSTANCE = void*;
using HWAVEOUT = UINT_PTR;  // the program passes a device number here
using LPCSTR = const char*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
