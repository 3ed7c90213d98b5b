#include "Main/LocalDataStore.h"
#include "Main/model/FileHelpers.h"
#include "Main/MainBus.h"
#include "bus/ProfileWrite.h"
#include "xcontrols/ModalSeam.h"
#include "xml/XmlElement.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtEndian>

namespace {
// Texts kept by the store are its own copies: a caller's text may be a
// literal of another module, whose memory goes when that module is unloaded.
QString Owned(const QString& text) { return QString(text.constData(), text.size()); }

const QString kOrganisation = QStringLiteral("QUOR Solutions");
const QString kApplication = QStringLiteral("QUOR");
const QString kValueName = QStringLiteral("settings");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A key the element writer cannot turn into an element name that reads back
// as the same key. Writing it would corrupt the stored text for every other
// key (the saved connections among them), so it stays in memory only.
bool StorableKey(const QString& key)
{
    if (key.isEmpty()) return false;
    for (QChar c : key)
        if (c.isSpace() || c == u'<' || c == u'>' || c == u'/' || c == u'&' || c == u'"' || c == u'\'' || c == u'=' ||
            c.unicode() == 0)
            return false;
    return key.front() != u'!' && key.front() != u'?';
}

// The file may hold saved passwords: it is created for the user alone before
// the profile writes it. The profile rewrites it through a save file that
// keeps the existing file's permissions, so it never becomes readable by
// others, not even for a moment.
void PrepareStoredFile(const QString& path)
{
    if (path.isEmpty()) return;
    QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    if (!info.exists()) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) f.close();
    }
    QFile::setPermissions(path, kOwnerOnly);
}
}  // namespace

const QString LocalDataStore::kLocalData = QStringLiteral("LocalData");

LocalDataStore::LocalDataStore(QString seedPath) : m_seedPath(std::move(seedPath)) {}

QString LocalDataStore::DefaultSeedPath()
{
    if (!QCoreApplication::instance()) return QString();
    const QFileInfo program(QCoreApplication::applicationFilePath());
    if (program.fileName().isEmpty()) return QString();
    return program.absolutePath() + u'/' + program.completeBaseName() + QStringLiteral(".data");
}

QString LocalDataStore::StoredFilePath()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
    return s.fileName();
}

QString LocalDataStore::StoredText()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
    s.sync();  // pick up what another instance wrote
    QString text = s.value(kValueName).toString();
    // A value written with a terminating zero still loads.
    while (!text.isEmpty() && text.back().unicode() == 0) text.chop(1);
    return text;
}

void LocalDataStore::MergeText(const QString& text)
{
    XmlElement config;
    config.Parse(text);
    ConfigMap& section = m_sections[kLocalData];
    for (const XmlElement& child : config.children) section[child.name] = child.text;
    m_dirty[kLocalData] = false;
}

void LocalDataStore::LoadLocked()
{
    const QString stored = StoredText();
    if (!stored.isEmpty()) {
        MergeText(stored);
        return;
    }
    LoadSeedLocked();
}

void LocalDataStore::LoadSeedLocked()
{
    // Nothing stored yet: the seed beside the program, UTF-16 without a
    // signature, read and never written. Anything but a regular file of a
    // sensible size (a link to a device, a FIFO, a huge file) is refused.
    if (m_seedPath.isEmpty() || m_seedRefused) return;
    const FileReadResult seed = Main::ReadBoundedFile(m_seedPath, kMaxSeedBytes);
    if (!seed.bytes) {
        if (seed.error == FileReadError::Missing) return;
        m_seedRefused = true;
        const QString key = seed.error == FileReadError::NotRegular ? QStringLiteral("error_seed_not_regular")
                            : seed.error == FileReadError::TooLarge ? QStringLiteral("error_seed_too_large")
                                                                    : QStringLiteral("error_seed_unreadable");
        m_seedProblem = Main::GetTranslation(key).replace(QStringLiteral("%1"), QDir::toNativeSeparators(m_seedPath));
        return;
    }
    const QByteArray& bytes = *seed.bytes;
    const qsizetype units = bytes.size() / 2;  // an odd last byte is dropped
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    MergeText(text);
}

void LocalDataStore::SaveLocked()
{
    const auto it = m_sections.find(kLocalData);
    if (it == m_sections.end()) return;
    XmlElement config;
    config.SetName(QStringLiteral("config"));
    for (const auto& [key, value] : it->second)
        if (StorableKey(key)) config.Add(key, value);
    const QString text = config.ToString();
    if (text.isEmpty()) return;
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
    PrepareStoredFile(s.fileName());
    s.setValue(kValueName, text);
    // Said once the store's lock is let go (the box may run events).
    ProfileWrite::Sync(s);
    PrepareStoredFile(s.fileName());  // a file that existed before with wider rights
}

void LocalDataStore::ReportSeedProblem()
{
    QString text;
    {
        std::lock_guard lock(m_lock);
        text.swap(m_seedProblem);
    }
    if (text.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    ModalSeam::MessageBox(nullptr, text, Main::GetTranslation(QStringLiteral("error")), MB_OK | MB_ICONWARNING);
}

void LocalDataStore::Load()
{
    {
        std::lock_guard lock(m_lock);
        LoadLocked();
    }
    ReportSeedProblem();
}

void LocalDataStore::Save()
{
    {
        std::lock_guard lock(m_lock);
        SaveLocked();
    }
    ProfileWrite::SayFailure();
}

void LocalDataStore::EnsureLoadedLocked(const QString& section)
{
    if (section == kLocalData && m_sections.find(section) == m_sections.end()) LoadLocked();
}

void LocalDataStore::EnsureLoaded(const QString& section)
{
    {
        std::lock_guard lock(m_lock);
        EnsureLoadedLocked(section);
    }
    ReportSeedProblem();
}

QString LocalDataStore::GetValue(const QString& sectionName, const QString& keyName)
{
    const QString section = Owned(sectionName), key = Owned(keyName);
    QString value;
    {
        std::lock_guard lock(m_lock);
        LoadLocked();
        value = m_sections[section][key];
    }
    ReportSeedProblem();
    return value;
}

ConfigMap LocalDataStore::GetSection(const QString& sectionName)
{
    const QString section = Owned(sectionName);
    ConfigMap values;
    {
        std::lock_guard lock(m_lock);
        LoadLocked();
        values = m_sections[section];
    }
    ReportSeedProblem();
    return values;
}

void LocalDataStore::SetValue(const QString& sectionName, const QString& keyName, const QString& value)
{
    const QString section = Owned(sectionName), key = Owned(keyName);
    {
        std::lock_guard lock(m_lock);
        EnsureLoadedLocked(section);
        m_sections[section][key] = Owned(value);
        m_dirty[section] = true;
        SaveLocked();
    }
    ReportSeedProblem();
    ProfileWrite::SayFailure();
}

void LocalDataStore::SetSection(const QString& sectionName, const ConfigMap& values)
{
    const QString section = Owned(sectionName);
    {
        std::lock_guard lock(m_lock);
        EnsureLoadedLocked(section);
        ConfigMap& target = m_sections[section];
        for (const auto& [key, value] : values) target[Owned(key)] = Owned(value);
        m_dirty[section] = true;
        SaveLocked();
    }
    ReportSeedProblem();
    ProfileWrite::SayFailure();
}

void LocalDataStore::FlushIfDirty()
{
    {
        std::lock_guard lock(m_lock);
        if (IsDirty(kLocalData)) SaveLocked();
    }
    ProfileWrite::SayFailure();
}

bool LocalDataStore::IsDirty(const QString& section) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_dirty.find(section);
    return it != m_dirty.end() && it->second;
}

namespace {
struct ModuleStore {
    LocalDataStore store;
    ~ModuleStore()
    {
        // The library is unloaded while the program runs (shut-down or a
        // client update): save what changed since the last load. Without an
        // application object the process is ending and Qt's own statics may
        // be gone; every write was saved when it was made.
        if (QCoreApplication::instance()) store.FlushIfDirty();
    }
};
}  // namespace

LocalDataStore& Main::TheLocalDataStore()
{
    static ModuleStore instance;
    return instance.store;
}

QString Main::LocalDataGetValue(const QString& section, const QString& key)
{
    return Main::TheLocalDataStore().GetValue(section, key);
}
ConfigMap Main::LocalDataGetSection(const QString& section) { return Main::TheLocalDataStore().GetSection(section); }
void Main::LocalDataSetValue(const QString& section, const QString& key, const QString& value)
{
    Main::TheLocalDataStore().SetValue(section, key, value);
}
void Main::LocalDataSetSection(const QString& section, const ConfigMap& values)
{
    Main::TheLocalDataStore().SetSection(section, values);
}
void Main::EnsureLocalDataLoaded(const QString& section) { Main::TheLocalDataStore().EnsureLoaded(section); }
void Main::LoadLocalData() { Main::TheLocalDataStore().Load(); }
void Main::SaveLocalData() { Main::TheLocalDataStore().Save(); }
