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
