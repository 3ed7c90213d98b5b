#pragma once
// Text filters of the HTML field. They rewrite an HTML fragment tag by tag,
// without building a tree, and copy the text between tags unchanged.
#include <QString>
#include <QStringList>

namespace HtmlCleanup {

// Cleans HTML pasted from office programs. With an empty list it removes the
// office tags (namespace tags such as "o:" and "v:", spans, fonts, headings,
// comments, XML declarations) and the style and class attributes, keeps the
// conditional-comment tags and shows the pictures meant for browsers without
// vector graphics. With a list it removes exactly the tags named in it (names
// compared case-sensitively) and touches no attribute.
QString CleanOfficeHtml(const QString& text, const QStringList& tags = {});

// Clear formatting: keeps only paragraph and line-break tags, without
// attributes.
QString StripFormatting(const QString& text);

// Makes foreign HTML safe to store: drops script elements with their
// content, comments, attributes named "on…" and address attributes (href,
// src, …) whose scheme is "javascript:" or "vbscript:". Tags are read the way
// a browser reads them, so nothing a browser would run can hide inside what
// this filter takes for text or an attribute value.
QString FilterPastedHtml(const QString& text);

}  // namespace HtmlCleanup
