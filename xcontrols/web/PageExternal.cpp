#include "xcontrols/web/PageExternal.h"

int PageExternal::FindMethod(const QString& name) const { return int(MethodNames().indexOf(name)) + 1; }

QList<int> PageExternal::GetPropertyIds(const QStringList& names) { return QList<int>(names.size(), -1); }

std::optional<QString> PageExternal::CallMethod(int, const QStringList&) { return std::nullopt; }

std::optional<QString> PageExternal::GetProperty(int) { return std::nullopt; }

void PageExternal::PutProperty(int, const QStringList&) {}
