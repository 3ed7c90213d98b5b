#pragma once
// The HTML field's links, named anchors and images, and how the field's page
// shows what the stored HTML cannot: the named anchors' picture. The stored inline style of an anchor names a picture the
// page cannot reach and sizes without units, which a standards-mode page
// ignores; the page's own style block gives the look instead.
#include <QString>
#include <QUrl>
#include <functional>

namespace HtmlFieldLook {
// CSS rules for the page's style block: an 18 x 18 anchor picture with
// 20 pixels of space on the left of every named anchor.
QString AnchorRules();
// The picture as a data: address (the page reaches no other).
QString AnchorPicture();
}  // namespace HtmlFieldLook

class HtmlFieldPage;

// The HTML field's links, named anchors and images (toolbar 8208, 8256,
// 8257; the context menu passes the element under the pointer, a handle of
// the page, 0 for the selection's), the element operations they share, the
// anchors' look and opening a link outside the program.
class HtmlFieldLinks {
public:
    explicit HtmlFieldLinks(HtmlFieldPage& field) : m_field(field) {}

    // The inline style every named anchor carries in the stored HTML.
    static const QString& AnchorStyle();
    void EditImage();
    void EditLink(int element = 0);
    void EditAnchor(int element = 0);
    // Opens a link's address outside the program: only http(s) (relative
    // ones on the connection's server) and mailto; never a file or another
    // scheme, which could start a program.
    void BrowseLink(int element);
    // What BrowseLink opens for an address (invalid: nothing).
    QUrl AddressToBrowse(const QString& href) const;
    using Opener = std::function<bool(const QUrl&)>;
    // Replaces the desktop's opener (tests); returns the previous one.
    static Opener SetOpener(Opener opener);
    // Named anchors get the anchor style (without changing the modified state).
    void DecorateAnchors();
    // The same for a page just ready, which is asked without waiting: only a
    // page that has anchors to decorate is decorated, once its answer came.
    // A wait there would run inside whatever else waits for the page (a read
    // of the value), where the event loop may not deliver the page's answer
    // until a timer wakes it.
    void DecorateNewPage();
    // In-page links made absolute against the page's base become "#name" again.
    void FixAnchorLinks();
    // The page's base: the connection's scheme, host and port, no slash at the end.
    QString OwnBase() const;
    // An address on the own server without the scheme and host ("/path"); others as they are.
    QString RelativeToOwnHost(const QString& address) const;
    // The element operations the link, image and anchor commands share.
    int FindParentElement(int start, const QString& tag);
    QString GetElementAttribute(int element, const QString& name);
    void SetElementAttribute(int element, const QString& name, const QString& value);
    void RemoveElementAttribute(int element, const QString& name);

private:
    // There is a page, loaded, to decorate.
    bool CanDecorate() const;
    // Runs change, which answers whether it changed the page, keeping the
    // page unmodified when it was.
    void KeepModifiedState(const std::function<bool()>& change);

    HtmlFieldPage& m_field;
};
