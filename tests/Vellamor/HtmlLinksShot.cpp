// Shows the HTML field for a reviewer with a named anchor (its picture on
// the left), links and a picture, and the link dialog open over it on an
// in-page link.
//   vellamor-htmllinks-shot <ready file> <quit file>
// Touches the ready file once everything is painted and ends when the quit
// file appears (or after 30 s). Run under a virtual X server (screenshot.sh).
#include "tests/Vellamor/HtmlShotSupport.h"
#include "tests/Vellamor/ShotSupport.h"
#include "QUOR/HostBus.h"
#include "Vellamor/controls/THTML.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/html/HtmlEditUrl.h"
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {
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
    if (!Shot::ArgumentsGiven(argc, argv)) return 2;
    Shot::PrepareWebEngine();
    QApplication app(argc, argv);
    Shot::JoinHostBus();

    Shot::FieldView window(QStringLiteral("HTML field"), QRect(10, 10, 700, 470));

    const XmlElement record = Shot::HtmlRecord(
        QStringLiteral("Article"),
        QStringLiteral("<p><a name=\"top\">Top of the article</a></p>"
                       "<p>A named anchor shows its mark on the left; an empty one only the mark: "
                       "<a name=\"empty\"></a> (here).</p>"
                       "<p>Links: <a href=\"/doc/1.html\">a page of the server</a>, "
                       "<a href=\"mailto:a@b.c\">a mail</a> and <a id=\"back\" href=\"#top\">back to the "
                       "top</a>.</p><p>A picture: <img src=\"") +
            Picture() + QStringLiteral("\" alt=\"landscape\" width=\"48\" height=\"32\"></p>"));
    CTHTML* field = Shot::MakeHtmlField(window, record, QRect(10, 10, 680, 450));
    if (!field) return 1;
    if (!Shot::ShowLoaded(window, field, false)) return 1;
    Shot::Spin(800);

    // The link dialog on the in-page link, as the field fills it.
    CHTMLEditUrl dialog(&window);
    dialog.link = QStringLiteral("#top");
    dialog.anchorNames = {QStringLiteral("top"), QStringLiteral("empty")};
    if (!dialog.Create(&window)) return 1;
    dialog.move(window.geometry().left() + 300, window.geometry().top() + 250);
    dialog.show();
    Shot::Spin(1500);

    if (!Shot::MarkReady(argv[1])) return 1;
    Shot::RunUntilQuit(argv[2], 30000);
    dialog.DestroyWindow();
    HostBus::BusClearTables();
    return 0;
}
