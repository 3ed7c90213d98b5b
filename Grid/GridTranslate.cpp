/*
 * Swaps a key for its text through one bus command.
 */
#include "Grid/GridTranslate.h"
#include "bus/BusGlue.h"

QString Grid::Translate(const QString& key)
{
    if (key.isEmpty()) return key;
    // Preset to the key, so an unanswered command returns it.
    QString text = key;
    DataStruct d = MakeCommand(u"Translate");
    d.context = reinterpret_cast<std::intptr_t>(&ModuleName);
    d.payload = &text;
    Bus::SendTo(QStringLiteral("System"), &d, nullptr);
    return text;
}
