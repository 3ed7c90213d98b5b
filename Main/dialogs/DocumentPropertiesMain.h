#pragma once
// The one page of the document properties dialog: name above two inner
// tabs, the main fields (path, code, URL, templates, code page) and the
// publish points. Its OK writes the document and ends the owning dialog.
#include "Main/model/server/ServerRecords.h"
#include "bus/DataStruct.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XTabCtrl.h"
#include "xml/XmlElement.h"
#include <vector>

class QComboBox;

class CDocumentPropertiesMain : public XDialog {
public:
    explicit CDocumentPropertiesMain(QWidget* parent = nullptr);
    BusHandle sessionHandle = 0;
    BusHandle frameHandle = 0;
    XmlElement record;  // a copy of the dialog's
    int documentId = 0;
    IdNameList codepages;
    XTabCtrl innerTabs;
    int currentTab = 0;
    std::vector<std::vector<int>> tabControls;
    // Set by the dialog when the record could not be read: the page shows
    // nothing to write, so only Cancel is left.
    bool readFailed = false;

    // The fixed entries ("own_template" 0, "type_template" 1), then the
    // list; selected picks by item data, the last match winning. A template
    // id of 2 or more that the list does not hold gets an entry of its own,
    // so that writing back keeps it. A negative one selects nothing.
    static void FillTemplateCombo(QComboBox* combo, const IdNameList& entries, int selected, const QString& ownTemplate,
                                  const QString& typeTemplate);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override;
    void OnCancel() override;

private:
    XDialog* Owner() const;
    // The fields OK writes, from the controls as they stand.
    XmlElement Collect() const;
    XmlElement m_shown;  // what Collect gave once the page was filled
};
