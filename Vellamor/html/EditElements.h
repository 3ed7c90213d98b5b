#pragma once
// Elements of an edited page as handles (EditWorld): the element the
// selection stands on, ancestors by tag name, attributes, outer HTML, and
// the page's named anchors. A handle of 0 is no element; every function
// answers "nothing" (0, empty, false) for it or when the page does not
// answer.
#include <QString>
#include <QStringList>
#include <optional>

class QWebEnginePage;

namespace EditElements {
// The element the selection stands on: an element selected as a whole (an
// image picked as an object), else the element that holds the whole range;
// 0 without a selection.
int SelectionElement(QWebEnginePage* page);
// start, or its nearest ancestor, whose tag name equals tag (upper case, as
// the page names HTML elements); with start 0 from the selection's element.
int FindParent(QWebEnginePage* page, int start, const QString& tag);

// An attribute's value as written; empty when it is missing.
QString Attribute(QWebEnginePage* page, int element, const QString& name);
bool HasAttribute(QWebEnginePage* page, int element, const QString& name);
bool SetAttribute(QWebEnginePage* page, int element, const QString& name, const QString& value);
bool RemoveAttribute(QWebEnginePage* page, int element, const QString& name);
QString OuterHtml(QWebEnginePage* page, int element);
// The element replaced by its own content (a link removed, its text kept).
bool Unwrap(QWebEnginePage* page, int element);

// The names of the document's named anchors, in document order.
QStringList AnchorNames(QWebEnginePage* page);
// The selection's HTML; nullopt without a selection range.
std::optional<QString> SelectionHtml(QWebEnginePage* page);
// Puts html in place of the selection through the editor's insertion (one
// step of the page's undo history). The editor rewrites what it inserts
// (style attributes become its own, inline elements without content are
// dropped): exact, html (one element) goes in as a node, as written.
// False without a selection range.
bool ReplaceSelection(QWebEnginePage* page, const QString& html, bool exact = false);

// A text as a script literal.
QString Literal(const QString& text);
}  // namespace EditElements
