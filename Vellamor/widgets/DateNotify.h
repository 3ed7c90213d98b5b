#pragma once
// How the date field and its calendar report to the window above them: the
// window that sent the report, its code, and the number it carries.
#include "xcontrols/WinStyles.h"
#include <QtGlobal>

class QWidget;

enum DateNotifyCode : int {
    // The calendar chose a day; the number is its Unix time (32 bits).
    DateNotifyPicked = 9830,
    // The field gained the focus; the number is 0.
    DateNotifyFocus = 9831,
    // The field's value changed; the number carries EN_CHANGE in its high word.
    DateNotifyChanged = 9832,
};

inline constexpr quint32 kDateChangedParam = quint32(EN_CHANGE) << 16;

class JDateNotifyTarget {
public:
    virtual ~JDateNotifyTarget() = default;
    virtual void OnDateNotify(QWidget* from, int code, quint32 param) = 0;
};
