#include "tests/Vellamor/ValuesFixture.h"
#include "testserver/script/TemplateScript.h"
#include "testserver/script/XmlScriptStore.h"
#include <QFile>
#include <QRegularExpression>

int CTStandIn::SetValue(const QString& v)
{
    // A drop-down list takes only a value it has an item for.
    if (m_kind == CT_COMBOBOX && !v.isEmpty() && !items.empty()) {
        bool known = false;
        for (const auto& item : items) known = known || item.first == v;
        if (!known) return 0;
    }
    value = v;
    return 1;
}

int CTStandIn::SetFile(const QString& name)
{
    if (m_kind != CT_FILEBOX) return 0;
    filesTaken << name;
    value = name;
    modified = 1;
    return 1;
}

void CTStandIn::GetSelection(QString& v, QString& text)
{
    v.clear();
    text.clear();
    QStringList values, texts;
    for (const QString& part : value.split(u',', Qt::SkipEmptyParts))
        for (const auto& item : items)
            if (item.first == part) {
                values << item.first;
                texts << item.second;
            }
    v = values.join(u',');
    text = texts.join(u',');
}

void CTStandIn::SetItems(const QString& itemLines)
{
    itemTexts << itemLines;
    items.clear();
    for (const QString& line : itemLines.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(u':');
        items.emplace_back(colon < 0 ? line : line.left(colon), colon < 0 ? line : line.mid(colon + 1));
    }
}

namespace {
template <ControlType kind>
CTControl* Make()
{
    return new CTStandIn(kind);
}

// The documents the scripts of the tests read.
const char kObjects[] =
    "<objects>"
    "<folder><_id>10</_id><_code>site</_code><_name>Site</_name>"
    "<document><_id>42</_id><_code>report</_code><_name>Report</_name></document>"
    "<document><_id>17</_id><_code>letter</_code><_name>Letter</_name></document>"
    "</folder></objects>";
}  // namespace

void ValuesTest::SetUp()
{
    EditorTest::SetUp();
    const std::pair<int, CContentView::KindFactory> kinds[] = {
        {CT_LISTBOX, &Make<CT_LISTBOX>}, {CT_COMBOBOX, &Make<CT_COMBOBOX>},   {CT_FILEBOX, &Make<CT_FILEBOX>},
        {CT_HTML, &Make<CT_HTML>},       {CT_HTMLCTRL, &Make<CT_HTMLCTRL>},   {CT_TREE, &Make<CT_TREE>},
        {CT_BUTTON, &Make<CT_BUTTON>},   {CT_DOCUMENTS, &Make<CT_DOCUMENTS>},
    };
    for (const auto& [type, make] : kinds) m_previous.emplace_back(type, CContentView::SetKindFactory(type, make));
    owner.runScript = [](QString& script) {
        XmlElement objects{QString::fromLatin1(kObjects)};
        TestServer::Script::XmlScriptStore store(objects);
        const TestServer::Script::ScriptResult r = TestServer::Script::RunScript(script, store);
        script = r.text;
        return r.Ok();
    };
    m_previousResponder = ModalSeam::SetResponder([this](ModalRequest&) { return boxAnswer; });
    ModalSeam::ClearShown();
    ASSERT_TRUE(folder.isValid());
}

void ValuesTest::TearDown()
{
    for (const auto& [type, make] : m_previous) CContentView::SetKindFactory(type, make);
    m_previous.clear();
    ModalSeam::SetResponder(m_previousResponder);
    EditorTest::TearDown();
}

std::unique_ptr<CContentView> ValuesTest::Open(const XmlElement& tmpl, DocumentKey key)
{
    auto view = MakeView();
    view->documentKey = key;
    EXPECT_EQ(Load(*view, tmpl), 1);
    owner.Clear();
    return view;
}

int ValuesTest::LoadInto(CContentView& view)
{
    return Load(view, Template({{"0", ControlRecord({{"type", "1"}, {"code", "a"}, {"height", "40"}})}}));
}

CTStandIn* ValuesTest::StandIn(const CContentView& view, const QString& code)
{
    return dynamic_cast<CTStandIn*>(ControlOf(view, code));
}

QString ValuesTest::MakeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QStringList ValuesTest::Shown()
{
    QStringList shown;
    for (const ModalRequest& r : ModalSeam::Shown()) shown << r.caption + u'|' + r.text;
    ModalSeam::ClearShown();
    return shown;
}

QString ValuesTest::LastPayload(const char* command) const
{
    for (size_t i = owner.commands.size(); i-- > 0;)
        if (owner.commands[i] == QLatin1String(command)) return owner.payloads[i];
    return QStringLiteral("<not sent>");
}
