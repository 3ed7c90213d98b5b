/*
 * Turns picture file bytes into QImages and caches what is drawn from them: one opaque image per
 * background and overlay state, its pixmap, and one icon. An entry holds the picture and fills its
 * caches on request; a new picture empties them. The map simply finds entries by key. The store
 * splits the work: any thread decodes and swaps a picture in under the module lock, stamped with a
 * new generation number, while the GUI thread keeps its own entries and compares numbers at each
 * lookup to see whether its renderings are stale.
 */
#include "Main/images/ImageCache.h"
#include "xcontrols/XColour.h"
#include "Main/images/ModuleLock.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QThread>

namespace {
// False as well while no application object exists, so pixmap and icon requests made that early
// get null answers.
bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

constexpr int kOverlaySize = 15;

// The tick picture as drawn for 16 colours: a black disc with a white tick on
// magenta, the magenta of pixel (0, 0) being the transparent colour.
QImage MakeOverlay()
{
    QImage tick(kOverlaySize, kOverlaySize, QImage::Format_RGB32);
    tick.fill(QColor(255, 0, 255));
    // A radius of 7 around the centre (7, 7): pixel (0, 7) gives 49 + 0 = 49 and is black, pixel
    // (2, 2) gives 25 + 25 = 50 and stays magenta.
    for (int y = 0; y < kOverlaySize; ++y)
        for (int x = 0; x < kOverlaySize; ++x)
            if ((x - 7) * (x - 7) + (y - 7) * (y - 7) <= 49) tick.setPixel(x, y, qRgb(0, 0, 0));
    static constexpr int kTick[][2] = {{3, 7}, {4, 8}, {5, 9}, {6, 10}, {7, 9}, {8, 8}, {9, 7}, {10, 6}, {11, 5}};
    // Each point also paints the pixel above it, so the stroke is two pixels high: {3, 7} whitens
    // (3, 7) and (3, 6).
    for (const auto& p : kTick) {
        tick.setPixel(p[0], p[1], qRgb(255, 255, 255));
        tick.setPixel(p[0], p[1] - 1, qRgb(255, 255, 255));
    }
    // The key colour becomes transparency, so drawing the tick leaves the
    // picture under its corners.
    QImage drawn = tick.convertToFormat(QImage::Format_ARGB32);
    // The corner is 49 + 49 = 98 from the centre, outside the disc, so it still has the fill
    // colour. Key and comparison are both read from tick, which the loop does not change; only
    // drawn is written.
    const QRgb key = tick.pixel(0, 0);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (tick.pixel(x, y) == key) drawn.setPixel(x, y, qRgba(0, 0, 0, 0));
    return drawn;
}
}  // namespace

// ---------------------------------------------------------------- ImageEntry

QImage ImageEntry::Decode(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return QImage();
    // The reader works through a pointer to the buffer, so the buffer is declared first and
    // outlives it.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage picture;
    // A failed read answers a fresh null image, so nothing half decoded gets out.
    if (!reader.read(&picture)) return QImage();
    // Drawn pixel for pixel, whatever density the file claims.
    picture.setDevicePixelRatio(1.0);
    return picture;
}

const QImage& ImageEntry::OverlayPicture()
{
    // Built on the first call and then shared. Initialising a function static is thread-safe in
    // C++, which matters because renderings may be made on several threads at once.
    static const QImage overlay = MakeOverlay();
    return overlay;
}

QImage ImageEntry::Render(const QImage& picture, COLORREF background, int overlay)
{
    if (picture.isNull()) return QImage();
    QImage out(picture.size(), QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill must come before any drawing; it is also
    // what shows through transparent parts.
    out.fill(ToQColor(background));
    QPainter painter(&out);
    painter.drawImage(QPoint(0, 0), picture);
    if (overlay) painter.drawImage(QPoint(0, 0), OverlayPicture(), QRect(0, 0, kOverlaySize, kOverlaySize));
    // Painting ends here so that no painter is still active on the image being returned.
    painter.end();
    return out;
}

bool ImageEntry::Load(const QByteArray& bytes)
{
    // A failed decode passes a null picture on, so the old picture and its renderings go in that
    // case too.
    SetPicture(Decode(bytes));
    return HasPicture();
}

void ImageEntry::SetPicture(const QImage& picture)
{
    // What was made of the old picture must not outlive it.
    m_renderings.clear();
    m_icon = QIcon();
    m_iconMade = false;
    m_picture = picture;
}

QIcon ImageEntry::GetIcon()
{
    if (!OnGuiThread() || m_picture.isNull()) return QIcon();
    // The flag, not the icon, records that the work was done, so a null result is not tried again
    // on each call.
    if (!m_iconMade) {
        m_icon = QIcon(QPixmap::fromImage(m_picture));
        m_iconMade = true;
    }
    return m_icon;
}

// Finds or makes the one rendering for this pair. Callers check for a null picture first,
// otherwise a null rendering would be stored. The reference survives later insertions, because
// std::map does not move its elements.
ImageEntry::Rendering& ImageEntry::RenderingFor(COLORREF background, int overlay)
{
    // Every non-zero overlay shares one slot: 1 and 5 give the same rendering.
    auto& byBackground = m_renderings[overlay ? 1 : 0];
    auto it = byBackground.find(background);
    if (it == byBackground.end()) {
        Rendering made;
        made.image = Render(m_picture, background, overlay);
        it = byBackground.emplace(background, std::move(made)).first;
    }
    return it->second;
}

const QImage* ImageEntry::GetImage(COLORREF background, int overlay)
{
    if (m_picture.isNull()) return nullptr;
    const Rendering& r = RenderingFor(background, overlay);
    return r.image.isNull() ? nullptr : &r.image;
}

QPixmap ImageEntry::GetBitmap(COLORREF background, int overlay)
{
    if (!OnGuiThread() || m_picture.isNull()) return QPixmap();
    Rendering& r = RenderingFor(background, overlay);
    // The pixmap is made from the kept image only when first asked for, so callers that need just
    // the image never pay for it.
    if (!r.pixmapMade) {
        r.pixmap = QPixmap::fromImage(r.image);
        r.pixmapMade = true;
    }
    return r.pixmap;
}

// ---------------------------------------------------------------- ImageMap

bool ImageMap::Load(const QString& key, const QByteArray& bytes)
{
    if (bytes.isEmpty()) return false;
    return m_entries[key].Load(bytes);
}

QIcon ImageMap::GetIcon(const QString& key)
{
    // find instead of operator[], so asking for an unknown key does not create an entry.
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? QIcon() : it->second.GetIcon();
}

const QImage* ImageMap::GetImage(const QString& key, COLORREF background, int overlay)
{
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second.GetImage(background, overlay);
}

QPixmap ImageMap::GetBitmap(const QString& key, COLORREF background, int overlay)
{
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? QPixmap() : it->second.GetBitmap(background, overlay);
}

// ---------------------------------------------------------------- ImageCache

bool ImageCache::Store(const QString& key, const QByteArray& bytes)
{
    if (bytes.isEmpty()) return false;
    // Decoding takes the time; the lock only covers the exchange.
    QImage picture = ImageEntry::Decode(bytes);
    // Must be read before the swap below, after which picture holds the previous picture.
    const bool decoded = !picture.isNull();
    // fetch_add answers the old value, so the first number is 1 and 0 stays free to mean "not
    // stored". Two workers may take 5 and 6 yet reach the lock in reverse order, leaving 5 in the
    // slot; the reader tests for a different number, not a larger one, so it still notices.
    const std::uint64_t generation = m_generation.fetch_add(1, std::memory_order_relaxed) + 1;
    {
        ModuleLockGuard lock(Main::MainModuleLock());
        Shared& slot = m_pictures[key];
        slot.picture.swap(picture);
        slot.generation = generation;
    }
    // The old picture is released here, outside the lock.
    return decoded;
}

bool ImageCache::Contains(const QString& key) const
{
    ModuleLockGuard lock(Main::MainModuleLock());
    return m_pictures.count(key) != 0;
}

size_t ImageCache::Size() const
{
    ModuleLockGuard lock(Main::MainModuleLock());
    return m_pictures.size();
}

// Copies the shared picture and its number under the lock, then brings the GUI thread's own entry
// up to date without it. Rendering therefore never holds up a worker that wants to store.
ImageEntry* ImageCache::Current(const QString& key)
{
    if (!OnGuiThread()) return nullptr;
    QImage picture;
    std::uint64_t generation = 0;
    {
        ModuleLockGuard lock(Main::MainModuleLock());
        const auto it = m_pictures.find(key);
        if (it != m_pictures.end()) {
            picture = it->second.picture;  // shared, not copied
            generation = it->second.generation;
        }
    }
    // Nothing is stored under the key, so renderings left over from a Clear on another thread are
    // dropped here.
    if (!generation) {
        m_made.erase(key);
        return nullptr;
    }
    Made& made = m_made[key];
    // A newly created Made has generation 0, which no stored picture has, so it takes the picture
    // on its first use. With equal numbers the existing renderings are kept.
    if (made.generation != generation) {
        made.entry.SetPicture(picture);
        made.generation = generation;
    }
    return &made.entry;
}

QIcon ImageCache::GetIcon(const QString& key)
{
    ImageEntry* entry = Current(key);
    return entry ? entry->GetIcon() : QIcon();
}

const QImage* ImageCache::GetImage(const QString& key, COLORREF background, int overlay)
{
    ImageEntry* entry = Current(key);
    return entry ? entry->GetImage(background, overlay) : nullptr;
}

QPixmap ImageCache::GetBitmap(const QString& key, COLORREF background, int overlay)
{
    ImageEntry* entry = Current(key);
    return entry ? entry->GetBitmap(background, overlay) : QPixmap();
}

void ImageCache::Clear()
{
    // The pictures move into a local map and are freed when the function returns, after the lock
    // is released.
    std::map<QString, Shared> gone;
    {
        ModuleLockGuard lock(Main::MainModuleLock());
        gone.swap(m_pictures);
    }
    // The generation counter is not reset, so an entry left here by another thread's Clear cannot
    // match a picture stored later under the same key.
    if (OnGuiThread()) m_made.clear();
}
