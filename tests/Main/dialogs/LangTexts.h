#pragma once
// The texts of Main.lang's section "Main" in one language ("en" or "ru"),
// for a stand-in "System" that translates as the host would.
#include "tests/support/TestSupport.h"
#include "xml/XmlElement.h"
#include <QFile>
#include <QMap>
#include <QtEndian>

inline QMap<QString, QString> MainLangTexts(const char* language)
{
    QFile file(TestSupport::SourceDir() + QStringLiteral("/Main/Main.lang"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(qFromLittleEndian<quint16>(bytes.constData() + i));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const XmlElement languages(text);
    QMap<QString, QString> texts;
    if (const XmlElement* lang = languages.Find(QString::fromLatin1(language)))
        if (const XmlElement* main = lang->Find(QStringLiteral("Main")))
            for (const XmlElement& e : main->children) texts[e.name] = e.text;
    return texts;
}
