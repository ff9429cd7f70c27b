// ASCII text skips the converter only where the converter would have given
// the same bytes back.
#include "mailclient/model/store/charset_text.h"
#include "platform/core/codepage.h"

#include <gtest/gtest.h>

using namespace mailclient::store;

TEST(CharsetText, AgreesWithTheConverterForEveryKindOfCharset) {
    const std::string ascii = "Plain text: 100% \\ ~ +AGEAYg- \x1b$)C \x0e!!\x0f end\r\n";
    const std::string korean = "\xC7\xD1\xB1\xDB text";  // "한글" in CP949
    const char* charsets[] = {
        "us-ascii", "UTF-8",           "\"iso-8859-1\"", "windows-1252", "ks_c_5601-1987",
        "EUC-KR",   "cp949",           "gb2312",         "big5",         "koi8-r",
        "utf-7",    "shift_jis",       "iso-2022-kr",    "iso-2022-jp",  "utf-16",
        "johab",    "no-such-charset", "iso-8859-",      "windows-125"};
    for (const char* charset : charsets) {
        for (const std::string& bytes : {ascii, korean, std::string()})
            EXPECT_EQ(charsetToUtf8(charset, bytes),
                      platform::codepage::decodeToUtf8(charset, bytes))
                << charset << " / " << bytes;
    }
    // The ASCII bytes that mean something else in these charsets really do.
    for (const char* changed : {"utf-7", "shift_jis", "utf-16"}) {
        EXPECT_FALSE(keepsAscii(changed)) << changed;
        EXPECT_NE(charsetToUtf8(changed, ascii), ascii) << changed;
    }
}
