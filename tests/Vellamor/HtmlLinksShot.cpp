// Shows the HTML field for a reviewer with a named anchor (its picture on
// the left), links and a picture, and the link dialog open over it on an
// in-page link.
//   vellamor-htmllinks-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "QUOR/HostBus.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/html/HtmlEditUrl.h"
#include "bus/BusGlue.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/web/PageScheme.h"
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThread>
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

void Spin(QApplication& app, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        app.processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

// A small picture as a data: address (the page reaches no other server here).
QString Picture()
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 180));
    QPainter p(&image);
    p.setBrush(QColor(250, 200, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(34, 10), 7, 7);
    p.setBrush(QColor(40, 110, 50));
    p.drawRect(0, 22, 48, 10);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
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

    FieldView window;
    window.setWindowTitle(QStringLiteral("HTML field"));
    window.setGeometry(10, 10, 700, 470);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, XColorDialog::ToQColor(CTControl::kBackColour));
    window.setPalette(pal);

    XmlElement record;
    record.Set(QStringLiteral("type"), QStringLiteral("7"));
    record.Set(QStringLiteral("code"), QStringLiteral("body"));
    record.Set(QStringLiteral("description"), QStringLiteral("Article"));
    record.Set(QStringLiteral("value"),
               QStringLiteral("<p><a name=\"top\">Top of the article</a></p>"
                              "<p>A named anchor shows its mark on the left; an empty one only the mark: "
                              "<a name=\"empty\"></a> (here).</p>"
                              "<p>Links: <a href=\"/doc/1.html\">a page of the server</a>, "
                              "<a href=\"mailto:a@b.c\">a mail</a> and <a id=\"back\" href=\"#top\">back to the "
                              "top</a>.</p><p>A picture: <img src=\"") +
                   Picture() + QStringLiteral("\" alt=\"landscape\" width=\"48\" height=\"32\"></p>"));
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
    if (!field->WaitLoaded()) return 1;
    Spin(app, 800);

    // The link dialog on the in-page link, as the field fills it.
    CHTMLEditUrl dialog(&window);
    dialog.link = QStringLiteral("#top");
    dialog.anchorNames = {QStringLiteral("top"), QStringLiteral("empty")};
    if (!dialog.Create(&window)) return 1;
    dialog.move(window.geometry().left() + 300, window.geometry().top() + 250);
    dialog.show();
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
    dialog.DestroyWindow();
    HostBus::BusClearTables();
    return 0;
}
