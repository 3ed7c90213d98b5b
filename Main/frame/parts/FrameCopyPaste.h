#pragma once
// Copying documents and pasting them into the folder the focused list shows.
// A copy keeps the keys in the window's copy list and puts the grid's text
// rows and the keys ("quor-documents": the copying connection's id and one
// row per server object) on the clipboard. A paste takes, in this order:
// documents copied in a window of another connection (read from that server
// and created here, a code conflict asking the user), local files dropped on
// the clipboard (each a new document with the file), the window's own copy
// list (read and created again on this server). Paste special hands the copy
// to the server in one "copyDocuments" with the options the user chose.
// GUI thread only.
//
// Nothing read from another server, nor from the clipboard, is trusted: the
// clipboard's text is size-capped and parsed as data, codes go into the
// conflict script escaped, and a document whose read failed is never written;
// nor is anything of a paste whose look-up of the target's codes failed.
// A paste reports what went wrong once, at its end.
#include "Main/frame/PartInterfaces.h"
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "xml/XmlElement.h"
#include "Main/model/PasteRules.h"
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class FrameCommandTable;
class FrameClipboard;
class CDocumentContainer;

namespace Main {
// What a paste did, for the one report at its end. Each document is named
// with its id ("name (#id)", created ones also with the new id), as names
// repeat.
struct PasteReport {
    QStringList created, replaced, skipped, unreadable;
    QStringList refused;  // "name: server's text": the server answered no
    // "name: why": the request went out but no answer came (cut, timed out,
    // cancelled) — the document may exist, so pasting it again may make two.
    QStringList unknown;
    QStringList cancelled;  // not pasted: the user cancelled before their turn
    // Not pasted: the codes the target folder holds could not be looked up,
    // and without them a document would be created or written over unasked;
    // uncheckedWhy: the server's words, when it said any.
    QStringList unchecked;
    QString uncheckedWhy;
    bool stopped = false;  // Cancel was pressed: the rest is not pasted
    bool Failed() const
    {
        return !unreadable.isEmpty() || !refused.isEmpty() || !unknown.isEmpty() || !cancelled.isEmpty() ||
               !unchecked.isEmpty();
    }
    QString Text() const;
};
}  // namespace Main

class FrameCopyPaste : private FrameDocumentPart<ConnectionSession> {
public:
    FrameCopyPaste(const FrameServices& services, const FrameView& view, DocumentStore& documents,
                   DocumentOpener& opener, FrameClipboard& clipboard);

    // "PasteDocument" (receiver: the copy list into key); host: copy (32796),
    // paste (32797), paste special (32801).
    void Register(FrameCommandTable& table);

    void OnCopy();
    void OnPaste();
    // Whether paste has anything to take: the copy list, or the clipboard's
    // documents of another connection or local files.
    bool CanPaste() const;
    void OnPasteSpecial();
    // The focused list a paste goes into, target set to its folder; null and
    // an empty target when no list has the focus.
    CDocumentContainer* PasteTarget(DocumentKey& target) const;
    // A status text and true when there is nothing to paste or nowhere to paste it.
    bool SayWhyNotPasted(bool canPaste, const DocumentKey& target) const;
    // keys read here and created again in target; false for no keys.
    bool PasteDocuments(const std::vector<DocumentKey>& keys, const DocumentKey& target);

private:
    // The clipboard's documents of another connection pasted into target,
    // the folder into's list shows; into is shown again afterwards (the
    // login the paste may ask for keeps the focus until after the paste).
    void PasteFromOtherConnection(const XmlElement& copied, const DocumentKey& target,
                                  const QPointer<CDocumentContainer>& into);
    // Reads the rows of copied on a session of the connection record (its
    // password opened); none when no session could be opened.
    // Each record with its id on the other server.
    using ForeignRecords = std::vector<std::pair<int, XmlElement>>;
    std::optional<ForeignRecords> ReadForeignRecords(const XmlElement& record, const XmlElement& copied,
                                                     Main::PasteReport& report);
    void CreateForeignRecords(ForeignRecords records, const DocumentKey& target, Main::PasteReport& report,
                              const QPointer<CDocumentContainer>& into);
    void PasteDroppedFiles(const QStringList& files);
    // What every pasted record is merged with: the link tab's insert data
    // while the preview holds the focus (empty when it has no folder).
    XmlElement InsertData() const;
    // A write that reports into report instead of its own box.
    bool Write(const XmlElement& record, const DocumentKey& document, const DocumentKey& target, int noCheck,
               const QString& name, QStringList& done, Main::PasteReport& report);
    void ShowReport(const Main::PasteReport& report) const;

    DocumentStore& m_documents;
    DocumentOpener& m_opener;
    FrameClipboard& m_clipboard;
};
