// Test entry: one QApplication for the whole test program, headless.
#include <QApplication>
#include <sanitizer/asan_interface.h>
#include <gtest/gtest.h>

// A connection window's preview pane holds a browser page: Chromium's browser
// side then runs inside the test process (libQt6WebEngineCore, not built
// here) and frees some of its objects through a base of another size, which
// AddressSanitizer would stop at. Everything else stays checked.
// The leak check at exit does not follow the dynamic thread-local blocks of
// libraries: one of a module already unloaded (plug-ins come and go in a
// test) made its tracer read freed memory and crash after passed tests.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:intercept_tls_get_addr=0"; }

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
