/*
 * Keeps one replaceable factory for each property dialog, so that code asking for a dialog need
 * not know the class behind it. Each factory is a function-local static, built on first use and
 * thus ready even during static initialisation. Setting one returns the previous factory; making a
 * dialog while none is set gives null.
 */
#include "Vellamor/controls/PropertyDialogs.h"
#include <utility>

namespace TPropertyDialogs {
namespace {
CEditFactory& CEdit()
{
    static CEditFactory factory;
    return factory;
}

CTimeCtrlFactory& CTimeCtrl()
{
    static CTimeCtrlFactory factory;
    return factory;
}

HTMLFactory& HTML()
{
    static HTMLFactory factory;
    return factory;
}
}  // namespace

CEditFactory SetCEditFactory(CEditFactory factory) { return std::exchange(CEdit(), std::move(factory)); }

std::unique_ptr<CPropertiesCEdit> MakeCEdit(QWidget* parent) { return CEdit() ? CEdit()(parent) : nullptr; }

CTimeCtrlFactory SetCTimeCtrlFactory(CTimeCtrlFactory factory)
{
    return std::exchange(CTimeCtrl(), std::move(factory));
}

std::unique_ptr<CPropertiesCTimeCtrl> MakeCTimeCtrl(QWidget* parent)
{
    return CTimeCtrl() ? CTimeCtrl()(parent) : nullptr;
}

HTMLFactory SetHTMLFactory(HTMLFactory factory) { return std::exchange(HTML(), std::move(factory)); }

std::unique_ptr<CPropertiesHTML> MakeHTML(QWidget* parent) { return HTML() ? HTML()(parent) : nullptr; }
}  // namespace TPropertyDialogs
