#pragma once
// The owner-drawn push button: gradient border and face, a hover highlight,
// a bold small caption and an optional 11 x 11 picture named in the window
// text: "Save [IDB_SAVE]" shows the picture IDB_SAVE and the caption "Save ".
#include "xcontrols/XWnd.h"
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <cstdint>

class QMouseEvent;
class QPainter;

class XButton : public XWnd {
    Q_OBJECT
public:
    XButton();
    ~XButton() override;

    // Makes its own push button inside parent (rect in pixels) and attaches.
    bool Create(const QString& text, std::uint32_t style, const QRect& rect, QWidget* parent, int id);
    // Creation style of a button this class draws: always owner-drawn.
    static void PreCreateWindow(std::uint32_t& style);

    // The focus frame: solid, this wide, in this colour.
    static constexpr int kFocusFrameWidth = 2;
    static inline const QColor kFocusFrameColour{30, 70, 130};

    // Draws the button in the given state (BST_PUSHED, BST_FOCUS bits) into
    // the client rectangle.
    void DrawItem(QPainter& dc, const QRect& client, bool disabled, std::uint32_t state);

    // BST_PUSHED, BST_FOCUS, BST_CHECKED of the attached button.
    std::uint32_t GetState() const;
    bool IsHover() const { return m_hover; }
    // Caption and picture name as last taken from the window text.
    QString Caption() const { return m_caption; }
    QString PictureName() const { return m_pictureName; }
    // The width at which the window text's caption (and picture) fits with
    // the look's margins on both sides; DrawItem elides a caption it cannot fit.
    int FittingWidth() const;
    // Horizontal room DrawItem keeps left of a caption without a picture
    // (the frame and the margin); FittingWidth keeps as much on its right.
    static constexpr int kCaptionInset = 12;
    // The face a caption is drawn in within room pixels: the button's own, or
    // down to kSmallestCaptionPixels high when that one is too wide for it.
    QFont CaptionFace(const QString& caption, int room) const;
    static constexpr int kSmallestCaptionPixels = 8;

protected:
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;

private:
    void OnMouseMove(QMouseEvent* event);
    void SetHover(bool hover);
    void TakeApartText(const QString& text);

    QFont m_font;
    QPixmap m_picture;
    QString m_pictureName;
    QString m_caption;
    QString m_lastText;
    bool m_hover = false;
};
