// What a holder of a document edited in a form knows of the server's copy,
// and what the record read again before a save says of it: every field the
// form shows compared — the ones the holder wrote with what it wrote, the
// others with the record as it was read — and each differing field named.
#include "Main/server/EditLock.h"
#include "xml/XmlElement.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The seed's article form as the server hands it out: name, title, author,
// a password it never shows, a value with elements inside.
const QString kForm =
    u"<root><_name>Welcome</_name>"
    "<0><code>title</code><description>Title</description><value>Welcome</value></0>"
    "<1><code>author</code><value>Ann</value></1>"
    "<2><code>password</code><extra><isPassword>1</isPassword></extra></2>"
    "<3><code>links</code><value><a>1</a></value></3></root>"_s;
// Its record: where it stands and its fields as written; the password as
// the server keeps it, which the form never shows.
const QString kRecord =
    u"<root><_id>100</_id><_name>Welcome</_name><_parent_id>2</_parent_id>"
    "<title>Welcome</title><author>Ann</author><password>0f0f</password><links><a>1</a></links></root>"_s;

QString Edited(QString text, const QString& from, const QString& to) { return text.replace(from, to); }

struct Found {
    Main::CopyState state;
    QStringList fields;  // "code=value" of each difference, in order
};
Found FoundIn(const Main::FormSnapshot& snapshot, const QString& record)
{
    const Main::CopyCheck check = snapshot.Check(record);
    Found found{check.state, {}};
    for (const Main::FieldDifference& f : check.fields) found.fields << f.field + u'=' + f.server;
    return found;
}

TEST(FormSnapshot, ARecordReadAgainIsComparedInEveryFieldTheFormShows)
{
    struct Case {
        const char* what;
        QString record;
        Main::CopyState state;
        QStringList fields;
    };
    using enum Main::CopyState;
    // clang-format off
    const Case cases[] = {
        {"as it was", kRecord, Same, {}},
        {"another title", Edited(kRecord, u"<title>Welcome</title>"_s, u"<title>Theirs</title>"_s), Changed,
         {u"title=Theirs"_s}},
        {"another name", Edited(kRecord, u"<_name>Welcome</_name>"_s, u"<_name>Theirs</_name>"_s), Changed,
         {u"_name=Theirs"_s}},
        {"elements inside changed", Edited(kRecord, u"<a>1</a>"_s, u"<a>2</a>"_s), Changed, {u"links=<a>2</a>"_s}},
        {"the password another's", Edited(kRecord, u"0f0f"_s, u"1e1e"_s), Changed, {u"password=1e1e"_s}},
        {"a field the form does not show", Edited(kRecord, u"</root>"_s, u"<views>9</views></root>"_s), Same, {}},
        {"a field the record no longer says", Edited(kRecord, u"<author>Ann</author>"_s, QString()), Same, {}},
        {"two fields, in the form's order",
         Edited(Edited(kRecord, u"<title>Welcome</title>"_s, u"<title>T</title>"_s), u"<author>Ann</author>"_s,
                u"<author>B</author>"_s),
         Changed, {u"title=T"_s, u"author=B"_s}},
        {"cut short", kRecord.left(60), Changed, {}},
    };
    // clang-format on
    Main::FormSnapshot snapshot{XmlElement(kForm)};
    snapshot.Placed(XmlElement(kRecord));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Found found = FoundIn(snapshot, c.record);
        EXPECT_EQ(found.state, c.state);
        EXPECT_EQ(found.fields, c.fields);
    }
}

TEST(FormSnapshot, AFieldTheHolderWroteIsComparedWithWhatItWroteInTheRecord)
{
    Main::FormSnapshot snapshot{XmlElement(kForm)};
    snapshot.Placed(XmlElement(kRecord));
    snapshot.Wrote(XmlElement(u"<root><_id>100</_id><title>Mine</title><password>secret</password></root>"_s));
    const QString written = Edited(Edited(kRecord, u"<title>Welcome</title>"_s, u"<title>Mine</title>"_s),
                                   u"<password>0f0f</password>"_s, u"<password>secret</password>"_s);
    struct Case {
        const char* what;
        QString record;
        Main::CopyState found;
    };
    using enum Main::CopyState;
    const Case cases[] = {
        {"nothing changed", written, Same},
        {"the title another's", Edited(written, u"<title>Mine</title>"_s, u"<title>Theirs</title>"_s), Changed},
        {"the password another's", Edited(written, u"secret"_s, u"theirs"_s), Changed},
        {"a written field gone from the record", Edited(written, u"<title>Mine</title>"_s, QString()), Changed},
        {"a field never written changed", Edited(written, u"<author>Ann</author>"_s, u"<author>Bob</author>"_s),
         Changed},
        {"moved to another folder", Edited(written, u"<_parent_id>2</_parent_id>"_s, u"<_parent_id>3</_parent_id>"_s),
         Moved},
        {"in the recycle bin", Edited(written, u"</root>"_s, u"<_deleted>1</_deleted></root>"_s), Moved},
        {"a record cut short", written.left(40), Changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(snapshot.Record(c.record), c.found);
    }
}

// What the box is told of a difference: the form's label, and for a
// password field that it is one, so that neither value is shown.
TEST(FormSnapshot, ADifferenceCarriesItsLabelAndWhetherItIsAPassword)
{
    Main::FormSnapshot snapshot{XmlElement(kForm)};
    snapshot.Placed(XmlElement(kRecord));
    const Main::CopyCheck check = snapshot.Check(
        Edited(Edited(Edited(kRecord, u"0f0f"_s, u"1e1e"_s), u"<title>Welcome</title>"_s, u"<title>T</title>"_s),
               u"<author>Ann</author>"_s, u"<author>B</author>"_s));
    ASSERT_EQ(check.fields.size(), 3);
    EXPECT_EQ(check.fields[0].label, u"Title"_s);
    EXPECT_FALSE(check.fields[0].hidden);
    EXPECT_TRUE(check.fields[1].label.isEmpty()) << "the form gives the author no description";
    EXPECT_EQ(check.fields[2].field, u"password"_s);
    EXPECT_TRUE(check.fields[2].hidden);
    for (const Main::FieldDifference& f : check.fields) EXPECT_FALSE(f.typed) << "the holder notes what was typed";
}

TEST(FormSnapshot, WhereTheDocumentStandsFollowsTheHoldersOwnMoveAndANewDocument)
{
    Main::FormSnapshot moved{XmlElement(kForm)};
    moved.Placed(XmlElement(kRecord));
    moved.Wrote(XmlElement(u"<root><_parent_id>3</_parent_id></root>"_s));
    EXPECT_EQ(moved.Record(Edited(kRecord, u"<_parent_id>2</_parent_id>"_s, u"<_parent_id>3</_parent_id>"_s)),
              Main::CopyState::Same);
    EXPECT_EQ(moved.Record(kRecord), Main::CopyState::Moved);

    // A document created here: its record was never read, the form tells.
    Main::FormSnapshot created{XmlElement(kForm)};
    created.PlacedIn(2);
    EXPECT_EQ(created.Record(Edited(kRecord, u"<password>0f0f</password>"_s, QString())), Main::CopyState::Same);
    EXPECT_EQ(created.Record(Edited(kRecord, u"<title>Welcome</title>"_s, u"<title>T</title>"_s)),
              Main::CopyState::Changed);
    // Nothing known of where it stood: only the recycle bin's mark tells.
    const Main::FormSnapshot unplaced{XmlElement(kForm)};
    EXPECT_EQ(unplaced.Record(Edited(Edited(kRecord, u"<_parent_id>2</_parent_id>"_s, u"<_parent_id>9</_parent_id>"_s),
                                     u"<password>0f0f</password>"_s, QString())),
              Main::CopyState::Same);
    EXPECT_EQ(unplaced.Record(Edited(kRecord, u"</root>"_s, u"<_deleted>1</_deleted></root>"_s)),
              Main::CopyState::Moved);
}

// Written over another version on the user's word: the server's copy as
// the check read it is the known one then, so the next save goes through.
TEST(FormSnapshot, ACopyPlacedAgainIsTheKnownOne)
{
    Main::FormSnapshot snapshot{XmlElement(kForm)};
    snapshot.Placed(XmlElement(kRecord));
    const QString theirs = Edited(kRecord, u"<author>Ann</author>"_s, u"<author>Bob</author>"_s);
    ASSERT_EQ(snapshot.Record(theirs), Main::CopyState::Changed);
    snapshot.Placed(XmlElement(theirs));
    snapshot.Wrote(XmlElement(u"<root><title>Mine</title></root>"_s));
    EXPECT_EQ(snapshot.Record(Edited(theirs, u"<title>Welcome</title>"_s, u"<title>Mine</title>"_s)),
              Main::CopyState::Same);
}

}  // namespace
