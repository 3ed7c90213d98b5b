#pragma once
// The document lists as the connection window sees them: the upper right
// pane (`CViewTitle`, a title over one inner view), the list views a folder
// gets (`CDocumentContainer` and its three kinds) and the lower right pane
// (`CPreviewPane`). Every list view owns a bus sub-handle for its window.
//
// The lists do not load anything yet: each kind shows an empty grid view of
// the module "Grid", keeps the folder it was given, and answers the window's
// operations from what it holds.
#include "bus/Catcher.h"
#include "bus/DocumentKey.h"
#include "xml/XmlElement.h"
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

class QLabel;

class CDocumentContainer : public QWidget, public CCatcher {
    Q_OBJECT
public:
    // The three list views a folder can get.
    enum class Kind { DocumentGrid, PluginGrid, PluginView };

    explicit CDocumentContainer(Kind kind, QWidget* parent = nullptr);
    ~CDocumentContainer() override;
    static CDocumentContainer* Make(Kind kind, QWidget* parent = nullptr);

    Kind ContainerKind() const { return m_kind; }
    BusHandle OwnHandle() const { return m_own; }
    // The grid view inside; 0 when the container has none.
    BusHandle GridHandle() const { return m_grid; }

    // Set by the window after creating the container.
    BusHandle frameHandle = 0;
    BusHandle sessionHandle = 0;
    DocumentKey folder;  // the folder shown

    virtual DocumentKey GetCurrentDocument() const;
    virtual void GetSelectedDocuments(std::vector<DocumentKey>& keys) const;
    virtual void SetCurrentDocument(const DocumentKey& key);
    virtual void SetFolder(const DocumentKey& key, const XmlElement& data, int value);
    virtual void Reload(int flag);
    void Invalidate() { update(); }
    void SetFocus() { setFocus(); }
    virtual void SelectAll() {}
    virtual bool WantsKey(int) const { return false; }
    void CopySelectedDocumentsData();
    // The window's tree pictures and its map from document type to picture.
    void SetSharedImages(const QList<QPixmap>* images, const std::map<int, int>* typeImages);

    const XmlElement& FolderData() const { return m_data; }
    int FolderValue() const { return m_value; }

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

private:
    Kind m_kind;
    BusHandle m_own = 0;
    BusHandle m_grid = 0;
    QPointer<QWidget> m_gridView;
    XmlElement m_data;
    int m_value = 0;
    const QList<QPixmap>* m_images = nullptr;
    const std::map<int, int>* m_typeImages = nullptr;
};

// The upper right pane: the shown folder's name over its list view.
class CViewTitle : public QWidget {
    Q_OBJECT
public:
    explicit CViewTitle(QWidget* parent = nullptr);
    // Closes the current inner view and puts view in its place (taking it).
    void SetContainer(QWidget* view);
    void SetTitle(const QString& text);
    QString Title() const;
    QWidget* InnerView() const { return m_inner; }

private:
    QLabel* m_title;
    QPointer<QWidget> m_inner;
};

// The lower right pane: shows a document with the links of its type.
class CPreviewPane : public QWidget, public CCatcher {
    Q_OBJECT
public:
    explicit CPreviewPane(QWidget* parent = nullptr);
    ~CPreviewPane() override;

    BusHandle frameHandle = 0;
    BusHandle sessionHandle = 0;

    void ShowDocument(bool switchedOn, const DocumentKey& folder, const DocumentKey& document);
    DocumentKey ShownDocument() const { return m_document; }

private:
    BusHandle m_own = 0;
    DocumentKey m_document;
};
