#pragma once
// The two small bars of a document list: the search box (`CFindControl`) in
// the list's header strip and the page navigator (`CPagesControl`) under it,
// and the picture button both are made of (`CFlatButton`).
//
// Both bars are passive: they tell the list they sit in what the user asked
// for by one command number (`Command` signal, sent synchronously after the
// bar's own state changed) and the list reads the search text or the page.
#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

class QLineEdit;
class QPushButton;

// Command numbers a bar sends to its list.
enum GridBarCommand : int {
    kCmdPageChanged = 195,   // the navigator moved to another page
    kCmdSearch = 196,        // Enter in the search box, or its go button
    kCmdFilterPage = 59411,  // the search box's filter button
};

// A button drawn by three pictures: normal, under the pointer, pressed.
class CFlatButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CFlatButton(QWidget* parent = nullptr);
    QPixmap normal, over, pressed;
    int isPressed = 0;
    // The picture the button shows now.
    const QPixmap& CurrentPicture() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

namespace GridBar {
// Our own pictures: an arrow (or two) pointing left or right, or the search
// go mark, in the three states. kind: 0 go, 1 first, 2 previous, 3 next, 4 last.
void LoadPictures(CFlatButton& button, int kind);
}  // namespace GridBar

// The search box: an edit (1029) with a go button (1109) and a hidden
// filter button "f" (1110).
class CFindControl : public QWidget {
    Q_OBJECT
public:
    explicit CFindControl(QWidget* parent = nullptr);
    QLineEdit* edit = nullptr;
    CFlatButton* goButton = nullptr;
    QPushButton* filterButton = nullptr;
    QString Text() const;
    QSize sizeHint() const override;

    // Enter in the box.
    void OnOK();

signals:
    void Command(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
};

// The page navigator: first (1006), previous (1008), the page edit (1107),
// next (1009), last (1108).
class CPagesControl : public QWidget {
    Q_OBJECT
public:
    explicit CPagesControl(QWidget* parent = nullptr);
    QLineEdit* edit = nullptr;
    CFlatButton* firstButton = nullptr;
    CFlatButton* prevButton = nullptr;
    CFlatButton* nextButton = nullptr;
    CFlatButton* lastButton = nullptr;
    int currentPage = 1;
    int pageCount = 1;

    // Clamped to 1..pageCount; shows "page <of> count". Sends nothing.
    void SetPage(int page);
    // The leading integer of the edit's text (0 for none); a non-zero one,
    // clamped to 1..pageCount, becomes the current page.
    int GetPage();
    // Enter and Esc while the edit has the focus.
    void OnOK();
    void OnCancel();
    QSize sizeHint() const override;

signals:
    void Command(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    // The leading integer of the edit's text as typed (0 for none).
    qint64 TypedPage() const;
    void First();
    void Previous();
    void Next();
    void Last();
    void EditGainedFocus();
    void EditLostFocus();
};
