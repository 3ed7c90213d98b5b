/*
 * Answers the host's commands for a plug-in whose data sits behind a program on the server.
 * HandleCommand gives a few fixed replies at once; for the other known commands it first parses
 * the request and takes the settings out of it. A server-backed command then goes to its Request
 * function, which builds a "text" element, and Send wraps that with the program's name and hands
 * it to the master. What comes back is passed on as text, reduced to yes or no, or parsed and
 * written out again. Configure instead opens a dialog and returns the edited settings.
 */
#include "Plugins/Generic/GenericPlugin.h"
#include "bus/PluginSide.h"
#include "Plugins/Generic/GenericConfigure.h"
#include "xcontrols/ModalSeam.h"

using PluginSide::CommandIs;

namespace {
const QString kYes = QStringLiteral("yes");

// A copy of the named child, renamed; an empty element of that name when the
// child is missing. Copies go in as elements, so no incoming text is ever
// spliced into a request.
XmlElement CopyAs(const XmlElement* source, const QString& name)
{
    XmlElement copy;
    if (source) copy = *source;
    copy.SetName(name);
    return copy;
}

// Takes null so that lookups can be chained: when "_plugin" is missing, looking for "grid" below
// it gives null again instead of following a null pointer.
const XmlElement* ChildOf(const XmlElement* e, const char* name)
{
    return e ? e->Find(QString::fromLatin1(name)) : nullptr;
}

// The settings of the record: its "_plugin"/"grid"; empty when missing.
XmlElement SettingsOf(const XmlElement& request)
{
    return CopyAs(ChildOf(ChildOf(&request, "_plugin"), "grid"), QStringLiteral("grid"));
}

int IntChild(const XmlElement& e, const char* name) { return PluginSide::LeadingInt(e.ChildText(name)); }

XmlElement RequestText() { return CopyAs(nullptr, QStringLiteral("text")); }

QString Send(const XmlElement& settings, const XmlElement& text)
{
    return PluginSide::MasterCommand(QStringLiteral("RequestServerPlugin"),
                                     GenericPlugin::ServerRequest(settings, text));
}

// The comparison is exact: an answer without a "result" child, or with "Yes" in it, counts as a
// refusal.
bool ResultIsYes(const QString& answer)
{
    const XmlElement parsed(answer);
    const XmlElement* result = parsed.Find(QStringLiteral("result"));
    return result && result->text == kYes;
}

// The wrapped form of a reply, with the word in a "result" child. IsGridEditable and UpdateItem
// answer the bare word instead, so the two forms are not interchangeable.
QString YesRoot(bool yes = true)
{
    XmlElement root;
    root.Add(QStringLiteral("result"), yes ? kYes : QStringLiteral("no"));
    return root.ToString();
}

// Opening and saving share this and differ only in the command word. Here "data" is the request's
// own data and the settings travel as "grid", while the list, header and update requests send the
// settings as "data".
XmlElement DocumentRequest(const char* command, int id, int folder, const XmlElement& data, const XmlElement& settings)
{
    XmlElement text = RequestText();
    text.AddInt(QStringLiteral("id"), id);
    text.AddInt(QStringLiteral("folder"), folder);
    text.Add(QStringLiteral("command"), QString::fromLatin1(command));
    text.AddChild(CopyAs(&settings, QStringLiteral("grid")));
    text.AddChild(CopyAs(&data, QStringLiteral("data")));
    return text;
}

// The whole request element is the settings here, not its "_plugin"/"grid" part. The dialog's text
// replaces only "script" in a copy, so other entries survive the edit. Cancelling returns 0 and
// leaves the answer untouched.
int Configure(const XmlElement& settings, PluginDataStruct* answer)
{
    CGenericConfigure dialog;
    dialog.script = settings.ChildText("script");
    if (dialog.DoModal() != IDOK) return 0;
    XmlElement edited = settings;
    if (edited.name.isEmpty()) edited.SetName(QStringLiteral("root"));  // no settings came: a fresh element
    edited.Set(QStringLiteral("script"), dialog.script);
    PluginSide::Answer(answer, edited.ToString());
    return 1;
}
}  // namespace

QString GenericPlugin::ServerRequest(const XmlElement& settings, const XmlElement& text)
{
    XmlElement root;
    root.Add(QStringLiteral("program"), settings.ChildText("script"));
    root.Add(QStringLiteral("arguments"), QString());
    XmlElement holder = RequestText();
    // The request element goes one level deeper, giving a "text" inside a "text": a delete of id 5
    // is sent as root, text, text, id with 5 in it.
    holder.AddChild(CopyAs(&text, QStringLiteral("text")));
    root.AddChild(holder);
    return root.ToString();
}

QString GenericPlugin::RequestDirectoryList(int id, const XmlElement& settings, const XmlElement& filter)
{
    XmlElement text = RequestText();
    text.AddInt(QStringLiteral("id"), id);
    // The settings serve twice: ServerRequest takes the program's name from their "script", and
    // the program itself receives all of them as "data".
    text.AddChild(CopyAs(&settings, QStringLiteral("data")));
    text.AddChild(CopyAs(&filter, QStringLiteral("filter")));
    text.Add(QStringLiteral("command"), QStringLiteral("GetDirectoryList"));
    return Send(settings, text);
}

QString GenericPlugin::RequestGridHeader(int id, const XmlElement& settings, const XmlElement& filter)
{
    XmlElement text = RequestText();
    text.AddInt(QStringLiteral("id"), id);
    text.Add(QStringLiteral("command"), QStringLiteral("GetGridHeader"));
    text.AddChild(CopyAs(&settings, QStringLiteral("data")));
    text.AddChild(CopyAs(&filter, QStringLiteral("filter")));
    return Send(settings, text);
}

bool GenericPlugin::RequestUpdateItem(int id, int column, const QString& value, const XmlElement& settings)
{
    XmlElement text = RequestText();
    text.AddInt(QStringLiteral("id"), id);
    text.AddInt(QStringLiteral("col"), column);
    text.Add(QStringLiteral("value"), value);
    text.Add(QStringLiteral("command"), QStringLiteral("UpdateItem"));
    text.AddChild(CopyAs(&settings, QStringLiteral("data")));
    return ResultIsYes(Send(settings, text));
}

// The id is sent as the text that came in, while the other requests send the integer read from it.
bool GenericPlugin::RequestDeleteDocument(const QString& idText, const XmlElement& settings)
{
    XmlElement text = RequestText();
    text.Add(QStringLiteral("id"), idText);
    text.Add(QStringLiteral("command"), QStringLiteral("DeleteDocument"));
    text.AddChild(CopyAs(&settings, QStringLiteral("grid")));
    // Success only when the program said so: a refusal must not read as done.
    return ResultIsYes(Send(settings, text));
}

// The answer is parsed here and serialised again by HandleCommand, so the host gets the element
// written anew, not the program's text passed through as for lists and headers.
XmlElement GenericPlugin::RequestOpenDocument(int id, int folder, const XmlElement& data, const XmlElement& settings)
{
    return XmlElement(Send(settings, DocumentRequest("OpenDocument", id, folder, data, settings)));
}

XmlElement GenericPlugin::RequestSaveDocument(int id, int folder, const XmlElement& data, const XmlElement& settings)
{
    return XmlElement(Send(settings, DocumentRequest("SaveDocument", id, folder, data, settings)));
}

int GenericPlugin::HandleCommand(const PluginDataStruct* request, PluginDataStruct* answer)
{
    if (!request) return 0;
    const PluginDataStruct& in = *request;
    // This plug-in claims no key messages.
    if (CommandIs(in, u"TranslateMessage")) return 0;
    if (CommandIs(in, u"GetName")) {
        PluginSide::Answer(answer, QStringLiteral("Generic"));
        return 1;
    }
    if (CommandIs(in, u"InsertDocument") || CommandIs(in, u"GridData")) {
        PluginSide::Answer(answer, YesRoot());
        return 1;
    }
    if (CommandIs(in, u"IsGridEditable")) {
        PluginSide::Answer(answer, kYes);
        return 1;
    }

    // The rest read the request; which of them is asked is decided below.
    const bool directory = CommandIs(in, u"GetDirectoryList");
    const bool header = CommandIs(in, u"GetGridHeader");
    const bool update = CommandIs(in, u"UpdateItem");
    const bool configure = CommandIs(in, u"Configure");
    const bool remove = CommandIs(in, u"DeleteDocuments");
    const bool open = CommandIs(in, u"OpenDocument");
    const bool save = CommandIs(in, u"SaveDocument");
    // An unknown command leaves here, before its request is parsed.
    if (!(directory || header || update || configure || remove || open || save)) return 0;

    const XmlElement r = PluginSide::RequestElement(in);
    if (configure) return Configure(r, answer);
    const XmlElement settings = SettingsOf(r);
    const int id = IntChild(r, "id");
    if (directory || header) {
        const XmlElement filter = CopyAs(ChildOf(&r, "filter"), QStringLiteral("filter"));
        PluginSide::Answer(
            answer, directory ? RequestDirectoryList(id, settings, filter) : RequestGridHeader(id, settings, filter));
        return 1;
    }
    if (update) {
        const bool accepted = RequestUpdateItem(id, IntChild(r, "col"), r.ChildText("value"), settings);
        PluginSide::Answer(answer, accepted ? kYes : QStringLiteral("no"));
        return 1;
    }
    if (remove) {
        PluginSide::Answer(answer, YesRoot(RequestDeleteDocument(r.ChildText("id"), settings)));
        return 1;
    }
    const XmlElement data = CopyAs(ChildOf(&r, "data"), QStringLiteral("data"));
    const int folder = IntChild(r, "folder");
    // Only opening and saving get this far, as the other commands have returned above; so when it
    // is not an open, it is a save.
    const XmlElement document =
        open ? RequestOpenDocument(id, folder, data, settings) : RequestSaveDocument(id, folder, data, settings);
    PluginSide::Answer(answer, document.ToString());
    return 1;
}
