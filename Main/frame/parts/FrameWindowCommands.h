#pragma once
// The window's smaller commands and its menus: the administration dialog,
// the languages and the manual, the two template editors of the current
// object, the minimise option, the system log, the published page of the
// current object in the browser, checking and repairing the server's folder
// tree, and the dialogs of the two database settings folders. GUI thread only.
//
// The menus (WindowMenu.h) are made once, as children of the window, and
// handed to the host, which shows them while the window is active.
#include "Main/frame/PartInterfaces.h"
#include "bus/DocumentKey.h"
#include <QList>
#include <QString>
#include "Main/model/PublishRules.h"
#include <QUrl>
#include <functional>

class FrameCommandTable;
class QMenu;

namespace Main {
// The profile's minimise option ("local/minimize"): "on" sends a minimised
// main window to the notification area.
bool MinimizeToTrayOn();
void SetMinimizeToTray(bool on);
}  // namespace Main

class FrameWindowCommands : public DatabaseSettingsDialogs, private FrameDocumentPart<const SessionInfo> {
public:
    // editors: where the two template editors of the current object open.
    FrameWindowCommands(const FrameServices& services, const FrameView& view, DocumentEditors& editors);

    // "ViewPublishDocument" (receiver); host: settings (150), system log
    // (32778), view published (32787), check and repair the tree (183, 184),
    // languages (32830, 32829), manual (57670), content and design
    // templates (32837, 32838), minimise to the tray (32890).
    void Register(FrameCommandTable& table);

    // The window's menus, made at the first call; the same menus afterwards.
    QList<QMenu*> Menus();

    // The administration dialog for a user who may create users or groups;
    // the "no access" box for anyone else.
    void OnSettings();
    void ShowSystemLog();
    // Ctrl+Enter: the content template of the tree's folder, or of the
    // focused list's current document (in the media blocks folder the
    // block's record is a content template itself). Shift+Enter: the design
    // template of the same object.
    void OnEditContentTemplate();
    void OnEditDesignTemplate();
    void ToggleMinimizeToTray();

    // The object whose published page the focus names: the focused list's
    // current document, else the tree's folder with the tree focused, else
    // the empty key.
    DocumentKey PublishedTarget() const;
    // Asks the server for the target's published address and opens it in
    // the browser; true when an address was opened.
    bool ViewPublished();

    // The server's check and repair of its folder tree, the outcome in a box.
    void CheckTreeStructure();
    void RepairTreeStructure();

    // The dialog of the database settings folder id (cached fields or tag
    // tables); true when it ended with OK. A failed read or another folder:
    // false, nothing shown.
    bool OpenDatabaseSettings(int id) override;

    // Seams for tests: what opens an address (default: the desktop's
    // browser), and the two template editors (default: the window's editors).
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    struct TemplateEditors {
        std::function<bool(bool isTemplate, const DocumentKey& key)> content;
        std::function<bool(int documentId)> design;
    };
    void SetTemplateEditors(TemplateEditors editors) { m_templateEditors = std::move(editors); }

private:
    // The object Ctrl+Enter and Shift+Enter act on; empty when neither the
    // tree nor a list holds the focus.
    DocumentKey TemplateTarget(bool& fromList) const;
    void RunTreeCheck(const char16_t* command, const QString& success, const QString& failure);

    ServerCatalogues& m_catalogues;
    std::function<bool(const QUrl&)> m_openUrl;
    TemplateEditors m_templateEditors;
    QList<QMenu*> m_menus;
    bool m_menusMade = false;
};
