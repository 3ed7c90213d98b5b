#include "Vellamor/properties/InstallDialogs.h"
#include "Vellamor/properties/PropertiesDialogs.h"
#include "Vellamor/properties/PropertiesGridControl.h"
#include <memory>

namespace {
template <class Dialog>
auto Maker()
{
    return [](QWidget* parent) { return std::make_unique<Dialog>(parent); };
}
}  // namespace

void Properties::InstallDialogs()
{
    using namespace TPropertyDialogs;
    SetCEditFactory(Maker<CPropertiesCEditDialog>());
    SetCListBoxFactory(Maker<CPropertiesCListBoxDialog>());
    SetCheckBoxFactory(Maker<CPropertiesCheckBoxDialog>());
    SetCFileBoxFactory(Maker<CPropertiesFileBoxDialog>());
    SetCTimeCtrlFactory(Maker<CPropertiesCTimeCtrlDialog>());
    SetHTMLFactory(Maker<CPropertiesHTMLDialog>());
    SetButtonFactory(Maker<CPropertiesButtonDialog>());
    SetTreeFactory(Maker<CPropertiesTreeDialog>());
    SetRightsFactory(Maker<CPropertiesRightsDialog>());
    SetHTMLCtrlFactory(Maker<CPropertiesHTMLCtrlDialog>());
    SetGroupBoxFactory(Maker<CPropertiesGroupBoxDialog>());
    SetStaticFactory(Maker<CPropertiesStaticDialog>());
    SetVellamorFactory(Maker<CPropertiesVellamorDialog>());
    SetGridControlFactory(Maker<PropertiesGridControlDialog>());
    SetColorFactory(Maker<CPropertiesColorDialog>());
    SetCDocumentsFactory(Maker<CPropertiesCDocumentsDialog>());
}
