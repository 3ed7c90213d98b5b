#pragma once
// A grid template with one column of each type and two named filters: as
// the server answers it, and as it is written back unchanged.
#include <QString>

namespace GridFixture {

// Rows without "predef" are custom columns; the second filter and the
// filter script hold characters that travel escaped.
inline const QString kAnswered = QStringLiteral(
    "<root>"
    "<row><desc>Name</desc><data>&lt;#_name#&gt;</data><predef>_name</predef><type>text</type>"
    "<readonly>1</readonly><width>120</width><hint>the name</hint></row>"
    "<row><desc>Price</desc><data>&lt;#price#&gt;</data><type>number</type><fill>%.2f</fill>"
    "<readonly>0</readonly><width>80</width><text_color>#ff0000</text_color></row>"
    "<row><desc>Created</desc><data>&lt;#_create_time#&gt;</data><predef>_create_time</predef>"
    "<type>datetime</type><dateformat>%dd.%mm.%yy %hh:%ii</dateformat><width>110</width></row>"
    "<row><desc>Status</desc><data>&lt;#_status#&gt;</data><type>select</type><script>1:Draft\n2:Published</script>"
    "<text_color_background>#eeeeee</text_color_background><text_style>bold</text_style></row>"
    "<row><desc>Top</desc><data>&lt;#top#&gt;</data><type>checkbox</type><readonly>0</readonly></row>"
    "<row><desc>Picture</desc><data>&lt;# _image#&gt;</data><type>image</type><readonly>2</readonly></row>"
    "<filters><filter><name>Mine</name><data>_owner=1</data></filter>"
    "<filter><name>Drafts</name><data>_status=1 &amp;&amp; x&lt;2</data></filter></filters>"
    "<filter>&lt;b&gt;f&lt;/b&gt;</filter>"
    "</root>");

// The whole template as written under the name "Prices".
inline QString Written(int serverVersion)
{
    return QStringLiteral(
               "<root><header>"
               "<filters><filter><name>Mine</name><data>_owner=1</data></filter>"
               "<filter><name>Drafts</name><data>_status=1 &amp;&amp; x&lt;2</data></filter></filters>"
               "<filter>&lt;b&gt;f&lt;/b&gt;</filter>"
               "<row><name>c0</name><data>&lt;#_name#&gt;</data><desc>Name</desc><predef>_name</predef>"
               "<type>text</type><fieldname>_name</fieldname><readonly>1</readonly><fill></fill>"
               "<hint>the name</hint><width>120</width><text_color></text_color>"
               "<text_color_background></text_color_background><text_style></text_style></row>"
               "<row><name>c1</name><data>&lt;#price#&gt;</data><desc>Price</desc><predef>custom</predef>"
               "<type>number</type><fieldname>price</fieldname><readonly>0</readonly><fill>%.2f</fill>"
               "<hint></hint><width>80</width><text_color>#ff0000</text_color>"
               "<text_color_background></text_color_background><text_style></text_style></row>"
               "<row><name>c2</name><data>&lt;#_create_time#&gt;</data><desc>Created</desc>"
               "<predef>_create_time</predef><type>datetime</type><fieldname>_create_time</fieldname>"
               "<readonly>1</readonly><dateformat>%dd.%mm.%yy %hh:%ii</dateformat><hint></hint><width>110</width>"
               "<text_color></text_color><text_color_background></text_color_background><text_style></text_style>"
               "</row>"
               "<row><name>c3</name><data>&lt;#_status#&gt;</data><desc>Status</desc><predef>custom</predef>"
               "<type>select</type><fieldname>_status</fieldname><readonly>1</readonly>"
               "<script>1:Draft\n2:Published</script><hint></hint><width></width><text_color></text_color>"
               "<text_color_background>#eeeeee</text_color_background><text_style>bold</text_style></row>"
               "<row><name>c4</name><data>&lt;#top#&gt;</data><desc>Top</desc><predef>custom</predef>"
               "<type>checkbox</type><fieldname>top</fieldname><readonly>0</readonly><fill></fill><hint></hint>"
               "<width></width><text_color></text_color><text_color_background></text_color_background>"
               "<text_style></text_style></row>"
               "<row><name>c5</name><data>&lt;# _image#&gt;</data><desc>Picture</desc><predef>custom</predef>"
               "<type>image</type><fieldname></fieldname><readonly>1</readonly><fill></fill><hint></hint>"
               "<width></width><text_color></text_color><text_color_background></text_color_background>"
               "<text_style></text_style></row>"
               "</header>"
               "<data><row>"
               "<c0 hint=\"the name\">&lt;#_name#&gt;</c0>"
               "<c1 color=\"#ff0000\">&lt;#price#&gt;</c1>"
               "<c2>&lt;#_create_time#&gt;</c2>"
               "<c3 bgcolor=\"#eeeeee\" style=\"bold\">&lt;#_status#&gt;</c3>"
               "<c4>&lt;#top#&gt;</c4>"
               "<c5>&lt;# _image#&gt;</c5>"
               "<_id>&lt;#_id#&gt;</_id><_type>&lt;#_type#&gt;</_type>") +
           (serverVersion >= 105 ? QStringLiteral("<_image>&lt;#_image#&gt;</_image>") : QString()) +
           QStringLiteral("</row></data><name>Prices</name></root>");
}

}  // namespace GridFixture
