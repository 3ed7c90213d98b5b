#pragma once
// What every property dialog of the template controls shares: the code and
// description fields with their tests at OK, the line-count list, the access
// button and, for the resizable ones, the controls that follow the frame.
// Each kind's dialog binds its caller's fields to the family's members,
// exchanges its own fields and converts them at OK.
#include "bus/DataStruct.h"
#include "xcontrols/AnchorLayout.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XDialogTemplate.h"
#include <QList>
#include <QString>

namespace Properties {
// Control ids the dialogs share.
inline constexpr int kDescriptionField = 5000;
inline constexpr int kLinesList = 5007;
inline constexpr int kAccessButton = 5010;
// The labels above the description, the line count and the kind's first own field.
inline constexpr int kDescriptionLabel = 5056;
inline constexpr int kLinesLabel = 5057;
inline constexpr int kFieldLabel = 5058;
inline constexpr int kSecondFieldLabel = 5059;

// One control that follows the dialog's frame: its id, or kFirstUnnamedLabel
// for the first label that has none, and the AnchorItem flags.
inline constexpr int kFirstUnnamedLabel = -1;
struct Anchor {
    int id;
    unsigned flags;
};

// What sets one dialog of the family apart from the others beside its fields.
struct FamilyShape {
    bool codeTest = true;
    bool descriptionTest = true;
    bool focusDescription = true;
    int lineItems = 0;      // the list shows "1" .. lineItems; 0: no list
    int lineOffset = 0;     // lines the list leaves out (the first item stands for offset + 1)
    QList<Anchor> anchors;  // none: the dialog keeps its size
};

// The access button of every property dialog: the access dialog on the
// parsed text; its OK result becomes the text.
void EditAccessText(QWidget* parent, BusHandle ownerHandle, QString& acl);
}  // namespace Properties

class CPropertiesFamily : public XDialog {
    Q_OBJECT
public:
    CPropertiesFamily(const XDialogTemplate& description, const Properties::FamilyShape& shape, QWidget* parent);

    const AnchorLayout& Anchors() const { return anchors; }
    const Properties::FamilyShape& Shape() const { return shape; }

protected:
    // The caller's fields the family reads and writes; null: the dialog has none.
    struct Bound {
        QString* code = nullptr;
        QString* description = nullptr;
        QString* acl = nullptr;
        BusHandle* ownerHandle = nullptr;
        int* index = nullptr;
        int* lineChoice = nullptr;
        int* linesChanged = nullptr;
    };
    void Bind(const Bound& fields) { bound = fields; }

    // The kind's own fields, exchanged after the shared ones.
    virtual void ExchangeOwn(XDataExchange&) {}
    // After the shared fields are shown: the kind's own set-up.
    virtual void InitOwn() {}
    // At OK after every test passed: the kind's own conversions.
    virtual void ConvertOwn() {}
    virtual bool LinesEnabled() const { return true; }

    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void resizeEvent(QResizeEvent* event) override;

    // A translated message in a box with OK; the focus goes to the field.
    void Refuse(const QString& key, int field);

private:
    Properties::FamilyShape shape;
    Bound bound;
    int initialLineChoice = 0;
    int ownLineChoice = 0;  // where the caller keeps no line count
    AnchorLayout anchors;
};

// A kind's dialog: the family's behaviour with the caller's fields (Data, on
// CControlProperties). The shared fields are bound whatever the kind shows:
// a field without its control is not exchanged, and the shape's tests say
// which of them are tested.
template <class Data>
class CPropertiesOf : public CPropertiesFamily, public Data {
public:
    CPropertiesOf(const XDialogTemplate& dialogTemplate, const Properties::FamilyShape& familyShape, QWidget* parent)
        : CPropertiesFamily(dialogTemplate, familyShape, parent)
    {
        Bind({&this->code, &this->description, &this->acl, &this->ownerHandle, &this->index, &this->lineChoice,
              &this->lineCountChanged});
    }
    int DoModal() override { return XDialog::DoModal(); }
};
