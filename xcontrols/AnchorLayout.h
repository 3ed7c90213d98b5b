#pragma once
// Keeps the controls of a resizable dialog glued to the edges they were
// designed against. A dialog records its controls once (after its controls
// exist) and calls Resize from its resize handler.
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

struct AnchorItem {
    enum : unsigned { KeepLeft = 1, FollowRight = 2, KeepTop = 4, FollowBottom = 8 };
    QPointer<QWidget> control;  // not owned
    QRect rect;                 // in the dialog's client coordinates when recorded
    unsigned flags = 0;
};

class AnchorLayout {
public:
    // 10: stays at the bottom-right corner; 15: stretches both ways.
    static constexpr unsigned kBottomRight = AnchorItem::FollowRight | AnchorItem::FollowBottom;
    static constexpr unsigned kStretch = 15;

    // Appends control (its place now) and takes the dialog's size as the reference.
    void Add(QWidget* dialog, QWidget* control, unsigned flags);
    // Moves the controls by how much the dialog's size differs from the reference.
    void Resize(QWidget* dialog);

    const QList<AnchorItem>& Items() const { return m_items; }
    QRect Reference() const { return m_reference; }

private:
    QList<AnchorItem> m_items;
    QRect m_reference;
};
