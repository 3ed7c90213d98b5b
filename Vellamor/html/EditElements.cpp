#include "Vellamor/html/EditElements.h"
#include "Vellamor/html/EditWorld.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace EditElements {
namespace {
// Keeps an element in the handle table: its handle (the same element keeps its own).
QString KeepFunction()
{
    return QStringLiteral("function keep(e) { if (!e) return 0; var h = ") + EditWorld::HandleTable() +
           QStringLiteral(", i = h.indexOf(e); if (i < 0) { h.push(e); i = h.length - 1; } return i; }\n");
}

// The element of the selection, as a script statement that defines `sel`.
const QString kSelectionElement = QStringLiteral(
    "function selectionElement() {"
    "  var s = getSelection();"
    "  if (!s || !s.rangeCount) return null;"
    "  var r = s.getRangeAt(0), c = r.startContainer;"
    // One element between the two ends: selected as a whole.
    "  if (c === r.endContainer && c.nodeType === 1 && r.endOffset === r.startOffset + 1) {"
    "    var only = c.childNodes[r.startOffset];"
    "    if (only && only.nodeType === 1) return only;"
    "  }"
    "  var p = r.commonAncestorContainer;"
    "  return p && p.nodeType !== 1 ? p.parentElement : p;"
    "}\n");

bool IsTrue(const std::optional<QVariant>& v) { return v && v->typeId() == QMetaType::Bool && v->toBool(); }

QString Text(const std::optional<QVariant>& v)
{
    return v && v->typeId() == QMetaType::QString ? v->toString() : QString();
}
}  // namespace

QString Literal(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

int SelectionElement(QWebEnginePage* page)
{
    const std::optional<QVariant> h =
        EditWorld::Run(page, QStringLiteral("(function () {\n") + KeepFunction() + kSelectionElement +
                                 QStringLiteral("return keep(selectionElement()); })()"));
    return h ? h->toInt() : 0;
}

int FindParent(QWebEnginePage* page, int start, const QString& tag)
{
    const QString code = QStringLiteral("(function (start, tag) {\n") + KeepFunction() + kSelectionElement +
                         QStringLiteral("var e = start ? (") + EditWorld::HandleTable() +
                         QStringLiteral(
                             "[start] || null) : selectionElement();"
                             "for (; e; e = e.parentElement) if (e.tagName === tag) return keep(e);"
                             "return 0; })(") +
                         QString::number(start) + u',' + Literal(tag) + u')';
    const std::optional<QVariant> h = EditWorld::Run(page, code);
    return h ? h->toInt() : 0;
}

QString Attribute(QWebEnginePage* page, int element, const QString& name)
{
    if (!element) return {};
    return Text(EditWorld::RunOnElement(
        page, element,
        QStringLiteral("if (!el) return null; var v = el.getAttribute(%1); return v === null ? '' : String(v);")
            .arg(Literal(name))));
}

bool HasAttribute(QWebEnginePage* page, int element, const QString& name)
{
    if (!element) return false;
    return IsTrue(EditWorld::RunOnElement(page, element,
                                          QStringLiteral("return !!el && el.hasAttribute(%1);").arg(Literal(name))));
}

bool SetAttribute(QWebEnginePage* page, int element, const QString& name, const QString& value)
{
    if (!element) return false;
    // Put together, not through arg(): the value may hold "%1".
    return IsTrue(EditWorld::RunOnElement(page, element,
                                          QStringLiteral("if (!el) return false; el.setAttribute(") + Literal(name) +
                                              u',' + Literal(value) + QStringLiteral("); return true;")));
}

bool RemoveAttribute(QWebEnginePage* page, int element, const QString& name)
{
    if (!element) return false;
    return IsTrue(EditWorld::RunOnElement(
        page, element,
        QStringLiteral("if (!el) return false; el.removeAttribute(%1); return true;").arg(Literal(name))));
}

QString OuterHtml(QWebEnginePage* page, int element)
{
    if (!element) return {};
    return Text(EditWorld::RunOnElement(page, element, QStringLiteral("return el ? el.outerHTML : null;")));
}

bool Unwrap(QWebEnginePage* page, int element)
{
    if (!element) return false;
    return IsTrue(
        EditWorld::RunOnElement(page, element,
                                QStringLiteral("if (!el || !el.parentNode) return false;"
                                               "while (el.firstChild) el.parentNode.insertBefore(el.firstChild, el);"
                                               "el.parentNode.removeChild(el); return true;")));
}

QStringList AnchorNames(QWebEnginePage* page)
{
    const std::optional<QVariant> names = EditWorld::Run(
        page, QStringLiteral("Array.prototype.map.call(document.anchors, function (a) { return String(a.name); })"));
    return names ? names->toStringList() : QStringList();
}

std::optional<QString> SelectionHtml(QWebEnginePage* page)
{
    const std::optional<QVariant> html =
        EditWorld::Run(page, QStringLiteral("(function () {"
                                            "  var s = getSelection();"
                                            "  if (!s || !s.rangeCount) return null;"
                                            "  var d = document.createElement('div');"
                                            "  d.appendChild(s.getRangeAt(0).cloneContents());"
                                            "  return d.innerHTML; })()"));
    if (!html || html->typeId() != QMetaType::QString) return std::nullopt;
    return html->toString();
}

bool ReplaceSelection(QWebEnginePage* page, const QString& html, bool exact)
{
    const QString code = QStringLiteral(
                             "(function (h, exact) {"
                             "  var s = getSelection();"
                             "  if (!s || !s.rangeCount) return false;"
                             "  var t = document.createElement('template'); t.innerHTML = h;"
                             "  var only = t.content.childNodes.length === 1 ? t.content.firstChild : null;"
                             "  if (only && only.nodeType === 1 && (exact || !only.hasChildNodes())) {"
                             "    var r = s.getRangeAt(0); r.deleteContents();"
                             "    var e = document.importNode(only, true); r.insertNode(e);"
                             "    r.setStartAfter(e); r.collapse(true); s.removeAllRanges(); s.addRange(r);"
                             "    return true;"
                             "  }"
                             "  document.execCommand('insertHTML', false, h);"
                             "  return true;"
                             "})(") +
                         Literal(html) + (exact ? QStringLiteral(",true)") : QStringLiteral(",false)"));
    return IsTrue(EditWorld::Run(page, code));
}
}  // namespace EditElements
