#pragma once
// The tab strip over the connection windows: one tab per MDI child, kept in
// step with the MDI area (new windows append a tab, closed or hidden ones lose
// theirs, titles follow within one update period), a thin line above it, and
// the layout that puts the MDI area under the strip.
//
//   CTabClientWnd  watches the frame's MDI area and lays out line, strip and area;
//   CTabWorkspace  the strip itself (the library's grey tab control);
//   CLineStatic    the line above the strip.
#include "xcontrols/XTabCtrl.h"
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>

class CMainFrame;
class CTabClientWnd;
class QMdiArea;
class QMdiSubWindow;

// A 3-pixel grey line with a lighter bottom row, across its whole width.
class CLineStatic : public QWidget {
    Q_OBJECT
public:
    explicit CLineStatic(QWidget* parent = nullptr);
    static constexpr int kHeight = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CTabWorkspace : public XTabCtrl {
    Q_OBJECT
public:
    explicit CTabWorkspace(CTabClientWnd* owner);
    ~CTabWorkspace() override;

    // Makes the strip inside parent: the update timer, the image list, the font.
    bool Create(QWidget* parent);
    // Closes the strip and stops its timer.
    void Destroy();

    // Brings the tabs in step with the MDI children (the timer's duty).
    void Update();
    // An update at the next turn of the event loop.
    void PostUpdate();
    std::chrono::milliseconds UpdateInterval() const;
    void SetUpdateInterval(std::chrono::milliseconds interval);

    // The tab of a window, or -1.
    int FindTab(const QMdiSubWindow* window) const;
    // Selects the tab of window (nothing when it has none).
    void SelectTabOf(const QMdiSubWindow* window);
    // Forgets the tab of a window that goes away.
    void RemoveTabOf(const QObject* window);

    // What the strip shows: the window of each tab, and its text as given by
    // the window (before the strip pads it).
    int Count() const { return int(m_entries.size()); }
    QMdiSubWindow* WindowAt(int index) const;
    QString TextAt(int index) const;
    int ImageAt(int index) const;
    int ImageCount() const { return int(m_icons.size()); }

    // Text of a window's tab: the title of the window it holds, else its own.
    static QString TabText(const QMdiSubWindow* window);

protected:
    bool WindowProc(QEvent* event) override;
    bool OnReflect(int code) override;

private:
    struct Entry {
        QString text;
        QString className;
        const QObject* id = nullptr;  // the window, also after it is gone
        QPointer<QMdiSubWindow> window;
        bool inUse = true;
    };
    QMdiArea* Mdi() const;
    bool AddTab(QMdiSubWindow* window);
    int ImageFor(const QMdiSubWindow* window);
    void DeleteTab(int index);
    void ToggleMaximized();
    static QString ClassNameOf(const QMdiSubWindow* window);

    CTabClientWnd* m_owner;
    QList<Entry> m_entries;
    QList<qint64> m_icons;  // cache keys of the icons in the image list
    QList<QPixmap> m_images;
    QTimer m_timer;
    int m_inset = 0;
};

class CTabClientWnd : public QObject {
    Q_OBJECT
public:
    CTabClientWnd();
    ~CTabClientWnd() override;

    // Puts the strip and the line over the frame's MDI area; false when
    // already attached, when the frame has no MDI area, or when a part
    // cannot be made.
    bool Attach(CMainFrame* frame);
    void Detach();
    bool IsAttached() const { return !m_frame.isNull(); }
    CMainFrame* Frame() const { return m_frame.data(); }

    // Places line and strip in area (client coordinates of the frame's
    // client area) and returns the rectangle for the MDI area.
    QRect CalcWindowRect(const QRect& area);

    CTabWorkspace& Workspace() { return m_workspace; }
    CLineStatic* Line() const { return m_line.data(); }
    // Set when the MDI area was resized; the next update lays out again.
    bool TakeLayoutChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<CMainFrame> m_frame;
    QPointer<QMdiArea> m_mdi;
    CTabWorkspace m_workspace;
    QPointer<CLineStatic> m_line;
    QList<QMetaObject::Connection> m_connections;
    bool m_layoutChanged = false;
};
