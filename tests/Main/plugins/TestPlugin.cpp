// A plug-in of Main for the tests. One build serves many cases: its name
// is its file's base name, so a test copies the library under the names it
// needs ("Alpha.so" answers "Alpha"; "Nameless*.so" answers an empty name;
// "Refusing*.so" refuses "GetName"; "Mapped*.so" has a folder tree;
// "Echo*.so" answers "ReadDocument" with its request; "GetLastText" answers
// the text the named command last came with; "SetEditorAnswers" scripts the
// document editor's "OpenDocument" and "SaveDocument"; "SetContextMenus"
// scripts "GetContextMenu" per node, "GetLog" lists "ProcessContextMenuCommand";
// "SetKeyClaims" names the keys it claims, "GetKeysAsked" the keys asked about
// since). Builds with TEST_PLUGIN_NO_MASTER lack
// SetMasterPointer, with TEST_PLUGIN_NO_COMMAND lack ExecutePluginCommand.
#include "bus/PluginApi.h"
#include "xml/XmlElement.h"
#include <QFileInfo>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <dlfcn.h>
#include <map>

#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// What only the command export reads is [[maybe_unused]] in the builds without it.
namespace {
ExecuteMasterCommandFn g_master = nullptr;
int g_hostId = 0;
int g_number = 0;
int g_setMasterCalls = 0;
QStringList g_log;  // commands whose answer is not read, as "command:id"
// What the plug-in's lists answer; "SetListAnswers" changes them.
[[maybe_unused]] int g_listTotal = 1234;
[[maybe_unused]] int g_listGridId = 0;
QString g_listEditable = QStringLiteral("yes");
QString g_listUpdate = QStringLiteral("no");
[[maybe_unused]] int g_views = 0;
// What "SetRoles" set: question or "Configure" -> answer mode.
std::map<QString, QString> g_roles;
// The last text each command came with; "GetLastText" answers it.
std::map<QString, QString> g_lastTexts;
// The document editor's exchanges: what "SetEditorAnswers" set, and the
// "OpenDocument"/"SaveDocument" requests since.
std::map<QString, QString> g_editorAnswers;
QStringList g_editorRequests;
// "GetContextMenu" answers by node id, set by "SetContextMenus".
std::map<QString, QString> g_contextMenus;
// The keys "TranslateMessage" claims (F unless set) and the keys it was asked about.
QStringList g_keyClaims{QStringLiteral("70")};
QStringList g_keysAsked;

[[maybe_unused]] QString EditorAnswer(const char* name, const QString& otherwise = QString())
{
    const auto it = g_editorAnswers.find(QString::fromLatin1(name));
    return it == g_editorAnswers.end() ? otherwise : it->second;
}

QString OwnBaseName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnBaseName), &info) || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).completeBaseName();
}

[[maybe_unused]] void Answer(PluginDataStruct* out, const QString& text)
{
    if (out) out->SetText(text);
}

[[maybe_unused]] QString Root(const QString& child, const QString& text)
{
    XmlElement root;
    root.Add(child, text);
    return root.ToString();
}

[[maybe_unused]] int CallMaster(const PluginDataStruct* in, PluginDataStruct* out)
{
    if (!g_master) return 0;
    PluginDataStruct request;
    PluginDataStruct reply;
    request.Prepare(in->GetText());
    reply.Prepare(QString());
    request.SetText(QStringLiteral("<root><from>%1</from></root>").arg(OwnBaseName()));
    const int result = g_master(g_hostId, g_number, &request, &reply);
    XmlElement answer;
    answer.AddInt(QStringLiteral("result"), result);
    answer.Add(QStringLiteral("text"), reply.GetText());
    request.FreeBuffers();
    reply.FreeBuffers();
    Answer(out, answer.ToString());
    return 1;
}
}  // namespace

#ifndef TEST_PLUGIN_NO_MASTER
TEST_PLUGIN_EXPORT int SetMasterPointer(ExecuteMasterCommandFn master, int hostId, int pluginNumber)
{
    g_master = master;
    g_hostId = hostId;
    g_number = pluginNumber;
    ++g_setMasterCalls;
    return 1;
}
#endif

#ifndef TEST_PLUGIN_NO_COMMAND
TEST_PLUGIN_EXPORT int ExecutePluginCommand(PluginDataStruct* in, PluginDataStruct* out)
{
    if (!in) return 0;
    const QString command = in->Command();
    const XmlElement request(in->GetText());
    const XmlElement* idElement = request.Find(QStringLiteral("id"));
    const QString id = idElement ? idElement->text : QString();
    if (command == u"GetLastText") {
        const XmlElement* asked = request.Find(QStringLiteral("command"));
        const auto last = g_lastTexts.find(asked ? asked->text : QString());
        Answer(out, last == g_lastTexts.end() ? QString() : last->second);
        return last != g_lastTexts.end() ? 1 : 0;
    }
    g_lastTexts[command] = in->GetText();

    if (command == u"GetName") {
        const QString name = OwnBaseName();
        if (name.startsWith(u"Refusing")) return 0;
        Answer(out, name.startsWith(u"Nameless") ? QString() : name);
        return 1;
    }
    if (command == u"TranslateMessage") {
        const XmlElement* type = request.Find(QStringLiteral("type"));
        const XmlElement* key = request.Find(QStringLiteral("key"));
        if (!type || type->text != u"keyboard" || !key) return 0;
        g_keysAsked << key->text;
        return g_keyClaims.contains(key->text) ? 1 : 0;
    }
    if (command == u"SetKeyClaims") {
        g_keyClaims.clear();
        for (const XmlElement& key : request.children) g_keyClaims << key.text;
        g_keysAsked.clear();
        return 1;
    }
    if (command == u"GetKeysAsked") {
        Answer(out, Root(QStringLiteral("keys"), g_keysAsked.join(u',')));
        return 1;
    }
    if (command == u"SetContextMenus") {
        g_contextMenus.clear();
        for (const XmlElement& menu : request.children)
            g_contextMenus[menu.GetAttribute(QStringLiteral("id"))] = menu.text;
        return 1;
    }
    if (command == u"GetContextMenu") {
        // A node scripted by "SetContextMenus" gets its own answer ("none":
        // not answered); any other node "Open" and "Check".
        if (const auto scripted = g_contextMenus.find(id); scripted != g_contextMenus.end()) {
            if (scripted->second == u"none") return 0;
            Answer(out, scripted->second);
            return 1;
        }
        XmlElement items;
        items.Add(QStringLiteral("Open"), QStringLiteral("open:") + id);
        items.Add(QStringLiteral("Check"), QStringLiteral("check:") + id);
        Answer(out, items.ToString());
        return 1;
    }
    if (command == u"ProcessContextMenuCommand" || command == u"RightClick" || command == u"DoubleClick") {
        const XmlElement* chosen = request.Find(QStringLiteral("command"));
        g_log << command + u':' + id + (chosen ? u':' + chosen->text : QString());
        return 1;
    }
    if (command == u"ReadDocument") {
        // "Echo*" plug-ins answer with the request they were sent.
        Answer(out, OwnBaseName().startsWith(u"Echo") ? in->GetText() : QStringLiteral("text of ") + id);
        return 1;
    }
    if (command == u"OpenDocument" || command == u"SaveDocument") g_editorRequests << command + u'|' + in->GetText();
    if (command == u"OpenDocument") {
        // A form of one text field; "SetEditorAnswers" may have it decline
        // ("open" = "decline") or answer without a field ("open" = "noform").
        const QString mode = EditorAnswer("open");
        if (mode == u"decline") return 0;
        // "openRaw": this text as the answer, whatever it is.
        if (const QString raw = EditorAnswer("openRaw"); !raw.isEmpty()) {
            Answer(out, raw);
            return 1;
        }
        XmlElement document;
        if (mode != u"noform") {
            XmlElement field(
                QStringLiteral("<0><type>1</type><code>title</code><description>Title</description>"
                               "<x>0</x><y>8</y><width>100</width><height>24</height><tab>Main</tab></0>"));
            document.AddChild(field);
        }
        document.Add(QStringLiteral("_name"), QStringLiteral("Document ") + id);
        document.Add(QStringLiteral("_type"), EditorAnswer("type", QStringLiteral("1001")));
        Answer(out, document.ToString());
        return 1;
    }
    if (command == u"SaveDocument") {
        // "save": the result word ("yes" unless set; "decline" answers
        // nothing); "saveId": the id a saved document gets.
        const QString result = EditorAnswer("save", QStringLiteral("yes"));
        if (result == u"decline") return 0;
        // "saveRaw": this text as the answer, whatever it is.
        if (const QString raw = EditorAnswer("saveRaw"); !raw.isEmpty()) {
            Answer(out, raw);
            return 1;
        }
        XmlElement saved;
        saved.Add(QStringLiteral("result"), result);
        saved.Add(QStringLiteral("id"), EditorAnswer("saveId", id.isEmpty() ? QStringLiteral("100") : id));
        Answer(out, saved.ToString());
        return 1;
    }
    if (command == u"SetEditorAnswers") {
        g_editorAnswers.clear();
        for (const XmlElement& answer : request.children) g_editorAnswers[answer.name] = answer.text;
        g_editorRequests.clear();
        return 1;
    }
    if (command == u"GetEditorRequests") {
        // The requests of the document editor, in order, as "command|text".
        XmlElement log;
        for (const QString& r : g_editorRequests) log.Add(QStringLiteral("request"), r);
        Answer(out, log.ToString());
        return 1;
    }
    if (command == u"InsertDocument" || command == u"InsertFolder" || command == u"DeleteDocuments") {
        g_log << command + u':' + id;
        return 1;
    }
    if (command == u"DeleteDocument") return id.toInt() != 0 ? 1 : 0;

    // A plug-in's lists: the grid (two columns, three rows a page from the
    // page's offset) and the view (a window of its own in the one given).
    if (command == u"SetListAnswers") {
        g_listTotal = request.ChildText("total", QString::number(g_listTotal)).toInt();
        g_listGridId = request.ChildText("grid_id", QString::number(g_listGridId)).toInt();
        g_listEditable = request.ChildText("editable", g_listEditable);
        g_listUpdate = request.ChildText("update", g_listUpdate);
        return 1;
    }
    if (command == u"GetGridHeader") {
        g_log << command + u':' + in->GetText();
        Answer(out, QStringLiteral("<header total=\"%1\" grid_id=\"%2\">"
                                   "<row><name>_id</name><fieldname>_id</fieldname><desc>Id</desc>"
                                   "<type>number</type><width>60</width></row>"
                                   "<row><name>title</name><fieldname>title</fieldname><desc>Title</desc>"
                                   "<type>text</type><width>200</width></row></header>")
                        .arg(g_listTotal)
                        .arg(g_listGridId));
        return 1;
    }
    if (command == u"GetDirectoryList") {
        g_log << command + u':' + in->GetText();
        const XmlElement* filter = request.Find(QStringLiteral("filter"));
        const XmlElement* folder = filter && filter->ChildCount() > 0 ? &filter->children[0] : nullptr;
        const XmlElement* limit = folder ? folder->Find(QStringLiteral("limit")) : nullptr;
        const int offset = limit ? limit->text.section(u',', 0, 0).toInt() : 0;
        XmlElement rows;
        rows.SetName(QStringLiteral("data"));
        for (int i = 1; i <= 3; ++i) {
            XmlElement row;
            row.SetName(QStringLiteral("row"));
            row.AddInt(QStringLiteral("_id"), offset + i);
            row.Add(QStringLiteral("title"), QStringLiteral("Row %1").arg(offset + i));
            rows.AddChild(row);
        }
        Answer(out, rows.ToString());
        return 1;
    }
    if (command == u"IsGridEditable") {
        Answer(out, g_listEditable);
        return 1;
    }
    if (command == u"UpdateItem") {
        g_log << command + u':' + in->GetText();
        Answer(out, g_listUpdate);
        return 1;
    }
    if (command == u"DropGridCache") {
        g_log << command;
        return 1;
    }
    if (command == u"CreateView") {
        auto* parent = static_cast<QWidget*>(in->hwnd);
        if (!parent) return 0;
        auto* view = new QLabel(QStringLiteral("%1 view %2").arg(OwnBaseName(), id), parent);
        view->setObjectName(QStringLiteral("PluginWindow%1").arg(++g_views));
        g_log << command + u':' + id + u':' + view->objectName();
        if (out) out->hwnd = view;
        return 1;
    }
    if (command == u"ShowData") {
        g_log << command + u':' + in->GetText();
        return 1;
    }

    // The role questions: unset ones are not answered; "yes" and "no" as
    // the "result" of a "root" element.
    if (command == u"GridData" || command == u"GridView" || command == u"Tree") {
        const auto role = g_roles.find(command);
        if (role == g_roles.end()) return 0;
        Answer(out, Root(QStringLiteral("result"), role->second));
        return 1;
    }
    // "set": the settings come back with "configured" = this plug-in's name
    // (and "_type" as it came); "decline": not answered; "garbage": text
    // that is no XML. The request is logged.
    if (command == u"Configure") {
        g_log << QStringLiteral("Configure:") + in->GetText();
        const auto mode = g_roles.find(command);
        if (mode == g_roles.end() || mode->second == u"decline") return 0;
        if (mode->second == u"garbage") {
            Answer(out, QStringLiteral("settings changed, no element here"));
            return 1;
        }
        XmlElement settings = request;
        settings.Set(QStringLiteral("configured"), OwnBaseName());
        Answer(out, settings.ToString());
        return 1;
    }

    // What the tests ask about the plug-in itself.
    if (command == u"GetMaster") {
        XmlElement state;
        state.AddInt(QStringLiteral("host"), g_hostId);
        state.AddInt(QStringLiteral("number"), g_number);
        state.AddInt(QStringLiteral("calls"), g_setMasterCalls);
        Answer(out, state.ToString());
        return 1;
    }
    if (command == u"GetLog") {
        Answer(out, Root(QStringLiteral("log"), g_log.join(u'|')));
        return 1;
    }
    if (command == u"CallMaster") return CallMaster(in, out);
    if (command == u"SetRoles") {
        g_roles.clear();
        for (const XmlElement& role : request.children) g_roles[role.name] = role.text;
        return 1;
    }

    // Folder trees: only "Mapped*" plug-ins have one. Their root row and the
    // sub-tree below any folder mapped to them are fixed; the log keeps the
    // root flag and the tree role's "_name" they were asked with.
    if (OwnBaseName().startsWith(u"Mapped")) {
        if (command == u"GetRootMappedTree") {
            const XmlElement* flag = request.Find(QStringLiteral("root"));
            g_log << command + u':' + (flag ? flag->text : QString());
            Answer(out, QStringLiteral("<rows><item><id>500</id><parent>0</parent><name>%1 root</name></item></rows>")
                            .arg(OwnBaseName()));
            return 1;
        }
        if (command == u"GetTree") {
            const XmlElement* settings = request.Find(QStringLiteral("_plugin"));
            const XmlElement* tree = settings ? settings->Find(QStringLiteral("tree")) : nullptr;
            const XmlElement* name = tree ? tree->Find(QStringLiteral("_name")) : nullptr;
            g_log << command + u':' + (name ? name->text : QString());
            Answer(out, QStringLiteral("<root><row><id>1</id><parent>0</parent><name>Inbox</name></row>"
                                       "<row><id>2</id><parent>1</parent><name>Archive</name>"
                                       "<$links>see_also</$links></row></root>"));
            return 1;
        }
    }
    // Whatever else: not answered.
    return 0;
}
#endif
