// The request texts of the web client: digest, encodings, masking.
#include <gtest/gtest.h>

#include "core/GVar.h"
#include "core/WINURL.h"

TEST(WebText, Md5Hex) {
    EXPECT_EQ(WINURL::md5_hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(WINURL::md5_hex(""), "");
    EXPECT_EQ(WINURL::md5_hex(std::string("abc\0def", 7)), "900150983CD24FB0D6963F7D28E17F72");
    // The context starts over after final().
    MD5_CTX ctx;
    unsigned char d1[16], d2[16];
    ctx.update(reinterpret_cast<const unsigned char*>("abc"), 3);
    ctx.final(d1);
    ctx.update(reinterpret_cast<const unsigned char*>("abc"), 3);
    ctx.final(d2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d1), 16), std::string(reinterpret_cast<char*>(d2), 16));
}

TEST(WebText, UrlEncodeUsesBig5Bytes) {
    EXPECT_EQ(WINURL::url_encode("a b-c"), "a%20b%2Dc");
    EXPECT_EQ(WINURL::url_encode("中"), "%A4%A4");
    EXPECT_EQ(WINURL::url_encode("._~#;"), "%2E%5F%7E%23%3B");
    EXPECT_EQ(WINURL::url_encode(""), "");
}

TEST(WebText, Base64WithMarkers) {
    EXPECT_EQ(WINURL::encode64("ab?"), "YWIDDSLDD");
    EXPECT_EQ(WINURL::encode64("a"), "YQDDEQDDDDEQDD");
    EXPECT_EQ(WINURL::encode64(""), "");
    EXPECT_EQ(WINURL::encode64("中文"), "pKSk5QDDEQDDDDEQDD");  // Big5 bytes A4 A4 A4 E5
    EXPECT_EQ(WINURL::decode64("pKSk5QDDEQDDDDEQDD"), "中文");
    EXPECT_EQ(WINURL::decode64("YWIDDSLDD"), "ab?");
    EXPECT_EQ(WINURL::decode64("<r>YQ=="), "");
    EXPECT_EQ(WINURL::decode64(""), "");
    // A long text stays one line and survives the trip.
    std::string layout(400, 'x');
    layout += "版面,1\r\n2";
    std::string encoded = WINURL::encode64(layout);
    EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::string::npos);
    EXPECT_EQ(WINURL::decode64(encoded), layout);
    // Line feeds that chunked encoders put in are skipped.
    EXPECT_EQ(WINURL::decode64("YWJj\nZGVm"), "abcdef");
    // A text cut inside a group decodes to nothing, and says nothing on
    // stderr (layout markers and names reach the decoder all day).
    testing::internal::CaptureStderr();
    EXPECT_EQ(WINURL::decode64("QUJDRA"), "");
    EXPECT_EQ(WINURL::decode64("#PANEL#"), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(WebText, ReplaceAllDoesNotRescan) {
    ACE_CString s("a==b");
    EXPECT_EQ(WINURL::replace_all(s, "=", "DDEQDD"), 0);
    EXPECT_STREQ(s.c_str(), "aDDEQDDDDEQDDb");
    ACE_CString t("xx");
    WINURL::replace_all(t, "x", "xx");
    EXPECT_STREQ(t.c_str(), "xxxx");
}

TEST(WebText, MaskLogText) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
            {"PASSWORD=abc&x=1", "PASSWORD= *** &x=1"},
            {"a=1&ticket=T123", "a=1&ticket= *** "},
            {"<r><tcode>ABCDEF</tcode></r>", "<r><tcode> *** </tcode></r>"},
            {"idno=A123456789", "idno=A12***789"},
            {"idno=1234567", "idno=12***67"},
            {"ssn=12", "ssn=1***2"},
            {"ssn=", "ssn=***"},
            {"xsid=abc", "xsid= *** "},
            // Every occurrence, in any letter case.
            {"sid=1&sid=2", "sid= *** &sid= *** "},
            {"password=p&Ticket=t", "password= *** &Ticket= *** "},
            {"<TCODE>x</TCODE><tcode>y</tcode>", "<TCODE> *** </TCODE><tcode> *** </tcode>"},
            {"new_password=n&old_password=o", "new_password= *** &old_password= *** "},
            {"uuid=u&signvalue=s&pbdata=p", "uuid= *** &signvalue= *** &pbdata= *** "},
            {"<VTMID>1234567890</VTMID>", "<VTMID>123***890</VTMID>"},
            {"key1=abcdefg&a=b", "key1=ab***fg&a=b"},
            // Account numbers in the watch-list, layout and upload requests.
            {"=svcType=AP&action=SET&user_id=9801234567&end=", "=svcType=AP&action=SET&user_id=980***567&end="},
            {"/LogFileUpload.aspx?uid=9801234567&uuid=u", "/LogFileUpload.aspx?uid=980***567&uuid= *** "},
            {"<acctno>1234567</acctno>", "<acctno>12***67</acctno>"},
            // The birth date of the birthday check.
            {"<sid>T</sid><birthday>19800101</birthday><idno>", "<sid> *** </sid><birthday> *** </birthday><idno>"},
            {"birthday=19800101&x=1", "birthday= *** &x=1"},
            // Identity numbers wherever they stand: the account bundle's
            // customer records, a login id that is one.
            {"<r><customer_tbl><l>A123456789,小明,,王", "<r><customer_tbl><l>A***9,小明,,王"},
            {"id A123456789;B223456789", "id A***9;B***9"},
            {"XA123456789 A1234567890 A12345678 A323456789", "XA123456789 A1234567890 A12345678 A323456789"},
            {"plain text", "plain text"},
            {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WINURL::mask_log_text(c.in), c.out) << c.in;
}

TEST(WebClient, HostChoice) {
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", "web");
    g->set("PDC_IP", "pdc");
    g->set("REQUEST_IP", "");
    WINURL web;
    struct Case {
        const char* url;
        const char* host;
        bool data;
    } cases[] = {
            {"/VozOzar/Query/qryTableX.aspx", "web", false},
            {"/x/getKData.aspx?a=1", "pdc", true},
            {"/x/svcSHDC.aspx", "pdc", true},
            {"/x/MoMExchange", "pdc", true},
            {"/x/getkdata.aspx", "web", false},  // case-sensitive
    };
    for (const auto& c : cases) {
        bool data = false;
        EXPECT_EQ(web.choose_host(c.url, data), c.host) << c.url;
        EXPECT_EQ(data, c.data) << c.url;
    }
    g->set("REQUEST_IP", "req");
    bool data = false;
    EXPECT_EQ(web.choose_host("/x/getKData.aspx", data), "req");
    EXPECT_TRUE(data);
    g->set("REQUEST_IP", "");
}
