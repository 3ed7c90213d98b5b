#pragma once
// What the HTML field's context menu needs to know of the element under the
// pointer, read in one call in the page's application world (EditWorld).
#include <QString>

class QWebEnginePage;

namespace EditTarget {
struct Facts {
    int element = 0;          // the element's handle; 0: none (nothing else is read then)
    QString tag;              // upper case, as the DOM names HTML elements
    int ins = 0;              // the nearest INS at or above the element (a handle), 0 when none
    bool xmlBlock = false;    // a DIV with a non-empty "xml" attribute
    bool hasHref = false;     // a non-empty "href" attribute
    bool cell = false;        // a TD inside a TR
    bool firstInRow = false;  // a cell that is the first of its row
};

// The facts of element; an unknown handle (or a page that does not answer)
// gives the facts of no element.
Facts Read(QWebEnginePage* page, int element);
}  // namespace EditTarget
