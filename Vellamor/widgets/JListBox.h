#pragma once
// A list box whose parent window sees every event first: the list's own and
// its viewport's (mouse) events go to the parent's eventFilter before the list
// handles them, and the parent consumes them by answering true. It can also
// show an insertion line over one row (the dual list's drop line).
#include <QListWidget>

class CJListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CJListBox(QWidget* parent = nullptr);

    // A 2-pixel black line along the top of row; -1 shows none.
    void SetDropLine(int row);
    int DropLine() const { return m_dropLine; }

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_dropLine = -1;
};
