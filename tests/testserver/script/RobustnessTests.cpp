// Broken, truncated and random scripts: every one ends with status 1 or -1
// (never a crash, never a hang), a failure always has a message, and only a
// script that succeeded may have changed the store.
#include "tests/testserver/script/ScriptTestStore.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <random>

namespace {
using namespace TestServer::Script;
using ScriptTest::Seeded;

// clang-format off
const char* const kCorpus[] = {
    "<root><foreach name=x path='settings.types.*'><row><_id><foreach[x].'_id'.xmlescape></_id><_name><foreach[x].'_name'.xmlescape></_name></row></foreach></root>",
    "<root><foreach name=x path='settings.*' where='_path like \"settings.images.%\"'><row><id><foreach[x]._id></id><image48x48><foreach[x].image48x48.xmlescape></image48x48></row></foreach></root>",
    "<root><foreach name=x path='settings.mediablocks.*'><row><image_base64><foreach[x]._image->image48x48.xmlescape></image_base64></row></foreach></root>",
    "<root><foreach name=x path=\"settings.designtemplates.*\" type=documents sort=\"_name\"><element><id><foreach[x]._id></id><name><foreach[x]._name></name></element></foreach></root>",
    "<root><foreach name=x path=\"100.$\" where=\"((_code == 'annual')||(_code == 'b'))\"><row><id><foreach[x]._id></id></row></foreach></root>",
    "<foreach name=x data=\"101,103\"><base[<foreach[x]._value>]><#_ctpl_id=3#><#_url=\"/a\\\"b\"#><foreach name=i path=<foreach[x]._value>~\".*\"><base[<foreach[i]._id>]><#_ctpl_id=3#></foreach></foreach>",
    "<set plugin:_id=101><set script=<['settings.scripts.request_print']._dtpl>><var[script].eval>",
    "<#[101]._url#>",
    "<base[100]><set var_c=\"102,101\"><foreach name=x path=\"*\" where=\"_id in '0<var[var_c]>'\"><set <foreach[x]._id> = <foreach[x]._name>></foreach><foreach name=d data=<var[var_c]>>\r\n<if <var[<foreach[d]._value>]>><foreach[d]._value>:<var[<foreach[d]._value>]>\r\n</if></foreach>",
    "<root><foreach name=x path=\"*\" where=\"_id in '102,21'\"><doc><_name><foreach[x]._name.replace(\"&\", \"&amp;\").replace(\"<\", \"&lt;\")></_name></doc></foreach></root>",
    "<set inEditor = 1><set text=\"He said \\\"hi\\\"\\nbye\"><[50]._dtpl.eval(\"inEditor\",\"text\")>",
    "<root><foreach name=x path=\"settings.links.$\" type=folders><link><links><foreach[x].links></links></link></foreach></root>",
};
// clang-format on

// clang-format off
const char* const kPieces[] = {
    "<foreach ", "<foreach name=x path='*'>", "</foreach>", "<foreach[x]", "<#", "#>", "<[", "[", "]", "'", "\"", "\\",
    "~", "->", ".eval", ".xmlescape", ".replace(", ")", ",", "<if ", "</if>", "<set ", "=", "<var[", "<base[", "<", ">",
    "<loop ", "where='", "_id == 1 ||", "(", "path=", "data=", "sort=", "type=", "\n", " ", "%", "*", ".$", "0", "999",
};
// clang-format on

struct Outcome {
    int status;
    QString text;
    qint64 ms;
};

Outcome RunBounded(Seeded& s, const QString& script)
{
    RunOptions options;
    options.limits.maxSteps = 20000;
    options.limits.maxText = 200000;
    const QString before = s.root.ToString();
    QElapsedTimer timer;
    timer.start();
    const ScriptResult r = s.Run(script, options);
    const Outcome out{r.status, r.text, timer.elapsed()};
    EXPECT_TRUE(r.status == 1 || r.status == -1) << script.toStdString();
    if (r.status == -1) {
        EXPECT_TRUE(r.text.startsWith(QStringLiteral("line ")))
            << script.toStdString() << " -> " << r.text.toStdString();
        EXPECT_FALSE(r.text.contains(u'\n') || r.text.contains(u'\r')) << r.text.toStdString();
        EXPECT_EQ(s.root.ToString(), before) << script.toStdString();
    }
    EXPECT_LT(out.ms, 5000) << script.toStdString();
    return out;
}

TEST(ScriptRobustness, EveryTruncationOfRealScripts)
{
    Seeded s;
    int failures = 0, runs = 0;
    for (const char* text : kCorpus) {
        const QString script = QString::fromUtf8(text);
        for (qsizetype n = 0; n <= script.size(); ++n) {
            failures += RunBounded(s, script.left(n)).status == -1;
            ++runs;
            if (::testing::Test::HasFailure()) return;
        }
        // The whole script runs.
        EXPECT_EQ(RunBounded(s, script).status, 1) << text;
    }
    EXPECT_GT(failures, runs / 2);  // most cut scripts are broken, and say so
}

TEST(ScriptRobustness, RandomEditsOfRealScripts)
{
    std::mt19937 rng(20240611);
    auto seeded = std::make_unique<Seeded>();
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    int ok = 0, failed = 0;
    for (int round = 0; round < 30000; ++round) {
        QString script = QString::fromUtf8(kCorpus[pick(std::size(kCorpus))]);
        const int edits = 1 + int(pick(4));
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = qsizetype(pick(size_t(script.size()) + 1));
            switch (pick(4)) {
            case 0: script.insert(at, QString::fromUtf8(kPieces[pick(std::size(kPieces))])); break;
            case 1: script.remove(at, qsizetype(pick(12))); break;
            case 2:
                script.insert(at, script.mid(qsizetype(pick(size_t(script.size()) + 1)), qsizetype(pick(40))));
                break;
            default:
                if (at < script.size()) script[at] = QChar(char16_t(u' ' + pick(95)));
                break;
            }
        }
        const Outcome o = RunBounded(*seeded, script);
        (o.status == 1 ? ok : failed)++;
        if (::testing::Test::HasFailure()) return;
        // Successful runs may have changed the tree; start over now and then.
        if (round % 500 == 499) seeded = std::make_unique<Seeded>();
    }
    EXPECT_GT(ok, 0);
    EXPECT_GT(failed, 0);
}

TEST(ScriptRobustness, RandomTextsOfSyntaxCharacters)
{
    std::mt19937 rng(7);
    Seeded s;
    const QString alphabet = QStringLiteral("<>[]#'\"\\~-.=(),/ _x1*$%|&\n");
    for (int round = 0; round < 20000; ++round) {
        QString script;
        const int length = int(rng() % 120);
        for (int i = 0; i < length; ++i) {
            if (rng() % 6 == 0)
                script += QString::fromUtf8(kPieces[rng() % std::size(kPieces)]);
            else
                script += alphabet[qsizetype(rng() % alphabet.size())];
        }
        RunBounded(s, script);
        if (::testing::Test::HasFailure()) return;
    }
}

// A store whose child lists form a cycle: loops and look-ups still end.
class Cyclic : public ScriptStore {
public:
    bool Exists(ObjectId id) const override { return id == 1 || id == 2; }
    std::vector<ObjectId> Children(ObjectId parent) const override
    {
        if (parent == 0) return {1};
        if (parent == 1) return {2};
        if (parent == 2) return {1};
        return {};
    }
    bool IsFolder(ObjectId) const override { return true; }
    std::optional<QString> Field(ObjectId id, const QString& name) const override
    {
        if (!Exists(id)) return std::nullopt;
        if (name == QLatin1String("_id")) return QString::number(id);
        if (name == QLatin1String("_path")) return QStringLiteral("p%1").arg(id);
        return std::nullopt;
    }
    bool CanSetField(ObjectId, const QString&) const override { return false; }
    void SetField(ObjectId, const QString&, const QString&) override {}
};

TEST(ScriptRobustness, CyclicStoreEnds)
{
    Cyclic store;
    EXPECT_FALSE(store.FindByPath(QStringLiteral("nowhere")).has_value());
    EXPECT_EQ(store.FindByPath(QStringLiteral("p2")), std::optional<ObjectId>(2));
    RunOptions options;
    options.limits.maxSteps = 10000;
    const ScriptResult r = RunScript(QStringLiteral("<foreach name=x path='*'>.</foreach>"), store, options);
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(r.text.contains(QStringLiteral("stopped after 10000 steps"))) << r.text.toStdString();
}

// The default limits let a large but sane script finish, and end a runaway
// one by its count of steps (whatever the machine's speed).
TEST(ScriptRobustness, DefaultLimitsEndRunawayScripts)
{
    Seeded s;
    QString data;
    for (int i = 0; i < 2000; ++i) data += QStringLiteral("%1,").arg(i);
    const ScriptResult big = s.Run(
        QStringLiteral("<foreach name=i data='%1'><foreach name=x path='site.*'><foreach[x]._id></foreach></foreach>")
            .arg(data));
    EXPECT_EQ(big.status, 1) << big.text.left(200).toStdString();
    const ScriptResult runaway = s.Run(QStringLiteral("<foreach name=i data='%1'><foreach name=j data='%1'><foreach "
                                                      "name=x path='*'>.</foreach></foreach></foreach>")
                                           .arg(data));
    EXPECT_EQ(runaway.status, -1);
    EXPECT_TRUE(runaway.text.contains(QStringLiteral("stopped after 2000000 steps"))) << runaway.text.toStdString();
}

}  // namespace
