#pragma once
// Paragraph formats and style classes of an edited page, in the program's
// world (EditWorld): the element the selection stands on, turning a block
// into a paragraph or a heading, and giving the selection or an element a
// class of the page's style sheet.
#include <QString>
#include <functional>
#include <optional>

class QWebEnginePage;

namespace EditFormats {
struct Current {
    int element = 0;        // a handle (EditWorld)
    QString tag;            // upper case, as the page names HTML elements
    QString className;      // the class attribute as written; empty without one
    bool hasRange = false;  // false: an object (a picture, a table, ...) is selected as a whole
};
// The element under the selection: an object selected as a whole (without a
// text range), else the element holding the whole range; nullopt without a
// selection.
std::optional<Current> CurrentElement(QWebEnginePage* page);
// The same, asked without waiting (EditWorld::Ask).
void AskCurrentElement(QWebEnginePage* page, std::function<void(const std::optional<Current>&)> answer);

// Turns the selection's block into tag ("P", "H1" ... "H6"): a paragraph or
// heading holding the selection becomes one of tag with the same content
// (its attributes dropped); inside anything else the selected HTML is
// wrapped in a new tag element, or without a selection the element's whole
// content is. False without a selection or for an unknown tag.
bool ApplyFormat(QWebEnginePage* page, const QString& tag);

// Gives a style sheet's selector ("TAG.class", ".class" or "TAG"; empty:
// no class) to the selection or to element (a handle, the selection's
// element): a selection is wrapped in a new element of the tag (SPAN without
// one) with that class; with only a caret, element or its parent of the
// selector's tag gets the class, else element is replaced by such a new
// element holding its content. An empty selector removes the class, and a
// selection's SPAN is unwrapped. "#" selectors, tags that are no plain
// names, and the document's BODY and HTML elements are never changed.
// False when nothing changed.
bool ApplyStyleClass(QWebEnginePage* page, int element, const QString& selector);
}  // namespace EditFormats
