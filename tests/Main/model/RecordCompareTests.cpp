// What another session changed in a record meanwhile, field by field: the
// differences an editor names, what a sheet's OK writes over the server's copy
// and where it must stop, and the one-line form a box shows a value in.
#include "Main/model/RecordCompare.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(RecordCompare, AFieldsValueIsEveryElementOfItsNameWithWhatLiesInside)
{
    const XmlElement record(u"<root><a>1</a><l><x>1</x></l><l>t<y/></l><e></e></root>"_s);
    struct Case {
        const char* field;
        QString value;
    };
    const Case cases[] = {
        {"a", u"1"_s},
        {"l", u"<x>1</x><y></y>"_s},  // both, in order; text beside elements is not written
        {"e", QString()},
        {"missing", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(Main::FieldValue(record, QString::fromLatin1(c.field)), c.value);
    }
}

TEST(RecordCompare, TheDifferingFieldsAreThoseWhoseServerValueIsNotTheKnownOne)
{
    const XmlElement known(u"<root><title>Mine</title><author>Ann</author><l><x>1</x></l></root>"_s);
    struct Case {
        const char* what;
        QString now;
        QStringList names;
        QStringList differing;
        QStringList server;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing changed", u"<root><title>Mine</title><author>Ann</author><l><x>1</x></l></root>"_s, {}, {}, {}},
        {"one text changed", u"<root><title>Theirs</title><author>Ann</author><l><x>1</x></l></root>"_s, {},
         {u"title"_s}, {u"Theirs"_s}},
        {"elements inside changed", u"<root><title>Mine</title><author>Ann</author><l><x>2</x></l></root>"_s, {},
         {u"l"_s}, {u"<x>2</x>"_s}},
        {"a field gone", u"<root><title>Mine</title><l><x>1</x></l></root>"_s, {}, {u"author"_s}, {QString()}},
        {"a field new", u"<root><title>Mine</title><author>Ann</author><l><x>1</x></l><n>5</n></root>"_s, {},
         {u"n"_s}, {u"5"_s}},
        {"only the fields named", u"<root><title>Theirs</title><author>Bob</author></root>"_s, {u"author"_s},
         {u"author"_s}, {u"Bob"_s}},
        {"a named field neither has", u"<root><title>Mine</title></root>"_s, {u"absent"_s}, {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList differing, server;
        for (const Main::FieldDifference& d : Main::DifferingFields(known, XmlElement(c.now), c.names)) {
            differing << d.field;
            server << d.server;
            EXPECT_FALSE(d.typed) << "nobody said what was typed";
        }
        EXPECT_EQ(differing, c.differing);
        EXPECT_EQ(server, c.server);
    }
}

TEST(RecordCompare, TheTypedValuesGoIntoTheDifferencesOfTheirFields)
{
    Main::FieldDifferences differences = {{u"title"_s, u"Title"_s, u"Theirs"_s, std::nullopt},
                                          {u"author"_s, u"Author"_s, u"Bob"_s, std::nullopt},
                                          {u"body"_s, QString(), u"x"_s, std::nullopt}};
    Main::NoteTyped(differences, XmlElement(u"<root><title>Mine</title><body></body></root>"_s));
    EXPECT_EQ(differences[0].typed, std::optional(u"Mine"_s));
    EXPECT_FALSE(differences[1].typed) << "the author was left as it was";
    EXPECT_EQ(differences[2].typed, std::optional(QString())) << "typed empty is typed";
}

// Two people on one record: what the second one's OK writes and where it
// stops. Fields changed only by the other stay as the other left them.
TEST(RecordCompare, ASheetsChangesGoOverTheServersCopyAndStopOnlyWhereBothChangedAField)
{
    const QString read = u"<root><_id>6</_id><_name>Filtered</_name><_url>/f</_url><_code>f</_code></root>"_s;
    struct Case {
        const char* what;
        QString now;      // the server's copy at OK
        QString changed;  // what this sheet's user changed
        QString written;
        QStringList conflicts;
    };
    // clang-format off
    const Case cases[] = {
        {"nobody else changed anything",
         read, u"<root><_url>/mine</_url></root>"_s,
         u"<root><_id>6</_id><_name>Filtered</_name><_url>/mine</_url><_code>f</_code></root>"_s, {}},
        {"the other renamed it, this user changed the address: both stay",
         u"<root><_id>6</_id><_name>Renamed</_name><_url>/f</_url><_code>f</_code></root>"_s,
         u"<root><_url>/mine</_url></root>"_s,
         u"<root><_id>6</_id><_name>Renamed</_name><_url>/mine</_url><_code>f</_code></root>"_s, {}},
        {"both changed the name to other values",
         u"<root><_id>6</_id><_name>Theirs</_name><_url>/f</_url><_code>f</_code></root>"_s,
         u"<root><_name>Mine</_name></root>"_s,
         u"<root><_id>6</_id><_name>Mine</_name><_url>/f</_url><_code>f</_code></root>"_s, {u"_name"_s}},
        {"both changed the name to the same value",
         u"<root><_id>6</_id><_name>Same</_name><_url>/f</_url><_code>f</_code></root>"_s,
         u"<root><_name>Same</_name></root>"_s,
         u"<root><_id>6</_id><_name>Same</_name><_url>/f</_url><_code>f</_code></root>"_s, {}},
        {"the other changed it and back again",
         read, u"<root><_name>Mine</_name></root>"_s,
         u"<root><_id>6</_id><_name>Mine</_name><_url>/f</_url><_code>f</_code></root>"_s, {}},
        {"this user added a field the other added too",
         u"<root><_id>6</_id><_name>Filtered</_name><_url>/f</_url><_code>f</_code><x>theirs</x></root>"_s,
         u"<root><x>mine</x></root>"_s,
         u"<root><_id>6</_id><_name>Filtered</_name><_url>/f</_url><_code>f</_code><x>mine</x></root>"_s, {u"x"_s}},
        {"nothing changed here",
         u"<root><_id>6</_id><_name>Theirs</_name><_url>/f</_url><_code>f</_code></root>"_s, u"<root></root>"_s,
         u"<root><_id>6</_id><_name>Theirs</_name><_url>/f</_url><_code>f</_code></root>"_s, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Main::ChangesOverCopy out =
            Main::PutChangesOverCopy(XmlElement(read), XmlElement(c.now), XmlElement(c.changed));
        EXPECT_EQ(out.record.ToString(), c.written);
        QStringList conflicts;
        for (const Main::FieldDifference& d : out.conflicts) {
            conflicts << d.field;
            EXPECT_EQ(d.server, Main::FieldValue(XmlElement(c.now), d.field)) << "theirs";
            EXPECT_EQ(d.typed, std::optional(Main::FieldValue(XmlElement(c.changed), d.field))) << "the user's";
        }
        EXPECT_EQ(conflicts, c.conflicts);
    }
}

TEST(RecordCompare, AValueIsShownInOneShortLine)
{
    const QString twoUnits = u"\U0001F600"_s;  // one character of two UTF-16 units
    struct Case {
        const char* what;
        QString value;
        int max;
        QString shown;
    };
    // clang-format off
    const Case cases[] = {
        {"short",                      u"Title"_s,                 10, u"Title"_s},
        {"exactly the length",         u"0123456789"_s,            10, u"0123456789"_s},
        {"cut with an ellipsis",       u"0123456789A"_s,           10, u"012345678\u2026"_s},
        {"line ends and runs of blanks as one blank", u"  one\r\ntwo\t\t three \n"_s, 40, u"one two three"_s},
        {"never half a character",     u"12345678"_s + twoUnits + u"xyz"_s, 10, u"12345678\u2026"_s},
        {"a whole character kept",     u"1234567"_s + twoUnits + u"xyz"_s,  10, u"1234567"_s + twoUnits + u"\u2026"_s},
        {"empty",                      QString(),                  10, QString()},
        {"no room at all: left whole", u"abc"_s,                   0,  u"abc"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Main::ShortValue(c.value, c.max), c.shown);
    }
}

}  // namespace
