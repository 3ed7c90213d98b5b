#pragma once
// The link dialog of the HTML editor: the target of a link, composed from a
// link type (web address, local file, document of the server, e-mail
// address, anchor of the same page) and what the user typed or chose. The
// dialog only edits values; the field reads and writes the page element.
#include "Vellamor/html/HtmlChoices.h"
#include "bus/DataStruct.h"
#include "xcontrols/XDialog.h"
#include <QStringList>

class CHTMLEditUrl : public XDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        kLinkEdit = 5017,
        kTargetCombo = 5018,
        kAnchorCombo = 5022,
        kTypeCombo = 5024,
        kLabel = 5025,
        kSelectButton = 5026
    };
    enum LinkType : int { kNone = -1, kWebAddress = 0, kFile = 1, kDocument = 2, kEmail = 3, kAnchor = 4 };
    // The profile value that remembers the last chosen type.
    static constexpr const char* kProfileKey = "Vellamor/LinkType";
    // Widths of the link edit, with and without the "select" button beside it.
    static constexpr int kNarrowEdit = 190;
    static constexpr int kWideEdit = 270;

    struct TypeEntry {
        const char* key;
        LinkType type;
    };
    static const std::vector<HtmlChoice>& Targets();
    static const std::vector<TypeEntry>& Types();

    explicit CHTMLEditUrl(QWidget* owner = nullptr);
    static XDialogTemplate Description();

    // In: the page's named anchors (without "#"), the HREF and the TARGET.
    QStringList anchorNames;
    QString link;
    QString target;
    // The editor's owner, whose chooser picks documents; 0: none.
    BusHandle ownerHandle = 0;
    // Out: the type chosen with OK (-1: none).
    int linkType = kNone;
    QString anchorText;
    // A local file picked with "select": the field may upload it.
    QString chosenFile;

    bool OnCommand(int id, int code, QWidget* control) override;
    // The type whose layout is shown.
    int SelectedType() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void LayOut(int type);
    void Select();
};
