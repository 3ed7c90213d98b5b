#pragma once
// Text from outside (names of folders and documents the server keeps) as it
// is shown. Bidirectional controls reorder what follows them on screen: a
// right-to-left override (U+202E) after "bidi" in "bidievil.exe" makes it read
// "bidiexe.live". Where such a text is displayed, each of those controls is
// shown as U+FFFD instead,
// so the user sees that something is there and the order stays as stored.
// Only what is shown changes; the stored and written text stays as it came.
#include <QString>

namespace Bus {

inline bool IsBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

inline QString DisplayText(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && !IsBidiControl(text.at(i).unicode())) ++i;
    if (i == text.size()) return text;  // the usual case: shared, not copied
    QString shown = text;
    for (QChar *c = shown.data() + i, *end = shown.data() + shown.size(); c != end; ++c)
        if (IsBidiControl(c->unicode())) *c = QChar(QChar::ReplacementCharacter);
    return shown;
}

}  // namespace Bus
