#pragma once
// The grid window: a scroll area whose viewport the engine paints and whose
// input it handles. Messages for the widget around it are posted to its
// parent (GridMessages.h).
#include "Grid/XGrid.h"
#include <QAbstractScrollArea>

class CXGridView : public QAbstractScrollArea, public CXGrid {
    Q_OBJECT
public:
    explicit CXGridView(QWidget* parent = nullptr);
    ~CXGridView() override;

    // What the paint handler draws for a clip rectangle of the viewport:
    // the grid, the placeholder of an empty grid, the resize line.
    void Render(QPainter& p, const QRect& clip);
    // The whole viewport as an image, painted the same way.
    QImage RenderImage();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Tab past the last column, or Shift+Tab before the first, takes the
    // focus on to the window's next (previous) control: true when it went.
    bool LeavesByTab(const QKeyEvent& e);
    // The current cell shown as the keyboard reaches the grid: a grid that
    // has no current cell gets its first row's; one reached by Tab stands
    // on its first column (Shift+Tab: its last) with its editor open there.
    void ShowCurrentCell(Qt::FocusReason reason);
};
