#pragma once
// Work on the selection of an edited page, in the page's application world
// (EditWorld): what the HTML field's formatting commands insert, replace and
// clean. Every function answers false (or nullopt) when the page holds no
// selection range or did not answer.
#include <QString>
#include <optional>

class QWebEnginePage;

namespace EditSelection {
// Whether the page has a selection range (a caret counts).
bool HasRange(QWebEnginePage* page);

// Replaces the selection by html through the editor's own insertion, so the
// change is one step of the page's undo history.
bool InsertHtml(QWebEnginePage* page, const QString& html);

// text as HTML that shows exactly that text: markup characters escaped, line
// breaks (CR LF, CR, LF) as <br>, runs of spaces kept with no-break spaces.
QString TextAsHtml(const QString& text);
// Replaces the selection by text, as text (never read as markup).
bool InsertText(QWebEnginePage* page, const QString& text);

// Clearing the formatting of the selection takes two steps, with the
// program's filter between them.
//
// TakeForClearing keeps the selection's range and its parent element (the
// element that holds the whole range) in the page and answers the range's
// HTML. A range that spans the whole content of its parent stands for the
// parent itself: its HTML is the parent's outer HTML (the BODY's inner HTML,
// its tag being no part of a selection), so the element goes with its
// formatting instead of leaving an empty shell of it around the new text.
std::optional<QString> TakeForClearing(QWebEnginePage* page);
// ApplyCleared puts the cleaned text in. When it differs from the parent's
// HTML as the range saw it, it replaces the range. Otherwise there was
// nothing to clear: the BODY's content, or the parent (or the outermost of
// its ancestors below the BODY with exactly that outer HTML) is rewritten
// with the same text. False when nothing was taken.
bool ApplyCleared(QWebEnginePage* page, const QString& cleaned);
}  // namespace EditSelection
