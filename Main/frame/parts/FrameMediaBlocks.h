#pragma once
// Records edited in the modal record dialog rather than in an editor window:
// user records (opened, inserted, or asked for by a page), and the embedded
// records the content editor hands over ("EditVellamor"), among them media
// blocks, the server's reusable page fragments ("SelectMediaBlock",
// "EditMediaBlock", "GetMediaBlockInfo").
#include "Main/frame/PartInterfaces.h"
#include "bus/DataStruct.h"
#include "bus/DocumentKey.h"
#include "Main/frame/PartInterfaces.h"
#include <QString>

class FrameCommandTable;

// Users open and are made in the record dialog (UserRecordDialog).
class FrameMediaBlocks : public UserRecordDialog {
public:
    explicit FrameMediaBlocks(const FrameServices& services);

    // A user record: document (the empty key for a new one) in folder. The
    // focused list reloads after a save when a folder was named. Returns the
    // dialog's document key as it left it (the new key after a creation).
    DocumentKey EditUserRecord(const DocumentKey& document, const DocumentKey& folder) override;

    // The request's record text in the record dialog: context is the edited
    // document, value2 the record's kind (a media block id); the text the
    // payload points to is replaced only after OK. caption: the title, when
    // not empty.
    bool EditInContentDialog(const QString& caption, DataStruct& request);
    // The choice among the window's media blocks: value2 takes the chosen id.
    bool SelectMediaBlock(DataStruct& request);
    // value2 0 lets the user choose a block first.
    bool EditMediaBlock(DataStruct& request);
    // The block's row as the block list received it, into the payload's text.
    bool GetMediaBlockInfo(const DataStruct& request);

    // "EditVellamor", "SelectMediaBlock", "EditMediaBlock", "GetMediaBlockInfo"
    // (the window's list in Main): the request comes back with value = the result.
    void Register(FrameCommandTable& table);

private:
    const FrameContext& m_context;
    const SessionInfo& m_session;
    ServerCatalogues& m_catalogues;
};
