#pragma once
// The scripts a connection window sends when it opens, as the server must
// receive them, byte for byte: the client's tests check that it sends exactly
// these, the fake server's tests that it answers them.

inline constexpr const char* kDocumentTypesScript =
    "<root><foreach name=x path='settings.types.*'><row>"
    "<_id><foreach[x].'_id'.xmlescape></_id>"
    "<_name><foreach[x].'_name'.xmlescape></_name>"
    "<_image><foreach[x].'_image'.xmlescape></_image>"
    "<_subtypes><foreach[x].'_subtypes'.xmlescape></_subtypes>"
    "<_default_subtype><foreach[x].'_default_subtype'.xmlescape></_default_subtype>"
    "<_links><foreach[x].'_links'.xmlescape></_links>"
    "<_plugin><foreach[x].'_plugin'.xmlescape></_plugin>"
    "</row></foreach></root>";

inline constexpr const char* kTypeImagesScript =
    "<root><foreach name=x path='settings.*' where='_path like \"settings.images.%\"'><row><id><foreach[x]._id></id>"
    "<name><foreach[x]._name.xmlescape></name>"
    "<image48x48><foreach[x].image48x48.xmlescape></image48x48>"
    "<image16x16><foreach[x].image16x16.xmlescape></image16x16>"
    "</row></foreach></root>";

inline constexpr const char* kMediaBlocksScript =
    "<root><foreach name=x path='settings.mediablocks.*'><row>"
    "<_id><foreach[x].'_id'.xmlescape></_id>"
    "<_name><foreach[x].'_name'.xmlescape></_name>"
    "<_image><foreach[x].'_image'.xmlescape></_image>"
    "<_ctpl_id><foreach[x].'_ctpl_id'.xmlescape></_ctpl_id>"
    "<inline><foreach[x].'inline'.xmlescape></inline>"
    "<inline_element><foreach[x].'inline_element'.xmlescape></inline_element>"
    "<css><foreach[x].'css'.xmlescape></css>"
    "<image_base64><foreach[x]._image->image48x48.xmlescape></image_base64>"
    "</row></foreach></root>";
