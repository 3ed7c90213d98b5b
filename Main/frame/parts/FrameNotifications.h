#pragma once
// What the window does when its tree or lists report a click on it. For now
// the right click on a list's column header: the folder's grid templates to
// choose from when it has any, else (or with Ctrl held) the column choice of
// the folder's template. GUI thread only.
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "xml/XmlElement.h"
#include <functional>

struct FrameContext;
class FrameCommandTable;
class ConnectionSession;
class FrameTree;
class QWidget;

class FrameNotifications {
public:
    // How the window refreshes its lists (0: the focused one).
    using Refresh = std::function<void(BusHandle target)>;
    // The template choice for a folder; true when the user chose OK.
    using TemplateChoice =
        std::function<bool(BusHandle session, int folderId, int currentTemplate, int serverVersion, QWidget* parent)>;

    FrameNotifications(const FrameContext& context, ConnectionSession& session, FrameTree& tree, Refresh refresh);

    // "NotifyRClickHeader": handle = the list that sent it, value = its folder id.
    void OnHeaderRightClick(const DataStruct& record);
    // The folder's grid templates ("ReadGridList"): the list element, and
    // the folder's current template when current is still 0. A refused read
    // leaves both empty.
    void ReadGridTemplates(XmlElement& templates, int folderId, int& current) const;

    // The template choice the window offers (Main::RunGridAssign unless a
    // test puts its own); none: only the column choice.
    void SetTemplateChoice(TemplateChoice choice) { m_templateChoice = std::move(choice); }

    // "NotifyRClickHeader".
    void Register(FrameCommandTable& table);

private:
    const FrameContext& m_context;
    ConnectionSession& m_session;
    FrameTree& m_tree;
    Refresh m_refresh;
    TemplateChoice m_templateChoice;
};
