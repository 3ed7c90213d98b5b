#pragma once
// The tab strip in the library's grey look with slanted tabs: the base of the
// host's window tabs and of tabbed property dialogs. It attaches to a tab
// control window (XTabWindow, class "SysTabControl32") or makes its own.
#include "xcontrols/XTabWindow.h"
#include "xcontrols/XWnd.h"
#include <QColor>
#include <QFont>
#include <optional>

class XTabCtrl : public XWnd {
    Q_OBJECT
public:
    XTabCtrl();

    // Makes its own tab control inside parent (rect in pixels) and attaches.
    bool Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id);

    // Captions are shaped before they go in: longer than 50 characters they
    // are cut to 50 and "..." is added; then two blanks go before and five
    // after. Both return the new item's index (-1 without a window).
    int InsertItem(int index, const TCITEM& item);
    int InsertItem(int index, const QString& text);
    static QString ShapeCaption(const QString& caption);

    // The attached tab control (null when none).
    XTabWindow* Tabs() const { return qobject_cast<XTabWindow*>(GetSafeHwnd()); }
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    bool DeleteItem(int index);
    QRect GetItemRect(int index) const;

    // Paints the whole control into image (the control's size).
    void Render(QImage& image) const;
    // Where the frame of the keyboard focus goes on the selected tab.
    QRect FocusFrameRect() const;

    const QColor background{224, 224, 224};

protected:
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;

private:
    void EnsureFont();
    void DrawTab(QImage& image, int index, bool selected, int paintRight) const;

    std::optional<QFont> m_font;
};
