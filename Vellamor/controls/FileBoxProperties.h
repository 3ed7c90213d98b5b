#pragma once
// The file field's property dialog, reached through its factory as the
// other kinds' dialogs are: filled before the run, read after an IDOK.
#include "bus/DataStruct.h"
#include <QString>
#include <functional>
#include <memory>

class QWidget;

class CPropertiesFileBox {
public:
    virtual ~CPropertiesFileBox() = default;
    // IDOK or IDCANCEL (xcontrols/ModalSeam.h).
    virtual int DoModal() = 0;

    QString code;
    QString description;
    QString data;  // the name mask of the upload; empty: the view's default
    QString acl;
    QString imageX;  // wanted width: empty, a number, or "<" and a bound
    QString imageY;
    int canPaste = 0;
    BusHandle ownerHandle = 0;
    int index = 0;
};

namespace TPropertyDialogs {
using CFileBoxFactory = std::function<std::unique_ptr<CPropertiesFileBox>(QWidget* parent)>;
// Returns the factory it replaces; an empty one gives no dialog.
CFileBoxFactory SetCFileBoxFactory(CFileBoxFactory factory);
std::unique_ptr<CPropertiesFileBox> MakeCFileBox(QWidget* parent);
}  // namespace TPropertyDialogs
