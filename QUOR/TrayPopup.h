#pragma once
// The popup of a tray message: a small window of 329 × 74 pixels near the
// notification area with a message icon, the bold title, the text and two
// close buttons. It fades in, stays, fades out and closes by itself; while the
// mouse is over it, it stays. The user may drag it by its background.
//
// The popup only reports; its owner (the main window) decides what a click
// means and deletes the popup once it has closed:
//   itemClicked(id)  an item was clicked (the close buttons carry kCloseItem)
//   stateChanged(s)  opening, shown, closing, closed
//   closed()         the popup is gone from the screen (faded or closed)
//   moved()          the user dropped it at a new place
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>

// How long a popup fades and stays (shorter in tests).
struct TrayPopupTiming {
    std::chrono::milliseconds shown{3000};     // fully visible, after fading in
    std::chrono::milliseconds animation{500};  // each fade, in and out
};

class CTrayPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 329;
    static constexpr int kHeight = 74;
    static constexpr int kCloseItem = -1;   // id of both close buttons
    static constexpr int kDefaultItem = 0;  // id of the icon, the title and the text
    static constexpr int kAlpha = 250;      // of 255, fully faded in

    // The items, in drawing order.
    enum Item { IconItem, TitleItem, TextItem, CloseButton, SecondCloseButton, ItemCount };
    enum class State { Hidden, Opening, Shown, Closing, Closed };

    CTrayPopup(const QString& title, const QString& text, const TrayPopupTiming& timing);
    ~CTrayPopup() override;

    // An item's rectangle in popup coordinates and its id.
    static QRect ItemRect(Item item);
    static int ItemId(Item item);
    // The item under a point of the popup, or ItemCount.
    static Item ItemAt(const QPoint& point);

    // The place of a popup is its bottom-right corner (just outside the
    // popup) in screen coordinates.
    QPoint Position() const;
    void SetPosition(const QPoint& bottomRight);

    // Fades in, stays for the shown time, fades out, then closes.
    void Popup();
    // Gone at once (a close button, a click on the text).
    void Close();
    State PopupState() const { return m_state; }
    // 0 … kAlpha/255: how opaque the popup is now.
    double Opacity() const { return m_opacity; }

    QString Title() const { return m_title; }
    QString Text() const { return m_text; }

    // The colours of the popup.
    static const QColor kBorder;
    static const QColor kBandTop;
    static const QColor kBandBottom;
    static const QColor kBackgroundTop;
    static const QColor kBackgroundBottom;
    static const QColor kTitleColor;
    static const QColor kTextColor;
    static constexpr int kBandHeight = 7;  // the darker band along the top edge

signals:
    void itemClicked(int id);
    void stateChanged(CTrayPopup::State state);
    void closed();
    void moved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetState(State state);
    void SetOpacity(double opacity);
    void FadeTo(double opacity, State during, State after);
    void OnFadeFinished();
    void StartFadingOut();
    void Hold();
    void PaintCloseButton(QPainter& p, Item item) const;
    void PaintMessageIcon(QPainter& p) const;

    QString m_title;
    QString m_text;
    TrayPopupTiming m_timing;
    State m_state = State::Hidden;
    State m_afterFade = State::Hidden;
    double m_opacity = 0;
    QVariantAnimation m_fade;
    QTimer m_stay;
    Item m_pressed = ItemCount;  // the item the left button went down on
    Item m_hover = ItemCount;
    bool m_dragging = false;
    bool m_dragged = false;
    QPoint m_dragOffset;  // cursor − top-left corner while dragging
};
