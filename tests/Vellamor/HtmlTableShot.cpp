// Shows the HTML field for a reviewer with a table its commands made (a
// 3 x 3 table from the table button, a column added, two cells joined, one
// split) and, beside it, the table dialog open on that table, its texts in
// English from the module's own language file.
//   vellamor-htmltable-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/controls/TableProperties.h"
#include "Vellamor/html/EditWorld.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/XWin.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>
#include <QXmlStreamReader>
#include <cstdio>
#include <unistd.h>

extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace {
class FieldView : public QWidget, public CTControlHost {
public:
    ~FieldView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    TabBounds GetTabBounds(int) override { return {}; }
    QString GetHost() const override { return QStringLiteral("127.0.0.1:1"); }
};

// "System" with the English texts of the module's language file.
struct System : ListenCom {
    System() : ListenCom(QStringLiteral("System")) {}
    bool Load(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return false;
        QXmlStreamReader xml(QString::fromUtf16(reinterpret_cast<const char16_t*>(file.readAll().constData() + 2),
                                                (file.size() - 2) / 2));
        bool english = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"en")
                english = true;
            else if (xml.isEndElement() && xml.name() == u"en")
                english = false;
            else if (english && xml.isStartElement() && xml.name() != u"Vellamor") {
                const QString key = xml.name().toString();
                texts.insert(key, xml.readElementText());
            }
        }
        return !texts.isEmpty();
    }
    QString Text(const QString& key) const { return texts.value(key, key); }
    void TranslateTree(QWidget* w) const
    {
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i) combo->setItemText(i, Text(combo->itemText(i)));
        else
            XWin::SetText(w, Text(XWin::Text(w)));
        for (QWidget* child : XWin::Children(w)) TranslateTree(child);
    }
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        if (in->Is(u"Translate")) Bus::SetPayloadText(*in, Text(Bus::PayloadText(*in)));
        if (in->Is(u"TranslateDialog")) TranslateTree(static_cast<QWidget*>(in->payload));
        return 1;
    }
    QHash<QString, QString> texts;
};

void Spin(QApplication& app, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        app.processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

// A handle of the n'th cell of the page.
int Cell(CTHTML* field, int n)
{
    return field->Browser()
        ->Run(QStringLiteral("(function () { var c = document.querySelectorAll('td')[%1], h = %2;"
                             " var i = h.indexOf(c); if (i < 0) { h.push(c); i = h.length - 1; } return i; })()")
                  .arg(n)
                  .arg(EditWorld::HandleTable()))
        .value_or(QVariant())
        .toInt();
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <ready file> <quit file>\n", argv[0]);
        return 2;
    }
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);
    System system;
    if (!system.Load(QStringLiteral(VELLAMOR_SOURCE_DIR "/Vellamor/Vellamor.lang"))) return 1;
    HostBus::BusRegister(u"System", &system);

    FieldView window;
    window.setWindowTitle(QStringLiteral("HTML field"));
    window.setGeometry(10, 10, 620, 540);
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, XColorDialog::ToQColor(CTControl::kBackColour));
    window.setPalette(p);

    XmlElement record;
    record.Set(QStringLiteral("type"), QStringLiteral("7"));
    record.Set(QStringLiteral("code"), QStringLiteral("body"));
    record.Set(QStringLiteral("description"), QStringLiteral("Report"));
    record.Set(QStringLiteral("value"), QStringLiteral("<p>Sales by quarter, laid out with the table commands:</p>"
                                                       "<p>The end.</p>"));
    record.Set(QStringLiteral("width"), QStringLiteral("100"));
    record.Set(QStringLiteral("height"), QStringLiteral("300"));
    auto* field = new CTHTML;
    QFont normal, bold;
    normal.setPixelSize(13);
    bold.setPixelSize(13);
    bold.setBold(true);
    field->SetFonts(&normal, &bold);
    if (field->Create(&record, 0, &window) != 1) return 1;
    field->setGeometry(10, 10, 600, 520);
    window.show();
    field->show();
    window.activateWindow();
    if (!field->WaitLoaded()) return 1;

    // A 3 x 3 table from the table button, with a caption, at the end of the first paragraph.
    field->Browser()->Run(
        QStringLiteral("(function () { var p = document.querySelector('p'), r = document.createRange();"
                       " r.selectNodeContents(p); r.collapse(false);"
                       " getSelection().removeAllRanges(); getSelection().addRange(r); })()"));
    ModalSeam::SetResponder(ModalSeam::Pressing(IDOK, [](QDialog* d) {
        ModalSeam::SetControlText(d, CTableProperties::kRowsId, QStringLiteral("3"));
        ModalSeam::SetControlText(d, CTableProperties::kColumnsId, QStringLiteral("3"));
        ModalSeam::SetControlText(d, CTableProperties::kCaptionId, QStringLiteral("Sales 2026 <draft>"));
        ModalSeam::SetControlText(d, CTableProperties::kPaddingId, QStringLiteral("4"));
    }));
    field->OnCommand(CTHTML::kInsertTable, 0, nullptr);
    ModalSeam::SetResponder({});
    field->Browser()->Run(
        QStringLiteral("(function () { var t = ['Quarter', 'North', 'South', 'Q1', '120', '80', 'Q2', '135', '95'];"
                       " document.querySelectorAll('td').forEach(function (c, i) { c.textContent = t[i]; }); })()"));
    // A column right of "North"; its new cell below joined with "120"; a
    // row below "Q2"; "South" split, the cells under it widened.
    field->InsertColumn(Cell(field, 1), false);
    field->Browser()->Run(
        QStringLiteral("(function () { var c = document.querySelectorAll('tr')[0].cells[2];"
                       " c.textContent = 'West'; })()"));
    field->JoinCellLeft(Cell(field, 6));
    field->InsertRowBelow(Cell(field, 7));
    field->SplitCell(Cell(field, 3));
    Spin(app, 500);

    // The table dialog, open on that table.
    XmlElement values;
    const int table = field->Browser()
                          ->Run(QStringLiteral("(function () { var h = %1; h.push(document.querySelector('table'));"
                                               " return h.length - 1; })()")
                                    .arg(EditWorld::HandleTable()))
                          .value_or(QVariant())
                          .toInt();
    if (!field->ReadTableProperties(table, values)) return 1;
    CTableProperties dialog;
    dialog.newTable = false;
    dialog.rows = values.Value(QStringLiteral("rows"));
    dialog.columns = values.Value(QStringLiteral("columns"));
    dialog.width = values.Value(QStringLiteral("width"));
    dialog.caption = values.Value(QStringLiteral("caption"));
    dialog.border = values.Value(QStringLiteral("border"));
    dialog.cellPadding = values.Value(QStringLiteral("cellpadding"));
    dialog.align = 0;
    dialog.Create();
    dialog.move(650, 60);
    dialog.show();
    field->Browser()->Run(QStringLiteral("getSelection().removeAllRanges(), 1"));
    Spin(app, 1500);

    QFile ready(QString::fromLocal8Bit(argv[1]));
    if (!ready.open(QIODevice::WriteOnly)) return 1;
    ready.close();
    const QString quit = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(quit) && t.elapsed() < 30000) {
        app.processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    HostBus::BusClearTables();
    return 0;
}
