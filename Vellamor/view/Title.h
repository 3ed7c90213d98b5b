#pragma once
// The caption strip across the top of the editor: the document type's 48 × 48
// picture at the left (magenta is see-through) and the document's title in a
// large bold font on a grey band, with optional one-pixel lines along its top
// and bottom edges. It is also the parent of the editor's tab strip.
#include "xcontrols/WinStyles.h"
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

class CTitle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kId = 0xFFFF;

    explicit CTitle(QWidget* parent = nullptr);

    // The title font becomes a bold copy of font at twice its height.
    void SetFonts(const QFont& font);
    // Keeps a copy of the picture (a null picture changes nothing).
    void SetBitmap(const QPixmap& bitmap);
    void SetTitle(const QString& text);

    QString title;
    QPixmap picture;
    QFont titleFont;
    COLORREF topLineColour = 0x8F8F8F;  // 0: no top line
    COLORREF bottomLineColour = 0;      // 0: no bottom line
    COLORREF backgroundColour = 0xA9A9A9;
    COLORREF textColour = 0xFFFFFF;

    // Where the title is drawn for a strip of that size.
    static QRect TitleRect(int width, int height) { return QRect(72, 0, width - 72, height * 2 / 3 - 8); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
