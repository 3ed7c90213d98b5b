// Entry of the wire tests: a core application only, so that nothing here can
// reach for widgets or a display.
#include "bus/BusGlue.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

// The bus glue wants a module identity; these tests are no module.
QString ModuleName = QStringLiteral("CommunicatorWireTests");
ListenCom* BusModuleListener() { return nullptr; }

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
