/*
 * Gathers what is needed about one element in a single round trip: the script built here answers a
 * six-item array, and Read unpacks it by position into Facts, so the order in the script and the
 * indexes below must change together.
 */
#include "Vellamor/html/EditTarget.h"
#include "Vellamor/html/EditWorld.h"
#include <QVariantList>

namespace EditTarget {
Facts Read(QWebEnginePage* page, int element)
{
    if (element <= 0) return {};
    const QString body =
        QStringLiteral(
            "if (!el || el.nodeType !== 1) return null;"
            "var h = ") +
        EditWorld::HandleTable() +
        QStringLiteral(
            ";"
            "function keep(e) { var i = h.indexOf(e); if (i < 0) { h.push(e); i = h.length - 1; }"
            " return i; }"
            "var ins = 0;"
            "for (var e = el; e; e = e.parentElement) if (e.tagName === 'INS') { ins = keep(e); break; }"
            "var tag = String(el.tagName).toUpperCase();"
            "var xml = el.getAttribute('xml'), href = el.getAttribute('href');"
            "var row = el.parentElement;"
            "var cell = tag === 'TD' && !!row && row.tagName === 'TR';"
            "return [tag, ins, tag === 'DIV' && !!xml, !!href, cell, cell && el.cellIndex === 0];");
    const QVariantList found = EditWorld::RunOnElement(page, element, body).value_or(QVariant()).toList();
    // A null result, a timeout and an unknown handle all turn into an empty list above, so each
    // ends as Facts whose element is 0, not the handle asked for.
    if (found.size() != 6) return {};
    Facts facts;
    facts.element = element;
    facts.tag = found[0].toString();
    facts.ins = found[1].toInt();
    facts.xmlBlock = found[2].toBool();
    facts.hasHref = found[3].toBool();
    facts.cell = found[4].toBool();
    facts.firstInRow = found[5].toBool();
    return facts;
}
}  // namespace EditTarget
