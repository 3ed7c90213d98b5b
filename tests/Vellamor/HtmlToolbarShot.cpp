// Shows the HTML field for a reviewer after its toolbar made a word bold,
// two paragraphs a bulleted list and a phrase red (the colour dialog answered
// by the modal seam).
//   vellamor-htmltoolbar-shot <ready file> <quit file>
// Touches the ready file once the page is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "bus/BusGlue.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <unistd.h>

// Chromium's browser side frees some of its objects through a base of
// another size, which AddressSanitizer would stop at (as in the page tests).
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace {
class FieldView : public QWidget, public CTControlHost {
public:
    ~FieldView() override { qDeleteAll(findChildren<CTControl*>(Qt::FindDirectChildrenOnly)); }
    TabBounds GetTabBounds(int) override { return {}; }
    QString GetHost() const override { return QStringLiteral("127.0.0.1:1"); }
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

// Selects from the start of the text holding first to the end of the text holding last.
QString Select(const QString& first, const QString& last)
{
    return QStringLiteral(
               "(function () {"
               "  function find(t) { var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
               "    while ((n = w.nextNode()) && n.data.indexOf(t) < 0) {} return n; }"
               "  var a = find('%1'), b = find('%2'); if (!a || !b) return false;"
               "  var r = document.createRange();"
               "  r.setStart(a, a.data.indexOf('%1')); r.setEnd(b, b.data.indexOf('%2') + '%2'.length);"
               "  var s = getSelection(); s.removeAllRanges(); s.addRange(r); return true;"
               "})()")
        .arg(first, last);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <ready file> <quit file>\n", argv[0]);
        return 2;
    }
    // The engine's sandbox does not run as root (the screenshot runs do).
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    WebBridgeEarlyInit();
    QApplication app(argc, argv);
    SetPointers(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                HostBus::BusReleaseHandle);

    FieldView window;
    window.setWindowTitle(QStringLiteral("HTML field"));
    window.setGeometry(10, 10, 700, 470);
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, XColorDialog::ToQColor(CTControl::kBackColour));
    window.setPalette(p);

    XmlElement record;
    record.Set(QStringLiteral("type"), QStringLiteral("7"));
    record.Set(QStringLiteral("code"), QStringLiteral("body"));
    record.Set(QStringLiteral("description"), QStringLiteral("Article"));
    record.Set(QStringLiteral("value"),
               QStringLiteral("<p>The toolbar made these words bold, the next two lines a list and a phrase red.</p>"
                              "<p>First item</p><p>Second item</p><p>And here the text turns red for a while.</p>"));
    record.Set(QStringLiteral("width"), QStringLiteral("100"));
    record.Set(QStringLiteral("height"), QStringLiteral("300"));
    auto* field = new CTHTML;
    QFont normal, bold;
    normal.setPixelSize(13);
    bold.setPixelSize(13);
    bold.setBold(true);
    field->SetFonts(&normal, &bold);
    if (field->Create(&record, 0, &window) != 1) return 1;
    field->setGeometry(10, 10, 680, 450);
    window.show();
    field->show();
    window.activateWindow();
    if (!field->WaitLoaded()) return 1;

    field->Browser()->Run(Select(QStringLiteral("these words"), QStringLiteral("these words")));
    field->OnCommand(8193, 0, nullptr);
    field->Browser()->Run(Select(QStringLiteral("First item"), QStringLiteral("Second item")));
    field->OnCommand(8273, 0, nullptr);
    ModalSeam::SetResponder([](ModalRequest& r) {
        if (auto* d = qobject_cast<XColorDialog*>(r.dialog)) d->setCurrentColor(QColor(255, 0, 0));
        return IDOK;
    });
    field->Browser()->Run(Select(QStringLiteral("text turns red"), QStringLiteral("text turns red")));
    field->OnCommand(CTHTML::kForeColor, 0, nullptr);
    ModalSeam::SetResponder({});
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
