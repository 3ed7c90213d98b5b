#pragma once
// The property dialogs of the template controls, one per kind (the drop-down
// list and the list share one). Each is the family's dialog over the fields
// its control fills before the run and reads after an IDOK (the control's
// header names them); the tables of controls are the dialogs' descriptions.
#include "Vellamor/controls/ChoiceProperties.h"
#include "Vellamor/controls/FileBoxProperties.h"
#include "Vellamor/controls/PropertyDialogs.h"
#include "Vellamor/controls/TColorControl.h"
#include "Vellamor/controls/TDocuments.h"
#include "Vellamor/controls/TGroupBox.h"
#include "Vellamor/controls/THtmlCtrl.h"
#include "Vellamor/controls/TRights.h"
#include "Vellamor/controls/TTree.h"
#include "Vellamor/controls/TVellamor.h"
#include "Vellamor/properties/PropertiesFamily.h"
#include "bus/IdNameRecords.h"

namespace Properties {
// Ids of the kinds' own fields.
inline constexpr int kPathField = 5002;          // linked documents
inline constexpr int kDefaultStyleField = 5002;  // HTML field
inline constexpr int kDefaultTextField = 5003;   // text, rights and colour fields; the file box's name mask
inline constexpr int kMaskField = 5003;
inline constexpr int kDefaultDataField = 5004;  // lists and trees
inline constexpr int kImageWidthField = 5004;   // file box
inline constexpr int kImageHeightField = 5005;
inline constexpr int kCheckedBox = 5008;       // check box
inline constexpr int kPageTextField = 5018;    // HTML view
inline constexpr int kTemplateList = 5018;     // nested template
inline constexpr int kStyleSheetField = 5019;  // HTML field
inline constexpr int kFileMaskField = 5020;    // HTML field
inline constexpr int kShowDateRadio = 5039;    // date field
inline constexpr int kShowDateTimeRadio = 5040;
inline constexpr int kMultiSelectBox = 5042;  // tree
inline constexpr int kDataField = 5044;       // lists and trees
// The kind's one option box: password, dual panel, paste, as XML, full screen.
inline constexpr int kOptionBox = 5045;
inline constexpr int kScriptField = 5001;  // button: the action script where others have their code

// The image size a file box stores from what was typed: the leading integer
// when it is not 0, else nothing; a "<" before it keeps it an upper bound.
QString ImageSizeText(const QString& typed);
}  // namespace Properties

class CPropertiesCEditDialog : public CPropertiesOf<CPropertiesCEdit> {
public:
    explicit CPropertiesCEditDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void ExchangeOwn(XDataExchange& dx) override;
    void InitOwn() override;
    void ConvertOwn() override;
    bool OnCommand(int id, int code, QWidget* control) override;

private:
    // A password field keeps no default text: the box empties and locks it.
    void ApplyPasswordBox();
};

// The rights field takes the text field's table without its password box.
class CPropertiesRightsDialog : public CPropertiesOf<CPropertiesRights> {
public:
    explicit CPropertiesRightsDialog(QWidget* parent = nullptr);

protected:
    void ExchangeOwn(XDataExchange& dx) override;
    void InitOwn() override;
};

class CPropertiesColorDialog : public CPropertiesOf<CPropertiesColor> {
public:
    explicit CPropertiesColorDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void ExchangeOwn(XDataExchange& dx) override;
};

// The linked-documents field's dialog shows its line count less 2: the label
// and the buttons take two lines of their own.
class CPropertiesCDocumentsDialog : public CPropertiesOf<CPropertiesCDocuments> {
public:
    explicit CPropertiesCDocumentsDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void ExchangeOwn(XDataExchange& dx) override;
};

class CPropertiesCListBoxDialog : public CPropertiesOf<CPropertiesCListBox> {
public:
    explicit CPropertiesCListBoxDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void ExchangeOwn(XDataExchange& dx) override;
    void InitOwn() override;
    bool LinesEnabled() const override { return linesEnabled != 0; }
};

class CPropertiesTreeDialog : public CPropertiesOf<CPropertiesTree> {
public:
    explicit CPropertiesTreeDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void ExchangeOwn(XDataExchange& dx) override;
    bool LinesEnabled() const override { return linesEnabled != 0; }
};

class CPropertiesCheckBoxDialog : public CPropertiesOf<CPropertiesCheckBox> {
public:
    explicit CPropertiesCheckBoxDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void InitOwn() override;
    void ConvertOwn() override;
};

class CPropertiesCTimeCtrlDialog : public CPropertiesOf<CPropertiesCTimeCtrl> {
public:
    explicit CPropertiesCTimeCtrlDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void InitOwn() override;
    void ConvertOwn() override;
};

class CPropertiesFileBoxDialog : public CPropertiesOf<CPropertiesFileBox> {
public:
    explicit CPropertiesFileBoxDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void ExchangeOwn(XDataExchange& dx) override;
    void ConvertOwn() override;
};

class CPropertiesHTMLDialog : public CPropertiesOf<CPropertiesHTML> {
public:
    explicit CPropertiesHTMLDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void ExchangeOwn(XDataExchange& dx) override;
};

class CPropertiesHTMLCtrlDialog : public CPropertiesOf<CPropertiesHTMLCtrl> {
public:
    explicit CPropertiesHTMLCtrlDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void ExchangeOwn(XDataExchange& dx) override;
};

class CPropertiesButtonDialog : public CPropertiesOf<CPropertiesButton> {
public:
    explicit CPropertiesButtonDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

protected:
    void ExchangeOwn(XDataExchange& dx) override;
};

class CPropertiesGroupBoxDialog : public CPropertiesOf<CPropertiesGroupBox> {
public:
    explicit CPropertiesGroupBoxDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();
};

class CPropertiesStaticDialog : public CPropertiesOf<CPropertiesStatic> {
public:
    explicit CPropertiesStaticDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();
};

// The nested template's choice among the owner's content templates.
class CPropertiesVellamorDialog : public CPropertiesOf<CPropertiesVellamor> {
public:
    explicit CPropertiesVellamorDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    // The owner's list as it came.
    const IdNameList& Templates() const { return templates; }

protected:
    void InitOwn() override;
    void ConvertOwn() override;

private:
    IdNameList templates;
};
