#include "Main/model/MoveRules.h"
#include "Main/model/DeleteRules.h"
#include "xml/XmlElement.h"

QString Main::MoveRequestText(int target, const std::vector<DocumentKey>& moved)
{
    XmlElement root;
    root.SetName(QStringLiteral("root"));
    root.Add(QStringLiteral("to"), QString::number(target));
    root.Add(QStringLiteral("from"), Main::IdListText(moved));
    return root.ToString();
}
