// Dialog texts are keys that "System" translates for the module owning the
// dialog. This program plays a module: it has the bus glue and a name, and a
// stand-in "System" on the host's bus answers "Translate" and "TranslateDialog".
#include "bus/BusGlue.h"
#include "QUOR/HostBus.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/MenuText.h"
#include "tests/xcontrols/XcTestUtil.h"
#include <QComboBox>
#include <QHash>
#include <QLineEdit>

// Plays both sides of the translation service in one program: a module with a name and bus glue,
// and a listener that answers for "System". The fixture clears the host's tables and installs the
// bus functions; a test that wants translations then registers the listener before it makes its
// dialog. Showing the dialog sends one command with its whole widget tree, while Translate sends a
// single key, and both carry the module's name as context. The last test checks menu texts with a
// plain lookup and needs no bus.
QString ModuleName = QStringLiteral("Main");
ListenCom* BusModuleListener() { return nullptr; }

namespace {
// Translates from a small table keyed by module name and key.
struct StandInSystem : ListenCom {
    // Keys are "module/key". dlg_ok is listed for two modules, so a lookup under the wrong one
    // would show as "System's OK".
    QHash<QString, QString> table{
        {"Main/dlg_caption", "Connection"}, {"Main/dlg_label", "Server name:"}, {"Main/dlg_ok", "OK"},
        {"Main/dlg_group", "Details"},      {"System/dlg_ok", "System's OK"},
    };
    QList<std::intptr_t> contexts;
    QStringList commands;

    QString Lookup(const QString& module, const QString& key) const { return table.value(module + u'/' + key, key); }
    // Walks the tree from the top down. The text of an Edit is the user's and is left as it is,
    // but its children are still visited.
    void TranslateTree(const QString& module, QWidget* w)
    {
        if (XWin::ClassName(w) != u"Edit") {
            const QString text = XWin::Text(w);
            if (!text.isEmpty()) XWin::SetText(w, Lookup(module, text));
        }
        for (QWidget* c : XWin::Children(w)) TranslateTree(module, c);
    }
    int OnBusCommand(BusHandle, const DataStruct* in, void*) override
    {
        commands << in->Command();
        contexts << in->context;
        // The context is the address of the module's name packed into an integer, so that string
        // has to live at least as long as the call.
        const QString module = *reinterpret_cast<const QString*>(in->context);
        if (in->Is(u"Translate")) {
            // The payload is both input and output: the key comes in and its text replaces it in
            // place.
            auto* text = static_cast<QString*>(in->payload);
            *text = Lookup(module, *text);
            return 1;
        }
        if (in->Is(u"TranslateDialog")) {
            if (in->payload) TranslateTree(module, static_cast<QWidget*>(in->payload));
            return 1;
        }
        return 0;
    }
};

XDialogTemplate KeysTemplate()
{
    XDialogTemplate t;
    t.name = QStringLiteral("IDD_KEYS");
    t.caption = QStringLiteral("dlg_caption");
    t.rect = QRect(0, 0, 160, 80);
    XControlTemplate group = XT::GroupBox("dlg_group", 10, 5, 5, 150, 40);
    // The label is a child of the group box, so it is translated only if the walk goes below the
    // dialog's direct children.
    group.children = {XT::LText("dlg_label", 11, 10, 15, 60, 9)};
    t.controls = {group, XT::EditText(12, 75, 15, 60, 12), XT::DefPushButton("dlg_ok", IDOK, 50, 55, 50, 14)};
    return t;
}

class XcTranslation : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostBus::BusClearTables();
        Bus::Install(HostBus::BusSend, HostBus::BusRegister, HostBus::BusFind, HostBus::BusAllocateHandle,
                     HostBus::BusReleaseHandle);
    }
    // The bus may still hold a pointer to system, which is destroyed with the fixture, so the
    // tables are emptied first.
    void TearDown() override { HostBus::BusClearTables(); }
    void RegisterSystem()
    {
        const QString name = QStringLiteral("System");
        HostBus::BusRegister(reinterpret_cast<const char16_t*>(name.utf16()), &system);
    }
    StandInSystem system;
};

TEST_F(XcTranslation, DialogTextsAreTranslatedForThisModuleWhenItInitialises)
{
    RegisterSystem();
    XDialog d(KeysTemplate());
    ASSERT_TRUE(d.Translation().IsSet());
    // Compares addresses: the dialog must pass on the module's own string, not a copy.
    EXPECT_EQ(d.Translation().moduleName, &ModuleName);
    d.SetDlgItemText(12, QStringLiteral("dlg_label"));  // user data in an edit field
    EXPECT_EQ(d.windowTitle(), QStringLiteral("dlg_caption"));

    d.show();
    // One command covers the whole dialog; the texts inside are not sent one by one.
    EXPECT_EQ(system.commands, QStringList{"TranslateDialog"});
    ASSERT_EQ(system.contexts.size(), 1);
    EXPECT_EQ(system.contexts[0], reinterpret_cast<std::intptr_t>(&ModuleName));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Connection"));
    EXPECT_EQ(d.GetDlgItemText(10), QStringLiteral("Details"));
    EXPECT_EQ(d.GetDlgItemText(11), QStringLiteral("Server name:"));
    EXPECT_EQ(d.GetDlgItemText(IDOK), QStringLiteral("OK"));
    EXPECT_EQ(d.GetDlgItemText(12), QStringLiteral("dlg_label"));
}

TEST_F(XcTranslation, SingleKeysInTheModulesContext)
{
    RegisterSystem();
    XDialog d(KeysTemplate());
    EXPECT_EQ(d.Translate(QStringLiteral("dlg_ok")), QStringLiteral("OK"));
    EXPECT_EQ(d.Translate(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
    EXPECT_EQ(system.contexts.last(), reinterpret_cast<std::intptr_t>(&ModuleName));
    EXPECT_EQ(system.commands.last(), QStringLiteral("Translate"));
}

TEST_F(XcTranslation, WithoutSystemOnTheBusKeysStay)
{
    XDialog d(KeysTemplate());
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("dlg_caption"));
    EXPECT_EQ(d.GetDlgItemText(11), QStringLiteral("dlg_label"));
    EXPECT_EQ(d.Translate(QStringLiteral("dlg_ok")), QStringLiteral("dlg_ok"));
    EXPECT_TRUE(system.commands.isEmpty());
}
}  // namespace

// A menu takes a key's menu form (its mnemonic) when the language has one,
// else the key's own text; a text shown elsewhere too keeps no '&' there.
TEST(XcMenuText, TheMenuFormFirstThenTheKeysOwnText)
{
    // blank_menu is listed but empty, and missing_menu comes back from translate as the key
    // itself; both have to count as having no menu form, giving "Blank" and "missing".
    const QHash<QString, QString> texts{{"about", "About QUOR"},
                                        {"about_menu", "&About QUOR"},
                                        {"copy", "&Copy"},
                                        {"blank", "Blank"},
                                        {"blank_menu", ""}};
    auto translate = [&](const QString& key) { return texts.value(key, key); };
    const struct {
        const char* key;
        const char* shown;
    } cases[] = {{"about", "&About QUOR"}, {"copy", "&Copy"}, {"blank", "Blank"}, {"missing", "missing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(XMenuText(QString::fromLatin1(c.key), translate), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(translate("about"), "About QUOR") << "the dialog's title stays as it is";
}
