#pragma once
// Small pictures that arrive as file bytes (document-type pictures of the
// server's catalogue, pictures fetched for grid cells): each is decoded once
// into a QImage, and drawn on demand over a background colour, optionally
// with the tick overlay; every (background, overlay) rendering is made once
// and reused, since grids ask for the same picture for every row and repaint.
//
// Threads: decoding and the QImage renderings work on any thread; QPixmap and
// QIcon are made on the GUI thread only (off it those calls answer null).
// ImageEntry and ImageMap are not shared between threads (the catalogue of
// document-type pictures uses them on the GUI thread); ImageCache is the
// connection window's store of fetched pictures, filled by fetch workers and
// read by the GUI thread.
#include "xcontrols/WinStyles.h"
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <cstdint>
#include <map>

// One picture and what is made of it.
class ImageEntry {
public:
    // Decodes the bytes (PNG, ICO, JPEG and the other formats the image
    // readers know). The previous picture, its icon and every rendering made
    // of it go. False when the bytes do not decode: the entry then has no
    // picture.
    bool Load(const QByteArray& bytes);
    // The same with a picture decoded already.
    void SetPicture(const QImage& picture);
    bool HasPicture() const { return !m_picture.isNull(); }
    const QImage& Picture() const { return m_picture; }

    // The icon made of the picture; null without one. GUI thread.
    QIcon GetIcon();
    // The picture drawn over background, with the overlay when overlay is
    // non-zero; made on first use and kept (null without a picture). The
    // image stays the entry's: valid until the entry is loaded again or goes.
    const QImage* GetImage(COLORREF background, int overlay);
    // The same rendering as a pixmap. GUI thread.
    QPixmap GetBitmap(COLORREF background, int overlay);

    // The rendering itself: a picture-sized image filled with background, the
    // picture drawn over it at (0, 0) in its own size (its transparent parts
    // show the background), then with overlay the 15 x 15 tick at (0, 0),
    // clipped to the picture. Null for a null picture.
    static QImage Render(const QImage& picture, COLORREF background, int overlay);
    // The bytes decoded by content; null when they are no picture.
    static QImage Decode(const QByteArray& bytes);
    // The tick overlay: a black disc with a white tick on magenta, magenta
    // (its pixel (0, 0)) being transparent.
    static const QImage& OverlayPicture();

private:
    struct Rendering {
        QImage image;
        QPixmap pixmap;
        bool pixmapMade = false;
    };
    Rendering& RenderingFor(COLORREF background, int overlay);

    QImage m_picture;
    std::map<int, std::map<COLORREF, Rendering>> m_renderings;  // overlay -> background -> rendering
    QIcon m_icon;
    bool m_iconMade = false;
};

// Pictures by key (a URL, or a size name such as "image48x48").
class ImageMap {
public:
    // False when bytes is empty (nothing is created). Otherwise the key's
    // entry (created when missing) loads the bytes; false when they do not
    // decode (the key then exists without a picture).
    bool Load(const QString& key, const QByteArray& bytes);
    bool Contains(const QString& key) const { return m_entries.count(key) != 0; }
    // Null for a key that is not in the map or has no picture.
    QIcon GetIcon(const QString& key);
    const QImage* GetImage(const QString& key, COLORREF background, int overlay);
    QPixmap GetBitmap(const QString& key, COLORREF background, int overlay);
    // The key goes, and every rendering made of its picture.
    void Erase(const QString& key) { m_entries.erase(key); }
    void Clear() { m_entries.clear(); }
    size_t Size() const { return m_entries.size(); }

private:
    std::map<QString, ImageEntry> m_entries;
};

// A connection window's store of fetched pictures, keyed by the URL of the
// fetch. The decoded pictures are shared under Main's module lock; the
// renderings, pixmaps and icons made of them belong to the GUI thread.
class ImageCache {
public:
    ImageCache() = default;
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // Any thread (a fetch worker's result). Decodes without holding the
    // module lock, then replaces the key's picture under it. False when bytes
    // is empty (nothing changes) or does not decode (the key then exists
    // without a picture, so it is not fetched again until the store is
    // cleared). Renderings of the key's previous picture are not used again.
    bool Store(const QString& key, const QByteArray& bytes);
    // Any thread.
    bool Contains(const QString& key) const;
    size_t Size() const;

    // GUI thread; null when the key is missing or has no picture, and off the
    // GUI thread. GetImage's image stays valid until the next call on this
    // store from the GUI thread.
    QIcon GetIcon(const QString& key);
    const QImage* GetImage(const QString& key, COLORREF background, int overlay);
    QPixmap GetBitmap(const QString& key, COLORREF background, int overlay);

    // Empties the store (the window's refresh), so pictures are fetched again.
    // On the GUI thread the renderings go at once; from another thread they
    // are dropped at the GUI thread's next look at their key.
    void Clear();

private:
    struct Shared {
        QImage picture;
        std::uint64_t generation = 0;  // tells a reloaded picture from the one rendered
    };
    struct Made {
        std::uint64_t generation = 0;
        ImageEntry entry;
    };
    // The GUI side of key, in step with the shared picture; null when the key
    // is not stored.
    ImageEntry* Current(const QString& key);

    std::map<QString, Shared> m_pictures;  // under the module lock
    std::map<QString, Made> m_made;        // GUI thread only
    std::atomic<std::uint64_t> m_generation{0};
};
