#pragma once
// The command line as the parameter tree that modules read with "GetParameters".
#include "xml/XmlElement.h"
#include <QStringList>

namespace ParameterTree {
// One child per argument after the program name: "param" for a plain argument,
// "quor" for an argument starting with "quor:" (exact letter case).
XmlElement Build(const QStringList& arguments);
// The "quor" element of one link: host, login, then one child per path segment.
XmlElement BuildLink(const QString& link);
}  // namespace ParameterTree
