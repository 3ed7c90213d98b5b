#pragma once
// The scrolling surface of the editor: a sunken frame on the editor's grey
// holding the client area the template controls live in and, while it has
// the vertical scroll style, a vertical scroll bar. The scroll bar's actions
// go to the enclosing editor view, which decides the new position.
#include <QFrame>

class QScrollBar;

class CContainer : public QFrame {
    Q_OBJECT
public:
    static constexpr int kId = 4097;

    explicit CContainer(QWidget* parent = nullptr);

    // The parent of the control windows.
    QWidget* Client() const { return m_client; }
    QScrollBar* ScrollBar() const { return m_bar; }
    int ClientWidth() const;
    int ClientHeight() const;

    // The vertical scroll style: with it the bar takes its place at the right.
    bool HasVScroll() const { return m_vscroll; }
    void SetVScroll(bool on);

    // Moves every control window by dy pixels (the content scrolls).
    void ScrollContents(int dy);
    // Places the client and the scroll bar inside the frame; the resize
    // handler does it, and whoever sizes a container not yet on screen
    // (whose resize is delivered only when it shows).
    void Arrange();

signals:
    // A scroll bar action (QAbstractSlider::SliderAction) or the end of a
    // thumb drag (-1), with the thumb's position.
    void scrollRequested(int action, int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_client = nullptr;
    QScrollBar* m_bar = nullptr;
    bool m_vscroll = true;
};
