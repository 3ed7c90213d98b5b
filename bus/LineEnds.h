#pragma once
// The line ends a text came with. A text edit keeps its lines apart but not
// how they were ended: it gives every line back ended by LF alone, so a text
// the server holds with CR LF would come back changed in every line after
// the user typed one letter. An edit that shows a text notes its line ends
// (LineEndsOf) and gives its text back with them (WithLineEnds).
#include <QString>

namespace Bus {

enum class LineEnds { Lf, CrLf };

// CR LF when the text ends any line so (a text of Windows lines); else LF.
inline LineEnds LineEndsOf(const QString& text)
{
    return text.contains(QLatin1String("\r\n")) ? LineEnds::CrLf : LineEnds::Lf;
}

// An edit's text (lines ended by LF) with the line ends given.
inline QString WithLineEnds(const QString& text, LineEnds ends)
{
    if (ends == LineEnds::Lf || !text.contains(u'\n')) return text;
    QString out;
    out.reserve(text.size() + text.count(u'\n'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' && (i == 0 || text.at(i - 1) != u'\r')) out += u'\r';
        out += c;
    }
    return out;
}

}  // namespace Bus
