/*
 * Turns block settings into Base64 and back, builds a block's style and render script as strings,
 * and edits the page through small scripts run by EditWorld. The page functions share a
 * script-side handle table: an int handle is an index into it, with 0 kept for "no element".
 * FindBlock and CreateElement yield handles; InsertAtSelection, SetInnerHtml and Remove use them
 * and refuse 0 before running a script. A created element is visible only after InsertAtSelection.
 */
#include "Vellamor/html/MediaBlocks.h"
#include "Vellamor/html/EditElements.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/Utf8Text.h"
#include "bus/ScriptEscape.h"
#include <QStringDecoder>
#include <stdexcept>

namespace MediaBlocks {
namespace {
constexpr int kLineLength = 76;

bool InAlphabet(char c)
{
    // "=" has to pass as well, because the decoder counts whole groups of four: "QQ==" is one
    // group, while "QQ" alone would be refused.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

// No answer and an answer of another type, such as the number 1 or the string "true", both count
// as failure.
bool IsTrue(const std::optional<QVariant>& v) { return v && v->typeId() == QMetaType::Bool && v->toBool(); }
}  // namespace

QString Base64Utf8Encode(const QString& text)
{
    QByteArray bytes;
    try {
        bytes = Utf8Text::ToUtf8(text);
    } catch (const std::invalid_argument&) {
        return {};
    }
    const QByteArray encoded = bytes.toBase64();
    QString out;
    // The integer division comes first, so it counts full lines: 58 bytes encode to 80 characters,
    // 80 / 76 = 1, and 82 are reserved.
    out.reserve(encoded.size() + encoded.size() / kLineLength * 2);
    for (qsizetype at = 0; at < encoded.size(); at += kLineLength) {
        const QByteArray line = encoded.mid(at, kLineLength);
        out += QLatin1String(line);
        if (line.size() == kLineLength) out += QLatin1String("\r\n");
    }
    return out;
}

// An empty result stands for empty input as well as for a failure; the caller can't tell them
// apart.
QString Base64Utf8Decode(const QString& text)
{
    QByteArray kept;
    kept.reserve(text.size());
    // The range test must precede the narrowing cast: U+0141 cut to a char would become "A" and
    // slip into the data.
    for (const QChar c : text)
        if (c.unicode() < 128 && InAlphabet(char(c.unicode()))) kept += char(c.unicode());
    // Whole groups of four only: the text was cut or is no Base64.
    if (kept.size() % 4 != 0) return {};
    // Without the abort flag Qt skips invalid input, so a misplaced "=" would give wrong bytes
    // instead of an error.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(kept, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return {};
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold it
    // back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = utf8.decode(*decoded);
    if (utf8.hasError()) return {};
    return out;
}

KindInfo KindInfo::Parse(const QString& xml)
{
    const XmlElement root(xml);
    KindInfo info;
    info.css = root.ChildText("css");
    // Only the exact text "on" sets either flag; "On" or "1" leaves it false.
    info.inlineElement = root.ChildText("inline_element") == QLatin1String("on");
    info.rendered = root.ChildText("inline") == QLatin1String("on");
    info.picture = root.ChildText("image_base64");
    return info;
}

QString BlockStyle(const KindInfo& info)
{
    QString style = info.css.isEmpty() ? QString::fromUtf16(kDefaultStyle) : info.css;
    if (!info.rendered && !info.picture.isEmpty()) {
        // The default style already ends in ";", so the join gives ";; ", an empty declaration
        // that CSS permits.
        if (!style.isEmpty()) style += QLatin1String("; ");
        style += QLatin1String("background-image: url(data:image/png;base64,") + info.picture + u')';
    }
    return style;
}

bool IsSettingName(const QString& name)
{
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        // A digit is accepted from the second character on: "a1" passes, "1a" fails. Letters
        // beyond ASCII fail too.
        if (!letter && (i == 0 || c < u'0' || c > u'9')) return false;
    }
    return true;
}

// Kind 7 with one child width = 10 gives <set inEditor = 1><set
// width="10"><[7]._dtpl.eval("inEditor","width")>. The two strings grow in step, so each variable
// set is also passed by name, in child order.
std::optional<QString> RenderScript(int kind, const XmlElement& settings, QString* badName)
{
    QString script = QStringLiteral("<set inEditor = 1>");
    QString names = QStringLiteral("\"inEditor\"");
    for (int i = 0; i < settings.ChildCount(); ++i) {
        QString name;
        const QString value = settings.GetChildAt(i, name);
        if (!IsSettingName(name)) {
            if (badName) *badName = name;
            return std::nullopt;
        }
        script += QLatin1String("<set ") + name + QLatin1String("=\"") + Bus::EscapeScriptString(value) +
                  QLatin1String("\">");
        names += QLatin1String(",\"") + name + u'"';
    }
    return script + QLatin1String("<[") + QString::number(kind) + QLatin1String("]._dtpl.eval(") + names +
           QLatin1String(")>");
}

// The table is searched before a push, so repeated calls for one block return the same handle and
// don't grow the table.
int FindBlock(QWebEnginePage* page, int element)
{
    if (!element) return 0;
    const std::optional<QVariant> h = EditWorld::RunOnElement(
        page, element,
        QStringLiteral("var h = ") + EditWorld::HandleTable() +
            QStringLiteral(";"
                           "for (var e = el; e; e = e.parentElement) {"
                           "  var x = e.getAttribute('xml');"
                           "  if (x !== null && x.length > 1) {"
                           "    var i = h.indexOf(e); if (i < 0) { h.push(e); i = h.length - 1; } return i;"
                           "  }"
                           "}"
                           "return 0;"));
    return h ? h->toInt() : 0;
}

// The table's reference keeps the detached element alive until it is inserted. The tag travels as
// a script literal.
int CreateElement(QWebEnginePage* page, const QString& tag)
{
    const std::optional<QVariant> h =
        EditWorld::Run(page, QStringLiteral("(function (tag) { var h = ") + EditWorld::HandleTable() +
                                 QStringLiteral("; h.push(document.createElement(tag)); return h.length - 1; })(") +
                                 EditElements::Literal(tag) + u')');
    return h ? h->toInt() : 0;
}

// With the caret between b and c, <p><b>abcd</b></p> becomes <p><b>ab</b></p>, the DIV,
// <p><b>cd</b></p>. The tail must be extracted while the element still stands in the paragraph,
// since its position marks the cut. The copied paragraph loses its id so that no id occurs twice,
// and the caret is set last, after the nodes have moved.
bool InsertAtSelection(QWebEnginePage* page, int element)
{
    if (!element) return false;
    return IsTrue(EditWorld::RunOnElement(
        page, element,
        QStringLiteral(
            "if (!el) return false;"
            "var s = getSelection(); if (!s || !s.rangeCount) return false;"
            "var r = s.getRangeAt(0); r.deleteContents(); r.insertNode(el);"
            // A paragraph holds no DIV: whoever parses the stored value closes
            // the paragraph at the block and leaves what followed it outside
            // any paragraph. The paragraph is split around the block instead,
            // so the page shows what will be stored.
            "var p = el.tagName === 'DIV' && el.parentNode ? el.parentNode.closest('p') : null;"
            "if (p && p.parentNode) {"
            "  var tail = document.createRange(); tail.setStartAfter(el); tail.setEnd(p, p.childNodes.length);"
            "  var rest = p.cloneNode(false); rest.removeAttribute('id'); rest.appendChild(tail.extractContents());"
            "  p.parentNode.insertBefore(el, p.nextSibling);"
            "  el.parentNode.insertBefore(rest, el.nextSibling);"
            "  var keeps = 'img,br,hr,iframe,object,embed,input,select,textarea,table,[mediablock]';"
            "  [p, rest].forEach(function (half) {"
            "    if (!half.textContent && !half.querySelector(keeps)) half.parentNode.removeChild(half);"
            "  });"
            "}"
            "r = document.createRange(); r.setStartAfter(el); r.collapse(true);"
            "s.removeAllRanges(); s.addRange(r);"
            "return true;")));
}

// Replaces the whole former content; html goes in as a script literal, so quotes in it can't end
// the statement.
bool SetInnerHtml(QWebEnginePage* page, int element, const QString& html)
{
    if (!element) return false;
    return IsTrue(EditWorld::RunOnElement(page, element,
                                          QStringLiteral("if (!el) return false; el.innerHTML = ") +
                                              EditElements::Literal(html) + QStringLiteral("; return true;")));
}

// Only detaches: the table entry stays, so the handle still names the element.
bool Remove(QWebEnginePage* page, int element)
{
    if (!element) return false;
    return IsTrue(EditWorld::RunOnElement(
        page, element,
        QStringLiteral("if (!el || !el.parentNode) return false; el.parentNode.removeChild(el); return true;")));
}
}  // namespace MediaBlocks
