/*
 * Registers a factory for each listed data class, so that code which knows only the data class can
 * get the matching dialog. The pairs are independent of each other, and the order of the calls
 * does not matter.
 */
#include "Vellamor/properties/InstallDialogs.h"
#include "Vellamor/properties/PropertiesDialogs.h"
#include "Vellamor/properties/PropertiesGridControl.h"
#include <memory>

namespace {
// The dialog that answers the control's data class from now on.
template <class Data, class Dialog>
void Install()
{
    // Each call makes a new dialog, owned by the returned unique_ptr although it also has a Qt
    // parent. Destroying it takes it off the parent's list of children, so it is not deleted twice
    // as long as it goes before the parent.
    TPropertyDialogs::SetFactory<Data>([](QWidget* parent) { return std::make_unique<Dialog>(parent); });
}
}  // namespace

void Properties::InstallDialogs()
{
    // The data class comes first, then the dialog that edits it.
    Install<CPropertiesCEdit, CPropertiesCEditDialog>();
    Install<CPropertiesCListBox, CPropertiesCListBoxDialog>();
    Install<CPropertiesCheckBox, CPropertiesCheckBoxDialog>();
    Install<CPropertiesFileBox, CPropertiesFileBoxDialog>();
    Install<CPropertiesCTimeCtrl, CPropertiesCTimeCtrlDialog>();
    Install<CPropertiesHTML, CPropertiesHTMLDialog>();
    Install<CPropertiesButton, CPropertiesButtonDialog>();
    Install<CPropertiesTree, CPropertiesTreeDialog>();
    Install<CPropertiesRights, CPropertiesRightsDialog>();
    Install<CPropertiesHTMLCtrl, CPropertiesHTMLCtrlDialog>();
    Install<CPropertiesGroupBox, CPropertiesGroupBoxDialog>();
    Install<CPropertiesStatic, CPropertiesStaticDialog>();
    Install<CPropertiesVellamor, CPropertiesVellamorDialog>();
    Install<PropertiesGridControl, PropertiesGridControlDialog>();
    Install<CPropertiesColor, CPropertiesColorDialog>();
    Install<CPropertiesCDocuments, CPropertiesCDocumentsDialog>();
}
