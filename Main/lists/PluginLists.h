#pragma once
// The lists of a folder that belongs to a Main plug-in: the plug-in grid,
// whose columns and rows the plug-in gives, and the plug-in view, in which
// the plug-in shows a window of its own. Both talk to the plug-in through
// their owner's "ExecutePlugin" (value: the plug-in's index, the folder
// key's source - 1). GUI thread only: the plug-in answers synchronously.
#include "Main/lists/GridContainer.h"
#include <QPointer>
#include <optional>

namespace Main {
// One exchange with a plug-in through owner: the answer's text, none when
// nobody answered. window travels in the request (and comes back in
// answerWindow when given).
std::optional<QString> AskPlugin(BusHandle owner, int pluginIndex, const QString& command, const QString& text,
                                 QWidget* window = nullptr, QWidget** answerWindow = nullptr);
}  // namespace Main

class CMainPluginGridContainer : public CGridContainer {
    Q_OBJECT
public:
    explicit CMainPluginGridContainer(QWidget* parent = nullptr);

    // Loads synchronously: header, editability and rows from the plug-in,
    // the current page's "limit" and the search text as "custom" in folder.
    void SetFolder(const DocumentKey& key, const XmlElement& folder, int flag) override;
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;
    // Window command 4096 (insert): "InsertDocument" to the owner.
    bool OnWindowCommand(int id);

    // The folder's own record; its "_plugin" goes with every request.
    const XmlElement& PluginDocument() const { return pluginDocument; }

private:
    void StoreFolder(const DocumentKey& key, const XmlElement& folder);
    std::optional<QString> Ask(const QString& command, const QString& text) const;
    // "root" with "id" and the "_plugin" copy.
    XmlElement Request(int id) const;

    XmlElement pluginDocument;
};

class CMainPluginView : public CDocumentContainer {
    Q_OBJECT
public:
    explicit CMainPluginView(QWidget* parent = nullptr);

    bool WantsKey(int) const override { return true; }
    // Closes the plug-in's window, asks for a new one ("CreateView") and
    // hands it the data ("ShowData").
    void SetFolder(const DocumentKey& key, const XmlElement& folder, int flag) override;
    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    // The menu's items (id, translated text; 0 for a separator, negative
    // ids open and close the "repository" submenu); hit: on a row.
    static std::vector<std::pair<int, QString>> ContextMenuItems(bool hit);
    // The menu (through the menu seam), then the chosen command to the
    // owner; a dismissed menu sends nothing.
    void RunContextMenu(bool hit, const QPoint& screen);

    QWidget* PluginWindow() const { return pluginWindow.data(); }
    // Window command 278, which a plug-in's window posts to have its folder
    // shown again ("CreateView" and "ShowData" anew); other ids are not taken.
    Q_INVOKABLE bool OnCommand(int id);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QPointer<QWidget> pluginWindow;
};
