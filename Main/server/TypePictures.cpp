#include "Main/server/TypePictures.h"
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPolygonF>

namespace {
// Both drawings are made on a 16 x 16 grid and scaled to the size asked for.
void DrawFolder(QPainter& p)
{
    const QPolygonF back({{1, 3}, {6, 3}, {7.5, 4.5}, {15, 4.5}, {15, 13.5}, {1, 13.5}});
    p.setPen(QPen(QColor(120, 84, 22), 0.7));
    p.setBrush(QColor(206, 150, 42));
    p.drawPolygon(back);
    p.setBrush(QColor(246, 204, 92));
    p.drawRect(QRectF(1, 6.5, 14, 7));
}

void DrawDocument(QPainter& p)
{
    const QPolygonF page({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}});
    p.setPen(QPen(QColor(110, 116, 128), 0.7));
    p.setBrush(QColor(252, 252, 252));
    p.drawPolygon(page);
    p.setBrush(QColor(214, 218, 226));
    p.drawPolygon(QPolygonF({{10, 1}, {10, 4}, {13, 4}}));
    p.setPen(QPen(QColor(96, 122, 168), 0.8));
    for (double y : {6.5, 8.5, 10.5, 12.5}) p.drawLine(QPointF(5, y), QPointF(11, y));
}

QString Base64Of(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) return QString();
    return QString::fromLatin1(bytes.toBase64());
}
}  // namespace

QImage Main::DrawBuiltInTypePicture(int type, int size)
{
    QImage picture(size, size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    if (type == 0)
        DrawFolder(p);
    else
        DrawDocument(p);
    return picture;
}

QString Main::BuiltInTypePictureText(int type, const QString& sizeName)
{
    if (sizeName == QLatin1String("image48x48")) return Base64Of(Main::DrawBuiltInTypePicture(type, 48), "ico");
    if (sizeName == QLatin1String("image16x16")) return Base64Of(Main::DrawBuiltInTypePicture(type, 16), "png");
    return QString();
}
