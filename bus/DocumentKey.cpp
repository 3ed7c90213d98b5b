#include "bus/DocumentKey.h"
#include <cstdlib>
#include <cstring>

bool KeyListsEqual(const DocumentKeyList& a, const DocumentKeyList& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void PluginDataStruct::Clear()
{
    text = nullptr;
    textLength = 0;
    data = nullptr;
    dataLength = 0;
    hwnd = nullptr;
}

void PluginDataStruct::FreeBuffers()
{
    std::free(text);
    text = nullptr;
    std::free(data);
    data = nullptr;
}

void PluginDataStruct::SetText(const char16_t* chars, int length)
{
    std::free(text);
    text = nullptr;
    if (chars && length > 0) {
        text = static_cast<char16_t*>(std::malloc(size_t(length) * sizeof(char16_t)));
        if (!text) {
            textLength = 0;
            return;
        }
        std::memcpy(text, chars, size_t(length) * sizeof(char16_t));
        textLength = length;
    }
}

QString PluginDataStruct::GetText() const
{
    if (!text || textLength <= 0) return QString();
    return QString(reinterpret_cast<const QChar*>(text), textLength);
}

void PluginDataStruct::Prepare(const QString& commandName)
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    const qsizetype n = std::min<qsizetype>(commandName.size(), 64);
    for (qsizetype i = 0; i < n; ++i) command[i] = commandName[i].unicode();
}

QString PluginDataStruct::Command() const
{
    qsizetype n = 0;
    while (n < 64 && command[n]) ++n;
    return QString(reinterpret_cast<const QChar*>(command), n);
}
