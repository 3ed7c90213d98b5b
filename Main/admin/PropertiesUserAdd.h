#pragma once
// The user and group dialogs of servers below version 100: the record's
// fields above a grid of every folder with four rights (read, write own,
// write all, publish; bits 1, 2, 4, 8). A double click on a rights cell gives
// the folder's rights to every folder below it.
//
// As in the newer sheet, passwords are write-only (the edits start empty,
// both left empty keep the stored one, a new user needs one), a record that
// could not be read leaves only Cancel, and a refused save keeps the dialog
// open with its entries. The dialogs hold no lock while their user types:
// OK on a stored record reads it again and writes only what this dialog's
// user changed over the server's copy (Main/dialogs/SheetSave); where
// another session changed the same field the conflict box asks first, and
// Reload ends the dialog with Main::kReloadSheet for its opener to open it
// anew over the server's copy.
#include "Main/model/admin/AdminRecords.h"
#include "Main/admin/UserFields.h"
#include "Main/model/server/ServerRecords.h"
#include "bus/Catcher.h"
#include "bus/DataStruct.h"
#include "bus/GridRecords.h"
#include "xcontrols/EmbeddedView.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include <optional>
#include <vector>

// A folder as the tree reply gives it; the folders below it are those whose
// sort lies strictly between its sort and right.
struct FolderRow {
    int id = 0;
    int sort = 0;
    int right = 0;
};

// What both dialogs share: the rights grid and the record's access list.
class CPropertiesAddBase : public XDialog, public CCatcher {
    Q_OBJECT
public:
    // The rights columns and their bits.
    enum Column { FolderColumn = 0, ReadColumn = 1, WriteOwnColumn = 2, WriteAllColumn = 3, PublishColumn = 4 };
    static constexpr int kRead = 1, kWriteOwn = 2, kWriteAll = 4, kPublish = 8;
    static int BitOf(int column);
    // Above this many changed rows a double click sends the rows again
    // instead of one cell at a time.
    static constexpr int kWholeGridFrom = 64;

    ~CPropertiesAddBase() override;

    BusHandle sessionHandle = 0;
    // -1 for a new record; after OK the id of the record written.
    int recordId = -1;

    // "NotifyDblClick" and "UpdateItem" of the dialog's own grid.
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    const Main::AccessListById& Rights() const { return rights; }
    const std::vector<FolderRow>& Rows() const { return rows; }
    const std::vector<GridRow>& GridRows() const { return gridRows; }
    BusHandle GridHandle() const { return grid.Handle(); }
    QWidget* GridFrame() const { return grid.Frame(); }
    bool ReadFailed() const { return readFailed; }

protected:
    CPropertiesAddBase(const XDialogTemplate& description, QWidget* parent, bool group, EmbeddedViewBus bus);
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

    // Fills the dialog's own lists before the record is read.
    virtual void PrepareFields() {}
    // Reads the record into record and shows the dialog's own fields of it;
    // false when it could not be read.
    virtual bool LoadRecord(XmlElement& record) = 0;
    // Adds the dialog's fields after "_acl"; false after a refusal shown to the user.
    virtual bool SaveFields(XmlElement& record) = 0;
    // The same fields as they stand, unchecked.
    virtual void TakeFields(XmlElement& record) const = 0;
    virtual void ClearSecrets() {}
    virtual int FocusId() const = 0;
    void MarkReadFailed();

    Main::AccessListById rights;
    bool readFailed = false;

private:
    void ReadFolders();
    // The rights of the row's folder became value: stored, and the listed
    // cells of that row shown.
    void ShowCells(int row, const std::vector<int>& columns);
    void SendWholeGrid();
    int OnCellChanged(const GridCell& cell);
    void OnDoubleClick(const DataStruct& in);
    int GridCommand(const char16_t* command, int value = 0, void* payload = nullptr);
    // The record OK writes, as the dialog stands, unchecked.
    XmlElement Collect() const;

    const bool group;
    EmbeddedView grid;
    std::vector<FolderRow> rows;    // by the row's place as delivered
    std::vector<GridRow> gridRows;  // the cells as last delivered or changed
    bool sorted = false;            // the user sorted the grid: places changed
    // A stored record's write as the server's copy now allows it: the record
    // to write (in the dialog's own shape), or nothing when the dialog stays
    // open or ended for a reload.
    std::optional<XmlElement> OverServerCopy(const XmlElement& record);

    XButton okButton, cancelButton;
    XmlElement m_read;  // the stored record as read when the dialog opened
    QString m_shown;    // the stored record as the dialog would write it untouched
};

class CPropertiesUserAdd : public CPropertiesAddBase, public UserFieldIds {
    Q_OBJECT
public:
    explicit CPropertiesUserAdd(QWidget* parent = nullptr, EmbeddedViewBus bus = EmbeddedThisModule());
    static XDialogTemplate Description();

    IdNameList groups;  // the server's groups, set by the caller

protected:
    void PrepareFields() override;
    bool LoadRecord(XmlElement& record) override;
    bool SaveFields(XmlElement& record) override;
    void TakeFields(XmlElement& record) const override;
    void ClearSecrets() override;
    int FocusId() const override { return kLoginId; }
};

class CPropertiesGroupAdd : public CPropertiesAddBase {
    Q_OBJECT
public:
    static constexpr int kNameId = 1012;
    explicit CPropertiesGroupAdd(QWidget* parent = nullptr, EmbeddedViewBus bus = EmbeddedThisModule());
    static XDialogTemplate Description();

protected:
    bool LoadRecord(XmlElement& record) override;
    bool SaveFields(XmlElement& record) override;
    void TakeFields(XmlElement& record) const override;
    int FocusId() const override { return kNameId; }
};
