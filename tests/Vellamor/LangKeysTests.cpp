// Every text the editor looks up by key must be in its language file, in
// each language: a key that is missing shows as the bare key on a button or
// in a question (the file field's "to_preview", the closing question's
// "save_confirm"). The keys are read from the editor's sources, so a new
// lookup without its texts fails here rather than on a user's screen.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

const QString kRoot = QStringLiteral(VELLAMOR_SOURCE_DIR);

// Language → the keys of the module's section.
std::map<QString, std::set<QString>> LanguageKeys(const QString& path)
{
    std::map<QString, std::set<QString>> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return keys;
    QXmlStreamReader xml(&file);
    QString language;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 2) language = xml.name().toString();
            if (depth == 4) keys[language].insert(xml.name().toString());
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return keys;
}

// Key → the first source file that looks it up.
std::map<QString, QString> LookedUpKeys()
{
    static const QRegularExpression lookup(
        QStringLiteral(R"re((?:Translate|GetTranslation)\(\s*QStringLiteral\("([A-Za-z0-9_]+)"\))re"));
    std::map<QString, QString> keys;
    QDirIterator it(kRoot + QStringLiteral("/Vellamor"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = lookup.globalMatch(text); m.hasNext();)
            keys.emplace(m.next().captured(1), path.mid(kRoot.size()));
    }
    return keys;
}

TEST(VellamorTexts, EveryKeyTheEditorLooksUpHasItsTextInEachLanguage)
{
    const auto languages = LanguageKeys(kRoot + QStringLiteral("/Vellamor/Vellamor.lang"));
    ASSERT_EQ(languages.size(), 2u);
    const auto looked = LookedUpKeys();
    // The scan must find the lookups at all, or the check below proves nothing.
    ASSERT_GT(looked.size(), 20u);
    for (const auto& [language, keys] : languages) {
        SCOPED_TRACE(language.toStdString());
        for (const auto& [key, file] : looked)
            EXPECT_TRUE(keys.count(key)) << key.toStdString() << " (looked up in " << file.toStdString() << ")";
    }
}

}  // namespace
