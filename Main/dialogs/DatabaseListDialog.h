#pragma once
// The two lists the server keeps for its database, the cached fields and
// the tag tables: one dialog that lists the entries by name, adds one under
// a typed name and removes the selected one after asking. Each step is one
// command to the connection's session, and every change reads the whole
// list again. The two differ only in their table row (DatabaseListKind).
#include "bus/DataStruct.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XDialog.h"
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;

// What tells the cached fields from the tag tables. Messages are
// translation keys.
struct DatabaseListKind {
    const char* resource;
    const char* caption;
    const char16_t* listCommand;
    const char16_t* createCommand;
    const char16_t* deleteCommand;
    const char* confirmText;  // followed by the entry's name
    const char* confirmCaption;
    const char* listError;
    const char* removeError;
    const char* createError;
    const char* nameMissing;
};

class CDatabaseListDlg : public XDialog {
    Q_OBJECT
public:
    static constexpr int kNameId = 1099, kListId = 1100, kAddId = 1006, kRemoveId = 1017;

    static const DatabaseListKind kCachedFields;
    static const DatabaseListKind kTagsTables;
    static XDialogTemplate Description(const DatabaseListKind& kind);

    CDatabaseListDlg(const DatabaseListKind& kind, QWidget* parent);

    BusHandle frameHandle = 0;
    BusHandle sessionHandle = 0;

    // Reads the list and shows it; selects the last entry named selection,
    // else the first. A failed read leaves the list as it was.
    void Refill(const QString& selection);
    const QStringList& EntryNames() const { return entryNames; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnAdd();
    void OnRemove();

    QLineEdit* NameEdit() const;
    QListWidget* EntryList() const;

    const DatabaseListKind& kind;
    QStringList entryNames;

private:
    XButton m_add;
    XButton m_remove;
    XButton m_close;
};

class CCachedFieldsDlg : public CDatabaseListDlg {
    Q_OBJECT
public:
    explicit CCachedFieldsDlg(QWidget* parent = nullptr) : CDatabaseListDlg(kCachedFields, parent) {}
};

class CTagsTableDlg : public CDatabaseListDlg {
    Q_OBJECT
public:
    explicit CTagsTableDlg(QWidget* parent = nullptr) : CDatabaseListDlg(kTagsTables, parent) {}
};
