#pragma once
// The properties of a link document: its name and its entries (name, code
// and sort key each), kept in the record's "links" field. The dialog edits
// only its members; the window reads the record into them and writes them
// back after OK (ReadEntries, WriteEntries).
#include "xcontrols/XDialog.h"
#include <QString>
#include <vector>

class XmlElement;

class CLinkPropertiesDialog : public XDialog {
    Q_OBJECT
public:
    static constexpr int kNameId = 1012, kListId = 1000, kPartNameId = 1029, kPartCodeId = 1097, kPartSortId = 1098,
                         kAddId = 1006, kDeleteId = 1005;

    struct LinkEntry {
        QString name;
        QString code;
        QString sort;  // the record's text, kept as it is
        bool operator==(const LinkEntry&) const = default;
    };
    using LinkEntries = std::vector<LinkEntry>;

    explicit CLinkPropertiesDialog(QWidget* parent = nullptr);
    static XDialogTemplate Description();

    // Set by the caller, read back after IDOK.
    LinkEntries entries;
    QString linkName;

    // The entries of a record's "links": every child counts, whatever its
    // name; a missing "name", "code" or "sort" reads as empty. No "links":
    // no entries.
    static LinkEntries ReadEntries(const XmlElement& record);
    // Puts a new "links" (one "link" per entry with "name", "code", "sort")
    // in place of the record's own, or appends it; an empty list gives an
    // empty "links".
    static void WriteEntries(XmlElement& record, const LinkEntries& entries);

    // The line selected in the entry list; -1 for none.
    int SelectedLine() const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    bool OnCommand(int id, int code, QWidget* control) override;

private:
    void FillList();
    void SelectLine(int line);
    void ShowSelected();
    void PartChanged();
    void Add();
    void Delete();

    QString partName, partCode, partSort;
    // While the dialog writes the part edits itself their change
    // notifications are its own doing, not the user's typing.
    bool m_filling = false;
};
