#pragma once
// Whether a text from outside (a server reply, a clipboard copy) is one whole
// XML element. The XML reader takes whatever it can of a broken text, so a
// reply cut short would otherwise be read, shown or written back as if it
// were the whole; every module that reads such texts checks here first.
#include <QByteArrayView>
#include <QStringView>

namespace Bus {
// True when, after an optional "<?xml …?>", the text starts with a tag and
// ends by closing that tag (or is that one tag, self-closed).
bool IsWholeElement(QStringView text);
// The same answer for a text given as its UTF-8 bytes, reading only the ends
// of them: a reply of many megabytes is never made into text to be checked.
bool IsWholeElement(QByteArrayView utf8);
}  // namespace Bus
