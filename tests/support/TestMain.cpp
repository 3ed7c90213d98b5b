// Test entry: one QApplication for the whole test program, headless.
#include <QApplication>
#include <gtest/gtest.h>

// A connection window's preview pane holds a browser page: Chromium's browser
// side then runs inside the test process (libQt6WebEngineCore, not built
// here) and frees some of its objects through a base of another size, which
// AddressSanitizer would stop at. Everything else stays checked.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
