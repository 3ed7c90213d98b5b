#pragma once
// How the HTML field's page shows what the stored HTML cannot: the named
// anchors' picture. The stored inline style of an anchor names a picture the
// page cannot reach and sizes without units, which a standards-mode page
// ignores; the page's own style block gives the look instead.
#include <QString>

namespace HtmlFieldLook {
// CSS rules for the page's style block: an 18 x 18 anchor picture with
// 20 pixels of space on the left of every named anchor.
QString AnchorRules();
// The picture as a data: address (the page reaches no other).
QString AnchorPicture();
}  // namespace HtmlFieldLook
