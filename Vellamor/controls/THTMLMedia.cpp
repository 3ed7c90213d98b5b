// The HTML field's media blocks: the field finds or makes the element, the
// owner window edits the settings and describes the kind, and the server
// renders an inline kind's content.
#include "Vellamor/controls/THTMLMedia.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/THTMLPage.h"
#include "Vellamor/html/EditElements.h"
#include "Vellamor/html/HtmlCtrl.h"
#include "Vellamor/html/MediaBlocks.h"
#include "xcontrols/web/PageGuard.h"
#include "bus/BusGlue.h"
#include "bus/BusReply.h"
#include "xml/XmlElement.h"
#include <QDebug>

namespace {
const QString kXml = QStringLiteral("xml");
const QString kKind = QStringLiteral("mediablock");

// A kind id as the attribute holds it: decimal digits only, else 0.
int KindOf(const QString& text)
{
    bool ok = false;
    const int kind = text.trimmed().toInt(&ok, 10);
    return ok ? kind : 0;
}

// Sends command to the owner with payload as its text; the answer's record
// when the owner answered 1.
std::optional<DataStruct> AskOwner(BusHandle owner, QStringView command, int kind, int context, QString& payload)
{
    if (!owner) return std::nullopt;
    DataStruct ask = MakeCommand(command);
    ask.handle = Bus::OwnHandle();
    ask.value2 = kind;
    ask.context = context;
    ask.payload = &payload;
    DataStruct reply = Bus::FreshReply();
    Bus::Send(owner, &ask, &reply);
    if (reply.value != 1) return std::nullopt;
    return reply;
}
}  // namespace

void HtmlFieldMedia::EditMediaBlock(int element)
{
    if (!m_field.Writable() || !m_field.PageReady()) return;
    QWebEnginePage* page = m_field.Browser()->Page();
    int block =
        element ? MediaBlocks::FindBlock(page, element) : EditElements::FindParent(page, 0, QStringLiteral("DIV"));

    XmlElement settings(QStringLiteral("<root></root>"));
    int kind = 0;
    if (block) {
        const QString stored = MediaBlocks::Base64Utf8Decode(EditElements::Attribute(page, block, kXml));
        if (!stored.isEmpty()) {
            settings.Parse(stored);
            if (settings.name.isEmpty()) settings.name = QStringLiteral("root");
        }
        kind = KindOf(EditElements::Attribute(page, block, kKind));
    }

    QString edited = settings.ToString();
    const BusHandle ownerHandle = m_field.Owner();
    const CTControlHost* view = m_field.Editor();
    const std::optional<DataStruct> answer =
        AskOwner(ownerHandle, u"EditMediaBlock", kind, view ? view->DocumentId() : 0, edited);
    if (!answer) return;
    settings.Merge(XmlElement(edited));
    kind = answer->value2;

    QString described;
    if (!AskOwner(ownerHandle, u"GetMediaBlockInfo", kind, 0, described)) return;
    const MediaBlocks::KindInfo info = MediaBlocks::KindInfo::Parse(described);

    const bool inserting = block == 0;
    if (inserting) {
        block = MediaBlocks::CreateElement(page, info.inlineElement ? QStringLiteral("INS") : QStringLiteral("DIV"));
        if (!block) return;
    }
    EditElements::SetAttribute(page, block, QStringLiteral("contenteditable"), QStringLiteral("false"));
    EditElements::SetAttribute(page, block, kXml, MediaBlocks::Base64Utf8Encode(settings.ToString()));
    EditElements::SetAttribute(page, block, kKind, QString::number(kind));

    if (info.rendered) {
        QString badName;
        std::optional<QString> script = MediaBlocks::RenderScript(kind, settings, &badName);
        if (!script) {
            // A name is written into the script as it is: one that could
            // splice script leaves the block as it was.
            qWarning().noquote() << "media block" << kind << "not rendered: a setting is named" << badName;
        } else if (AskOwner(ownerHandle, u"VellamorExecuteScript", 0, 0, *script)) {
            MediaBlocks::SetInnerHtml(page, block, *script);
        }
    }
    EditElements::SetAttribute(page, block, QStringLiteral("style"), MediaBlocks::BlockStyle(info));

    if (inserting) MediaBlocks::InsertAtSelection(page, block);
}

void HtmlFieldMedia::DeleteMediaBlock(int element)
{
    if (!m_field.Writable() || !m_field.PageReady()) return;
    QWebEnginePage* page = m_field.Browser()->Page();
    // Only an element that is a block: the DIV that merely holds the caret
    // may be most of the text.
    const int block = MediaBlocks::FindBlock(page, element ? element : EditElements::SelectionElement(page));
    if (block) MediaBlocks::Remove(page, block);
}
