/*
 * Reads and changes the selection of an edited page by running short scripts through
 * EditWorld::Run, with a missing or unexpected answer turned into false or nullopt. Plain text
 * passes through TextAsHtml to InsertHtml, which carries it into its script as a literal. Clearing
 * needs TakeForClearing first and ApplyCleared after it: both use window.quorClearing in the page,
 * which holds the range, its parent and the HTML to compare with.
 */
#include "Vellamor/html/EditSelection.h"
#include "Vellamor/html/EditWorld.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace EditSelection {
namespace {
// A text as a script literal (JSON is a subset of the script's syntax).
QString Literal(const QString& text)
{
    // The root of a JSON document is an array or an object, so the text is wrapped in an array and
    // the two brackets are cut off again, leaving the quoted, escaped string.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

bool IsTrue(const std::optional<QVariant>& v) { return v && v->typeId() == QMetaType::Bool && v->toBool(); }

// The pieces join into a single line of script, so statements need their semicolons and a script
// comment would swallow the rest. The answer is true once a range exists, whatever execCommand
// reports.
const QString kInsert = QStringLiteral(
    "(function (h) {"
    "  var s = getSelection();"
    "  if (!s || !s.rangeCount) return false;"
    "  document.execCommand('insertHTML', false, h);"
    "  return true;"
    "})(%1)");
}  // namespace

bool HasRange(QWebEnginePage* page)
{
    return IsTrue(EditWorld::Run(page, QStringLiteral("(function () { var s = getSelection(); "
                                                      "return !!(s && s.rangeCount); })()")));
}

bool InsertHtml(QWebEnginePage* page, const QString& html)
{
    return IsTrue(EditWorld::Run(page, kInsert.arg(Literal(html))));
}

QString TextAsHtml(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    bool lineStart = true;  // a space here would be dropped by the layout
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // CR LF is one break, so its LF is skipped here.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += QStringLiteral("<br>");
            lineStart = true;
            continue;
        }
        const bool nextBreaks = i + 1 >= text.size() || text[i + 1] == u'\r' || text[i + 1] == u'\n';
        // Layout collapses a run of spaces, so the first stays plain and those after it become
        // no-break: two spaces between a and b give one of each. At either end of a line even a
        // single space is converted.
        if (c == u' ' && (lineStart || nextBreaks || (i > 0 && text[i - 1] == u' ')))
            out += QStringLiteral("&nbsp;");
        else if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'"')
            out += QStringLiteral("&quot;");
        else if (c == QChar(0))
            continue;
        else
            out += c;
        lineStart = false;
    }
    return out;
}

bool InsertText(QWebEnginePage* page, const QString& text) { return InsertHtml(page, TextAsHtml(text)); }

std::optional<QString> TakeForClearing(QWebEnginePage* page)
{
    // The old state is dropped first, so a failed take leaves nothing for ApplyCleared. With b
    // selected in a paragraph abc, text lies outside the range and outer stays null; with all of
    // abc selected, the kept range is widened to the paragraph element itself.
    const QString code = QStringLiteral(
        "(function () {"
        "  window.quorClearing = null;"
        "  var s = getSelection();"
        "  if (!s || !s.rangeCount) return null;"
        "  var r = s.getRangeAt(0).cloneRange(), body = document.body;"
        "  var p = r.commonAncestorContainer;"
        "  if (p && p.nodeType !== 1) p = p.parentElement;"
        "  if (!p || !body || !body.contains(p)) return null;"
        // Whole: no text of the parent lies before or after the range.
        "  var before = document.createRange(), after = document.createRange();"
        "  before.selectNodeContents(p); before.setEnd(r.startContainer, r.startOffset);"
        "  after.selectNodeContents(p); after.setStart(r.endContainer, r.endOffset);"
        "  var whole = before.toString() === '' && after.toString() === '';"
        "  var d = document.createElement('div');"
        "  d.appendChild(r.cloneContents());"
        "  var html = d.innerHTML, outer = null;"
        "  if (whole && p === body) { outer = body.innerHTML; html = outer; r.selectNodeContents(body); }"
        "  else if (whole) { outer = p.outerHTML; html = outer; r.selectNode(p); }"
        "  window.quorClearing = { range: r, parent: p, outer: outer };"
        "  return html;"
        "})()");
    const std::optional<QVariant> html = EditWorld::Run(page, code);
    // The type is tested, not the length: the empty HTML of a caret is still a taken selection,
    // while a script null is none.
    if (!html || html->typeId() != QMetaType::QString) return std::nullopt;
    return html->toString();
}

bool ApplyCleared(QWebEnginePage* page, const QString& cleaned)
{
    // One call uses the state up, so a second one without a new take answers false. The kept range
    // is selected again before execCommand, which works on the current selection and not on a
    // range passed to it.
    const QString code =
        QStringLiteral(
            "(function (c) {"
            "  var k = window.quorClearing, body = document.body;"
            "  window.quorClearing = null;"
            "  if (!k || !body) return false;"
            "  if (k.outer === null || k.outer !== c) {"
            "    if (c === '' && k.range.collapsed) return true;"
            "    var s = getSelection();"
            "    s.removeAllRanges(); s.addRange(k.range);"
            "    document.execCommand(c === '' ? 'delete' : 'insertHTML', false, c);"
            "    return true;"
            "  }"
            "  if (k.parent === body) { body.innerHTML = c; return true; }"
            "  var el = k.parent;"
            "  for (var a = el.parentElement; a && a !== body && a.outerHTML === c; a = a.parentElement)"
            "    el = a;"
            "  el.outerHTML = c;"
            "  return true;"
            "})(%1)")
            .arg(Literal(cleaned));
    return IsTrue(EditWorld::Run(page, code));
}
}  // namespace EditSelection
