/*
 * Checks FormatSize against a table: values up to 1024 stay in bytes, larger ones become rounded
 * KB, then MG and GB with one decimal, text that is not a number comes back trimmed, and a
 * negative number gives an empty string.
 */
#include "explorer/FormatSize.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FormatSize, WritesBytesKilobytesMegabytesAndGigabytes)
{
    struct Case
    {
        QString text;
        int decimals;
        QString expected;
    };
    const Case cases[] = {
        {u"0"_s, 0, u"0bytes"_s},       {u"1024"_s, 0, u"1024bytes"_s},
        {u"1025"_s, 0, u"1KB"_s},       {u"1536"_s, 0, u"2KB"_s},
        {u"2560"_s, 0, u"3KB"_s},       {u"3000"_s, 0, u"3KB"_s},
        {u"1048575"_s, 0, u"1024KB"_s}, {u"1048576"_s, 0, u"1MG"_s},
        {u"1536"_s, 2, u"1.50KB"_s},    {u"5368709120"_s, 0, u"5.0GB"_s},
        {u"12.5"_s, 1, u"12.5bytes"_s}, {u"  abc"_s, 0, u"abc"_s},
        {u"-1"_s, 0, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSize(c.text, c.decimals), c.expected) << c.text.toStdString();
    }
    // The quint64 overload: 40 << 32 bytes is exactly 160 times 2^30, too large for 32 bits.
    EXPECT_EQ(FormatSize(quint64(40) << 32, 0), u"160.0GB"_s) << "sizes beyond 32 bits";
}
