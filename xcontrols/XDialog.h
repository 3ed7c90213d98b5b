#pragma once
// The dialog base: every dialog gets the library's look without code of its
// own. At initialisation it runs the dialog's data exchange, then puts the
// library's control objects on its buttons and static texts (by class name
// and style bits), then has "System" translate its texts. It paints a light
// grey vertical gradient behind everything. Modal runs go through the modal
// seam.
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XDialogTemplate.h"
#include "xcontrols/XTranslation.h"
#include "xcontrols/XWin.h"
#include "xcontrols/XWnd.h"
#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class XDialog;

// One run of a dialog's data exchange: controls to members (save = false) or
// members to controls' values read back (save = true).
class XDataExchange {
public:
    XDataExchange(XDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // The control with that id; null (and the exchange failed) when missing.
    QWidget* PrepareCtrl(int id);
    // Marks the exchange failed; the last prepared control gets the focus.
    void Fail();
    bool Failed() const { return m_failed; }

    XDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;

private:
    QWidget* m_lastControl = nullptr;
    bool m_failed = false;
};

// Binds a member object to a control: the member attaches to it, once.
void DDX_Control(XDataExchange& dx, int id, XWnd& control);
void DDX_Text(XDataExchange& dx, int id, QString& value);
void DDX_Text(XDataExchange& dx, int id, int& value);
void DDX_Check(XDataExchange& dx, int id, int& value);  // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
void DDX_Radio(XDataExchange& dx, int id, int& value);  // index in the group starting at id, -1 for none
void DDX_CBIndex(XDataExchange& dx, int id, int& index);
void DDX_CBString(XDataExchange& dx, int id, QString& value);
void DDX_LBIndex(XDataExchange& dx, int id, int& index);

class XDialog : public QDialog, public XCommandTarget {
    Q_OBJECT
public:
    // A dialog built from a description of its controls.
    explicit XDialog(const XDialogTemplate& description, QWidget* parent = nullptr,
                     XTranslation translation = XThisModule());
    // A dialog whose controls the derived class lays out with Qt layouts.
    explicit XDialog(QWidget* parent = nullptr, XTranslation translation = XThisModule());
    ~XDialog() override;

    // Runs the dialog modally through the modal seam; returns IDOK, IDCANCEL
    // or what EndDialog was given.
    int DoModal();
    // The same run for code written against QDialog: Accepted for IDOK,
    // Rejected for IDCANCEL, other results as they are.
    int exec() override;
    // Makes the dialog's window (modeless, or a child page when the
    // description has WS_CHILD) and initialises it; shows it when its style
    // has WS_VISIBLE.
    bool Create(QWidget* parent = nullptr);
    // Ends the window: control objects released, built controls removed;
    // a later DoModal or Create builds it again. False when there was none.
    bool DestroyWindow();
    void EndDialog(int result);

    // What OK does before the dialog closes, for a caller that writes what the
    // dialog edited: runs when the dialog ends with IDOK, after its own OnOK
    // took the values; false keeps the dialog open with every edit (the step
    // said why). A run a test answered IDOK without pressing OK runs the step
    // once it returns; a step that fails then turns the answer into IDCANCEL.
    void SetOkStep(std::function<bool()> step);
    // What a caller takes of the dialog once it is initialised, before
    // anyone sees it: what the dialog would give back untouched, say, so
    // that an OK can tell the user's changes from the dialog's own filling.
    void SetShownStep(std::function<void()> step);

    // Runs DoDataExchange; false when a value did not validate.
    bool UpdateData(bool saveAndValidate = true);

    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* Item(int id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    int IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, int check);
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;

    // Texts through "System" in the owning module's context.
    QString Translate(const QString& key) const;
    void TranslateTexts();
    const XTranslation& Translation() const { return m_translation; }

    // The control objects the base put on its controls (owned by it).
    const QList<XWnd*>& Controls() const { return m_controls; }
    bool IsInitialized() const { return m_initialized; }
    const XDialogTemplate* Description() const { return m_description ? &*m_description : nullptr; }

    // Clicks of IDOK and IDCANCEL end the dialog through OnOK and OnCancel;
    // every notification is also given out as the signal command.
    bool OnCommand(int id, int code, QWidget* control) override;

    // The colour behind every control: the gradient's top.
    static QColor BackgroundColour();

    // The controls Tab walks, in its order: the order they were made in,
    // except that what lies on a tab strip's page follows that strip (a
    // page is made after the buttons below it, and its fields would
    // otherwise come last and the buttons never). Only visible, enabled
    // tab stops.
    QList<QWidget*> TabStops() const;
    // Ctrl+Tab, Ctrl+PgDn (step 1) and Ctrl+Shift+Tab, Ctrl+PgUp (step -1):
    // the page of the tab strip the focus stands on or in (the first strip
    // otherwise) changes, round the ends. The focus stays on the strip
    // or on what lies outside the pages; from a page that went it moves to
    // the new page's first tab stop. False when no strip has two pages.
    bool StepPage(int step);

    // What Return does in the dialog: it presses the push button that has
    // the focus, else the described default of the innermost dialog (page)
    // around the focus that has one, else does what the dialog does for OK
    // (its OK button when it has one). Never a button the focus only
    // passed over.
    void PressReturn();
    // The push button Return would press now; null when it would do the
    // dialog's OK without a button.
    QPushButton* ReturnButton() const;

signals:
    void command(int id, int code);

protected:
    virtual bool OnInitDialog();
    // Binds the dialog's controls to its values, both ways. The base has no
    // controls of its own and binds nothing, so a dialog made straight on it
    // does not call it.
    virtual void DoDataExchange(XDataExchange&) {}
    virtual void OnOK();
    virtual void OnCancel();

    void SubclassControls(QWidget* window);
    void SubclassControl(QWidget* window);
    void ReleaseControls();

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void accept() override;
    void reject() override;

private:
    void EnsureWindow();
    // Shows as the default the button Return would press.
    void FollowFocus();
    void EnsureInitialized();
    void ApplyControlColour(QWidget* child);

    std::optional<XDialogTemplate> m_description;
    XTranslation m_translation;
    QList<XWnd*> m_controls;
    QList<QPointer<QObject>> m_builtObjects;
    bool m_built = false;
    bool m_ended = false;
    bool m_initialized = false;
    std::function<bool()> m_okStep;
    bool m_okStepDone = false;
    std::function<void()> m_shownStep;
    // Sees the page keys before the control that has the focus does.
    std::unique_ptr<QObject> m_pageKeys;
};
