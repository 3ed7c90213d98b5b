#pragma once
// The program's own code in an editor page. It runs in the page's
// application world (QWebEngineScript::ApplicationWorld): apart from the
// page's scripts, which can neither see nor replace what it defines, and
// even on a page whose own scripts are switched off. An element the program
// acts on is a handle, a number kept in that world; a new document (every
// page write) starts a new world, so handles live until the next write.
#include <QPointF>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QWebEnginePage;

namespace EditWorld {
// How long the program waits for its own code in a page.
inline constexpr int kWaitMs = 5000;

// Runs code in page's application world and waits at most waitMs (the event
// loop runs without user input): its value, nullopt when none came (no page,
// no answer in time). The page of a hidden view may answer only after seconds.
std::optional<QVariant> Run(QWebEnginePage* page, const QString& code, int waitMs = kWaitMs);

// Runs code in page's application world without waiting: answer gets its
// value when the page replies, on the GUI thread (never once the page is gone).
// For questions whose answer only updates what is shown: nothing waits, so
// nothing else waits behind it either.
void Ask(QWebEnginePage* page, const QString& code, std::function<void(const QVariant&)> answer);

// The BODY's inner HTML; nullopt when the document has no BODY or did not answer.
std::optional<QString> BodyHtml(QWebEnginePage* page);

// The script expression of the current document's handle table (index =
// handle, slot 0 unused), for code that hands out handles of its own.
QString HandleTable();

struct Element {
    int handle = 0;  // 0: no element
    QString tag;     // upper case, as the DOM names HTML elements
};
// The element at a point of the page's viewport in CSS pixels, kept as a
// handle (the same element keeps its handle).
Element ElementAt(QWebEnginePage* page, QPointF point);
// Runs body, a function body that finds the element of handle as `el` (null
// when the handle is unknown in the current document); its return value.
std::optional<QVariant> RunOnElement(QWebEnginePage* page, int handle, const QString& body, int waitMs = kWaitMs);
}  // namespace EditWorld
