#include "Main/dialogs/ConflictBox.h"
#include "bus/DisplayText.h"
#include "Main/MainBus.h"
#include "xcontrols/ModalSeam.h"
#include <QWidget>

namespace {
// How much of a value the box shows on its line.
constexpr int kShownLength = 60;
const QString kNameField = QStringLiteral("_name");
}  // namespace

XDialogTemplate CConflictBox::Description()
{
    XDialogTemplate d =
        XT::Dialog(QStringLiteral("IDD_MAIN_SAVE_CONFLICT"), QStringLiteral("error"), 300, 170, XT::kCentered);
    d.controls = {
        XT::LText(QString(), kMessageId, 7, 7, 286, 34),
        XT::EditText(kFieldsId, 7, 44, 286, 98, ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL),
        XT::PushButton(QStringLiteral("conflict_overwrite"), kOverwrite, 7, 149, 80, 14),
        XT::PushButton(QStringLiteral("conflict_reload"), kReload, 93, 149, 80, 14),
        // Return and Escape keep what the user typed and write nothing.
        XT::DefPushButton(QStringLiteral("cancel"), IDCANCEL, 233, 149, 60, 14),
    };
    return d;
}

CConflictBox::CConflictBox(QWidget* parent) : XDialog(Description(), parent) {}

QString CConflictBox::FieldsText() const
{
    QStringList lines;
    for (const Main::FieldDifference& f : fields) {
        const QString name = !f.label.isEmpty()      ? f.label
                             : f.field == kNameField ? Translate(QStringLiteral("conflict_field_name"))
                             : f.field.isEmpty()     ? Translate(QStringLiteral("conflict_field_text"))
                                                     : f.field;
        lines << Bus::DisplayText(name);
        const auto shown = [&](const QString& value) {
            return f.hidden ? Translate(QStringLiteral("conflict_hidden_value"))
                            : Bus::DisplayText(Main::ShortValue(value, kShownLength));
        };
        lines << QStringLiteral("    ") + Translate(QStringLiteral("conflict_server_value")).arg(shown(f.server));
        lines << QStringLiteral("    ") + (f.typed
                                               ? Translate(QStringLiteral("conflict_typed_value")).arg(shown(*f.typed))
                                               : Translate(QStringLiteral("conflict_not_typed")));
    }
    return lines.join(u'\n');
}

bool CConflictBox::OnInitDialog()
{
    XDialog::OnInitDialog();
    // After the translation: the message and the values are texts, not keys.
    if (!caption.isEmpty()) setWindowTitle(caption);
    SetDlgItemText(kMessageId, message);
    SetDlgItemText(kFieldsId, FieldsText());
    if (QWidget* fieldList = GetDlgItem(kFieldsId); fieldList && fields.isEmpty()) {
        // Nothing to list (a move): the buttons come up under the message.
        const int gap = fieldList->geometry().bottom() - fieldList->y() + 1;
        fieldList->hide();
        for (const int id : {kOverwrite, kReload, int(IDCANCEL)})
            if (QWidget* button = GetDlgItem(id)) button->move(button->x(), button->y() - gap);
        setFixedSize(width(), height() - gap);
    }
    if (QWidget* overwrite = GetDlgItem(kOverwrite); overwrite && !offerOverwrite) overwrite->hide();
    if (QWidget* reload = GetDlgItem(kReload); reload && !offerReload) reload->hide();
    if (QWidget* cancel = GetDlgItem(IDCANCEL)) cancel->setFocus();
    return false;
}

bool CConflictBox::OnCommand(int id, int code, QWidget* control)
{
    if (code == BN_CLICKED && ((id == kOverwrite && offerOverwrite) || (id == kReload && offerReload))) {
        EndDialog(id);
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

Main::ConflictChoice Main::AskConflict(QWidget* parent, const ConflictQuestion& question)
{
    CConflictBox box(parent);
    box.caption = question.caption;
    box.message = question.message;
    box.fields = question.fields;
    box.offerOverwrite = question.offerOverwrite;
    box.offerReload = question.offerReload;
    switch (box.DoModal()) {
    case CConflictBox::kOverwrite: return question.offerOverwrite ? ConflictChoice::Overwrite : ConflictChoice::Cancel;
    case CConflictBox::kReload: return question.offerReload ? ConflictChoice::Reload : ConflictChoice::Cancel;
    default: return ConflictChoice::Cancel;
    }
}

bool Main::ConfirmReload(QWidget* parent, const QString& caption)
{
    return ModalSeam::MessageBox(parent, Main::GetTranslation(QStringLiteral("conflict_reload_confirm")), caption,
                                 MB_YESNO | MB_ICONWARNING) == IDYES;
}
