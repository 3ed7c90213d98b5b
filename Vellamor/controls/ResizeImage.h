#pragma once
// The preview of the image scaling dialog, and the scaling itself. The
// preview shows an image under a fixed crop frame of the wanted size; the
// user pans (drag, arrow keys) and zooms (wheel, "+" and "-") the image
// behind the frame, which always stays covered by the image. Afterwards
// GetScaledImage renders the framed part at the wanted size and encodes it
// compactly. Without the dialog the same object scales a whole image to one
// prescribed dimension, or into upper bounds.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

class ResizeImage : public QWidget {
    Q_OBJECT
public:
    // Files above this size are not read.
    static constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
    // Images whose header claims more pixels than this are not decoded:
    // decoding allocates before it knows whether the data is there.
    static constexpr qint64 kMaxPixels = 64 * 1024 * 1024;
    static constexpr int kJpegQuality = 88;

    // The crop frame in preview pixels; right and bottom are exclusive.
    struct Frame {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int Width() const { return right - left; }
        int Height() const { return bottom - top; }
    };

    explicit ResizeImage(QWidget* parent = nullptr);
    ~ResizeImage() override;

    // Drops any previous image; reads the file (as named, then with its
    // percent escapes decoded) and decodes it. True when an image results.
    bool LoadImage(const QString& path);
    // The same from bytes already read.
    bool LoadImageBytes(const QByteArray& bytes);
    bool HasImage() const { return !m_image.isNull(); }
    QSize ImageSize() const { return m_image.size(); }

    // Stores the wanted size (0: not prescribed); true when the image
    // already has it. An image larger both ways starts zoomed out so that
    // the frame shows as much of it as fits.
    bool SetTargetSize(int width, int height);
    // The encoded result (JPEG or PNG, whichever is smaller; PNG alone for
    // an image with transparency); empty without an image, when no scaling
    // is needed, or when encoding fails.
    QByteArray GetScaledImage();

    // Puts the frame in the middle of the preview, then keeps it on the image.
    void CenterFrame();
    // Moves and zooms the image so that it covers the frame.
    void ClampView();
    // Zooms `times` steps by factor around the preview's centre.
    void ZoomAround(double factor, int times);
    // Moves the image by (dx, dy) preview pixels.
    void MoveBy(int dx, int dy);

    // Renders the source rectangle of image at the output size with smooth
    // scaling; the image's format keeps its transparency.
    static QImage Render(const QImage& image, const QRectF& source, const QSize& output);
    // The smaller of the JPEG and PNG encodings (JPEG on a tie); PNG only
    // when a pixel is not opaque. format receives "jpg" or "png".
    static QByteArray Encode(const QImage& image, QByteArray* format = nullptr);
    // Decodes bytes, refusing before any allocation an image whose header
    // claims more than kMaxPixels.
    static QImage Decode(const QByteArray& bytes);

    // The preview position of the image's left and top edge.
    int offsetX = 0;
    int offsetY = 0;
    // Image pixels per preview pixel: a larger zoom shows the image smaller.
    double zoom = 1.0;
    Frame frame;
    // Paint only the frame's content.
    bool previewOnly = false;
    int wantedWidth = 0;
    int wantedHeight = 0;
    // The wanted width (height) is an upper bound, not an exact size.
    bool boundX = false;
    bool boundY = false;
    // The dimmed copy is made once per image; tests see that it was.
    int dimmedMade = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Reset();
    void MakeDimmed();

    QByteArray m_bytes;
    QImage m_image;
    QImage m_dimmed;
    int m_savedX = 0;
    int m_savedY = 0;
    QPoint m_dragStart;
    bool m_dragging = false;
    bool m_centred = false;
    int m_wheelRest = 0;
};
