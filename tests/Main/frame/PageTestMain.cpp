// Test entry of the window's hosted pages: the page scheme must be registered
// before the QApplication exists.
#include "PageScheme.h"
#include <QApplication>
#include <gtest/gtest.h>

// Chromium's browser side runs inside this process (the system's WebEngine
// library) and frees some objects through a base of another size; only that
// check is off, everything else stays checked.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
