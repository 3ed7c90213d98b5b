/*
 * Loads an image under size limits, lets the user pan and zoom it behind a fixed frame, and
 * encodes the scaled result. offsetX, offsetY and zoom tie the two coordinate systems together:
 * image pixel = (preview pixel - offset) * zoom. Input handlers change these three and then call
 * ClampView, which restores the rule that the image covers the frame; painting and GetScaledImage
 * read them. Load first, then call SetTargetSize, because the starting zoom is worked out from the
 * loaded image.
 */
#include "Vellamor/controls/ResizeImage.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Preview sizes are whole pixels; a quotient that lands a hair below a whole
// number (800 / (400 / 800.0)) must still count as that number, or the
// frame would end a pixel beyond the image.
int Span(int imagePixels, double zoom) { return int(imagePixels / zoom + 1e-7); }

// An alpha channel alone does not count: an image whose pixels are all opaque gives false and so
// may still become a JPEG. The conversion gives every source format the same pixel layout to test.
bool AnyTransparent(const QImage& image)
{
    if (!image.hasAlphaChannel()) return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255) return true;
    }
    return false;
}

QByteArray Write(const QImage& image, const char* format, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // A failed write may have left some bytes in out, so an empty array is returned instead;
    // Encode takes empty as failure.
    if (!writer.write(image)) return {};
    return out;
}

// An empty file gives an empty array, not nullopt, so LoadImage does not try the decoded name for
// it; decoding then fails.
std::optional<QByteArray> ReadCapped(const QString& path)
{
    const QFileInfo info(path);
    // Only a regular file: a device or a pipe has no end to read to.
    if (!info.isFile() || info.size() > ResizeImage::kMaxFileBytes) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The file may grow after its size was checked. Asking for one byte more than the limit shows
    // that without reading further.
    QByteArray bytes = file.read(ResizeImage::kMaxFileBytes + 1);
    if (bytes.size() > ResizeImage::kMaxFileBytes) return std::nullopt;
    return bytes;
}
}  // namespace

ResizeImage::ResizeImage(QWidget* parentWidget) : QWidget(parentWidget)
{
    setFocusPolicy(Qt::ClickFocus);
    // Qt then does not clear the background before painting, so paintEvent has to cover the whole
    // widget; it does so by drawing a filled buffer of the widget's size.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ResizeImage::~ResizeImage() = default;

void ResizeImage::Reset()
{
    m_bytes.clear();
    m_image = QImage();
    m_dimmed = QImage();
    m_centred = false;
    dimmedMade = 0;
}

bool ResizeImage::LoadImage(const QString& path)
{
    // Done before reading, so that a failed load leaves no earlier image behind.
    Reset();
    std::optional<QByteArray> bytes = ReadCapped(path);
    if (!bytes) {
        // The literal name goes first because a file may really be called "a%20b.png"; only when
        // that cannot be read is "a b.png" tried.
        const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
        if (decoded != path) bytes = ReadCapped(decoded);
    }
    if (!bytes) return false;
    return LoadImageBytes(*bytes);
}

bool ResizeImage::LoadImageBytes(const QByteArray& bytes)
{
    Reset();
    m_image = Decode(bytes);
    if (m_image.isNull()) return false;
    m_bytes = bytes;
    return true;
}

QImage ResizeImage::Decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize claimed = reader.size();
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (claimed.isValid() && qint64(claimed.width()) * claimed.height() > kMaxPixels) return {};
    QImage image = reader.read();
    // Checked again because a format may not tell its size in advance, and the decoded image may
    // differ from the claim.
    if (image.isNull() || qint64(image.width()) * image.height() > kMaxPixels) return {};
    return image;
}

bool ResizeImage::SetTargetSize(int w, int h)
{
    wantedWidth = w;
    wantedHeight = h;
    if (m_image.isNull()) return false;
    const int W = m_image.width();
    const int H = m_image.height();
    // A 0 matches any size in that direction, provided the other one is prescribed and equal. With
    // both 0 the next test returns false.
    if (((w == W || w == 0) && h == H) || (w == W && (h == H || h == 0))) return true;
    if (w == 0 || h == 0 || w >= W || h >= H) return false;
    const double zx = double(W) / w;
    const double zy = double(H) / h;
    // The larger ratio makes the image fit inside the frame, and ClampView then enlarges it until
    // it covers. For 4000 x 3000 and a wanted 800 x 800 the ratios are 5 and 3.75; zoom starts at
    // 5, showing 800 x 600, and ClampView lowers it to 3.75.
    zoom = zx > zy ? zx : zy;
    return false;
}

void ResizeImage::CenterFrame()
{
    const int cw = width();
    const int ch = height();
    // Right and bottom are derived from left and top, so the frame has exactly the wanted size
    // even when halving rounds: a preview 301 wide and a frame of 101 give left 100 and right 201.
    frame.left = cw / 2 - wantedWidth / 2;
    frame.top = ch / 2 - wantedHeight / 2;
    frame.right = frame.left + wantedWidth;
    frame.bottom = frame.top + wantedHeight;
    m_centred = true;
    ClampView();
}

// Pulls the image's left and top edges back to the frame, then its right and bottom ones. If that
// opens a gap at the left or top, the image is too small and the zoom is lowered. With W = 400,
// zoom 4 and a frame from 50 to 250, the image spans 100; offsetX goes to 150, past 50, so it
// returns to 50 and zoom becomes 400 / 200 = 2. A changed zoom alters both directions, hence the
// second pass.
void ResizeImage::ClampView()
{
    if (m_image.isNull() || frame.Width() <= 0 || frame.Height() <= 0 || !(zoom > 0.0)) return;
    const int W = m_image.width();
    const int H = m_image.height();
    for (int pass = 0; pass < 2; ++pass) {
        offsetX = std::min(offsetX, frame.left);
        offsetY = std::min(offsetY, frame.top);
        if (frame.right > offsetX + Span(W, zoom)) offsetX = frame.right - Span(W, zoom);
        if (frame.bottom > offsetY + Span(H, zoom)) offsetY = frame.bottom - Span(H, zoom);
        bool changed = false;
        // The image is narrower (lower) than the frame: show it larger.
        if (frame.left < offsetX) {
            offsetX = frame.left;
            zoom = double(W) / frame.Width();
            changed = true;
        }
        if (frame.top < offsetY) {
            offsetY = frame.top;
            // The width step may just have lowered the zoom; taking the smaller value keeps the
            // width covered.
            zoom = std::min(zoom, double(H) / frame.Height());
            changed = true;
        }
        if (!changed) break;
    }
    m_savedX = offsetX;
    m_savedY = offsetY;
}

// With the centre at 100, offsetX 0 and zoom 2, image column 200 lies under the centre. One step
// of 1.1 gives zoom 2.2 and offsetX = int(100 - 200 / 2.2) = 9, which puts column 200 back at
// about 100. ClampView may shift it afterwards to keep the frame covered.
void ResizeImage::ZoomAround(double factor, int times)
{
    if (m_image.isNull() || times <= 0) return;
    const int cx = width() / 2;
    const int cy = height() / 2;
    // The image point under the centre stays there.
    const int qx = int((cx - offsetX) * zoom);
    const int qy = int((cy - offsetY) * zoom);
    for (int i = 0; i < times; ++i) zoom *= factor;
    offsetX = int(cx - qx / zoom);
    offsetY = int(cy - qy / zoom);
    m_savedX = offsetX;
    m_savedY = offsetY;
    setUpdatesEnabled(false);
    ClampView();
    setUpdatesEnabled(true);
    update();
}

void ResizeImage::MoveBy(int dx, int dy)
{
    offsetX += dx;
    offsetY += dy;
    ClampView();
    update();
}

// ---------------------------------------------------------------- the result

QImage ResizeImage::Render(const QImage& image, const QRectF& source, const QSize& output)
{
    if (image.isNull() || output.isEmpty()) return {};
    // The small addition makes 2.9999999999 count as 3. Keeping left and top inside the image
    // leaves at least one pixel for the width and height clamps below.
    const int left = std::clamp(int(std::floor(source.left() + 1e-7)), 0, image.width() - 1);
    const int top = std::clamp(int(std::floor(source.top() + 1e-7)), 0, image.height() - 1);
    const int w = std::clamp(int(std::lround(source.width())), 1, image.width() - left);
    const int h = std::clamp(int(std::lround(source.height())), 1, image.height() - top);
    const QRect part(left, top, w, h);
    // Premultiplied colour keeps the hidden colour of transparent pixels from bleeding into their
    // neighbours when smooth scaling averages them.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage cut = part == image.rect() ? image : image.copy(part);
    // Area-averaging when reducing, bilinear when enlarging: no moiré on
    // photographs scaled far down.
    return cut.convertToFormat(format).scaled(output, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray ResizeImage::Encode(const QImage& image, QByteArray* format)
{
    if (image.isNull()) return {};
    // JPEG has no transparency: an image that uses it stays PNG.
    if (AnyTransparent(image)) {
        if (format) *format = "png";
        return Write(image, "png", -1);
    }
    QByteArray best = Write(image, "jpeg", kJpegQuality);
    QByteArray kind = "jpg";
    const QByteArray png = Write(image, "png", -1);
    // An empty array means that the encoder failed: an empty PNG cannot win by its size, and an
    // empty JPEG gives way to a PNG that worked.
    if (!png.isEmpty() && (best.isEmpty() || png.size() < best.size())) {
        best = png;
        kind = "png";
    }
    if (format) *format = best.isEmpty() ? QByteArray() : kind;
    return best;
}

// Works in two ways. With a dimension of 0, or with both bounds set, the whole image is scaled in
// proportion; otherwise the framed part is cut out and scaled to the frame's size.
QByteArray ResizeImage::GetScaledImage()
{
    if (m_image.isNull()) return {};
    const int W = m_image.width();
    const int H = m_image.height();
    int w = wantedWidth;
    int h = wantedHeight;
    QRectF source(0, 0, W, H);
    QSize output;
    if (w == 0 || h == 0 || (boundX && boundY)) {
        if (boundX && boundY) {
            // For 4000 x 3000 within 800 x 800, W * h = 3200000 exceeds H * w = 2400000, so h is
            // dropped and the output is 800 x (3000 * 800 / 4000) = 800 x 600.
            if (w >= W && h >= H) return {};
            // The direction that exceeds its bound by the larger factor
            // decides, so the other one ends within its bound too.
            if (qint64(W) * h > qint64(H) * w)
                h = 0;
            else
                w = 0;
        } else if (boundX && w >= W) {
            return {};
        } else if (boundY && h >= H) {
            return {};
        }
        if (w != 0)
            output = QSize(w, int(qint64(H) * w / W));
        else if (h != 0)
            output = QSize(int(qint64(W) * h / H), h);
        else
            return {};
    } else {
        // A preview that was not painted or laid out since loading has no frame for this image
        // yet.
        if (!m_centred) CenterFrame();
        output = QSize(frame.Width(), frame.Height());
        const double left = std::max(0.0, (frame.left - offsetX) * zoom);
        const double top = std::max(0.0, (frame.top - offsetY) * zoom);
        source = QRectF(left, top, std::min(frame.Width() * zoom, W - left), std::min(frame.Height() * zoom, H - top));
    }
    // The proportional side is rounded down and can reach 0: 5000 x 3 at width 800 gives height 0,
    // and so no result.
    if (output.isEmpty()) return {};
    return Encode(Render(m_image, source, output));
}

// ---------------------------------------------------------------- painting and input

void ResizeImage::MakeDimmed()
{
    QImage dimmed(m_image.size(), QImage::Format_RGB32);
    dimmed.fill(QColor(0xF5, 0xF5, 0xF5));
    {
        // The painter must end, with this block, before the pixels are changed directly.
        QPainter p(&dimmed);
        p.drawImage(0, 0, m_image);
    }
    for (int y = 0; y < dimmed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(dimmed.scanLine(y));
        // Halves the three channels at once. The shift pushes each channel's lowest bit into the
        // one below, and the mask removes it: 0xF5 becomes 0x7A. Alpha is set back to opaque.
        for (int x = 0; x < dimmed.width(); ++x) line[x] = ((line[x] >> 1) & 0x007F7F7Fu) | 0xFF000000u;
    }
    m_dimmed = std::move(dimmed);
    ++dimmedMade;
}

void ResizeImage::paintEvent(QPaintEvent*)
{
    const int cw = width();
    const int ch = height();
    if (cw <= 0 || ch <= 0) return;
    QImage buffer(cw, ch, QImage::Format_RGB32);
    buffer.fill(palette().window().color());
    if (!m_image.isNull()) {
        // Reset clears the dimmed copy, so this runs at the first painting of each image.
        if (m_dimmed.isNull()) {
            MakeDimmed();
            CenterFrame();
        }
        QPainter p(&buffer);
        const QRect inFrame(frame.left, frame.top, frame.Width(), frame.Height());
        if (!previewOnly) {
            // The dimmed copy stays out of the frame, where it would otherwise show through
            // transparent parts of the image.
            p.setClipRegion(QRegion(buffer.rect()).subtracted(QRegion(inFrame)));
            p.drawImage(QRectF(buffer.rect()), m_dimmed,
                        QRectF(-offsetX * zoom, -offsetY * zoom, cw * zoom, ch * zoom));
            p.setClipping(false);
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(inFrame), m_image,
                    QRectF((frame.left - offsetX) * zoom, (frame.top - offsetY) * zoom, frame.Width() * zoom,
                           frame.Height() * zoom));
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.setBrush(Qt::NoBrush);
        // The outline lies just outside the framed pixels: for left 10 and width 100 the lines
        // fall on columns 9 and 110.
        p.drawRect(frame.left - 1, frame.top - 1, frame.Width() + 1, frame.Height() + 1);
    }
    QPainter(this).drawImage(0, 0, buffer);
}

void ResizeImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_dragStart = event->position().toPoint();
    m_savedX = offsetX;
    m_savedY = offsetY;
    setFocus(Qt::MouseFocusReason);
}

void ResizeImage::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) return QWidget::mouseMoveEvent(event);
    const QPoint d = event->position().toPoint() - m_dragStart;
    // ClampView overwrites the saved offsets with clamped ones. Restoring them measures each move
    // from the press, so a pointer dragged past the limit must come back that far before the image
    // moves again.
    const int savedX = m_savedX;
    const int savedY = m_savedY;
    offsetX = savedX + d.x();
    offsetY = savedY + d.y();
    ClampView();
    // The drag goes on from where it started.
    m_savedX = savedX;
    m_savedY = savedY;
    update();
}

void ResizeImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    m_savedX = offsetX;
    m_savedY = offsetY;
}

void ResizeImage::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    // Some systems turn the wheel sideways while Shift is held.
    m_wheelRest += angle.y() != 0 ? angle.y() : angle.x();
    // Fine-grained wheels send parts of a step, which add up: three turns of 50 make 150, one step
    // with 30 kept. Division rounds towards zero, so turning back works alike.
    const int n = m_wheelRest / 120;
    m_wheelRest -= n * 120;
    event->accept();
    if (n == 0) return;
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    // Zoom counts image pixels per preview pixel, so a factor above 1 shrinks the image; "-" uses
    // the same factors.
    const double factor = n > 0 ? (fine ? 1.01 : 1.1) : (fine ? 0.99 : 0.9);
    ZoomAround(factor, std::abs(n));
}

void ResizeImage::keyPressEvent(QKeyEvent* event)
{
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Up: MoveBy(0, -1); return;
    case Qt::Key_Down: MoveBy(0, 1); return;
    case Qt::Key_Left: MoveBy(-1, 0); return;
    case Qt::Key_Right: MoveBy(1, 0); return;
    default: break;
    }
    if (event->text() == u"-") return ZoomAround(fine ? 1.01 : 1.1, 1);
    if (event->text() == u"+") return ZoomAround(fine ? 0.99 : 0.9, 1);
    // Ignored keys travel on to the parent widget.
    event->ignore();
}
