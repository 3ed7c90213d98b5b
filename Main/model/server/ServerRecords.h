#pragma once
// The records of the server's catalogues as the connection window keeps them
// and hands them to other modules. IdNameList travels by pointer in the
// payload of the list commands ("GetStatuses" …), so this header needs
// nothing but Qt Core and the standard library.
#include <QString>
#include <map>
#include <vector>

// One document type.
struct DocumentTypeInfo {
    int id = 0;                 // _id
    int image = 0;              // _image: the image record whose pictures show the type
    QString name;               // _name
    int defaultSubtype = 0;     // _default_subtype: preselected for new documents inside one of this type
    std::vector<int> subtypes;  // _subtypes: the types a document of this type may hold, server's order
    QString links;              // _links as the server sends it
    QString plugin;             // _plugin as the server sends it
};
// Type id -> type. Types read from the server never have id 0.
using DocumentTypeMap = std::map<int, DocumentTypeInfo>;

// One entry of a choice list (design templates, statuses, code pages …):
// shared with the modules the lists are handed to.
#include "bus/IdNameRecords.h"

// One media block of the editor's HTML field.
struct MediaBlockInfo {
    int id = 0;
    int image = 0;  // _image
    QString name;   // _name
    QString row;    // the whole reply row as XML: _ctpl_id, inline, inline_element, css, image_base64 as received
};
using MediaBlockMap = std::map<int, MediaBlockInfo>;

// One user or group.
struct UserListEntry {
    int id = 0;
    QString type;   // _type ("user", "group")
    QString login;  // _login, or the name when the server sends no login
    QString name;   // _name
};
using UserListMap = std::map<int, UserListEntry>;

// The choice lists by kind and the session command that fetches each. The
// kinds 1, 2, 4, 7 and 8 are the folder kinds of the settings folders that
// hold those documents, so a change in such a folder drops the list of the
// same number.
namespace ListKind {
enum : int {
    DesignTemplates = 1,   // "GetDesignTemplatesList"
    ContentTemplates = 2,  // "GetContentTemplatesList"
    PublishPoints = 4,     // "GetPublishPointsList"
    Statuses = 7,          // "GetStatusesList"; the list starts with "status_absent" (id 0)
    Rolemaps = 8,          // "GetRolemapsList"
    Codepages = 13         // "GetCodepagesList"
};
}
