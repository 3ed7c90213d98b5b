#pragma once
// The editor itself: one content template shown as a form of template
// controls on tabs, for filling in a document (fill-in mode) or for laying the
// template out (design mode). It builds its tabs and controls from a
// template, lays them out by their percent and pixel positions, and writes
// the template back. Reports go to its owner's handle, which it takes from
// "LoadContentTemplate".
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/view/LocalFiles.h"
#include "bus/DataStruct.h"
#include "xcontrols/XWin.h"
#include "xml/XmlElement.h"
#include <QFont>
#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class CContainer;
class CContentDesign;
class CContentFrame;
class CContentViewScript;
class CMyToolbar;
class CTControl;
class CTitle;
class QAction;
class QFocusEvent;
class QKeyEvent;
class XButton;
class XTabCtrl;

class CContentView : public QWidget, public CTControlHost, public XCommandTarget {
    Q_OBJECT
public:
    static constexpr int kTabStripId = 4352;
    static constexpr int kCaptionHeight = 56;
    // The command buttons (present only when the view lies in a frame).
    enum Command { kSave = 4097, kClose = 4098, kSaveAndClose = 4099, kSavePublishAndClose = 4100 };
    // What the surface's scroll bar asks for.
    enum ScrollCode { kLineUp, kLineDown, kPageUp, kPageDown, kThumbPosition, kThumbTrack, kTop, kBottom };

    explicit CContentView(QWidget* parent = nullptr);
    ~CContentView() override;

    // Builds the caption strip, surface, tab strip, container, palette and,
    // in a frame, the command buttons; only then can a template load.
    void OnInitialUpdate();
    // Shows the windows of the current mode and lays out again.
    void ApplyEditMode();
    // "SetEditMode": the mode takes effect at once once initialised.
    void SetEditMode(int mode);

    // "LoadContentTemplate": the record's handle becomes the owner.
    int OnLoadContentTemplate(const DataStruct& record);
    // 1 loaded; 0 before the initial update or without a template.
    int LoadTemplate(const XmlElement* tmpl);
    void ClearControls();
    // Creates one control of the kind from its record (null: from the kind's
    // property dialog); always 1, also when nothing was created.
    int AddControl(int type, const XmlElement* record);
    // A maker put in front of the view's own for a kind (the view builds every
    // kind itself; tests put stand-ins here). Module-wide; returns the
    // previous one.
    using KindFactory = CTControl* (*)();
    static KindFactory SetKindFactory(int type, KindFactory make);
    // The template as this view holds it: records renumbered from "0", tab
    // by tab. Nothing before the initial update.
    void BuildTemplate(XmlElement& target) const;
    // Whether code may name the control at index (a new control passes the
    // list's length or -1) among the present controls: not taken by another
    // one, not a reserved word of the server's scripts, only ASCII letters,
    // digits and "_". On false, error holds the translated message.
    bool CheckControlCode(QString code, QString& error, int index) const;

    void LayoutControls();
    int GetTotalHeight() const;
    TabBounds GetTabBounds(int tab) override;
    QString GetHost() const override { return host; }
    int DesignMode() const override { return designMode; }
    int DocumentId() const override { return documentKey.id; }
    // 1: Russian; anything else: English.
    void SetLanguage(int value);
    void OnSize(int cx, int cy);
    void OnTabChange();
    void OnSurfaceScroll(int code, int position);

    // Values: collected into values (uploading the files of file boxes and
    // HTML fields when upload is set); 1 complete, 0 a control refused, an
    // upload failed or a page's value was no XML.
    int GetValues(XmlElement* values, int upload);
    // Every control but the buttons takes its value from values (or from
    // its "defaultValues" child when that names it); always 1.
    int SetValues(const XmlElement* values);
    // A local file for the document (kind 0: a file box's, 1: linked from an
    // HTML field's text); on success name holds the stored name. Only files
    // the user chose in this editor are read. 1 uploaded.
    int UploadLocalFile(QString& name, const QString& mask, int kind) override;
    int UploadFile(const QByteArray& bytes, QString& name, const QString& mask, int kind);
    // A file the user hands to the editor: the file boxes that take pasted
    // files get it, or else the first file box. 1 when a box took it.
    int AttachFile(const QString& fileName);
    void NoteUserFile(const QString& path) override;

    // Saving and closing through the owner.
    void Save();
    void Exit(int force);
    // Save, then publish now (closeAfter 0) or when the editor closes (1,
    // and then close).
    void PublishDocument(int closeAfter);
    // The view's part of the frame's key handling: 1 = handled.
    int TranslateKey(QKeyEvent* key);
    // The host's cut (57635), copy (57634) and paste (57637) for the widget
    // with the focus: an HTML field's page gets the field's own operations;
    // false when the focus is in no such page.
    bool PageEditCommand(int id);

    // Control scripts: values of other controls put in, sent to the owner
    // when the server must run them, and the answer's directives carried out.
    void PrepareScript(QString& script);
    void ExecuteScript(QString& script);
    void ApplyScriptResult(const QString& answer);
    // After a change or click (empty mode) or a "refresh" directive: the
    // control's own scripts, then the data scripts of its dependents ("self":
    // its own data script instead; "view": an HTML view takes its new page
    // without running it).
    void RunChangeScript(int index, const QString& mode) override;
    // The editor's script object: the controls by code.
    CContentViewScript& ScriptObject() { return *m_script; }
    // The design half: palette, hover, dragging and snapping of controls.
    CContentDesign& Design() { return *m_design; }

    bool OnCommand(int id, int code, QWidget* control) override;

    // Design-mode menus. A right click the design mode's mouse handling
    // takes: on a control's window (or inside one) the control menu, on the
    // tab strip the tab menu; false (nothing shown) for any other window or
    // outside design mode. pos is in pressed's coordinates.
    bool ShowDesignMenu(QWidget* pressed, const QPoint& pos);
    // The control menu of the control at index at point (view coordinates).
    void ShowContextMenu(int index, const QPoint& point);
    // The tab menu for the tab under the global point (the mouse by default).
    void ShowTabMenu();
    void ShowTabMenu(const QPoint& globalPoint);
    // The control's properties; when its height changed, the controls below
    // it on its tab move with its bottom. Non-zero when accepted.
    int EditControl(CTControl* control);

    // Tabs. The strip shows each caption shaped (padded, long ones cut);
    // the captions themselves are kept in tabCaptions, in strip order, and
    // are what the template gets, so no shaping ever comes back into them.
    int InsertTab(int index, const QString& caption);
    void RemoveTab(int index);
    void SetTabCaption(int index, const QString& caption);
    QString TabCaption(int index) const;
    // Selects the tab in the strip and makes it the current tab, laid out.
    void SelectTab(int index);
    QStringList tabCaptions;

    // The edit menu's commands while the editor is active.
    enum EditCommand { kEditCopy = 57634, kEditCut = 57635, kEditPaste = 57637, kEditUndo = 57643, kEditRedo = 57644 };
    // Runs an edit command on the focused field; false for other ids.
    bool OnEditCommand(int id);
    // 1 enabled, 0 disabled, -1 for an id that is no edit command.
    int EditCommandEnabled(int id) const;
    // The edited page of an HTML field (the browser or its focus proxy).
    static bool IsBrowserWindow(const QWidget* window);
    // The control holding the keyboard focus, -1 when none does.
    int GetFocusedControlIndex() const;
    // Tab and Shift+Tab in fill-in mode: the next or previous present
    // control of the focused one's tab in reading order, wrapping round.
    void FocusNextControl();
    void FocusPreviousControl();
    void FocusStep(bool forward);
    // The focus came to the view: on to its focus control when that lies on
    // the current tab, and the help page of the mode announced.
    void OnSetFocus();

    // Window parts (null until the initial update).
    CContentFrame* frame = nullptr;
    CTitle* caption = nullptr;
    QWidget* surface = nullptr;
    XTabCtrl* tabStrip = nullptr;
    CContainer* container = nullptr;
    CMyToolbar* controlPalette = nullptr;
    // save, save_and_close, save_publish_and_close, close (when in a frame).
    std::array<XButton*, 4> buttons{};
    QWidget* Button(int command) const;

    int saveAttempted = 0;
    XmlElement capabilities;
    BusHandle ownHandle = 0;
    QString host;
    int initialised = 0;
    int currentTab = 0;
    int designMode = 0;
    int templateModified = 0;
    int saveResult = 0;
    DocumentKey documentKey;
    int singleHtmlView = -1;
    // 0, 1 and 3 normal, 4 bold (2 unused): the caption and tab strip take the
    // first, the buttons the second, the controls the fourth and fifth.
    std::array<QFont, 5> fonts;
    std::vector<CTControl*> controls;
    QHash<QString, int> codeIndex;
    int layoutWidth = 0;
    int layoutHeight = 0;
    int contentHeight = 0;
    int scrollPosition = 0;
    XmlElement defaultValues;
    QString language = QStringLiteral("ru");
    // The files the user attached or picked in this editor.
    LocalFiles userFiles;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    enum class Upload { NoFile, Uploaded, Refused };
    Upload UploadUserFile(QString& name, const QString& mask, int kind);
    Upload SendUpload(const QByteArray& bytes, QString& name, const QString& mask, int kind);
    int ServerVersion();
    void ExitAfterSave();
    int AskPublish(int now);
    void ApplyDoDirectives(const QString& answer);
    void RefreshTarget(int target);

    std::unique_ptr<CContentViewScript> m_script;
    std::unique_ptr<CContentDesign> m_design;
    // Counts the times the controls were thrown away.
    int m_generation = 0;
    // The controls whose scripts are running: a script answer that reaches
    // one of them again stops there instead of going round for ever.
    std::vector<int> m_runningScripts;

    void FindDependencies();
    void CollapseHidden(int j);
    void FocusFirstControl();
    void SetScrollPosition(int position, bool setBar);
};
