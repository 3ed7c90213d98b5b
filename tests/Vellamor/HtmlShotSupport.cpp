#include "tests/Vellamor/HtmlShotSupport.h"
#include "Vellamor/controls/THTML.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/web/PageScheme.h"
#include <QPalette>
#include <unistd.h>
#include <sanitizer/asan_interface.h>

// Chromium's browser side frees some of its objects through a base of
// another size, which AddressSanitizer would stop at (as in the page tests).
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace Shot {

void PrepareWebEngine()
{
    // The engine's sandbox does not run as root (the screenshot runs do).
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    WebBridgeEarlyInit();
}

FieldView::FieldView(const QString& title, const QRect& geometry)
{
    setWindowTitle(title);
    setGeometry(geometry);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(CTControl::kBackColour));
    setPalette(p);
    normal.setPixelSize(13);
    bold.setPixelSize(13);
    bold.setBold(true);
}

FieldView::~FieldView() { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }

XmlElement HtmlRecord(const QString& description, const QString& value)
{
    XmlElement record;
    record.Set(QStringLiteral("type"), QStringLiteral("7"));
    record.Set(QStringLiteral("code"), QStringLiteral("body"));
    record.Set(QStringLiteral("description"), description);
    record.Set(QStringLiteral("value"), value);
    record.Set(QStringLiteral("width"), QStringLiteral("100"));
    record.Set(QStringLiteral("height"), QStringLiteral("300"));
    return record;
}

CTHTML* MakeHtmlField(FieldView& view, const XmlElement& record, const QRect& geometry)
{
    auto* field = new CTHTML;
    field->SetFonts(&view.normal, &view.bold);
    if (field->Create(&record, 0, &view) != 1) {
        delete field;
        return nullptr;
    }
    field->setGeometry(geometry);
    return field;
}

bool ShowLoaded(FieldView& view, CTHTML* field, bool activate)
{
    view.show();
    field->show();
    if (activate) view.activateWindow();
    return field->WaitLoaded();
}

}  // namespace Shot
