// The values a form gives, written into a record, and the password value
// that stands for none.
#include "Main/model/RecordValues.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(RecordValues, EachValueReplacesItsChildWhereItStandsOrIsAppended)
{
    struct Case {
        const char* name;
        QString record;
        QString values;
        QString merged;
    };
    // clang-format off
    const Case cases[] = {
        {"replaced in place", u"<root><a>1</a><b>2</b><c>3</c></root>"_s, u"<v><b>X</b></v>"_s,
         u"<root><a>1</a><b>X</b><c>3</c></root>"_s},
        {"appended at the end", u"<root><a>1</a></root>"_s, u"<v><d>4</d></v>"_s,
         u"<root><a>1</a><d>4</d></root>"_s},
        {"only the first of a name", u"<root><a>1</a><a>2</a></root>"_s, u"<v><a>X</a></v>"_s,
         u"<root><a>X</a><a>2</a></root>"_s},
        {"a value with children", u"<root><a>1</a></root>"_s, u"<v><a><x>7</x></a></v>"_s,
         u"<root><a><x>7</x></a></root>"_s},
        {"no values", u"<root><a>1</a></root>"_s, u"<v></v>"_s, u"<root><a>1</a></root>"_s},
        {"no record: a root of the values", QString(), u"<v><a>1</a></v>"_s, u"<root><a>1</a></root>"_s},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement record = c.record.isEmpty() ? XmlElement() : XmlElement(c.record);
        EXPECT_EQ(Main::MergeRecordValues(record, XmlElement(c.values)).ToString(), c.merged);
    }
}

// What a dialog's user changed: the fields that differ from what the
// dialog would have written untouched, put over the record as read.
TEST(RecordValues, OnlyTheChangedFieldsGoOverTheRecord)
{
    struct Case {
        const char* name;
        QString shown, now;
        QString changed;
        QString written;  // over the record below
    };
    const QString read = u"<root><_id>7</_id><a>1</a><b>stored</b><l><x>1</x></l><l><x>2</x></l></root>"_s;
    // clang-format off
    const Case cases[] = {
        {"nothing changed", u"<r><a>1</a><b>shown</b></r>"_s, u"<r><a>1</a><b>shown</b></r>"_s, u"<root></root>"_s, read},
        {"a field the dialog shows otherwise, left as shown, keeps its stored text",
         u"<r><a>1</a><b>shown</b></r>"_s, u"<r><a>2</a><b>shown</b></r>"_s, u"<root><a>2</a></root>"_s,
         u"<root><_id>7</_id><a>2</a><b>stored</b><l><x>1</x></l><l><x>2</x></l></root>"_s},
        {"a field new in now", u"<r><a>1</a></r>"_s, u"<r><a>1</a><c>3</c></r>"_s, u"<root><c>3</c></root>"_s,
         u"<root><_id>7</_id><a>1</a><b>stored</b><l><x>1</x></l><l><x>2</x></l><c>3</c></root>"_s},
        {"a field of elements, compared whole", u"<r><l><x>1</x></l></r>"_s, u"<r><l><x>1</x><y/></l></r>"_s,
         u"<root><l><x>1</x><y></y></l></root>"_s,
         u"<root><_id>7</_id><a>1</a><b>stored</b><l><x>1</x><y></y></l></root>"_s},
        {"a field standing twice goes as one", u"<r><l>1</l><l>2</l></r>"_s, u"<r><l>1</l><l>3</l></r>"_s,
         u"<root><l>1</l><l>3</l></root>"_s,
         u"<root><_id>7</_id><a>1</a><b>stored</b><l>1</l><l>3</l></root>"_s},
        {"a field dropped from now is no change", u"<r><a>1</a><b>x</b></r>"_s, u"<r><a>1</a></r>"_s,
         u"<root></root>"_s, read},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement changed = Main::ChangedFields(XmlElement(c.shown), XmlElement(c.now));
        EXPECT_EQ(changed.ToString(), c.changed);
        EXPECT_EQ(Main::WithChangedFields(XmlElement(read), changed).ToString(), c.written);
    }
}

TEST(RecordValues, NoPasswordIsEmptyOrTheDigestOfTheEmptyText)
{
    EXPECT_TRUE(Main::IsEmptyPasswordValue(QString()));
    EXPECT_TRUE(Main::IsEmptyPasswordValue(u"d41d8cd98f00b204e9800998ecf8427e"_s));
    EXPECT_TRUE(Main::IsEmptyPasswordValue(u"D41D8CD98F00B204E9800998ECF8427E"_s)) << "in either case";
    EXPECT_FALSE(Main::IsEmptyPasswordValue(u"secret"_s));
    EXPECT_FALSE(Main::IsEmptyPasswordValue(u" "_s));
    EXPECT_FALSE(Main::IsEmptyPasswordValue(u"d41d8cd98f00b204e9800998ecf8427"_s)) << "one digit short";
}
}  // namespace
