// The HTML field's links, named anchors and images: the three dialogs, the
// element operations they share, the anchors' look and opening a link.
#include "Vellamor/controls/THTMLLinks.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTMLPage.h"
#include "Vellamor/html/EditElements.h"
#include "Vellamor/html/EditSelection.h"
#include "Vellamor/html/HtmlCleanup.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/html/HtmlEditAnchor.h"
#include "Vellamor/html/HtmlEditImage.h"
#include "Vellamor/html/HtmlEditUrl.h"
#include "xcontrols/web/PageGuard.h"
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace HtmlFieldLook {
// The static is filled on the first call and kept for the life of the program. If the resource
// can't be opened, the empty string is kept too, and AnchorRules then writes an empty url().
QString AnchorPicture()
{
    static const QString picture = [] {
        QFile file(QStringLiteral(":/bitmaps/anchor.png"));
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(file.readAll().toBase64());
    }();
    return picture;
}

// The selectors match an A that has a name and either no href or an empty one, so a link that also
// carries a name keeps its normal look. An anchor without content becomes an inline block: width 0
// plus the 20 pixels of left padding leaves room for the picture. The text starts and ends with a
// space so that it can be joined to other rules.
QString AnchorRules()
{
    // Important: the stored inline style names another picture.
    return QStringLiteral(" A[name]:not([href]), A[name][href=\"\"] { background: url(") + AnchorPicture() +
           QStringLiteral(
               ") no-repeat left center !important; padding-left: 20px !important;"
               " padding-top: 2px; padding-bottom: 2px; }"
               " A[name]:not([href]):empty, A[name][href=\"\"]:empty"
               " { display: inline-block; width: 0; height: 18px; vertical-align: text-bottom; } ");
}
}  // namespace HtmlFieldLook

namespace {
// Starts out empty, which BrowseLink takes to mean the desktop's own opener. Being a static inside
// a function, it is shared by the links of all fields.
HtmlFieldLinks::Opener& OpenerSlot()
{
    static HtmlFieldLinks::Opener opener;
    return opener;
}

// Replaces only the double quote. Where a caller also escapes ampersands it must do that first, or
// the "&" of a fresh &quot; would be escaped again.
QString Escaped(QString text) { return text.replace(u'"', QLatin1String("&quot;")); }

bool StartsWithNoCase(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}
}  // namespace

// DecorationScript compares this text with each anchor's style attribute character by character,
// so changing even a space makes the anchors already stored count as undecorated. It must also
// stay free of double quotes, because EditAnchor puts it unescaped into a double-quoted attribute.
const QString& HtmlFieldLinks::AnchorStyle()
{
    static const QString style = QStringLiteral(
        "background: url('res://vellamor.dll/anchor.bmp'); background-repeat: no-repeat; padding-left: 20; "
        "width: 18; height: 18;");
    return style;
}

// The previous opener is handed back so that a caller can restore it later. Setting an empty one
// brings the desktop's opener back.
HtmlFieldLinks::Opener HtmlFieldLinks::SetOpener(Opener opener)
{
    return std::exchange(OpenerSlot(), std::move(opener));
}

QString HtmlFieldLinks::OwnBase() const
{
    const QString host = m_field.ServerHost();
    QString base = host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host;
    while (base.endsWith(u'/')) base.chop(1);
    return base;
}

QString HtmlFieldLinks::RelativeToOwnHost(const QString& address) const
{
    if (m_field.ServerHost().isEmpty()) return address;
    const QString own = OwnBase() + u'/';
    return StartsWithNoCase(address, own) ? address.mid(own.size() - 1) : address;
}

// ---------------------------------------------------------------- elements

int HtmlFieldLinks::FindParentElement(int start, const QString& tag)
{
    // Without a browser the answer is 0, the same as when no such element is found, so callers
    // need only one test.
    if (!m_field.Browser()) return 0;
    return EditElements::FindParent(m_field.Browser()->Page(), start, tag);
}

QString HtmlFieldLinks::GetElementAttribute(int element, const QString& name)
{
    return m_field.Browser() ? EditElements::Attribute(m_field.Browser()->Page(), element, name) : QString();
}

void HtmlFieldLinks::SetElementAttribute(int element, const QString& name, const QString& value)
{
    if (m_field.Browser()) EditElements::SetAttribute(m_field.Browser()->Page(), element, name, value);
}

void HtmlFieldLinks::RemoveElementAttribute(int element, const QString& name)
{
    if (m_field.Browser()) EditElements::RemoveAttribute(m_field.Browser()->Page(), element, name);
}

// ---------------------------------------------------------------- images

void HtmlFieldLinks::EditImage()
{
    if (!m_field.PageReady()) return;
    QWebEnginePage* page = m_field.Browser()->Page();
    // A start of 0 means the selection, which is why the context menu selects the clicked image
    // before it calls this. With no IMG found, the dialog starts empty and a new image is
    // inserted.
    const int image = FindParentElement(0, QStringLiteral("IMG"));
    CHTMLEditImage dlg(m_field.DialogParent());
    if (image) {
        dlg.source = RelativeToOwnHost(GetElementAttribute(image, QStringLiteral("src")));
        dlg.alternate = GetElementAttribute(image, QStringLiteral("alt"));
        dlg.horizontalSpace = GetElementAttribute(image, QStringLiteral("hspace"));
        dlg.verticalSpace = GetElementAttribute(image, QStringLiteral("vspace"));
        dlg.border = GetElementAttribute(image, QStringLiteral("border"));
        dlg.alignment = GetElementAttribute(image, QStringLiteral("align"));
        // Only sizes written as attributes: the ones the page computed, or a
        // style gives, are no values of the element.
        const QString outer = EditElements::OuterHtml(page, image).toLower();
        if (outer.contains(QLatin1String("width="))) dlg.width = GetElementAttribute(image, QStringLiteral("width"));
        if (outer.contains(QLatin1String("height="))) dlg.height = GetElementAttribute(image, QStringLiteral("height"));
    }
    // Cancelling, or leaving the source empty, changes nothing on the page. Like the other ways
    // out after the dialog, this one gives the focus back to the editor.
    if (dlg.DoModal() != IDOK || dlg.source.isEmpty()) {
        m_field.FocusEditor();
        return;
    }
    QString source = dlg.source;
    const QFileInfo local(source);
    // Taken as a local file only when it has no "://", does not start with "//", is an absolute
    // path and names a file that exists. Other sources, such as "/pictures/a.png" with no such
    // file on the disk, are kept as typed.
    if (!source.contains(QLatin1String("://")) && !source.startsWith(QLatin1String("//")) && local.isAbsolute() &&
        local.isFile()) {
        // A picture of the user's disk: an address of the file until the
        // view uploads it at saving, which it does only for files the user
        // chose here.
        if (CTControlHost* view = m_field.Editor()) view->NoteUserFile(local.absoluteFilePath());
        // Spaces stay spaces: the view reads the name as it stands first and
        // uploads under that name.
        source = QUrl::fromLocalFile(local.absoluteFilePath()).toString();
    }
    // One table serves both changing an image and inserting one. The alternate text is listed
    // twice because it also becomes the title.
    const std::pair<const char*, QString> attributes[] = {
        {"src", source},
        {"alt", dlg.alternate},
        {"title", dlg.alternate},
        {"hspace", dlg.horizontalSpace},
        {"vspace", dlg.verticalSpace},
        {"border", dlg.border},
        {"align", dlg.alignment},
        {"width", dlg.width},
        {"height", dlg.height},
    };
    // On an existing image an empty value removes its attribute, so clearing the border in the
    // dialog takes the old border off the element instead of leaving it.
    if (image) {
        for (const auto& [name, value] : attributes) {
            const QString n = QString::fromLatin1(name);
            // The source and the alternate text always; the others only when given.
            if (!value.isEmpty() || n == u"src" || n == u"alt" || n == u"title")
                SetElementAttribute(image, n, value);
            else
                RemoveElementAttribute(image, n);
        }
        m_field.Browser()->SetModified(true);
    } else {
        // A new image gets only the attributes that have a value, except alt, which is written
        // even when empty. Ampersands are escaped before quotes: the text a"b & c comes out as
        // a&quot;b &amp; c.
        QString html = QStringLiteral("<IMG");
        for (const auto& [name, value] : attributes)
            if (!value.isEmpty() || qstrcmp(name, "alt") == 0)
                html += u' ' + QString::fromLatin1(name) + QStringLiteral("=\"") +
                        Escaped(QString(value).replace(u'&', QLatin1String("&amp;"))) + u'"';
        html += u'>';
        // Without a selection range there is no place for it.
        EditElements::ReplaceSelection(page, html, true);
    }
    m_field.FocusEditor();
}

// ---------------------------------------------------------------- links

void HtmlFieldLinks::EditLink(int element)
{
    if (!m_field.PageReady()) return;
    QWebEnginePage* page = m_field.Browser()->Page();
    // A handle passed in wins over the selection. If neither leads to an enclosing A, link stays 0
    // and the rest of the method makes a new link from the selected range.
    const int start = element ? element : EditElements::SelectionElement(page);
    const int link = start ? FindParentElement(start, QStringLiteral("A")) : 0;

    CHTMLEditUrl dlg(m_field.DialogParent());
    dlg.anchorNames = EditElements::AnchorNames(page);
    dlg.ownerHandle = m_field.Owner();
    if (link) {
        const QString href = GetElementAttribute(link, QStringLiteral("href"));
        // An in-page link made absolute is "#" and the anchor's name again.
        const QString inPage = OwnBase() + QStringLiteral("/#");
        dlg.link = !m_field.ServerHost().isEmpty() && StartsWithNoCase(href, inPage) ? href.mid(inPage.size() - 1)
                                                                                     : RelativeToOwnHost(href);
        dlg.target = GetElementAttribute(link, QStringLiteral("target"));
    }
    const bool hasRange = EditSelection::HasRange(page);
    // The order matters: with neither a link to edit nor a range to turn into one, the dialog is
    // not opened at all.
    if ((!link && !hasRange) || dlg.DoModal() != IDOK) {
        m_field.FocusEditor();
        return;
    }
    QString address = dlg.link;
    CTControlHost* view = m_field.Editor();
    if (!address.isEmpty() && dlg.linkType == CHTMLEditUrl::kFile && !dlg.chosenFile.isEmpty() && view) {
        // The file the user picked goes up now; a failure is reported by the
        // view and the link keeps the local address.
        view->NoteUserFile(dlg.chosenFile);
        view->UploadLocalFile(address, m_field.FileMask(), 1);
    }
    if (link) {
        // Clearing the address of an existing link is how the user removes it, so the element is
        // unwrapped and not left with an empty href, which would make it look like an anchor if it
        // has a name.
        if (address.isEmpty()) {
            EditElements::Unwrap(page, link);
        } else {
            SetElementAttribute(link, QStringLiteral("href"), address);
            if (dlg.target.isEmpty())
                RemoveElementAttribute(link, QStringLiteral("target"));
            else
                SetElementAttribute(link, QStringLiteral("target"), dlg.target);
        }
        m_field.Browser()->SetModified(true);
    } else if (!address.isEmpty()) {
        QString text = HtmlCleanup::CleanOfficeHtml(EditElements::SelectionHtml(page).value_or(QString()),
                                                    {QStringLiteral("A"), QStringLiteral("a")});
        // When the cleaned selection yields nothing, the address itself becomes the visible text,
        // so the new link is not empty.
        if (text.isEmpty()) text = EditSelection::TextAsHtml(address);
        QString html =
            QStringLiteral("<A HREF=\"") + Escaped(QString(address).replace(u'&', QLatin1String("&amp;"))) + u'"';
        if (!dlg.target.isEmpty()) html += QStringLiteral(" target=\"") + Escaped(dlg.target) + u'"';
        html += u'>' + text + QStringLiteral("</A>");
        // Put in place of the selection where it is: inside the bold (or
        // italic, or coloured) text it was made of, which the editor's own
        // insertion would drop with the emptied element.
        EditElements::ReplaceSelection(page, html, true);
        m_field.Browser()->SetModified(true);
    }
    m_field.FocusEditor();
}

// ---------------------------------------------------------------- anchors

void HtmlFieldLinks::EditAnchor(int element)
{
    if (!m_field.PageReady()) return;
    QWebEnginePage* page = m_field.Browser()->Page();
    const int start = element ? element : EditElements::SelectionElement(page);
    // This finds the nearest enclosing A of either sort. Inside a link the name is therefore set
    // on that link, and no second A is nested in it.
    const int anchor = start ? FindParentElement(start, QStringLiteral("A")) : 0;
    const bool hasRange = EditSelection::HasRange(page);
    CHTMLEditAnchor dlg(m_field.DialogParent());
    if (anchor) dlg.name = GetElementAttribute(anchor, QStringLiteral("name"));
    if ((!anchor && !hasRange) || dlg.DoModal() != IDOK) {
        m_field.FocusEditor();
        return;
    }
    if (anchor) {
        SetElementAttribute(anchor, QStringLiteral("name"), dlg.name);
        m_field.Browser()->SetModified(true);
    } else {
        // The selected content moves inside the new anchor. If it yields no HTML the anchor is
        // empty, the case for which AnchorRules has its :empty rule.
        const QString html = QStringLiteral("<A NAME=\"") +
                             Escaped(QString(dlg.name).replace(u'&', QLatin1String("&amp;"))) +
                             QStringLiteral("\" style=\"") + AnchorStyle() + QStringLiteral("\">") +
                             EditElements::SelectionHtml(page).value_or(QString()) + QStringLiteral("</A>");
        // As written: the stored style text is the anchors' mark.
        EditElements::ReplaceSelection(page, html, true);
    }
    m_field.FocusEditor();
}

void HtmlFieldLinks::KeepModifiedState(const std::function<bool()>& change)
{
    // The state has to be read before the change, since the change itself may set it. The flag is
    // cleared only if the page was unmodified before, so the user's own edits are never marked as
    // saved. Callers must have checked that there is a browser.
    const bool wasModified = m_field.Browser()->IsModified();
    if (change() && !wasModified) m_field.Browser()->SetModified(false);
}

namespace {
// The named anchors without the anchor style: counted, or given it (apply).
QString DecorationScript(bool apply)
{
    // Returns how many anchors lack the style, and sets it on them when apply is true. An empty
    // href counts as none, as in the selectors of AnchorRules. The style is passed as a script
    // literal because it contains single quotes itself.
    return QStringLiteral(
               "(function (style, apply) {"
               "  var n = 0;"
               "  Array.prototype.forEach.call(document.anchors, function (a) {"
               "    if (a.getAttribute('href') || a.getAttribute('style') === style) return;"
               "    ++n; if (apply) a.setAttribute('style', style);"
               "  });"
               "  return n; })(") +
           EditElements::Literal(HtmlFieldLinks::AnchorStyle()) +
           (apply ? QStringLiteral(",true)") : QStringLiteral(",false)"));
}
}  // namespace

// Both decorating methods use the browser without a further check, so the test for it here must
// stay.
bool HtmlFieldLinks::CanDecorate() const
{
    // A page under way is decorated when it is ready (command 200).
    return !m_field.Designing() && m_field.Browser() && m_field.PageWritten() && !m_field.PageLoading();
}

void HtmlFieldLinks::DecorateAnchors()
{
    if (!CanDecorate()) return;
    // Asked first: most pages have nothing to decorate.
    if (m_field.Browser()->Run(DecorationScript(false)).value_or(0).toInt() == 0) return;
    // A script that gives no result counts as 0 changes, and the modified state is then left
    // alone.
    KeepModifiedState([&] { return m_field.Browser()->Run(DecorationScript(true)).value_or(0).toInt() > 0; });
}

void HtmlFieldLinks::DecorateNewPage()
{
    if (!CanDecorate()) return;
    EditWorld::Ask(m_field.Browser()->Page(), DecorationScript(false),
                   [this, field = QPointer<QWidget>(m_field.DialogParent())](const QVariant& count) {
                       // The answer may come after the field is gone, so the guarded pointer is
                       // tested before anything of this object is used. The timer has the field as
                       // its context and is dropped with it. DecorateAnchors then checks the page
                       // again, which may have changed in the meantime.
                       if (!field || count.toInt() == 0) return;
                       // Decorated once the engine is done with its answer.
                       QTimer::singleShot(0, field, [this] { DecorateAnchors(); });
                   });
}

void HtmlFieldLinks::FixAnchorLinks()
{
    if (m_field.Designing() || !m_field.Browser() || !m_field.PageWritten() || m_field.ServerHost().isEmpty()) return;
    const QString script = QStringLiteral(
                               "(function (own, apply) {"
                               "  var n = 0, links = document.getElementsByTagName('A');"
                               "  for (var i = 0; i < links.length; ++i) {"
                               "    var h = links[i].getAttribute('href');"
                               "    if (h === null || h.indexOf(own) < 0) continue;"
                               "    ++n; if (apply) links[i].setAttribute('href', h.split(own).join('#'));"
                               "  }"
                               "  return n; })(") +
                           EditElements::Literal(OwnBase() + QStringLiteral("/#")) + u',';
    if (m_field.Browser()->Run(script + QStringLiteral("false)")).value_or(0).toInt() == 0) return;
    KeepModifiedState([&] { return m_field.Browser()->Run(script + QStringLiteral("true)")).value_or(0).toInt() > 0; });
}

// ---------------------------------------------------------------- opening a link

QUrl HtmlFieldLinks::AddressToBrowse(const QString& href) const
{
    const QString text = href.trimmed();
    // Backslashes are refused before parsing, which keeps out network paths such as
    // \\server\share.
    if (text.isEmpty() || text.contains(u'\\')) return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return {};
    const QString scheme = url.scheme().toLower();
    // The recipient is the path of a mailto address, so "mailto:" alone, or one with only a
    // subject, opens nothing.
    if (scheme == u"mailto") return url.path().isEmpty() ? QUrl() : url;
    if (scheme == u"http" || scheme == u"https") return url.host().isEmpty() ? QUrl() : url;
    // What passes here has no scheme and no host of its own. "//other/a" is refused because it
    // would take the scheme from the base but lead to a different server.
    if (!scheme.isEmpty() || text.startsWith(QLatin1String("//"))) return {};
    // A path on the connection's server, with its scheme.
    if (m_field.ServerHost().isEmpty()) return {};
    const QUrl base(OwnBase() + u'/', QUrl::StrictMode);
    const QString baseScheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() || (baseScheme != u"http" && baseScheme != u"https")) return {};
    return base.resolved(url);
}

void HtmlFieldLinks::BrowseLink(int element)
{
    // An element without an href gives an empty address, which AddressToBrowse turns into an
    // invalid one, so nothing is opened.
    const QUrl url = AddressToBrowse(GetElementAttribute(element, QStringLiteral("href")));
    if (!url.isValid()) return;
    if (const Opener& opener = OpenerSlot())
        opener(url);
    else
        QDesktopServices::openUrl(url);
}
