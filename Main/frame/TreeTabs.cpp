#include "Main/frame/TreeTabs.h"
#include "Main/MainBus.h"
#include <QPainter>
#include <QPainterPath>

QPixmap Main::TreeTabPicture(int i)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    switch (i) {
    case 0: {  // an open folder
        p.setBrush(QColor(0xE8, 0xB8, 0x3A));
        p.drawRect(QRectF(1.5, 3.5, 13, 10));
        p.setBrush(QColor(0xF7, 0xD6, 0x6B));
        QPainterPath flap;
        flap.moveTo(1.5, 13.5);
        flap.lineTo(4.5, 6.5);
        flap.lineTo(15.5, 6.5);
        flap.lineTo(12.5, 13.5);
        flap.closeSubpath();
        p.drawPath(flap);
        break;
    }
    case 1:  // a form: a sheet with fields
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(QPen(QColor(0x2F, 0x6E, 0xC0), 2));
        for (int y : {5, 8, 11}) p.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    case 2:  // a page layout: a sheet with a header block
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setBrush(QColor(0x4C, 0xA3, 0x5A));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(4, 3, 8, 3));
        p.setBrush(QColor(0x9C, 0xC8, 0xA3));
        p.drawRect(QRectF(4, 8, 3, 5));
        p.drawRect(QRectF(8, 8, 4, 5));
        break;
    default:  // a recycle bin
        p.setBrush(QColor(0xB0, 0xB4, 0xBA));
        p.drawRect(QRectF(3.5, 4.5, 9, 10));
        p.drawRect(QRectF(2.5, 2.5, 11, 2));
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        for (double x : {6.0, 8.0, 10.0}) p.drawLine(QPointF(x, 6.5), QPointF(x, 12.5));
        break;
    }
    return picture;
}

TreeSplitterData Main::BuildSplitterData()
{
    static const char* const keys[] = {"tree_folders_content", "tree_folders_content_templates",
                                       "tree_folders_design_templates", "tree_folders_trashcan"};
    TreeSplitterData tabs;
    for (int i = 0; i < 4; ++i)
        tabs.push_back({Main::GetTranslation(QString::fromLatin1(keys[i])), Main::TreeTabPicture(i)});
    return tabs;
}
