/*
 * Runs scripts in the page's application world, where a window property holds the elements already
 * given a handle. ElementAt adds to that table and RunOnElement looks elements up in it; both go
 * through Run, which waits for the value, while Ask returns at once and leaves the value to its
 * callback.
 */
#include "Vellamor/html/EditWorld.h"
#include "xcontrols/web/BridgePage.h"
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <cmath>

namespace EditWorld {
namespace {
// The handle table of the current document: index = handle, slot 0 unused.
const QString kHandles = QStringLiteral("(window.quorHandles || (window.quorHandles = [null]))");
}  // namespace

QString HandleTable() { return kHandles; }

std::optional<QVariant> Run(QWebEnginePage* page, const QString& code, int waitMs)
{
    if (!page) return std::nullopt;
    return BridgePage::Evaluate(page, code, QWebEngineScript::ApplicationWorld, waitMs);
}

void Ask(QWebEnginePage* page, const QString& code, std::function<void(const QVariant&)> answer)
{
    if (!page) return;
    page->runJavaScript(code, QWebEngineScript::ApplicationWorld, std::move(answer));
}

std::optional<QString> BodyHtml(QWebEnginePage* page)
{
    const std::optional<QVariant> html = Run(page, QStringLiteral("document.body ? document.body.innerHTML : null"));
    // A document without a BODY answers null, which is no string; an empty BODY passes this test
    // and gives an empty string.
    if (!html || html->typeId() != QMetaType::QString) return std::nullopt;
    return html->toString();
}

Element ElementAt(QWebEnginePage* page, QPointF point)
{
    // NaN or infinity would be written into the script as a word instead of a number.
    if (!std::isfinite(point.x()) || !std::isfinite(point.y())) return {};
    const QString code = QStringLiteral(
                             "(function (x, y) {"
                             "  var e = document.elementFromPoint(x, y);"
                             "  if (!e) return null;"
                             "  var h = %1, i = h.indexOf(e);"
                             "  if (i < 0) { h.push(e); i = h.length - 1; }"
                             "  return [i, String(e.tagName)];"
                             "})(%2, %3)")
                             .arg(kHandles)
                             .arg(point.x(), 0, 'f', 2)
                             .arg(point.y(), 0, 'f', 2);
    const QVariantList found = Run(page, code).value_or(QVariant()).toList();
    if (found.size() != 2) return {};
    return {found[0].toInt(), found[1].toString()};
}

// With handle 3 the script ends in "[3] || null", so slot 0 or an index past the table's end
// reaches body as a null el, which body has to check.
std::optional<QVariant> RunOnElement(QWebEnginePage* page, int handle, const QString& body, int waitMs)
{
    // Put together, not through arg(): body may hold anything, "%1" too.
    const QString code = QStringLiteral("(function (el) {\n") + body + QStringLiteral("\n})(") + kHandles + u'[' +
                         QString::number(handle) + QStringLiteral("] || null)");
    return Run(page, code, waitMs);
}
}  // namespace EditWorld
