#pragma once
// The object side of a control. A widget made by the dialog layer is the
// "window"; an XWnd attaches to it (subclasses it) and from then on sees its
// events first: painting, mouse, keys. A widget has at most one XWnd. The
// XWnd detaches when either side goes away.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

class XWnd : public QObject {
    Q_OBJECT
public:
    XWnd();
    ~XWnd() override;
    XWnd(const XWnd&) = delete;
    XWnd& operator=(const XWnd&) = delete;

    // Attaches to w; false when w is null or already has an object.
    bool SubclassWindow(QWidget* w);
    // Attaches to the control with that id inside parent.
    bool SubclassDlgItem(int id, QWidget* parent);
    // Detaches; returns the widget (null when there was none).
    QWidget* UnsubclassWindow();

    // The attached widget, or null (also after the widget was destroyed).
    QWidget* GetSafeHwnd() const { return m_wnd.data(); }
    bool IsAttached() const { return !m_wnd.isNull(); }
    // The object attached to w, or null.
    static XWnd* FromHandlePermanent(const QWidget* w);

    int GetDlgCtrlID() const;
    std::uint32_t GetStyle() const;
    std::uint32_t GetExStyle() const;
    void ModifyStyle(std::uint32_t remove, std::uint32_t add);
    QString GetWindowText() const;
    void SetWindowText(const QString& text);
    QWidget* GetParent() const;
    bool IsWindowEnabled() const;
    void Invalidate();

protected:
    // Called just before attaching, with the widget already known.
    virtual void PreSubclassWindow() {}
    // Sees each event of the widget before the widget does; true ends its
    // handling there (the widget's own handling is skipped).
    virtual bool WindowProc(QEvent* event);
    // A notification this control sent to its parent, seen first by the
    // control itself; true when handled.
    virtual bool OnReflect(int code);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_wnd;
    friend void XWinReflect(XWnd* wnd, int code);
};
