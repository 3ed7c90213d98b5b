#pragma once
// cpp-httplib, as every file of ours includes it (never <httplib.h> itself:
// scripts/wrapped-headers.py checks). The library's header lays out its
// classes by the switches it is compiled with, and the packaged library was
// built with those of its pkg-config file: a file compiled without them makes
// objects the library reads and writes at other offsets. PkgConfig::HTTPLIB
// (cmake/HttpLib.cmake) carries those switches and QUOR_HTTPLIB_SWITCHES with
// them; a target that includes this header without linking it does not
// compile.
#ifndef QUOR_HTTPLIB_SWITCHES
#error "cpp-httplib without the switches its library was built with: link the target to PkgConfig::HTTPLIB"
#endif
#include <httplib.h>
