#include "Vellamor/html/EditFormats.h"
#include "Vellamor/html/EditElements.h"
#include "Vellamor/html/EditWorld.h"
#include <QVariantList>

namespace EditFormats {
namespace {
// The selection's element and range, as script functions. Only objects the
// editor selects as a whole count as such; a range over one element of text
// (a paragraph's single bold word) still has its text range.
const QString kCurrent = QStringLiteral(
    "function keep(e) { if (!e) return 0; var h = %1, i = h.indexOf(e);"
    "  if (i < 0) { h.push(e); i = h.length - 1; } return i; }\n"
    "function current() {"
    "  var s = getSelection();"
    "  if (!s || !s.rangeCount) return null;"
    "  var r = s.getRangeAt(0), c = r.startContainer;"
    "  if (c === r.endContainer && c.nodeType === 1 && r.endOffset === r.startOffset + 1) {"
    "    var only = c.childNodes[r.startOffset];"
    "    if (only && only.nodeType === 1 &&"
    "        /^(IMG|TABLE|HR|INPUT|TEXTAREA|SELECT|BUTTON|OBJECT|EMBED|IFRAME|VIDEO|AUDIO)$/.test(only.tagName))"
    "      return {el: only, range: null};"
    "  }"
    "  var p = r.commonAncestorContainer;"
    "  if (p && p.nodeType !== 1) p = p.parentElement;"
    "  return p ? {el: p, range: r} : null;"
    "}\n"
    "function rangeHtml(r) {"
    "  var d = document.createElement('div'); d.appendChild(r.cloneContents()); return d.innerHTML;"
    "}\n");

QString Functions() { return kCurrent.arg(EditWorld::HandleTable()); }

bool IsTrue(const std::optional<QVariant>& v) { return v && v->typeId() == QMetaType::Bool && v->toBool(); }

QString CurrentCode()
{
    return QStringLiteral("(function () {\n") + Functions() +
           QStringLiteral(
               "var c = current(); if (!c) return null;"
               " var cls = c.el.getAttribute('class');"
               " return [keep(c.el), String(c.el.tagName),"
               " cls === null ? '' : String(cls), !!c.range]; })()");
}

std::optional<Current> ReadCurrent(const QVariant& found)
{
    const QVariantList list = found.toList();
    if (list.size() != 4 || list[0].toInt() <= 0) return std::nullopt;
    return Current{list[0].toInt(), list[1].toString(), list[2].toString(), list[3].toBool()};
}
}  // namespace

std::optional<Current> CurrentElement(QWebEnginePage* page)
{
    return ReadCurrent(EditWorld::Run(page, CurrentCode()).value_or(QVariant()));
}

void AskCurrentElement(QWebEnginePage* page, std::function<void(const std::optional<Current>&)> answer)
{
    EditWorld::Ask(page, CurrentCode(),
                   [answer = std::move(answer)](const QVariant& found) { answer(ReadCurrent(found)); });
}

bool ApplyFormat(QWebEnginePage* page, const QString& tag)
{
    static const QStringList kTags = {QStringLiteral("P"),  QStringLiteral("H1"), QStringLiteral("H2"),
                                      QStringLiteral("H3"), QStringLiteral("H4"), QStringLiteral("H5"),
                                      QStringLiteral("H6")};
    if (!kTags.contains(tag)) return false;
    const QString code = QStringLiteral("(function (tag) {\n") + Functions() +
                         QStringLiteral(
                             "var s = getSelection(); if (!s || !s.rangeCount) return false;"
                             "var r = s.getRangeAt(0), p = r.commonAncestorContainer;"
                             "if (p && p.nodeType !== 1) p = p.parentElement;"
                             "if (!p || !p.parentNode) return false;"
                             // A paragraph or heading changes kind as a whole.
                             "if (/^(P|H[1-6])$/.test(p.tagName)) {"
                             "  if (p === document.body) return false;"
                             "  p.outerHTML = '<' + tag + '>' + p.innerHTML + '</' + tag + '>'; return true;"
                             "}"
                             "var text = rangeHtml(r);"
                             "if (text === '') {"
                             "  if (p.innerHTML === '') return true;"
                             "  p.innerHTML = '<' + tag + '>' + p.innerHTML + '</' + tag + '>'; return true;"
                             "}"
                             "var n = document.createElement(tag);"
                             "n.appendChild(r.extractContents()); r.insertNode(n);"
                             "return true; })(") +
                         EditElements::Literal(tag) + u')';
    return IsTrue(EditWorld::Run(page, code));
}

bool ApplyStyleClass(QWebEnginePage* page, int element, const QString& selector)
{
    if (!element || selector.startsWith(u'#')) return false;
    const qsizetype dot = selector.indexOf(u'.');
    const QString tagPart = dot < 0 ? selector : selector.left(dot);
    const QString classPart = dot < 0 ? QString() : selector.mid(dot + 1);
    // The class goes in as an attribute value and the tag as an element's
    // name, never as markup: a sheet's selector cannot add anything else.
    const QString code =
        QStringLiteral("(function (el, tagPart, cls) {\n") + Functions() +
        QStringLiteral(
            "if (!el || !el.isConnected) return false;"
            "if (tagPart && !/^[A-Za-z][A-Za-z0-9]*$/.test(tagPart)) return false;"
            "var none = !tagPart && !cls;"
            "function made() {"
            "  var n = document.createElement(tagPart || 'SPAN'); if (cls) n.setAttribute('class', cls); return n;"
            "}"
            "function fixed(e) { return e === document.body || e === document.documentElement; }"
            "var s = getSelection(), r = s && s.rangeCount ? s.getRangeAt(0) : null;"
            "var html = r ? rangeHtml(r) : null;"
            "if (html === null || html !== '') {"
            "  if (none) {"
            "    el.removeAttribute('class');"
            "    if (el.tagName === 'SPAN' && el.parentNode) {"
            "      while (el.firstChild) el.parentNode.insertBefore(el.firstChild, el);"
            "      el.parentNode.removeChild(el);"
            "    }"
            "    return true;"
            "  }"
            "  if (!r) return false;"
            "  var n = made(); n.appendChild(r.extractContents()); r.insertNode(n);"
            "  r.selectNodeContents(n); s.removeAllRanges(); s.addRange(r);"
            "  return true;"
            "}"
            "if (none) { el.removeAttribute('class'); return true; }"
            "if (tagPart) {"
            "  for (var e = el, k = 0; e && k < 2; e = e.parentElement, ++k) {"
            "    if (e.tagName !== tagPart.toUpperCase() || fixed(e)) continue;"
            "    if (cls) e.setAttribute('class', cls); else e.removeAttribute('class');"
            "    return true;"
            "  }"
            "}"
            "if (fixed(el) || !el.parentNode) return false;"
            "var w = made(); w.innerHTML = el.innerHTML; el.parentNode.replaceChild(w, el);"
            "return true; })(") +
        EditWorld::HandleTable() + u'[' + QString::number(element) + QStringLiteral("] || null,") +
        EditElements::Literal(tagPart) + u',' + EditElements::Literal(classPart) + u')';
    return IsTrue(EditWorld::Run(page, code));
}
}  // namespace EditFormats
