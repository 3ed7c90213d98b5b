#pragma once
// What the HTML field's picture programs share: the page engine started
// before the application, a view on the editor's grey to hold the field and
// the field itself made from a record.
#include "Vellamor/controls/ControlHost.h"
#include "xml/XmlElement.h"
#include <QFont>
#include <QRect>
#include <QWidget>

class CTHTML;

namespace Shot {
// Starts the page engine's side that must come before the QApplication.
void PrepareWebEngine();

// The editor's view as far as an HTML field needs one: no tabs, a host of
// its own, the fonts the field is made with.
class FieldView : public QWidget, public CTControlHost {
public:
    FieldView(const QString& title, const QRect& geometry);
    ~FieldView() override;
    QString GetHost() const override { return host; }

    QString host = QStringLiteral("127.0.0.1:1");
    QFont normal, bold;
};

// An HTML field's record ("body", 100 % wide, 300 high) with its text.
XmlElement HtmlRecord(const QString& description, const QString& value);
// The field made on view at geometry from record (which outlives it);
// nullptr when it does not start.
CTHTML* MakeHtmlField(FieldView& view, const XmlElement& record, const QRect& geometry);
// Shows view and field and waits for the page; false when it never loads.
bool ShowLoaded(FieldView& view, CTHTML* field, bool activate);
}  // namespace Shot
