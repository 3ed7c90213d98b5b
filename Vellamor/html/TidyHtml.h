#pragma once
// The HTML field's cleaning step on HTML Tidy: browser HTML in, well-formed
// body content out.
#include <QString>

namespace HtmlCleanup {

// Tidies `text` into body-only content, as XHTML when `asXml`. Never fails:
// when Tidy reports errors in the input, when the input nests deeper than
// Tidy can safely follow, or anything else goes wrong, the input comes back. The result is trimmed of ASCII white space at both ends.
QString TidyHtml(const QString& text, bool asXml);

// The HTML field's "asXml" property as a flag: absent or empty means XHTML;
// otherwise the leading decimal number of the text, where 0 (or no number)
// means plain HTML.
bool XmlOutputFlag(const QString& asXml);

}  // namespace HtmlCleanup
