#pragma once
// The plain tab control ("SysTabControl32"): one row of tabs along the top of
// its rectangle, the page area below. It keeps the items, the selection and
// their rectangles, and tells its parent about selection changes
// (TCN_SELCHANGING, then TCN_SELCHANGE). XTabCtrl gives it the library's look.
#include "xcontrols/WinStyles.h"
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;
class QToolButton;
#include <cstdint>

struct TCITEM {
    std::uint32_t mask = TCIF_TEXT;  // which fields count: TCIF_TEXT, TCIF_IMAGE, TCIF_PARAM
    QString text;
    int image = -1;  // index into the image list, -1 for none
    qintptr param = 0;
};

class XTabWindow : public QWidget {
    Q_OBJECT
public:
    explicit XTabWindow(QWidget* parent = nullptr);

    // Inserts at index (clamped to the end); returns the new item's index.
    int InsertItem(int index, const TCITEM& item);
    bool SetItem(int index, const TCITEM& item);
    bool GetItem(int index, TCITEM* item) const;
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const { return int(m_items.size()); }

    // The selection (-1 for none). SetCurSel sends no notification and
    // returns the previous selection, or -1 for an index out of range.
    int GetCurSel() const { return m_current; }
    int SetCurSel(int index);

    // The rectangle of a tab in client coordinates (empty when out of range).
    QRect GetItemRect(int index) const;
    // The tab under a point, or -1.
    int HitTest(const QPoint& point) const;
    // larger = false: the page area of a control occupying r;
    // larger = true: the control rectangle around a page area r.
    void AdjustRect(bool larger, QRect* r) const;
    // Height of the tab row (bottom of the tabs).
    int RowBottom() const;

    // Whether w lies on the page area: a page shown inside the strip, or a
    // window of the same dialog laid over it (a property sheet's pages are
    // the sheet's children). Such windows follow the strip in the Tab order.
    bool LiesOnPage(const QWidget* w) const;
    // Selects the tab step places on from the selected one, round the ends,
    // as the user's choice (with its notifications); false when the strip
    // has no other tab.
    bool StepSelection(int step);
    // Where the frame that shows the keyboard focus on the strip is drawn:
    // round the selected tab's caption (empty without a selection).
    QRect FocusFrameRect() const;
    // Draws that frame (the highlight colour, two pixels, as a focused
    // button's) when the strip holds the focus.
    void DrawFocusFrame(QPainter& painter, const QRect& frame) const;

    void SetImageList(const QList<QPixmap>& images);
    const QList<QPixmap>& ImageList() const { return m_images; }

    // A row wider than the control scrolls: two arrow buttons at its right
    // end shift it by a tab, the wheel selects the tab before or after, and
    // a newly selected tab is brought into view.
    bool RowOverflows() const { return m_overflow; }
    QToolButton* ScrollButton(bool towardsEnd) const { return towardsEnd ? m_scrollEnd : m_scrollStart; }
    // Shifts the row by one tab (towards its end or its start); the selection stays.
    void ScrollRow(bool towardsEnd);
    static constexpr int kScrollButtonWidth = 16;

signals:
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Layout();
    void SelectByUser(int index);

    QList<TCITEM> m_items;
    QList<QRect> m_rects;
    QList<QPixmap> m_images;
    int m_current = -1;
    int m_scroll = 0;    // pixels the row is shifted left so the selection stays in view
    int m_rowWidth = 0;  // of all tabs, unshifted
    bool m_overflow = false;
    bool m_followSelection = true;  // off while the user scrolls with the arrows
    int m_wheel = 0;                // wheel turn not yet acted on (eighths of a degree)
    QToolButton* m_scrollStart = nullptr;
    QToolButton* m_scrollEnd = nullptr;
};
