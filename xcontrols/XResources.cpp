#include "xcontrols/XResources.h"
#include <QBitmap>
#include <QFile>
#include <QImage>

namespace XResources {
namespace {
QPixmap Load(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(u"..")) return QPixmap();
    for (const char* ext : {".png", ".bmp", ""}) {
        const QString path = QStringLiteral(":/%1/%2%3").arg(folder, name, QLatin1String(ext));
        if (QFile::exists(path)) {
            QPixmap p(path);
            if (!p.isNull()) return p;
        }
    }
    return QPixmap();
}
}  // namespace

QPixmap Bitmap(const QString& name) { return Load(QStringLiteral("bitmaps"), name); }

QPixmap Icon(const QString& name) { return Load(QStringLiteral("icons"), name); }

QPixmap WithTransparentColour(const QPixmap& picture, const QColor& colour)
{
    if (picture.isNull()) return picture;
    QImage img = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = colour.rgb() & 0xFFFFFFu;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == key) line[x] = 0;
    }
    return QPixmap::fromImage(img);
}
}  // namespace XResources
