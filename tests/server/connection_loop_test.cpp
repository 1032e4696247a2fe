/*
 * Tests how the server reads requests from its connections, from single byte strings up to
 * hundreds of open sockets. The parsing tests hand text directly to FrameRequest and
 * ParsePlainPost and need no server. The fixture tests start a server with limits of their own on
 * the fixture's database and talk to it through RawClient, which can send broken, partial or
 * pipelined bytes. Replies are collected as raw text, counted by their Content-Length and then
 * split into status and body. Several tests depend on timing, so their timeouts and deadlines have
 * to be changed together.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "server/ConnectionLoop.h"
#include "server/HttpServer.h"
#include "server/Identity.h"

namespace velmora::server::test {
namespace {

// A raw client socket, for what no well-behaved client library sends.
class RawClient {
  public:
    // A failed connect is only remembered, and the test asserts Connected() or the first Send. The
    // connection is complete once the kernel has taken it, which can be before the server has
    // accepted it.
    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice, and the second close could hit a descriptor
    // opened in the meantime.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return connected_; }
    // True only when the kernel took all bytes in one call. MSG_NOSIGNAL turns a write to a closed
    // connection into a failed send; otherwise SIGPIPE would end the whole test process.
    bool Send(std::string_view bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Everything until the server closes or `timeoutMs` passes without a byte.
    std::string ReadUntilClosed(int timeoutMs = 5000) {
        std::string out;
        char buf[4096];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            // The timeout starts anew with each piece that arrives, so it limits silence and not
            // the total time. Whatever has come so far is returned on a timeout too, so a return
            // alone does not prove that the server closed.
            if (::poll(&p, 1, timeoutMs) <= 0)
                return out;
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // Zero is an orderly close and a negative value an error such as a reset. Both end the
            // reading but keep the text already received.
            if (n <= 0)
                return out;
            out.append(buf, static_cast<size_t>(n));
        }
    }
    // Reads until `count` replies with bodies of their Content-Length are in.
    std::string ReadReplies(int count, int timeoutMs = 5000) {
        std::string out;
        char buf[4096];
        // The text is counted again from its start after each read, because a reply may arrive in
        // pieces. Bytes that came along behind the last wanted reply are returned as well.
        while (Complete(out) < count) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    // The server closed the connection (read end sees EOF or a reset).
    bool ClosedByServer(int timeoutMs) {
        // Becoming readable is not enough, since data does that too; the read of one byte decides.
        // A byte means the connection is open, and that byte is then lost to later reads. A closed
        // connection gives the same answer when asked again.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char c;
        return ::recv(fd_, &c, 1, MSG_DONTWAIT) <= 0;
    }

  private:
    // Counts the replies that are whole, header and body, from the start of the text. A reply
    // without a Content-Length counts as having no body, which is how an interim "100 Continue" is
    // counted as one reply.
    static int Complete(const std::string& text) {
        int n = 0;
        size_t pos = 0;
        for (;;) {
            size_t end = text.find("\r\n\r\n", pos);
            if (end == std::string::npos)
                return n;
            size_t cl = text.find("Content-Length: ", pos);
            size_t length = 0;
            // The length must stand before the end of this header, or a reply without one would
            // borrow the length of the reply after it. The 16 skips "Content-Length: ".
            if (cl != std::string::npos && cl < end)
                length = std::stoul(text.substr(cl + 16));
            // The 4 is the blank line's "\r\n\r\n". With the header ending at 100 and a length of
            // 20, the text needs 124 bytes before this reply counts.
            if (text.size() < end + 4 + length)
                return n;
            pos = end + 4 + length;
            ++n;
        }
    }

    int fd_ = -1;
    bool connected_ = false;
};

// "HTTP/1.1 " is 9 characters long, so the code sits at 9 to 11 and a usable reply has at least
// 12. An empty or foreign reply gives -1, which equals no status a test expects.
int StatusOf(const std::string& reply) {
    if (!reply.starts_with("HTTP/1.1 ") || reply.size() < 12)
        return -1;
    return std::stoi(reply.substr(9, 3));
}

// Takes everything behind the first blank line, so it is meant for text that holds a single reply.
std::string BodyOf(const std::string& reply) {
    size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? "" : reply.substr(end + 4);
}

// Each extra header must bring its own line end, because the "\r\n" put after them is the blank
// line that closes the header.
std::string LoginRequest(const std::string& id, std::string_view extraHeaders = "") {
    std::string body = Envelope(id).dump();
    return "POST /velmora.php?t=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + std::string(extraHeaders) + "\r\n" + body;
}

TEST(RequestFraming, WholeRequestsCapsAndRefusals) {
    // The limits are tiny so that short strings can cross them: a length of 11 is over the body
    // cap of 10, a fifth header line is over 4, and 300 letters are over 256 bytes.
    ConnectionLimits limits;
    limits.maxHeaderBytes = 256;
    limits.maxHeaderLines = 4;
    limits.maxBodyBytes = 10;
    using K = Framing::Kind;
    // Stands for "the request ends where the input ends", so only the pipelined case has to state
    // a length.
    constexpr size_t kWhole = std::string::npos;
    struct Case {
        std::string bytes;
        K kind;
        size_t length = kWhole;  // Complete: where the request ends
        int status = 0;
    };
    const std::string get = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    // Some refusals are due before the header is finished: the gzip case, the fifth line and the
    // 300 letters have no closing blank line, and waiting for one would let a client go on
    // sending. Two differing lengths are refused because the end of the body would be ambiguous. A
    // chunked body has no length up front and gets 411.
    const Case cases[] = {
        {get, K::Complete},
        {get + "GET /next", K::Complete, get.size()},  // a pipelined next request stays
        {"GET / HTTP/1.1\nHost: x\n\n", K::Complete},  // bare line feeds
        {"GET / HTTP/1.1\r\nHost: x\r\n", K::NeedMore},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", K::NeedMore},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde", K::Complete},
        {"POST / HTTP/1.1\r\ncontent-length:  3 \r\n\r\nabc", K::Complete},
        {"POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n", K::Refuse, 0, 413},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", K::Refuse, 0, 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", K::Refuse, 0, 400},
        {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", K::Refuse, 0, 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", K::Refuse, 0, 411},
        {"POST / HTTP/1.1\r\nContent-Encoding: deflate\r\n\r\n", K::Refuse, 0, 415},
        {"POST / HTTP/1.1\r\nCONTENT-ENCODING: gzip\r\n", K::Refuse, 0, 415},
        {"POST / HTTP/1.1\r\nContent-Encoding: identity\r\n\r\n", K::Complete},
        {"POST / HTTP/1.1\r\nExpect: something\r\n\r\n", K::Refuse, 0, 417},
        {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", K::Refuse, 0, 400},
        {"GET / HTTP/1.1\r\n: empty name\r\n\r\n", K::Refuse, 0, 400},
        {"GET / HTTP/1.1\r\na: 1\r\nb: 2\r\nc: 3\r\nd: 4\r\n\r\n", K::Complete},
        {"GET / HTTP/1.1\r\na: 1\r\nb: 2\r\nc: 3\r\nd: 4\r\ne: 5\r\n", K::Refuse, 0, 431},
        {"GET / HTTP/1.1\r\nX: " + std::string(300, 'a'), K::Refuse, 0, 431},
        {"GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n", K::Refuse, 0, 431},
    };
    for (const auto& c : cases) {
        Framing f = FrameRequest(c.bytes, limits);
        EXPECT_EQ(f.kind, c.kind) << c.bytes;
        // The length is only compared for a complete request and the status only for a refused
        // one; for the other kinds neither is checked.
        if (c.kind == K::Complete) {
            EXPECT_EQ(f.length, c.length == kWhole ? c.bytes.size() : c.length) << c.bytes;
        }
        if (c.kind == K::Refuse) {
            EXPECT_EQ(f.status, c.status) << c.bytes;
        }
    }

    // "Expect: 100-continue": the line is marked so the worker never sees it.
    std::string expect = "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
    Framing waiting = FrameRequest(expect, limits);
    // The header is whole but the 2 body bytes are missing, so the framing asks for more and also
    // reports that the client is waiting for a go-ahead.
    EXPECT_EQ(waiting.kind, K::NeedMore);
    EXPECT_TRUE(waiting.expectContinue);
    // The marked range includes the line end, so removing or overwriting it leaves no broken line
    // behind.
    EXPECT_EQ(expect.substr(waiting.expectBegin, waiting.expectEnd - waiting.expectBegin),
              "Expect: 100-continue\r\n");
    EXPECT_EQ(FrameRequest(expect + "{}", limits).kind, K::Complete);
}

// Which requests the server reads itself, and what it takes from them; everything it
// leaves goes to the library, so leaving too much is slow but taking too much is wrong.
TEST(PlainPost, OnlyRequestsThatMeanNothingMoreAreReadWithoutTheLibrary) {
    const std::string head = "POST /velmora.php?t=1 HTTP/1.1\r\n";
    // The length is added last and computed from the body, so a case fails only for the headers it
    // passes in, each of which must end its own line.
    auto with = [&](std::string_view headers, std::string_view body = "{}") {
        return head + std::string(headers) + "Content-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + std::string(body);
    };
    struct Case {
        const char* what;
        std::string request;
        bool plain;
    };
    // False does not mean a refusal, only that the library has to read the request. The NUL case
    // gives its length of 24 explicitly, since a string built from a plain literal would end at
    // the NUL and lose the rest of the line.
    const Case cases[] = {
        {"the game's own request", with("Host: h\r\nContent-Type: application/json\r\n"), true},
        {"no headers but the length", with(""), true},
        {"harmless headers", with("User-Agent: u\r\nAccept: */*\r\nCache-Control: no\r\n"), true},
        {"language prefix, several parameters",
         "POST /pl/velmora.php?t=7&x=a-b.c_d~ HTTP/1.1\r\nContent-Length: 0\r\n\r\n", true},
        {"a GET", "GET /velmora.php?t=1 HTTP/1.1\r\nHost: h\r\n\r\n", false},
        {"HTTP/1.0", "POST /velmora.php?t=1 HTTP/1.0\r\nContent-Length: 0\r\n\r\n", false},
        {"bare line feeds", "POST /velmora.php?t=1 HTTP/1.1\nContent-Length: 0\n\n", false},
        {"encoded path", "POST /velm%6Fra.php?t=1 HTTP/1.1\r\nContent-Length: 0\r\n\r\n", false},
        {"plus in the query", "POST /velmora.php?t=1+2 HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
         false},
        {"parameter without value", "POST /velmora.php?t HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
         false},
        {"empty parameter", "POST /velmora.php?t=1&&a=2 HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
         false},
        {"form body (parameters of its own)",
         with("Content-Type: application/x-www-form-urlencoded\r\n", "t=5"), false},
        {"multipart body", with("Content-Type: Multipart/Form-Data; boundary=x\r\n"), false},
        {"a header of unknown meaning", with("Range: bytes=0-1\r\n"), false},
        {"two Hosts", with("Host: a\r\nHost: b\r\n"), false},
        {"two tokens", with("X-Velmora-Token: a\r\nx-velmora-token: b\r\n"), false},
        {"encoded header value", with("X-Velmora-Token: 1.%41\r\n"), false},
        {"NUL in a header value", with(std::string("X-Velmora-Token: 1.a\0b\r\n", 24)), false},
        {"trailing blank in a value", with("Host: h \r\n"), false},
        {"empty value", with("Host:\r\n"), false},
        {"connection upgrade", with("Connection: Upgrade\r\n"), false},
        {"no length", head + "Host: h\r\n\r\n", false},
        {"length not a number", head + "Content-Length: 2x\r\n\r\n{}", false},
        {"body shorter than its length", head + "Content-Length: 3\r\n\r\n{}", false},
    };
    for (const auto& c : cases) {
        PlainPost post;
        EXPECT_EQ(ParsePlainPost(c.request, kIdentityHeader, post), c.plain) << c.what;
    }

    PlainPost post;
    // The header names come in mixed case, the token has two blanks before it and gzip is second
    // in its list, so the checks below also cover case, trimming and list parsing.
    const std::string full = with(
        "host: game.example\r\nX-VELMORA-TOKEN:  12.ab\r\nConnection: close\r\n"
        "Accept-Encoding: br, gzip\r\n",
        R"({"a":1})");
    ASSERT_TRUE(ParsePlainPost(full, kIdentityHeader, post));
    EXPECT_EQ(post.path, "/velmora.php");
    EXPECT_EQ(post.query, "t=1");
    EXPECT_EQ(post.host, "game.example");
    EXPECT_EQ(post.token, "12.ab");
    EXPECT_EQ(post.body, R"({"a":1})");
    EXPECT_TRUE(post.close);
    EXPECT_TRUE(post.acceptsGzip);
    // The same PlainPost is used again on purpose: close and acceptsGzip were true after the last
    // parse, and a parser that only ever set them would leave them true here.
    const std::string keepAlive = with("Connection: keep-alive\r\n");
    ASSERT_TRUE(ParsePlainPost(keepAlive, kIdentityHeader, post));
    EXPECT_FALSE(post.close);
    EXPECT_FALSE(post.acceptsGzip);
}

// Only the database is shared with the tests. Each test makes its server as a local object, with
// its own settings, so the server is gone before the database is dropped.
class ConnectionLoopDb : public ::testing::Test {
  protected:
    TestDatabase db;
};

// The loop's refusals come before any handler runs, with the usual JSON envelope, and
// the server goes on serving everyone else.
TEST_F(ConnectionLoopDb, OversizedEncodedOrUnsizedRequestsAreRefused) {
    TestServer server(db.Url());
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    std::string manyLines;
    for (int i = 0; i < 100; ++i)
        manyLines += "X-Line-" + std::to_string(i) + ": 1\r\n";
    // The last case announces 100000 bytes but sends 20000, so the answer has to come from the
    // header alone without waiting for the rest. On the wire that refusal is a 400, while
    // FrameRequest itself reports 413 for a body over its cap.
    const Case cases[] = {
        {"deflate body", LoginRequest("1", "Content-Encoding: deflate\r\n"), 415},
        {"gzip body", LoginRequest("1", "Content-Encoding: gzip\r\n"), 415},
        {"headers over 8 KiB", LoginRequest("1", "X-Pad: " + std::string(9000, 'a') + "\r\n"), 431},
        {"100 header lines", LoginRequest("1", manyLines), 431},
        {"chunked body", "POST /velmora.php?t=1 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
         411},
        {"body over the cap",
         "POST /velmora.php?t=1 HTTP/1.1\r\nContent-Length: 100000\r\n\r\n" +
             std::string(20000, 'a'),
         400},
    };
    for (const auto& c : cases) {
        RawClient client(server.Port());
        ASSERT_TRUE(client.Connected());
        // The result is ignored because the server may refuse and close while the rest is still
        // being sent, and a failed send is fine as long as the reply arrives.
        client.Send(c.request);
        std::string reply = client.ReadUntilClosed();
        EXPECT_EQ(StatusOf(reply), c.status) << c.what << ": " << reply.substr(0, 80);
        json body = json::parse(BodyOf(reply), nullptr, false);
        // A missing "result" reads as 0 and fails the check, so the refusal must carry a negative
        // code in a JSON body and not just a status.
        EXPECT_LT(body.value("result", 0), 0) << c.what;
    }
    EXPECT_EQ(server.User(T::Login, Envelope("1")).status, 200);
}

TEST_F(ConnectionLoopDb, PipelinedAndContinuedRequestsAreAnswered) {
    TestServer server(db.Url());
    {
        RawClient client(server.Port());
        // Both requests go out in one send with a stray blank line between them. The server must
        // skip that line and keep the bytes behind the first request for the second.
        ASSERT_TRUE(client.Send(LoginRequest("1") + "\r\n" + LoginRequest("2")));
        std::string replies = client.ReadReplies(2);
        size_t first = replies.find("HTTP/1.1 200");
        ASSERT_NE(first, std::string::npos) << replies;
        EXPECT_NE(replies.find("HTTP/1.1 200", first + 1), std::string::npos) << replies;
    }
    {
        std::string request = LoginRequest("1", "Expect: 100-continue\r\n");
        // The request is cut right behind the blank line, so the server holds a full header and no
        // body, the state in which it has to send the go-ahead.
        size_t bodyAt = request.find("\r\n\r\n") + 4;
        RawClient client(server.Port());
        ASSERT_TRUE(client.Send(request.substr(0, bodyAt)));
        // The interim reply is compared as a whole, which also shows that the final answer was not
        // sent before the body.
        EXPECT_EQ(client.ReadReplies(1), "HTTP/1.1 100 Continue\r\n\r\n");
        ASSERT_TRUE(client.Send(request.substr(bodyAt)));
        std::string reply = client.ReadReplies(1);
        EXPECT_EQ(StatusOf(reply), 200) << reply;
        // Nobody registered id 1, so -1 is the login's proper answer. It shows that the body sent
        // after the go-ahead reached the handler.
        EXPECT_EQ(json::parse(BodyOf(reply), nullptr, false).value("result", 0), -1);
    }
}

// A header the server does not read itself sends a request through the library: the
// same request both ways must get the same bytes back.
TEST_F(ConnectionLoopDb, PlainPostsAreAnsweredExactlyAsTheLibraryAnswersThem) {
    TestServer server(db.Url());
    // Account 5 must exist before the cases run, so that they cover a login that finds its account
    // as well as one that does not, with id 6.
    json registration = Envelope("5");
    registration["name"] = "Plain";
    ASSERT_EQ(server.User(T::Register, registration).Json().value("result", -1), 0);
    auto post = [](const std::string& target, const std::string& body,
                   std::string_view extra = "") {
        return "POST " + target +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
               "application/json\r\n" +
               std::string(extra) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
               body;
    };
    json position = Envelope("5");
    position["name"] = "Plain";
    position["score"] = 10;
    struct Case {
        const char* what;
        std::string target, body, extra;
    };
    const Case cases[] = {
        {"login", "/velmora.php?t=1", Envelope("5").dump(), ""},
        {"login, no account", "/velmora.php?t=1", Envelope("6").dump(), ""},
        {"login, language prefix", "/pt-BR/velmora.php?t=1", Envelope("5").dump(), ""},
        {"ranking", "/velmora.php?t=4", std::string(1, '\0'), ""},
        {"position", "/velmora.php?t=7", position.dump(), ""},
        {"closing after", "/velmora.php?t=1", Envelope("5").dump(), "Connection: close\r\n"},
        {"not JSON", "/velmora.php?t=1", "{", ""},
        {"operation not served", "/velmora.php?t=9", Envelope("5").dump(), ""},
        {"operation not a number", "/velmora.php?t=x1", Envelope("5").dump(), ""},
        {"no operation", "/velmora.php?a=1", Envelope("5").dump(), ""},
        {"unknown script", "/nothing.php?t=1", "{}", ""},
        {"no script at all", "/x/y/z", "{}", ""},
        {"a path of the ad service", "/ads/nothing", "{}", ""},
    };
    for (const auto& c : cases) {
        std::string request = post(c.target, c.body, c.extra);
        PlainPost parsed;
        // Checks that the request really takes the short way. If the parser stopped accepting it,
        // both connections would go through the library and the comparison would prove nothing.
        ASSERT_TRUE(ParsePlainPost(request, kIdentityHeader, parsed)) << c.what;
        RawClient plain(server.Port()), library(server.Port());
        ASSERT_TRUE(plain.Send(request));
        // X-Read-By is a header ParsePlainPost does not know, which is what sends this copy
        // through the library. Teaching the parser that name would quietly disable the test.
        ASSERT_TRUE(library.Send(post(c.target, c.body, c.extra + "X-Read-By: library\r\n")));
        std::string fast = plain.ReadReplies(1);
        // Two empty texts would also be equal, so an answer with a real status is required first.
        // The comparison then covers status line, headers and body, so a header added on one way
        // only breaks it.
        EXPECT_GT(StatusOf(fast), 0) << c.what;
        EXPECT_EQ(fast, library.ReadReplies(1)) << c.what;
    }
}

// Unpacks into a fixed buffer of 1 MiB. Larger content does not reach the end of the stream and is
// reported as "not gzip", just like damaged data.
std::string Gunzip(const std::string& packed) {
    z_stream z{};
    // 15 is the largest window zlib knows and the added 16 makes it accept the gzip format only,
    // so a bare deflate stream fails here.
    if (inflateInit2(&z, 15 + 16) != Z_OK)
        return {};
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    // avail_out is the space left over, so the rest of the buffer is what was written.
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string("not gzip");
}

// The top list goes gzipped to a client that takes gzip (again and again: the packed
// copy is kept); a login's short answer goes as it is.
TEST_F(ConnectionLoopDb, LargeAnswersAreGzippedForClientsThatTakeIt) {
    TestServer server(db.Url());
    // Forty players make the ranking longer than 1024 bytes, which is asserted below. With a short
    // list the answer might rightly go out unpacked.
    for (int i = 0; i < 40; ++i) {
        json body = Envelope(std::to_string(100 + i));
        body["name"] = "Player" + std::to_string(i);
        ASSERT_EQ(server.User(T::Register, body).status, 200);
    }
    auto ranking = [](std::string_view extra) {
        return "POST /velmora.php?t=4 HTTP/1.1\r\nHost: h\r\n" + std::string(extra) +
               "Content-Length: 1\r\n\r\n" + std::string(1, '\0');
    };
    RawClient client(server.Port());
    ASSERT_TRUE(client.Send(ranking("")));
    std::string plainBody = BodyOf(client.ReadReplies(1));
    ASSERT_GT(plainBody.size(), 1024u);
    // The first round may pack the answer and the second may get the kept copy; both have to
    // unpack to the very body the plain client received.
    for (int i = 0; i < 2; ++i) {
        RawClient gzip(server.Port());
        ASSERT_TRUE(gzip.Send(ranking("Accept-Encoding: deflate, gzip\r\n")));
        std::string reply = gzip.ReadReplies(1);
        EXPECT_NE(reply.find("\r\nContent-Encoding: gzip\r\n"), std::string::npos) << reply;
        EXPECT_EQ(Gunzip(BodyOf(reply)), plainBody);
    }
    RawClient login(server.Port());
    ASSERT_TRUE(login.Send(LoginRequest("100", "Accept-Encoding: gzip\r\n")));
    std::string reply = login.ReadReplies(1);
    EXPECT_EQ(reply.find("Content-Encoding"), std::string::npos) << reply;
    // Id 100 belongs to the first player registered, number 0. Reading the name directly from the
    // body also shows that it was not packed.
    EXPECT_EQ(json::parse(BodyOf(reply), nullptr, false).value("name", ""), "Player0");
}

// A server stopped the moment its answer is out: the worker that sent it parks the
// connection for the next request while the loop is stopping, and closing that last
// connection must not wait for a lock the worker holds (it hung about one stop in four).
TEST_F(ConnectionLoopDb, AServerStoppedRightAfterAnAnswerStops) {
    // The hang depends on timing, so one round proves little. At one stop in four, twenty good
    // rounds by luck have a chance of about 0.3 percent. The stop under test is the one in the
    // server's destructor at the end of each round.
    for (int i = 0; i < 20; ++i) {
        TestServer server(db.Url());
        RawClient client(server.Port());
        ASSERT_TRUE(client.Send(LoginRequest("1")));
        EXPECT_EQ(StatusOf(client.ReadReplies(1)), 200);
    }
}

// With one worker, clients that send part of a request and stop, or nothing at all,
// hold no thread: a normal client is answered long before their deadline.
TEST_F(ConnectionLoopDb, SlowAndSilentClientsHoldNoWorker) {
    TestServer server(db.Url(), [](ServerConfig& c) {
        // With a single worker, one client that holds it is enough to block all others. The
        // deadline of 60 seconds keeps the server from clearing the hanging clients away during
        // the test, which would hide the problem.
        c.minThreads = c.maxThreads = 1;
        c.requestDeadlineSeconds = 60;
    });
    // The clients are kept in the vector so that their sockets stay open until the end; a client
    // destroyed early would close its connection and hang no more.
    std::vector<std::unique_ptr<RawClient>> hangers;
    std::string request = LoginRequest("9");
    for (int i = 0; i < 200; ++i) {
        hangers.push_back(std::make_unique<RawClient>(server.Port()));
        ASSERT_TRUE(hangers.back()->Connected());
        // A third send nothing, a third half the headers, a third all but the body.
        if (i % 3 == 1)
            hangers.back()->Send(request.substr(0, 20));
        else if (i % 3 == 2)
            hangers.back()->Send(request.substr(0, request.find("\r\n\r\n") + 4));
    }
    httplib::Client client("127.0.0.1", server.Port());
    client.set_read_timeout(3, 0);  // far below any deadline of the hanging clients
    for (int i = 0; i < 5; ++i) {
        auto r = client.Post("/velmora.php?t=1", Envelope("1").dump(), "application/json");
        // A timeout shows up as a result without a reply, so this is the line that fails when the
        // hanging clients do hold the worker.
        ASSERT_TRUE(r) << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 200);
    }
}

TEST_F(ConnectionLoopDb, ARequestNotWholeByItsDeadlineIsAnswered408) {
    // The deadline of 1 second runs out while the client stays silent after 30 bytes. The 4
    // seconds of reading leave room for a slow machine, so raising the deadline means raising that
    // wait as well.
    TestServer server(db.Url(), [](ServerConfig& c) { c.requestDeadlineSeconds = 1; });
    RawClient slow(server.Port());
    std::string request = LoginRequest("1");
    ASSERT_TRUE(slow.Send(request.substr(0, 30)));
    std::string reply = slow.ReadUntilClosed(4000);
    EXPECT_EQ(StatusOf(reply), 408) << reply;
    // An idle connection is no request: it is closed without a word at keep-alive time.
    EXPECT_EQ(server.User(T::Login, Envelope("1")).status, 200);
}

TEST_F(ConnectionLoopDb, PastTheConnectionCapTheLongestWaitingGoesFirst) {
    TestServer server(db.Url(), [](ServerConfig& c) { c.maxWaitingConnections = 3; });
    // Five clients that connect one after the other and wait: room is made for the
    // later ones by closing the ones that have waited longest.
    std::vector<std::unique_ptr<RawClient>> clients;
    // The clients connect strictly in turn, so clients[0] has waited longest and is the first to
    // go.
    for (int i = 0; i < 5; ++i) {
        clients.push_back(std::make_unique<RawClient>(server.Port()));
        ASSERT_TRUE(clients.back()->Connected());
    }
    ASSERT_TRUE(clients[4]->Send(LoginRequest("1")));
    EXPECT_EQ(StatusOf(clients[4]->ReadReplies(1)), 200);  // the newest is served
    // This first check waits up to 2 seconds, as the closing may come slightly after the answer to
    // the newest client.
    EXPECT_TRUE(clients[0]->ClosedByServer(2000));
    int closed = 0;
    for (int i = 0; i < 4; ++i)
        closed += clients[i]->ClosedByServer(200);
    // Five connections against a cap of 3 mean that at least two had to go. Client 0 is counted
    // again here, because a closed connection keeps reporting its end.
    EXPECT_GE(closed, 2);
}

}  // namespace
}  // namespace velmora::server::test
