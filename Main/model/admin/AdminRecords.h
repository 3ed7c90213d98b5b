#pragma once
// The encodings the administration dialogs share: a user's or group's global
// rights, the rights on one folder, the access list that carries them per
// folder, the group membership list, and the user and group records as the
// server sends and takes them.
#include "Main/model/tree/FolderNode.h"
#include "bus/DocumentKey.h"
#include "xml/XmlElement.h"
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace Main {

// A number inside a text: leading white space skipped, an optional sign,
// then decimal digits up to the first other character. `digits` tells
// whether there was any digit, `fits` whether the number fits 32 bits; the
// value is 0 when either is false.
struct DecimalNumber {
    std::int32_t value = 0;
    bool digits = false;
    bool fits = true;
    bool Valid() const { return digits && fits; }
};
DecimalNumber ReadDecimal(QStringView text);
// The value as a field reads it: 0 without digits or when it leaves 32 bits.
inline std::int32_t DecimalValue(QStringView text) { return ReadDecimal(text).value; }

// ---------------------------------------------------------------- global rights

// A user's or group's global rights: six bits, written in decimal.
using UserRights = std::int32_t;
namespace UserRight {
enum : UserRights {
    CreateUsers = 1,
    CreateGroups = 2,
    AccessRules = 4,
    AccessGrids = 8,
    AccessLogs = 16,
    CanUnblock = 32
};
}
// One check box of the user and group pages.
struct UserRightBox {
    UserRights bit;
    int boxId;
    const char16_t* textKey;
};
// The six boxes in page order; a group page shows the first five.
const std::array<UserRightBox, 6>& UserRightBoxes();
int UserRightBoxCount(bool group);
// The bits a page can hold: 63 for a user, 31 for a group.
UserRights UserRightsMask(bool group);
// The boxes' states, in page order (six for a user, five for a group).
std::vector<bool> UserRightChecks(UserRights rights, bool group);
// The OR of the checked boxes (extra entries beyond the page's boxes count for nothing).
UserRights UserRightsFromChecks(const std::vector<bool>& checks, bool group);
// "_rights" in and out; writing keeps only the page's bits.
UserRights ReadUserRights(const QString& text);
QString WriteUserRights(UserRights rights, bool group);

// ---------------------------------------------------------------- folder rights

// The rights on one folder: sixteen right bits and two mode flags.
using FolderRightsValue = std::int32_t;
namespace FolderRight {
enum : FolderRightsValue {
    ReadAll = 0x0001,
    WriteAll = 0x0002,
    WriteOwn = 0x0004,
    PublishAll = 0x0008,
    Create = 0x0010,
    WritePropsOwn = 0x0020,
    WritePropsAll = 0x0040,
    DeleteOwn = 0x0080,
    DeleteAll = 0x0100,
    PublishOwn = 0x0200,
    FolderRead = 0x0400,
    FolderWrite = 0x0800,
    FolderWriteProps = 0x1000,
    FolderDelete = 0x2000,
    FolderPublish = 0x4000,
    ReadOwn = 0x8000,
    RightBits = 0xFFFF,
    // Mode flags: explicit for this folder only, or for it and every folder below.
    ApplySelf = 0x20000000,
    ApplySub = 0x40000000,
    ModeFlags = ApplySelf | ApplySub
};
}
enum class FolderRightsMode { Inherited, Self, Sub };
FolderRightsMode ModeOf(FolderRightsValue value);
// One check box of the folder access page.
struct FolderRightBox {
    FolderRightsValue bit;
    const char16_t* rowKey;
    const char16_t* columnKey;  // null for a row with a single box
    int boxId;
};
// The sixteen boxes in the page's row order.
const std::array<FolderRightBox, 16>& FolderRightBoxes();
struct FolderModeButton {
    FolderRightsMode mode;
    FolderRightsValue flag;  // 0 for inherited
    int radioId;
    const char16_t* textKey;
};
const std::array<FolderModeButton, 3>& FolderModeButtons();

// ---------------------------------------------------------------- lists

// "_acl": folder -> rights. The folder access page keys it by the folder's
// key {id, -1, 0, 0, -1, 0}; the dialogs of old servers by the folder id.
using AccessList = std::map<DocumentKey, FolderRightsValue, DocumentKeyLess>;
using AccessListById = std::map<std::int32_t, FolderRightsValue>;
// Reading replaces the whole map; a later entry for a folder replaces an
// earlier one. A token without ":" is skipped, and so is one whose folder id
// or rights hold no digit or leave 32 bits (it is logged): such a token names
// no folder, and writing it back as folder 0 would grant a right nobody chose.
AccessList ReadAccessList(const QString& text);
AccessListById ReadAccessListById(const QString& text);
// The entries whose rights are not 0, by ascending folder id, "%d:%d" joined by ",".
QString WriteAccessList(const AccessList& list);
QString WriteAccessList(const AccessListById& list);

// "_groups": the ids of the groups a user belongs to. An empty token reads as
// group 0 (no group has it, so it selects nothing); a token that leaves 32
// bits is skipped and logged.
using GroupList = std::vector<std::int32_t>;
GroupList ReadGroupList(const QString& text);
QString WriteGroupList(const GroupList& groups);

// The tokens of a list text: split at ",", an empty token between two commas
// included, nothing after a final comma.
std::vector<QStringView> SplitListTokens(QStringView text);

// ---------------------------------------------------------------- user entries

// What keeps a user's typed entries from being saved: no login, a password
// that differs from its repetition, or no password for a new user (both left
// empty keep a stored user's password). Checked in that order.
enum class UserEntryFault { None, NoLogin, PasswordsDiffer, NoPassword };
UserEntryFault CheckUserEntry(const QString& login, const QString& password, const QString& repeat, bool newRecord);

// ---------------------------------------------------------------- records

// What both records do with their text: read it into an element, or write
// the element out.
template <class Record>
struct RecordText {
    static Record FromText(const QString& text) { return Record::FromElement(XmlElement(text)); }
    QString ToText(bool withRights = true) const
    {
        return static_cast<const Record&>(*this).ToElement(withRights).ToString();
    }
};

// A user as "ReadUser" sends it and "CreateUser"/"WriteUser" take it. A
// missing child reads empty, an empty number as 0. The access list stays text:
// each dialog reads it with the key it uses.
struct UserRecord : RecordText<UserRecord> {
    std::int32_t id = 0;
    QString login;
    QString name;
    QString password;  // as the server stores it; a typed one goes as typed
    GroupList groups;
    UserRights rights = 0;
    QString acl;

    static UserRecord FromElement(XmlElement element);
    // "root" with "_login", "_name", "_password", "_groups", "_rights"
    // (not for the old dialogs, withRights false) and "_acl".
    XmlElement ToElement(bool withRights = true) const;
};

// A group: its login and display name are the group's name.
struct GroupRecord : RecordText<GroupRecord> {
    std::int32_t id = 0;
    QString name;
    UserRights rights = 0;
    QString acl;

    static GroupRecord FromElement(XmlElement element);
    // "root" with "_login" and "_name" (the name), "_rights" (the group
    // page's five bits; not for the old dialogs) and "_acl".
    XmlElement ToElement(bool withRights = true) const;
};

}  // namespace Main
