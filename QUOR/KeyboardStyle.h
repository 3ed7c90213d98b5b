#pragma once
// The program's style: the desktop's own, with what a person working by
// keyboard needs to see and reach. A push button holding the focus shows a
// solid frame in the highlight colour, two pixels wide at every scale (the
// desktop's own sign is a faint line), and Alt pressed and released alone
// puts the menu bar into keyboard navigation, as on other desktops, with the
// same frame round the title the keys stand on.
#include <QProxyStyle>

class CKeyboardStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the desktop's default style (base null), or over base.
    explicit CKeyboardStyle(QStyle* base = nullptr);

    // The focus frame's width in device-independent pixels.
    static constexpr int kFocusFrameWidth = 2;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // The rectangle the focus frame of a button of rect is drawn round.
    static QRect FocusFrameRect(const QRect& rect);
};
