/*
 * Keeps one dialog factory for each of four control kinds; the setters swap a factory in and hand
 * back the old one, and the Make functions call it.
 */
#include "Vellamor/controls/ChoiceProperties.h"
#include <utility>

namespace TPropertyDialogs {
namespace {
// The factory's type picks the slot, so two kinds sharing one type would share a factory. The
// static is built on first use, whatever the order of start-up.
template <typename Factory>
Factory& Slot()
{
    static Factory factory;
    return factory;
}

// An empty factory gives a null dialog.
template <typename Factory>
auto Make(QWidget* parent) -> decltype(Slot<Factory>()(parent))
{
    const Factory& f = Slot<Factory>();
    return f ? f(parent) : nullptr;
}
}  // namespace

CListBoxFactory SetCListBoxFactory(CListBoxFactory f) { return std::exchange(Slot<CListBoxFactory>(), std::move(f)); }
std::unique_ptr<CPropertiesCListBox> MakeCListBox(QWidget* parent) { return Make<CListBoxFactory>(parent); }

CheckBoxFactory SetCheckBoxFactory(CheckBoxFactory f) { return std::exchange(Slot<CheckBoxFactory>(), std::move(f)); }
std::unique_ptr<CPropertiesCheckBox> MakeCheckBox(QWidget* parent) { return Make<CheckBoxFactory>(parent); }

ButtonFactory SetButtonFactory(ButtonFactory f) { return std::exchange(Slot<ButtonFactory>(), std::move(f)); }
std::unique_ptr<CPropertiesButton> MakeButton(QWidget* parent) { return Make<ButtonFactory>(parent); }

StaticFactory SetStaticFactory(StaticFactory f) { return std::exchange(Slot<StaticFactory>(), std::move(f)); }
std::unique_ptr<CPropertiesStatic> MakeStatic(QWidget* parent) { return Make<StaticFactory>(parent); }
}  // namespace TPropertyDialogs
