#pragma once
// The document lists as the connection window sees them: the upper right
// pane (`CViewTitle`, which holds one list at a time) and the lists a folder
// gets (`CDocumentContainer` and its kinds). Every list owns a bus
// sub-handle for its window.
//
// `CDocumentContainer` is the base the window and the preview drive every
// list through; its forwarding operations go to the inner grid view of the
// module "Grid". The folder list proper is `CMainDocumentGridContainer`
// (Main/lists/GridContainer.h), the plug-in kinds are in
// Main/lists/PluginLists.h, the lower right pane in Main/lists/PreviewPane.h.
#include "bus/Catcher.h"
#include "bus/DocumentKey.h"
#include "bus/GridCells.h"
#include "xml/XmlElement.h"
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

class CDocumentContainer : public QWidget, public CCatcher {
    Q_OBJECT
public:
    // The three list views a folder can get.
    enum class Kind { DocumentGrid, PluginGrid, PluginView };

    ~CDocumentContainer() override;
    // A new list of that kind (the document grid is a `CMainDocumentGridContainer`).
    static CDocumentContainer* Make(Kind kind, QWidget* parent = nullptr);

    Kind ContainerKind() const { return m_kind; }
    BusHandle OwnHandle() const { return ownHandle; }
    // The grid view inside; 0 when the container has none.
    BusHandle GridHandle() const { return gridHandle; }

    QString title;  // painted by the grid lists in their header strip
    // Written by the owner right after it made the container, before the
    // first SetFolder; the container never changes them.
    BusHandle ownerHandle = 0;
    BusHandle sessionHandle = 0;

    virtual bool WantsKey(int) const { return false; }
    // Whether w stands on the list itself (its rows, a cell being edited, a
    // plug-in's window) rather than on the bar beside them (the search box,
    // the page navigator, a filter page): the window's keys act on the rows
    // only from there.
    virtual bool HoldsRows(const QWidget* w) const;
    virtual DocumentKey GetCurrentDocument() const;
    virtual void GetSelectedDocuments(std::vector<DocumentKey>& keys) const;
    virtual int CopySelectedDocumentsData();
    virtual int SetFocus();
    virtual int SetCurrentDocument(const DocumentKey& key);
    // Where the user stands in the list (current and selected documents and
    // the rows around), and that place stood on again after the rows came
    // anew (GridPlace); an empty place when the list has no grid.
    virtual GridPlace GetPlace() const;
    virtual int SetPlace(const GridPlace& place);
    // SetFolder with the container's own folder (flag 1: past the grid's
    // reply cache), then "SelectItem" to the owner with the current document
    // as it was before; the result of that send.
    virtual int Reload(int flag);
    // An empty key keeps the folder and its element.
    virtual void SetFolder(const DocumentKey& key, const XmlElement& folder, int flag);
    virtual int Invalidate();
    virtual int SelectAll();
    // The window's document pictures and its map from type (or document id)
    // to picture index; both stay the window's.
    virtual void SetSharedImages(const QList<QPixmap>* images, const std::map<int, int>* typeImages);

    const DocumentKey& FolderKey() const { return folderKey; }
    const XmlElement& FolderData() const { return folderElement; }
    // The flag of the last SetFolder.
    int FolderValue() const { return m_lastFlag; }

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

protected:
    // "SelectItem" (forced) to the owner with the current document; the
    // result of that send.
    int AnnounceCurrentDocument();
    explicit CDocumentContainer(Kind kind, QWidget* parent = nullptr);
    // Makes the inner grid view of the module "Grid" (a child of this
    // window), takes its handle and makes this container its parent object.
    void CreateGridView();
    int SendToGrid(DataStruct& d) const;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

    DocumentKey folderKey;
    XmlElement folderElement;
    QString whereText;
    BusHandle ownHandle = 0;
    BusHandle gridHandle = 0;
    QPointer<QWidget> innerView;
    int m_lastFlag = 0;

private:
    Kind m_kind;
};

// The upper right pane: holds one document list at a time; the list paints
// the title.
class CViewTitle : public QWidget {
    Q_OBJECT
public:
    explicit CViewTitle(QWidget* parent = nullptr);
    // Closes the current list (its bus handle released at once, so no late
    // reply or command reaches it) and puts view in its place (taking it).
    void SetContainer(QWidget* view);
    void SetTitle(const QString& text);
    QString Title() const { return title; }
    QWidget* InnerView() const { return m_inner; }

    QString title;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QPointer<QWidget> m_inner;
};
