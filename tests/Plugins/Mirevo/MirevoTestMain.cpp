// Test entry of the Mirevo tests: the panel is a page window, and the page
// schemes must be registered before the QApplication exists.
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

// Chromium's browser side runs inside this process (libQt6WebEngineCore, not
// built here) and frees some of its objects through a base of another size,
// which AddressSanitizer would stop at. Everything else stays checked.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:intercept_tls_get_addr=0"; }

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
