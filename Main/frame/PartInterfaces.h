#pragma once
// What the window's parts see of the editors and the settings dialogs. A
// part that opens objects takes these interfaces in its constructor and
// includes this header, not the part that does the work: the window hands
// it the part that implements them (FrameEditors, FrameProperties,
// FrameMediaBlocks, FrameWindowCommands).
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"

class XmlElement;

// The editor windows, as the openers see them.
class DocumentEditors {
public:
    // What opening a server document asks of the caller: nothing opened (an
    // open editor was fronted, or an error shown), handled, or the server
    // has no content template for it (the caller opens it another way).
    enum Outcome { NotOpened = 0, Handled = 1, NoTemplate = 2 };

    virtual ~DocumentEditors() = default;
    // document in the content editor, or a new document in folder parent
    // when document is empty; an Outcome.
    virtual int OpenDocument(BusHandle requester, const DocumentKey& document, const DocumentKey& parent) = 0;
    // A new document of folder parent whose form is filled from values; the
    // Outcome as the id of an otherwise empty key.
    virtual DocumentKey OpenNewDocument(BusHandle owner, const XmlElement* values, const DocumentKey& parent) = 0;
    // The content template key (isTemplate) or the one of document key in
    // design mode; false when nothing was opened.
    virtual bool EditContentTemplate(bool isTemplate, const DocumentKey& key) = 0;
    // A plug-in's document key of folder parent; form: what the opener holds
    // already (empty: the plug-in is asked). 1 when handled.
    virtual int OpenPluginDocument(BusHandle requester, const DocumentKey& key, const DocumentKey& parent,
                                   const XmlElement& settings, const XmlElement& form, const XmlElement& precreate) = 0;
    // The design template of documentId (or the template itself) in the
    // text editor; false when nothing new was opened.
    virtual bool OpenDesignTemplate(int documentId, BusHandle owner) = 0;
};

// The dialogs of the records of the settings folders (publish points, role
// maps, links records, types, pictures) and the folder sheet of older servers.
class SettingsDialogs {
public:
    virtual ~SettingsDialogs() = default;
    // A record of a settings folder of kind; true when the dialog changed something.
    virtual bool EditSettingsRecord(int kind, const DocumentKey& key, const DocumentKey& parent) = 0;
    // A new links record (kind 9) or type (kind 12) in folder: the written
    // key, empty when nothing was written or for another kind.
    virtual DocumentKey NewSettingsRecord(int kind, const DocumentKey& folder) = 0;
    // A new publish point in folder; true when written.
    virtual bool NewPublishPoint(const DocumentKey& folder) = 0;
    // A new folder in folder through the folder sheet; true when made.
    virtual bool NewFolderSheet(const DocumentKey& folder) = 0;
};

// The record dialog of a user.
class UserRecordDialog {
public:
    virtual ~UserRecordDialog() = default;
    // document (the empty key for a new one) in folder (the empty key: no
    // list reloads); the key the dialog left.
    virtual DocumentKey EditUserRecord(const DocumentKey& document, const DocumentKey& folder) = 0;
};

// The dialogs of the database settings folder (kind 25).
class DatabaseSettingsDialogs {
public:
    virtual ~DatabaseSettingsDialogs() = default;
    // The dialog of the object id; true when it ended with OK.
    virtual bool OpenDatabaseSettings(int id) = 0;
};
