#pragma once
// The document choosers other modules and Main's dialogs ask the window for
// ("GetMiniGrid": one document, "GetMiniGridList": several) and the user's
// server profile they remember the last folder in. A chooser starts in the
// folder of the document the caller names, else in the folder the user ended
// in at the last OK.
#include "Main/frame/PartInterfaces.h"
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "xml/XmlElement.h"
#include <optional>

class FrameCommandTable;
class CSelectDocument;

namespace Main {
// The user's profile as the session holds it, named "root"; none when the
// session could not read it (such a profile is never built on nor written
// back: it would replace all the user has stored).
std::optional<XmlElement> ReadSessionProfile(BusHandle session);
}  // namespace Main

class FrameChoosers {
public:
    FrameChoosers(const FrameServices& services, DocumentStore& documents);

    // The profile named "root"; empty when it could not be read.
    XmlElement ReadUserProfile();
    // Merges changes into the profile and hands it back to the session (the
    // server gets it at logout). Nothing is written when the read failed.
    void MergeUserProfile(const XmlElement& changes);

    // filter: the tree's folder filter (empty: every folder); start: the
    // document to preselect (empty for none). Cancel gives the empty list or
    // key and leaves the profile alone.
    DocumentKeyList SelectDocuments(const QString& filter, const DocumentKey& start);
    DocumentKey SelectDocument(const QString& filter, const DocumentKey& start);

    // "GetMiniGrid", "GetMiniGridList" (the window's list in Main).
    void Register(FrameCommandTable& table);

private:
    // Runs the chooser; true after OK, when the folder shown last is remembered.
    bool RunChooser(const QString& filter, const DocumentKey& start, CSelectDocument& dialog);
    DocumentKey StartFolder(const DocumentKey& start);
    // The "_name" of a document; empty when it cannot be read.
    QString DocumentName(const DocumentKey& key);

    const FrameContext& m_context;
    const SessionInfo& m_session;
    DocumentStore& m_documents;
};
