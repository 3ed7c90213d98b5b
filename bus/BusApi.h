#pragma once
// The five bus operations the host hands to every module, and the export
// through which it hands them.
#include "bus/DataStruct.h"

class ListenCom;

using BusSendFn = int (*)(BusHandle handle, const DataStruct* in, void* out);
using BusRegisterFn = BusHandle (*)(const char16_t* name, ListenCom* listener);
using BusFindFn = BusHandle (*)(const char16_t* name);
using BusAllocateHandleFn = BusHandle (*)(BusHandle parent);
using BusReleaseHandleFn = void (*)(BusHandle handle);

#define QUOR_EXPORT __attribute__((visibility("default")))

extern "C" QUOR_EXPORT void SetPointers(BusSendFn send, BusRegisterFn reg, BusFindFn find, BusAllocateHandleFn allocate,
                                        BusReleaseHandleFn release);
using SetPointersFn = void (*)(BusSendFn, BusRegisterFn, BusFindFn, BusAllocateHandleFn, BusReleaseHandleFn);
