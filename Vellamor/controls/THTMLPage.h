#pragma once
// What the HTML field's parts (links, tables, formats, media) use of the
// field: its page and the few facts about the field they act on. The field
// implements it; a part never sees the field's windows or its other state.
#include "bus/DataStruct.h"
#include <QString>

class CHtmlCtrl;
class CTControlHost;
class QWidget;

class HtmlFieldPage {
public:
    virtual ~HtmlFieldPage() = default;
    // The browser view of the page (null in design mode and before the
    // field's windows are made).
    virtual CHtmlCtrl* Browser() const = 0;
    // The template's layout is being edited: the field shows no page.
    virtual bool Designing() const = 0;
    // A page was written; its load may still be under way.
    virtual bool PageWritten() const = 0;
    // The engine has not finished loading the page written last.
    virtual bool PageLoading() const = 0;
    // The HTML source is shown instead of the page.
    virtual bool SourceShown() const = 0;
    // The page is there to be worked on (not design mode, not source mode,
    // a page written), once a load under way is through.
    virtual bool PageReady() = 0;
    // The field's access lets the user change it.
    virtual bool Writable() const = 0;
    // The focus back to the page.
    virtual void FocusEditor() = 0;
    // The parent of the parts' dialogs, and the context of their timers.
    virtual QWidget* DialogParent() = 0;
    // The connection's server as the view named it ("host", "host:port" or
    // with its scheme).
    virtual QString ServerHost() const = 0;
    // The window that embeds the editor (0: none).
    virtual BusHandle Owner() const = 0;
    // The editor view holding the field (null: none).
    virtual CTControlHost* Editor() const = 0;
    // Where the field's local files go on the server.
    virtual QString FileMask() const = 0;
    // The page's style sheet path (empty: none).
    virtual QString StyleSheetPath() const = 0;
    // After HTML went into the page: in-page links made "#name" again and
    // named anchors given their look.
    virtual void FixAnchorLinks() = 0;
    virtual void DecorateAnchors() = 0;
};
