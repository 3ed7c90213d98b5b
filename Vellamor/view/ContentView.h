#pragma once
// The editor itself: one content template shown as a form of template
// controls on tabs, for filling in a document (fill-in mode) or for laying the
// template out (design mode). It builds its tabs and controls from a
// template, lays them out by their percent and pixel positions, and writes
// the template back. Reports go to its owner's handle, which it takes from
// "LoadContentTemplate".
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/view/ContentEditing.h"
#include "Vellamor/view/ContentForm.h"
#include "Vellamor/view/ContentMenus.h"
#include "Vellamor/view/ContentScripts.h"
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

// The view owns its parts (the edit commands and focus walk, the control
// scripts, the design menus), each with its own state; they reach the view
// only through ContentForm. What the rest of the program calls on the view
// (OnEditCommand, EditCommandEnabled, RunChangeScript) it hands on to them;
// tests reach a part through Editing(), Scripts() and Menus().
class CContentView : public QWidget, public CTControlHost, public XCommandTarget, private ContentForm {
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

    void LayoutControls() override;
    int GetTotalHeight() const;
    // The bounds of the created controls of a tab (-1: the current tab).
    TabBounds GetTabBounds(int tab);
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
    void Save() override;
    void Exit(int force) override;
    // Save, then publish now (closeAfter 0) or when the editor closes (1,
    // and then close).
    void PublishDocument(int closeAfter);
    // The view's part of the frame's key handling: 1 = handled.
    int TranslateKey(QKeyEvent* key);
    // The host's cut (57635), copy (57634) and paste (57637) for the widget
    // with the focus: an HTML field's page gets the field's own operations;
    // false when the focus is in no such page.
    bool PageEditCommand(int id);

    // The control scripts: values of other controls put in, sent to the
    // owner when the server must run them, and the answer's directives
    // carried out (ContentScripts).
    ContentScripts& Scripts() { return m_scripts; }
    void RunChangeScript(int index, const QString& mode) override { m_scripts.RunChangeScript(index, mode); }
    // The editor's script object: the controls by code.
    CContentViewScript& ScriptObject() { return *m_script; }
    // The design half: palette, hover, dragging and snapping of controls.
    CContentDesign& Design() { return *m_design; }

    bool OnCommand(int id, int code, QWidget* control) override;

    // The design-mode menus: the control menu and the tab menu (ContentMenus).
    ContentMenus& Menus() { return m_menus; }

    // Tabs. The strip shows each caption shaped (padded, long ones cut);
    // the captions themselves are kept in tabCaptions, in strip order, and
    // are what the template gets, so no shaping ever comes back into them.
    int InsertTab(int index, const QString& caption) override;
    void RemoveTab(int index) override;
    void SetTabCaption(int index, const QString& caption) override;
    QString TabCaption(int index) const override;
    // Selects the tab in the strip and makes it the current tab, laid out.
    void SelectTab(int index) override;
    QStringList tabCaptions;

    // The edit menu's commands while the editor is active (ContentEditing).
    using EditCommand = ContentEditing::EditCommand;
    using enum ContentEditing::EditCommand;
    ContentEditing& Editing() { return m_editing; }
    bool OnEditCommand(int id) { return m_editing.OnEditCommand(id); }
    int EditCommandEnabled(int id) const { return m_editing.EditCommandEnabled(id); }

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
    void ExitAfterSave() override;
    int AskPublish(int now);

    // What the parts use of the view (ContentForm).
    QWidget* FormWindow() override { return this; }
    const std::vector<CTControl*>& Controls() const override { return controls; }
    int CurrentTab() const override { return currentTab; }
    int LastFocused() const override { return currentControl; }
    std::vector<QWidget*> CommandButtons() const override;
    void MarkTemplateModified() override { templateModified = 1; }
    DocumentKey EditedDocument() const override { return documentKey; }
    BusHandle ReportHandle() const override { return ownHandle; }
    BusHandle Owner() const override { return ownerHandle; }
    bool Initialised() const override { return initialised != 0; }
    std::optional<int> ControlOfWindow(const QWidget* window) const override;
    void ForgetCode(const CTControl& control) override;
    XTabCtrl* TabStrip() const override { return tabStrip; }

    std::unique_ptr<CContentViewScript> m_script;
    std::unique_ptr<CContentDesign> m_design;
    // Counts the times the controls were thrown away.
    int m_generation = 0;

    void FindDependencies();
    void CollapseHidden(int j);
    void FocusFirstControl();
    void SetScrollPosition(int position, bool setBar);

    // The view's parts; each reaches the view only as ContentForm.
    ContentEditing m_editing{*this};
    ContentScripts m_scripts{*this};
    ContentMenus m_menus{*this};
};
