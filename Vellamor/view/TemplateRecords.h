#pragma once
// The control records of a content template as the editor writes them, and
// the names a control's script refers to.
#include "xml/XmlElement.h"
#include <QString>
#include <QStringList>

class CTControl;

namespace TemplateRecords {
// The record of a control, children in the order the format keeps: "type",
// "code", "description", "data", "x", "y", "width", "height", "tab", "acl",
// "multilanguage" and "extra". Numbers are written "%d", x and width "%lf"
// with a decimal point; tab is the caption of the control's tab.
XmlElement ControlRecord(const CTControl& control, const QString& tab);
// The same children taken as they are from a record the editor kept without
// understanding it (only the tab is the present caption).
XmlElement KeptRecord(const XmlElement& record, const QString& tab);
// The names written between "<#" and "#>" in a script, left to right, each
// once.
QStringList ScriptNames(const QString& script);
}  // namespace TemplateRecords
