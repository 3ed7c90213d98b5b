#pragma once
// The description a dialog was built with (pages keep theirs private).
#include "xcontrols/XDialog.h"
#include <functional>
#include <memory>

template <class Dialog, class... Args>
std::function<XDialogTemplate()> DescriptionBuilt(Args... args)
{
    return [=] {
        auto dialog = std::make_unique<Dialog>(args...);
        return *static_cast<const XDialog&>(*dialog).Description();
    };
}
