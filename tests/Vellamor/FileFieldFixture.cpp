#include "tests/Vellamor/FileFieldFixture.h"
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <random>

namespace FileFieldTest {
QImage Photograph(int w, int h, unsigned seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int r = std::clamp(x * 255 / std::max(1, w) + noise(random), 0, 255);
            const int g = std::clamp(y * 255 / std::max(1, h) + noise(random), 0, 255);
            const int b = std::clamp(128 + noise(random), 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

QImage Drawing(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(w / 8, h / 8, w / 3, h / 3), QColor(200, 30, 30));
    p.fillRect(QRect(w / 2, h / 2, w / 3, h / 4), QColor(30, 30, 200));
    return image;
}

QSize DecodedSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    return image.isNull() ? QSize() : image.size();
}
}  // namespace FileFieldTest

void FileFieldTestBase::SetUp()
{
    ASSERT_TRUE(folder.isValid());
    m_previous = ModalSeam::SetResponder([this](ModalRequest& r) {
        auto* dlg = qobject_cast<ResizeImageDlg*>(r.dialog);
        if (!dlg) return int(IDCANCEL);
        ++dialogRuns;
        if (onDialog) onDialog(*dlg);
        return dialogAnswer;
    });
}

void FileFieldTestBase::TearDown() { ModalSeam::SetResponder(m_previous); }

QString FileFieldTestBase::WritePicture(const QString& name, const QImage& image)
{
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

QString FileFieldTestBase::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

CTFileBox* FileFieldTestBase::MakeField(const QString& imageX, const QString& imageY, const QString& value)
{
    XmlElement r = Record({{"type", QStringLiteral("5")},
                           {"code", QStringLiteral("picture")},
                           {"description", QStringLiteral("Picture")},
                           {"value", value},
                           {"x", QStringLiteral("0")},
                           {"y", QStringLiteral("0")},
                           {"width", QStringLiteral("100")},
                           {"height", QStringLiteral("40")}});
    XmlElement& extra = r.Child(QStringLiteral("extra"));
    extra.Add(QStringLiteral("image_x"), imageX);
    extra.Add(QStringLiteral("image_y"), imageY);
    return static_cast<CTFileBox*>(view.Add(new CTFileBox, &r));
}
