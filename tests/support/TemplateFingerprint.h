#pragma once
// A dialog template as the dialog is built from it: its controls' ids in tab
// order and a checksum over the whole description (names, texts, classes,
// styles, places, nested controls). Tests hold dialogs by it, so that a shared
// maker that moves, drops or reorders a control shows as the dialog it touches.
#include "xcontrols/XDialogTemplate.h"
#include <QCryptographicHash>
#include <QStringList>

struct TemplateFingerprint {
    QString ids;  // the controls' ids in tab order
    QString sum;  // the first 12 hex digits of the description's MD5
    QString Joined() const { return ids + u' ' + sum; }
};

inline void DescribeTemplateControl(const XControlTemplate& c, QStringList& lines, QStringList& ids)
{
    lines << QStringLiteral("%1|%2|%3|%4|%5|%6,%7,%8,%9")
                 .arg(c.className)
                 .arg(c.id)
                 .arg(c.style, 0, 16)
                 .arg(c.exStyle, 0, 16)
                 .arg(c.text)
                 .arg(c.rect.x())
                 .arg(c.rect.y())
                 .arg(c.rect.width())
                 .arg(c.rect.height());
    ids << QString::number(c.id);
    for (const XControlTemplate& child : c.children) DescribeTemplateControl(child, lines, ids);
}

inline TemplateFingerprint FingerprintOf(const XDialogTemplate& d)
{
    QStringList lines{QStringLiteral("%1|%2|%3,%4,%5,%6|%7|%8|%9 %10")
                          .arg(d.name, d.caption)
                          .arg(d.rect.x())
                          .arg(d.rect.y())
                          .arg(d.rect.width())
                          .arg(d.rect.height())
                          .arg(d.style, 0, 16)
                          .arg(d.exStyle, 0, 16)
                          .arg(d.fontName)
                          .arg(d.fontPointSize)};
    QStringList ids;
    for (const XControlTemplate& c : d.controls) DescribeTemplateControl(c, lines, ids);
    const QByteArray sum = QCryptographicHash::hash(lines.join(u'\n').toUtf8(), QCryptographicHash::Md5).toHex();
    return {ids.join(u' '), QString::fromLatin1(sum.left(12))};
}
