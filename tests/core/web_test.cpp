// The web client against the fake broker over HTTPS on loopback.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>
#include <filesystem>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "support/test_home.h"
#include "support/web_peer_suite.h"

using testsupport::PageSpec;
using testsupport::WebPeer;

namespace {

std::string zlib_compress(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

PageSpec page(const std::string& body, const std::string& type = "text/html") {
    PageSpec p;
    p.body = body;
    p.content_type = type;
    return p;
}

std::string web_log() {
    std::string text;
    platform::read_file(testsupport::test_home() + "/log/" + MyDiffDT::instance()->format_time(2) + "_DEBUG_WINURL.log",
                        text);
    return text;
}

class WebClient : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        peer->clear_requests();
        GVar* g = MyGVar::instance();
        g->set("WEB_IP", peer->host());
        g->set("PDC_IP", "");
        g->set("REQUEST_IP", "");
        g->set("HTTP_CA_FILE", peer->ca_bundle());
        g->set("HTTP_TIMEOUT", "");
        g->set("HTTP_CONNECT_TIMEOUT", "");
        g->set("DEBUG_URL", "");
    }
    std::vector<testsupport::WebRequest> received() { return peer->requests(); }

    WINURL web;
};

}  // namespace

TEST_F(WebClient, HostChoiceWithPdcAndRequestIp) {
    WebPeer pdc;
    pdc.start();
    pdc.set_page("POST", "/r/getStkNews.aspx", page("<r>pdc</r>"));
    peer->set_page("POST", "/r/plain.aspx", page("web"));
    MyGVar::instance()->set("PDC_IP", pdc.host());

    EXPECT_EQ(web.send_post("/r/getStkNews.aspx", "<r/>", ""), "<r>pdc</r>");
    EXPECT_EQ(web.send_post("/r/plain.aspx", "a=1", ""), "web");
    EXPECT_NE(web_log().find("(use pdc) (utf-8)"), std::string::npos);

    // REQUEST_IP wins over both.
    pdc.set_page("POST", "/r/plain.aspx", page("via request ip"));
    MyGVar::instance()->set("REQUEST_IP", pdc.host());
    EXPECT_EQ(web.send_post("/r/plain.aspx", "a=1", ""), "via request ip");
    MyGVar::instance()->set("REQUEST_IP", "");
}

TEST_F(WebClient, GetAppendsParametersOnce) {
    peer->set_page("GET", "/q.aspx", page("ok"));
    EXPECT_EQ(web.send_get("/q.aspx?x=1", ""), "ok");
    EXPECT_EQ(web.send_get("/q.aspx?name=svcType", ""), "ok");  // in a value it counts too
    std::string zipped = zlib_compress("inflated reply");
    PageSpec z = page("", "application/octet-stream");
    z.body = zipped;
    peer->set_page("GET", "/z.aspx", z);
    EXPECT_EQ(web.send_get(peer->base_url() + "/z.aspx?a=1", "ZIP"), "inflated reply");
    EXPECT_EQ(web.send_get(peer->base_url() + "/z.aspx?a=1&streamType=X", "ZIP"), "inflated reply");

    auto reqs = received();
    ASSERT_EQ(reqs.size(), 4u);
    EXPECT_EQ(reqs[0].query, "x=1&svcType=AP");
    EXPECT_EQ(reqs[1].query, "name=svcType");
    EXPECT_EQ(reqs[2].query, "a=1&svcType=AP&streamType=ZIP");
    EXPECT_EQ(reqs[2].header("Accept-Encoding"), "deflate");
    EXPECT_EQ(reqs[3].query, "a=1&streamType=X&svcType=AP");
}

TEST_F(WebClient, RequestsToOneHostShareOneConnectionAndADroppedOneIsReplaced) {
    peer->set_page("POST", "/r/a.aspx", page("a"));
    PageSpec dropped;
    dropped.close = true;
    peer->set_page("POST", "/r/drop.aspx", dropped);
    const int before = peer->connections();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(web.send_post("/r/a.aspx", "n=" + std::to_string(i), ""), "a");
    // At most the one a new thread handle opens: no TLS handshake a request.
    EXPECT_LE(peer->connections() - before, 1);

    // A connection the server drops is not used again; the next request
    // opens another and gets its answer.
    EXPECT_EQ(web.send_post("/r/drop.aspx", "x=1", ""), "");
    EXPECT_EQ(web.send_post("/r/a.aspx", "n=after", ""), "a");
    // Another host on the same thread gets its own connection and answer.
    WebPeer other;
    other.start();
    other.set_page("POST", "/r/a.aspx", page("other"));
    MyGVar::instance()->set("WEB_IP", other.host());
    EXPECT_EQ(web.send_post("/r/a.aspx", "n=1", ""), "other");
    MyGVar::instance()->set("WEB_IP", peer->host());
    EXPECT_EQ(web.send_post("/r/a.aspx", "n=back", ""), "a");
}

TEST_F(WebClient, GetRepliesWithHtmlComeBackEmpty) {
    peer->set_page("GET", "/h.aspx", page("<r><v>a<!b</v></r>", "text/xml"));
    EXPECT_EQ(web.send_get("/h.aspx?a=1", ""), "");
    PageSpec err;
    err.html_error = true;
    peer->set_page("GET", "/e.aspx", err);
    EXPECT_EQ(web.send_get("/e.aspx?a=1", ""), "");
}

TEST_F(WebClient, ContentTypesPerPage) {
    struct Case {
        const char* path;
        const char* mode;
        const char* type;
    } cases[] = {
            {"/r/Logon/CustomerLogin.aspx", "", "application/x-www-form-urlencoded"},
            {"/r/svcPortal.aspx", "", "text/xml; charset=utf-8"},
            {"/r/UserInfoVerify.aspx", "", "text/xml; charset=utf-8"},
            {"/r/VerifyTSEOrder.aspx", "", "text/xml; charset=utf-8"},
            {"/r/getStkCompany.aspx", "", "text/xml; charset=utf-8"},
            {"/r/getKData.aspx", "", "application/x-www-form-urlencoded"},
            {"/r/K1Stock.aspx", "", "application/x-www-form-urlencoded"},
            {"/r/qryTableX.aspx", "ZIP", "application/json"},
    };
    MyGVar::instance()->set("PDC_IP", peer->host());
    for (const auto& c : cases) {
        peer->clear_requests();
        PageSpec p = page("");
        p.handler = "echo";
        peer->set_page("POST", c.path, p);
        web.send_post(c.path, "a=1", c.mode);
        auto reqs = received();
        ASSERT_EQ(reqs.size(), 1u) << c.path;
        EXPECT_EQ(reqs[0].header("Content-Type"), c.type) << c.path;
        EXPECT_EQ(reqs[0].body, "a=1") << c.path;
    }
}

// A NUL byte anywhere in a text reply (the first piece of 16,383 bytes,
// a later piece, the last byte) makes it damaged: GET and POST both answer
// empty, as for a failed request, and the log says where the NUL was. Read
// as pieces cut at their first NUL, each of these would come back shorter
// and look whole.
TEST_F(WebClient, ATextReplyHoldingANulIsRefusedWholeAndLogged) {
    std::string history;
    for (int n = 0; history.size() < 40000; ++n)
        history += "2026/01/" + std::to_string(10 + n % 20) + ",1,2,1,2,5,0\r\n";
    struct Case {
        const char* what;
        std::size_t at;
    };
    const Case cases[] = {
            {"in the first piece", 100},
            {"in the second piece", 20000},
            {"as the last byte", history.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = history;
        damaged[c.at] = '\0';
        peer->set_page("GET", "/r/nul.aspx", page(damaged, "text/plain"));
        peer->set_page("POST", "/r/nul.aspx", page(damaged, "text/plain"));
        const std::string got = web.send_get("/r/nul.aspx?a=1", "");
        EXPECT_TRUE(got.empty()) << got.size() << " bytes came back";
        const std::string posted = web.send_post("/r/nul.aspx", "a=1", "");
        EXPECT_TRUE(posted.empty()) << posted.size() << " bytes came back";
        const std::string line = " reply refused (damaged): a NUL byte at " + std::to_string(c.at) + " of " +
                                 std::to_string(damaged.size()) + " bytes\n";
        const std::string log = web_log();
        std::size_t seen = 0;
        for (std::size_t at = 0; (at = log.find(line, at)) != std::string::npos; at += line.size()) ++seen;
        EXPECT_GE(seen, 2u) << line;
    }
    // The same reply without the NUL comes back whole.
    peer->set_page("GET", "/r/whole.aspx", page(history, "text/plain"));
    EXPECT_EQ(web.send_get("/r/whole.aspx?a=1", ""), history);
}

TEST_F(WebClient, EmptyBodyIsSentWithItsContentType) {
    peer->set_page("POST", "/r/empty.aspx", page("fine"));
    EXPECT_EQ(web.send_post("/r/empty.aspx", "", ""), "fine");
    auto reqs = received();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].body, "");
    EXPECT_EQ(reqs[0].header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WebClient, Big5AndUtf8AtTheEdge) {
    // A form body goes as Big5, a Big5 reply comes back as UTF-8.
    PageSpec big5 = page(platform::utf8_to_big5("成功"), "text/html");
    peer->set_page("POST", "/r/form.aspx", big5);
    EXPECT_EQ(web.send_post("/r/form.aspx", "name=中", ""), "成功");
    // An XML body for a "charset=utf-8" page goes as UTF-8, its reply too.
    peer->set_page("POST", "/r/svcPortal.aspx", page("<r>成功</r>", "text/xml"));
    EXPECT_EQ(web.send_post("/r/svcPortal.aspx", "<r>中</r>", ""), "<r>成功</r>");
    // A charset named by the reply wins.
    peer->set_page("POST", "/r/named.aspx", page("好", "text/plain; charset=utf-8"));
    EXPECT_EQ(web.send_post("/r/named.aspx", "a=1", ""), "好");
    // A query keeps its UTF-8 bytes; what may not stand raw is escaped.
    peer->set_page("POST", "/r/TSEOrder/order.aspx", page("ok"));
    EXPECT_EQ(web.send_post("/r/TSEOrder/order.aspx?x=1&orderlist=中 文|", "", ""), "ok");
    auto reqs = received();
    ASSERT_EQ(reqs.size(), 4u);
    EXPECT_EQ(reqs[0].body, "name=\xA4\xA4");
    EXPECT_EQ(reqs[1].body, "<r>中</r>");
    EXPECT_EQ(reqs[3].query_value("orderlist").value_or("<none>"), "中 文|");
}

// A caller that asks for it (the day history) has a reply that begins with
// the UTF-8 byte-order mark read as UTF-8 whatever its content type says,
// the mark left in front; a Big5 reply without the mark is read as Big5 for
// it too, and every other caller has the content type decide as before.
TEST_F(WebClient, AByteOrderMarkMakesAReplyUtf8ForACallerThatAsks) {
    const std::string bom = "\xEF\xBB\xBF";
    const auto marked = WINURL::ReplyText::marked_utf8;
    for (const char* type : {"text/html", "text/plain; charset=big5"}) {
        SCOPED_TRACE(type);
        peer->set_page("POST", "/r/marked.aspx", page(bom + "2026/06/29,台積電", type));
        peer->set_page("GET", "/r/marked.aspx", page(bom + "2026/06/29,台積電", type));
        EXPECT_EQ(web.send_post("/r/marked.aspx", "a=1", "", marked), bom + "2026/06/29,台積電");
        EXPECT_EQ(web.send_get("/r/marked.aspx?a=1", "", marked), bom + "2026/06/29,台積電");
        EXPECT_NE(web.send_post("/r/marked.aspx", "a=1", ""), bom + "2026/06/29,台積電") << "read as Big5";
    }
    peer->set_page("POST", "/r/big5.aspx", page(platform::utf8_to_big5("2026/06/29,成功"), "text/html"));
    EXPECT_EQ(web.send_post("/r/big5.aspx", "a=1", "", marked), "2026/06/29,成功");
}

// The mark proves UTF-8 only where what follows it is UTF-8 (a reply cut
// inside its last character still is): before a Big5 body it is passed
// over and the body read by its content type, Big5 without a charset or
// with a Big5 one, its bytes kept under a UTF-8 one.
TEST_F(WebClient, AByteOrderMarkBeforeABig5BodyIsPassedOver) {
    const std::string bom = "\xEF\xBB\xBF";
    const auto marked = WINURL::ReplyText::marked_utf8;
    const std::string big5 = "2026/06/29,\xA4\xA4\xB5\xD8";  // 中華
    struct Row {
        const char* name;
        std::string body;
        const char* type;
        std::string read;
    };
    const Row rows[] = {
            {"a Big5 body, no charset", bom + big5, "text/html", "2026/06/29,中華"},
            {"a Big5 body, a Big5 charset", bom + big5, "text/plain; charset=big5", "2026/06/29,中華"},
            {"a Big5 body, a UTF-8 charset", bom + big5, "text/plain; charset=utf-8", big5},
            {"a UTF-8 body cut inside its last character, no charset", bom + "2026/06/29,台積\xE9\x9B", "text/html",
             bom + "2026/06/29,台積\xE9\x9B"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        peer->set_page("POST", "/r/marked.aspx", page(row.body, row.type));
        peer->set_page("GET", "/r/marked.aspx", page(row.body, row.type));
        EXPECT_EQ(web.send_post("/r/marked.aspx", "a=1", "", marked), row.read);
        EXPECT_EQ(web.send_get("/r/marked.aspx?a=1", "", marked), row.read);
    }
}

TEST_F(WebClient, CompressedPostInflatesPastTenTimes) {
    std::string big(200000, 'a');
    for (std::size_t i = 0; i < big.size(); i += 97) big[i] = char('a' + i % 26);
    std::string zipped = zlib_compress(big);
    ASSERT_GT(big.size(), zipped.size() * 10);
    PageSpec p = page("", "application/octet-stream");
    p.body = zipped;
    peer->set_page("POST", "/r/table.aspx", p);
    EXPECT_EQ(web.send_post("/r/table.aspx", "{}", "ZIP"), big);
    // The log never holds the compressed bytes whole.
    std::string log = web_log();
    EXPECT_NE(log.find("rawData= (" + std::to_string(zipped.size()) + " bytes)"), std::string::npos);
    EXPECT_EQ(log.find(zipped), std::string::npos);
}

TEST_F(WebClient, CompressedPostThatIsNotZlibIsReturnedAsSent) {
    peer->set_page("POST", "/r/plainerr.aspx", page("not compressed"));
    EXPECT_EQ(web.send_post("/r/plainerr.aspx", "{}", "ZIP"), "not compressed");
    EXPECT_NE(web_log().find("解壓縮失敗, zlib error=-3"), std::string::npos);
}

TEST_F(WebClient, TimeoutRefusedAndBadCertificate) {
    MyGVar::instance()->set("HTTP_TIMEOUT", "1");
    PageSpec hang;
    hang.hang = PageSpec::Hang::before_answer;
    peer->set_page("POST", "/r/hang.aspx", hang);
    peer->set_page("GET", "/hang.aspx", hang);
    EXPECT_EQ(web.send_post("/r/hang.aspx", "a=1", ""), "");
    EXPECT_EQ(web.send_get("/hang.aspx?a=1", ""), "(error)HttpSendRequest failed !! ErrorCode(12002)");
    EXPECT_NE(web_log().find("HttpSendRequest 失敗！錯誤代碼: 12002 (0x2EE2)\n原因：連線或回應逾時。"),
              std::string::npos)
            << web_log();

    // A port nobody listens on.
    MyGVar::instance()->set("REQUEST_IP", "127.0.0.1:1");
    EXPECT_EQ(web.send_post("/r/x.aspx", "a=1", ""), "");
    EXPECT_EQ(web.send_get("/x.aspx?a=1", ""), "(error)HttpSendRequest failed !! ErrorCode(12029)");
    EXPECT_NE(web_log().find("原因：無法連線到伺服器。請檢查網路或防火牆。"), std::string::npos);

    WebPeer untrusted;
    testsupport::WebPeerOptions options;
    options.untrusted_cert = true;
    untrusted.start("", options);
    untrusted.set_page("GET", "/x.aspx", page("must not be read"));
    MyGVar::instance()->set("REQUEST_IP", untrusted.host());
    EXPECT_EQ(web.send_get("/x.aspx?a=1", ""), "(error)HttpSendRequest failed !! ErrorCode(12175)");
    EXPECT_EQ(web.send_get(untrusted.base_url() + "/x.aspx?a=1", "ZIP"), "(error)InternetOpenUrlA failed !!");
    MyGVar::instance()->set("REQUEST_IP", "");
}

// HTTP_TIMEOUT limits a stall, not the whole transfer: a page that keeps
// arriving for longer than the limit is read whole.
TEST_F(WebClient, SlowSteadyTransferOutlivesTheTimeoutAndAStallDoesNot) {
    MyGVar::instance()->set("HTTP_TIMEOUT", "1");
    PageSpec slow = page("0123456789");
    slow.trickle_seconds = 0.25;  // about 2.5 s in all, 4 bytes a second
    peer->set_page("GET", "/slow.aspx", slow);
    peer->set_page("POST", "/r/slow.aspx", slow);
    EXPECT_EQ(web.send_get("/slow.aspx?a=1", ""), "0123456789");
    EXPECT_EQ(web.send_post("/r/slow.aspx", "a=1", ""), "0123456789");
    const std::string file = testsupport::test_home() + "/slow.bin";
    EXPECT_TRUE(web.download((peer->base_url() + "/slow.aspx").c_str(), file.c_str(), nullptr));
    std::string got;
    EXPECT_TRUE(platform::read_file(file, got));
    EXPECT_EQ(got, "0123456789");

    PageSpec stalled = page("never");
    stalled.hang = PageSpec::Hang::after_headers;
    peer->set_page("GET", "/stalled.aspx", stalled);
    EXPECT_EQ(web.send_get("/stalled.aspx?a=1", ""), "(error)HttpSendRequest failed !! ErrorCode(12002)");
}

// The watch-list save carries the account number in its body; the log
// shows it shortened, and only the owner may read the log.
TEST_F(WebClient, AccountNumbersAreMaskedAndTheLogIsPrivate) {
    peer->set_page("POST", "/r/setUserProperty.aspx", page("ok"));
    EXPECT_EQ(web.send_post("/r/setUserProperty.aspx", "=svcType=AP&action=SET&user_id=9801234567&end=", ""), "ok");
    std::string log = web_log();
    EXPECT_EQ(log.find("9801234567"), std::string::npos) << log;
    EXPECT_NE(log.find("user_id=980***567"), std::string::npos) << log;
    struct stat st {};
    ASSERT_EQ(::stat((testsupport::test_home() + "/log/" + MyDiffDT::instance()->format_time(2) + "_DEBUG_WINURL.log")
                             .c_str(),
                     &st),
              0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The login reply's first field is the session ticket: the log keeps the
// rest of the reply, never the ticket.
TEST_F(WebClient, TheLoginReplysTicketNeverReachesTheLog) {
    const std::string reply = "TK-SECRET-77\t\t\t\t\tN\tWelcome\r\nline2\tTK-SECRET-77\r\n";
    peer->set_page("POST", "/r/Logon/CustomerLogin.aspx", page(reply));
    EXPECT_EQ(web.send_post("/r/Logon/CustomerLogin.aspx", "=svcType=AP&VTMID=X", ""), reply)
            << "the caller gets it all";
    std::string log = web_log();
    EXPECT_EQ(log.find("TK-SECRET"), std::string::npos) << log;
    EXPECT_NE(log.find(" *** \t\t\t\t\tN\tWelcome"), std::string::npos) << log;
}

TEST_F(WebClient, SendFailureIsShownOnlyWhenAsked) {
    std::vector<std::string> shown;
    platform::set_modal_hook([&](const platform::ModalRequest& r) {
        shown.push_back(r.caption + "|" + r.text);
        EXPECT_EQ(r.flags, MB_ICONERROR | MB_TOPMOST);
        return platform::ModalAnswer{IDOK, "", clBlack};
    });
    MyGVar::instance()->set("REQUEST_IP", "127.0.0.1:1");
    web.send_post("/r/x.aspx", "a=1", "");
    EXPECT_TRUE(shown.empty());
    MyGVar::instance()->set("HTTP_SHOW_MSG", "Y");
    web.send_post("/r/x.aspx", "a=1", "");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("錯誤提示|HttpSendRequest 失敗！錯誤代碼: 12029 (0x2EFD)", 0), 0u) << shown[0];
    MyGVar::instance()->set("HTTP_SHOW_MSG", "");
    MyGVar::instance()->set("REQUEST_IP", "");
    platform::set_modal_hook(nullptr);
}

TEST_F(WebClient, LogIsMaskedAndAbbreviated) {
    peer->set_page("POST", "/r/login.aspx", page("<r><ticket>T-SECRET</ticket><m>ok</m></r>"));
    web.send_post("/r/login.aspx?uuid=U-SECRET", "ID=A1&PASSWORD=P-SECRET&x=1", "");
    std::string log = web_log();
    for (const char* secret : {"T-SECRET", "U-SECRET", "P-SECRET"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // A short reply appears as head and as tail.
    std::string masked = "<r><ticket> *** </ticket><m>ok</m></r>";
    EXPECT_NE(log.find(" ret= " + masked + "\n ... \n" + masked + "\nlength= " + std::to_string(masked.size())),
              std::string::npos)
            << log;
}

TEST_F(WebClient, WorksWithoutItsLog) {
    // A base folder whose "log" is a file: the day log cannot be opened.
    std::string home = testsupport::test_home() + "/nolog";
    std::filesystem::create_directories(home);
    write_file_text(home + "/log", "not a folder", 0);
    std::string saved = getenv("VANTORIA_HOME");
    setenv("VANTORIA_HOME", home.c_str(), 1);
    {
        WINURL quiet;
        peer->set_page("POST", "/r/quiet.aspx", page("still fine"));
        EXPECT_EQ(quiet.send_post("/r/quiet.aspx", "a=1", ""), "still fine");
    }
    setenv("VANTORIA_HOME", saved.c_str(), 1);
}

TEST_F(WebClient, UnzipDoublesItsRoom) {
    // About 300 compressed bytes that inflate to 5,000: the rooms 4x, 8x and
    // 16x are too small, 32x fits.
    std::string text;
    unsigned seed = 7;
    while (text.size() < 5000) {
        seed = seed * 1103515245 + 12345;
        text += (seed >> 16) % 40 == 0 ? char('a' + (seed >> 8) % 4) : 'x';
    }
    std::string zipped = zlib_compress(text);
    ASSERT_GT(zipped.size() * 32, text.size());
    ASSERT_LT(zipped.size() * 16, text.size());
    std::string out;
    EXPECT_TRUE(web.unzip(zipped.data(), zipped.size(), out));
    EXPECT_EQ(out, text);
    EXPECT_FALSE(web.unzip(nullptr, 3, out));
    EXPECT_FALSE(web.unzip("junk", 4, out));
    std::string huge(15728640 + 1, '\0');
    std::string zhuge = zlib_compress(huge);
    EXPECT_FALSE(web.unzip(zhuge.data(), zhuge.size(), out));
}

// Each kind of download has a limit well above any real file of it: a
// transfer beyond it is stopped (at once when its length is announced,
// after the limit when it is not) and nothing of it is kept; a file at the
// limit still arrives whole.
TEST_F(WebClient, ADownloadLargerThanItsKindAllowsIsStopped) {
    using Kind = WINURL::DownloadKind;
    const long long mib = 1 << 20;
    struct Case {
        const char* what;
        Kind kind;
        long long size;
        PageSpec::Transfer transfer;
        const char* refusal;  // "" when it arrives
    };
    const Case cases[] = {
            {"a program announced at 2 GiB and 4 KiB", Kind::program, (1LL << 31) + 4096, PageSpec::Transfer::length,
             "larger than 512 MiB"},
            {"a program announced at 4 GiB and 1 byte", Kind::program, (1LL << 32) + 1, PageSpec::Transfer::length,
             "larger than 512 MiB"},
            {"an archive announced one byte over", Kind::archive, 512 * mib + 1, PageSpec::Transfer::length,
             "larger than 512 MiB"},
            {"settings announced one byte over", Kind::settings, 64 * mib + 1, PageSpec::Transfer::length,
             "larger than 64 MiB"},
            {"settings without a length, one byte over", Kind::settings, 64 * mib + 1, PageSpec::Transfer::until_close,
             "larger than 64 MiB"},
            {"a signature in chunks, one byte over", Kind::signature, mib + 1, PageSpec::Transfer::chunked,
             "larger than 1 MiB"},
            {"settings of exactly 64 MiB", Kind::settings, 64 * mib, PageSpec::Transfer::length, ""},
    };
    const std::string target = testsupport::test_home() + "/limit.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file_text(target, "old", 0);
        PageSpec big = page("", "application/octet-stream");
        big.zeros = c.size;
        big.transfer = c.transfer;
        peer->set_page("GET", "/f/big.dat", big);
        std::string why;
        const bool ok = web.download((peer->base_url() + "/f/big.dat").c_str(), target.c_str(), nullptr, c.kind, &why);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        if (*c.refusal) {
            EXPECT_FALSE(ok);
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
            EXPECT_EQ(st.st_size, 3);  // the old file
        } else {
            EXPECT_TRUE(ok) << why;
            EXPECT_EQ(st.st_size, c.size);
        }
        int leftovers = 0;
        for (const auto& e : std::filesystem::directory_iterator(testsupport::test_home()))
            leftovers += e.path().filename().string().find(".part") != std::string::npos;
        EXPECT_EQ(leftovers, 0);
    }
    ::unlink(target.c_str());
}

TEST_F(WebClient, DownloadReplacesTheFileOnlyWhenComplete) {
    std::string body(20000, 'd');
    peer->set_page("GET", "/f/file.dat", page(body, "application/octet-stream"));
    std::string target = testsupport::test_home() + "/file.dat";
    write_file_text(target, "old", 0);
    std::vector<std::string> progress;
    auto sink = [&](const std::string& t) { progress.push_back(t); };

    EXPECT_TRUE(web.download((peer->base_url() + "/f/file.dat").c_str(), target.c_str(), sink));
    std::string got;
    ASSERT_TRUE(platform::read_file(target, got));
    EXPECT_TRUE(got == body) << got.size();
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0], "Progress: 40% (8192 / 20000 bytes)");
    EXPECT_EQ(progress[2], "Progress: 100% (20000 / 20000 bytes)");

    PageSpec chunked = page(body, "application/octet-stream");
    chunked.transfer = PageSpec::Transfer::chunked;
    peer->set_page("GET", "/f/nolength.dat", chunked);
    progress.clear();
    EXPECT_TRUE(web.download((peer->base_url() + "/f/nolength.dat").c_str(), target.c_str(), sink));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress[0], "Downloaded 8192 bytes...");

    // A short transfer or an error page leaves the old file in place.
    write_file_text(target, "old", 0);
    PageSpec short_page = page(body, "application/octet-stream");
    short_page.short_by = 100;
    peer->set_page("GET", "/f/short.dat", short_page);
    EXPECT_FALSE(web.download((peer->base_url() + "/f/short.dat").c_str(), target.c_str()));
    PageSpec missing = page("<html>404</html>");
    missing.status = 404;
    peer->set_page("GET", "/f/missing.dat", missing);
    EXPECT_FALSE(web.download((peer->base_url() + "/f/missing.dat").c_str(), target.c_str()));
    ASSERT_TRUE(platform::read_file(target, got));
    EXPECT_EQ(got, "old");
    int leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(testsupport::test_home()))
        leftovers += e.path().filename().string().find(".part") != std::string::npos;
    EXPECT_EQ(leftovers, 0);
}

// A reply that is not the file leaves the file as it was and says why in
// the web log: no content (204, or a 200 with an empty body), not modified
// (304), a redirect that cannot be followed (too many, without a Location,
// to a plain http address or a local file, to a server whose certificate is
// refused). A redirect that can be followed brings the file, within the same
// limit.
TEST_F(WebClient, ADownloadFollowsRedirectsAndKeepsTheFileWhenNoFileCame) {
    WebPeer untrusted;
    untrusted.start("", {.untrusted_cert = true});
    untrusted.set_page("GET", "/f/settings.ini", page("[elsewhere]\n", "application/octet-stream"));
    const std::string file = "[Main]\nKey=new\n";
    peer->set_page("GET", "/f/settings.ini", page(file, "application/octet-stream"));
    PageSpec big = page("", "application/octet-stream");
    big.zeros = (64LL << 20) + 1;
    peer->set_page("GET", "/f/big.ini", big);
    auto answer = [](int status, const std::string& location, const std::string& body = "") {
        PageSpec p = page(body, "text/plain");
        p.status = status;
        if (!location.empty()) p.headers = {{"Location", location}};
        return p;
    };
    const std::string plain_url = "http://" + peer->host() + "/f/settings.ini";
    struct Case {
        const char* what;
        const char* path;
        PageSpec reply;
        const char* reason;  // in the web log; "" when the file arrives
    };
    const Case cases[] = {
            {"no content", "/f/nocontent.ini", answer(204, ""), "status 204"},
            {"not modified", "/f/notmodified.ini", answer(304, ""), "status 304"},
            {"a success with an empty body", "/f/empty.ini", answer(200, ""), "status 200 with an empty body"},
            {"a redirect followed", "/f/moved.ini", answer(302, peer->base_url() + "/f/settings.ini", "moved"), ""},
            {"a relative redirect followed", "/f/relative.ini", answer(301, "/f/settings.ini", "moved"), ""},
            {"two redirects followed", "/f/twice.ini", answer(307, "/f/moved.ini"), ""},
            {"a redirect to itself", "/f/loop.ini", answer(302, "/f/loop.ini", "moved"), "redirect"},
            {"a redirect without a Location", "/f/nowhere.ini", answer(302, "", "moved"), "status 302"},
            {"a redirect to plain http", "/f/plain.ini", answer(302, plain_url, "moved"), "transfer failed"},
            {"a redirect to a local file", "/f/local.ini", answer(302, "file:///etc/hostname", "moved"),
             "transfer failed"},
            {"a redirect to a refused certificate", "/f/untrusted.ini",
             answer(302, untrusted.base_url() + "/f/settings.ini", "moved"), "transfer failed"},
            {"a redirect to a file over the limit", "/f/tobig.ini", answer(302, "/f/big.ini", "moved"),
             "larger than 64 MiB"},
    };
    const std::string target = testsupport::test_home() + "/redirect.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file_text(target, "old", 0);
        peer->set_page("GET", c.path, c.reply);
        std::string why;
        const bool ok = web.download((peer->base_url() + c.path).c_str(), target.c_str(), nullptr,
                                     WINURL::DownloadKind::settings, &why);
        std::string got;
        ASSERT_TRUE(platform::read_file(target, got));
        if (*c.reason) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(got, "old");
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            const std::string log = web_log();
            const std::size_t line = log.rfind(std::string(" download ") + peer->base_url() + c.path + " : ");
            EXPECT_NE(line, std::string::npos) << "no line of it in the web log";
            if (line == std::string::npos) continue;
            const std::string text = log.substr(line, log.find('\n', line) - line);
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_NE(text.find("the file is kept"), std::string::npos) << text;
        } else {
            EXPECT_TRUE(ok) << why;
            EXPECT_EQ(got, file);
        }
    }
    // The address in the log line is masked as every request line is.
    EXPECT_FALSE(web.download((peer->base_url() + "/f/nocontent.ini?FileName=A.INI&ticket=TK-DOWNLOAD").c_str(),
                              target.c_str(), nullptr, WINURL::DownloadKind::settings));
    const std::string log = web_log();
    EXPECT_NE(log.find("/f/nocontent.ini?FileName=A.INI&ticket="), std::string::npos) << log;
    EXPECT_EQ(log.find("TK-DOWNLOAD"), std::string::npos) << log;
    ::unlink(target.c_str());
}
