#pragma once
// The text a menu shows for a translation key. Menu texts carry their
// mnemonics ("&Copy"); a text that is also a dialog's title or a label has a
// menu form of its own, "<key>_menu", so the '&' never shows elsewhere.
#include <QString>
#include <functional>

// The key's menu form when the language has one, else the key's own text.
QString XMenuText(const QString& key, const std::function<QString(const QString&)>& translate);
