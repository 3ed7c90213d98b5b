#pragma once
// How a dialog reaches "System" for its texts. Texts in dialogs are
// translation keys; "System" translates them for the module that owns the
// dialog, named by the address of that module's ModuleName.
//
// XThisModule() is evaluated where a dialog is constructed, inside the module
// that constructs it, and picks up that module's own bus glue and name. The
// two references are weak: in a program without the glue (a plain test, a
// tool) both are null and dialog texts stay the keys they are.
#include "bus/DataStruct.h"
#include <QString>

extern QString ModuleName __attribute__((weak));
namespace Bus {
int SendTo(const QString& module, const DataStruct* in, void* out) __attribute__((weak));
}

struct XTranslation {
    using SendToFn = int (*)(const QString& module, const DataStruct* in, void* out);
    SendToFn sendTo = nullptr;
    const QString* moduleName = nullptr;

    bool IsSet() const { return sendTo && moduleName; }
    // "Translate": the key's text in the module's context; the key itself
    // when nobody answers.
    QString Translate(const QString& key) const;
    // "TranslateDialog": the window and every control in it, in place.
    void TranslateWindow(void* window) const;
};

static inline XTranslation XThisModule()
{
    XTranslation t;
    t.sendTo = &Bus::SendTo;
    t.moduleName = &ModuleName;
    return t;
}
