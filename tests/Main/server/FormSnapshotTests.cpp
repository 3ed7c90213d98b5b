// What a holder of a document edited in a form knows of the server's copy,
// and what a new take after a new login finds in the form and the record it
// reads: every field compared, the ones the holder wrote with what it wrote.
#include "Main/server/EditLock.h"
#include "xml/XmlElement.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The seed's article form as the server hands it out: name, title, author,
// a password it never shows, a value with elements inside.
const QString kForm =
    u"<root><_name>Welcome</_name>"
    "<0><code>title</code><value>Welcome</value></0>"
    "<1><code>author</code><value>Ann</value></1>"
    "<2><code>password</code></2>"
    "<3><code>links</code><value><a>1</a></value></3></root>"_s;
// Its record: where it stands and its fields as written.
const QString kRecord =
    u"<root><_id>100</_id><_name>Welcome</_name><_parent_id>2</_parent_id>"
    "<title>Welcome</title><author>Ann</author></root>"_s;

QString Edited(QString text, const QString& from, const QString& to) { return text.replace(from, to); }

TEST(FormSnapshot, AFormReadAgainIsComparedInEveryFieldTheHolderNeverWrote)
{
    struct Case {
        const char* what;
        QString form;
        bool same;
    };
    const Case cases[] = {
        {"as it was", kForm, true},
        {"another title", Edited(kForm, u"<value>Welcome</value>"_s, u"<value>Theirs</value>"_s), false},
        {"another name", Edited(kForm, u"<_name>Welcome</_name>"_s, u"<_name>Theirs</_name>"_s), false},
        {"elements inside changed", Edited(kForm, u"<a>1</a>"_s, u"<a>2</a>"_s), false},
        {"a new control with a value",
         Edited(kForm, u"</root>"_s, u"<4><code>lead</code><value>x</value></4></root>"_s), false},
        {"a new control without one", Edited(kForm, u"</root>"_s, u"<4><code>lead</code></4></root>"_s), true},
        {"cut short", kForm.left(60), false},
    };
    const Main::FormSnapshot snapshot{XmlElement(kForm)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(snapshot.Same(c.form), c.same);
    }
}

TEST(FormSnapshot, AFieldTheHolderWroteIsComparedWithWhatItWroteInTheRecord)
{
    Main::FormSnapshot snapshot{XmlElement(kForm)};
    snapshot.Placed(XmlElement(kRecord));
    snapshot.Wrote(XmlElement(u"<root><_id>100</_id><title>Mine</title><password>secret</password></root>"_s));
    const QString written = Edited(Edited(kRecord, u"<title>Welcome</title>"_s, u"<title>Mine</title>"_s), u"</root>"_s,
                                   u"<password>secret</password></root>"_s);
    struct Case {
        const char* what;
        QString form;
        QString record;
        bool formSame;
        Main::CopyState found;
    };
    using enum Main::CopyState;
    const Case cases[] = {
        // The form shows the written title in any shape and the password not at
        // all: the record decides.
        {"nothing changed", kForm, written, true, Same},
        {"the title another's", kForm, Edited(written, u"<title>Mine</title>"_s, u"<title>Theirs</title>"_s), true,
         Changed},
        {"the password another's", kForm, Edited(written, u"secret"_s, u"theirs"_s), true, Changed},
        {"a written field gone from the record", kForm, Edited(written, u"<title>Mine</title>"_s, QString()), true,
         Changed},
        {"a field never written changed", Edited(kForm, u"<value>Ann</value>"_s, u"<value>Bob</value>"_s), written,
         false, Same},
        {"moved to another folder", kForm,
         Edited(written, u"<_parent_id>2</_parent_id>"_s, u"<_parent_id>3</_parent_id>"_s), true, Moved},
        {"in the recycle bin", kForm, Edited(written, u"</root>"_s, u"<_deleted>1</_deleted></root>"_s), true, Moved},
        {"a record cut short", kForm, written.left(40), true, Changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(snapshot.Same(c.form), c.formSame);
        EXPECT_EQ(snapshot.Record(c.record), c.found);
    }
}

TEST(FormSnapshot, WhereTheDocumentStandsFollowsTheHoldersOwnMoveAndANewDocument)
{
    Main::FormSnapshot moved{XmlElement(kForm)};
    moved.Placed(XmlElement(kRecord));
    moved.Wrote(XmlElement(u"<root><_parent_id>3</_parent_id></root>"_s));
    EXPECT_EQ(moved.Record(Edited(kRecord, u"<_parent_id>2</_parent_id>"_s, u"<_parent_id>3</_parent_id>"_s)),
              Main::CopyState::Same);
    EXPECT_EQ(moved.Record(kRecord), Main::CopyState::Moved);

    Main::FormSnapshot created{XmlElement(kForm)};
    created.PlacedIn(2);
    EXPECT_EQ(created.Record(kRecord), Main::CopyState::Same);
    // Nothing known of where it stood: only the recycle bin's mark tells.
    const Main::FormSnapshot unplaced{XmlElement(kForm)};
    EXPECT_EQ(unplaced.Record(Edited(kRecord, u"<_parent_id>2</_parent_id>"_s, u"<_parent_id>9</_parent_id>"_s)),
              Main::CopyState::Same);
    EXPECT_EQ(unplaced.Record(Edited(kRecord, u"</root>"_s, u"<_deleted>1</_deleted></root>"_s)),
              Main::CopyState::Moved);
}

}  // namespace
