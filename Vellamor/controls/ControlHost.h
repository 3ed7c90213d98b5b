#pragma once
// What a template control uses of the editor view that owns it. The view
// implements this beside its widget base; a control finds it as its nearest
// enclosing widget that does (tests put a small fake there).
#include "bus/DataStruct.h"
#include <QHash>
#include <QString>

class QWidget;

// The union of a tab's controls (right = greatest x + width, bottom =
// greatest y + height); all 0 for a tab without controls.
struct TabBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class CTControlHost {
public:
    virtual ~CTControlHost() = default;
    // Uploads a local file a control refers to (kind 0: a file box's file,
    // 1: a file linked from HTML text); on success name holds the stored
    // name. 1 uploaded.
    virtual int UploadLocalFile(QString& name, const QString& mask, int kind)
    {
        (void)name, (void)mask, (void)kind;
        return 0;
    }
    // A control changed or was clicked (empty mode), or a script asked it to
    // refresh: runs its scripts and those of its dependents.
    virtual void RunChangeScript(int index, const QString& mode) { (void)index, (void)mode; }
    // A file the user chose in this editor (a file dialog of a control):
    // only such files are ever read for upload.
    virtual void NoteUserFile(const QString& path) { (void)path; }
    // The server of the edited document as "SetHost" named it ("host",
    // "host:port" or with its scheme); empty when none was set.
    virtual QString GetHost() const { return QString(); }
    // The id of the edited document (0: none yet, or no document).
    virtual int DocumentId() const { return 0; }
    // Non-zero while the template's layout is edited.
    virtual int DesignMode() const { return 0; }

    // Each control enters its own window, its inner control and its label
    // under its index.
    QHash<const QWidget*, int> windowIndex;
    // The index of the control that last got the focus.
    int currentControl = -1;
    // The bus handle of the window that embeds the editor.
    BusHandle ownerHandle = 0;
};
