# cpp-httplib, for the fake server and the tests that speak HTTP themselves.
#
# Its header lays out its classes by its CPPHTTPLIB_* switches (TLS, zlib,
# brotli), and the packaged libcpp-httplib.so was built with the switches its
# pkg-config file names. A file that includes the header without them compiles
# against other layouts than the library's own code uses: a client object the
# file makes is read and written by the library at other offsets, which shows
# as a corrupted heap far from the cause. So PkgConfig::HTTPLIB is the one
# target for the library, made here for the whole tree: it carries those
# switches, and QUOR_HTTPLIB_SWITCHES with them, to every target that links
# it. Our code includes the library only through testserver/HttpLib.h, which
# refuses to compile without QUOR_HTTPLIB_SWITCHES
# (scripts/wrapped-headers.py finds any other include).
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
set_property(TARGET PkgConfig::HTTPLIB APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS QUOR_HTTPLIB_SWITCHES)
