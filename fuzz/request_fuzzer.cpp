// Any bytes as what a client sends: the connection loop's framing takes or refuses
// them without reading past the end, and a whole request then goes through the HTTP
// library's parser and our router as a worker answers it, without a crash or a hang.
// A request the server reads itself (ParsePlainPost) must get exactly the answer the
// library gives it: the same echo of what the route reads, in the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/ConnectionLoop.h"
#include "server/HttpServer.h"

namespace {

// What the game server's route reads of every request, echoed; a type the library
// never compresses, so that the answers compare byte for byte.
std::string Echo(std::string_view path, std::string_view t, std::string_view token,
                 std::string_view body) {
    std::string answer(path);
    answer += '|';
    answer += t;
    answer += '|';
    answer += token;
    answer += '|';
    answer += body;
    return answer;
}
constexpr const char* kType = "application/octet-stream";

velmora::server::HttpServer* MakeServer(bool plain) {
    auto* s = new velmora::server::HttpServer();
    s->set_payload_max_length(16 * 1024);
    s->Post(".*", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(Echo(req.path, req.get_param_value("t"),
                             req.get_header_value("X-Velmora-Token"), req.body),
                        kType);
    });
    if (plain)
        s->SetPlainPost("X-Velmora-Token", [](const velmora::server::PlainPost& post) {
            std::string_view t;
            std::string_view query = post.query;
            // The first "t=" pair, as the library's parameter lookup gives it.
            while (!query.empty()) {
                std::string_view pair = query.substr(0, query.find('&'));
                if (pair.starts_with("t=")) {
                    t = pair.substr(2);
                    break;
                }
                query.remove_prefix(std::min(query.size(), pair.size() + 1));
            }
            velmora::server::PlainReply reply;
            reply.body = Echo(post.path, t, post.token, post.body);
            reply.contentType = kType;
            return reply;
        });
    return s;
}

velmora::server::HttpServer& Library() {
    static velmora::server::HttpServer* server = MakeServer(false);
    return *server;
}
velmora::server::HttpServer& Plain() {
    static velmora::server::HttpServer* server = MakeServer(true);
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    velmora::server::ConnectionLimits limits;
    limits.maxHeaderBytes = 1024;
    limits.maxHeaderLines = 16;
    limits.maxBodyBytes = 2048;
    // As the loop does: leading empty lines dropped, then one request at a time.
    while (!bytes.empty()) {
        while (!bytes.empty() && (bytes.front() == '\r' || bytes.front() == '\n'))
            bytes.remove_prefix(1);
        if (bytes.empty())
            break;
        auto f = velmora::server::FrameRequest(bytes, limits);
        using K = velmora::server::Framing::Kind;
        if (f.kind == K::Refuse) {
            if (f.status < 400 || f.status > 499)
                std::abort();
            break;
        }
        if (f.kind == K::NeedMore)
            break;
        if (f.length == 0 || f.length > bytes.size() ||
            (f.expectContinue && !(f.expectBegin < f.expectEnd && f.expectEnd <= f.length)))
            std::abort();
        std::string request;
        if (f.expectContinue) {
            request.assign(bytes.substr(0, f.expectBegin));
            request.append(bytes.substr(f.expectEnd, f.length - f.expectEnd));
        } else {
            request.assign(bytes.substr(0, f.length));
        }
        std::string reply;
        bool keep = Library().Answer(-1, request, false, reply);
        if (!reply.starts_with("HTTP/1.1 "))
            std::abort();  // every whole request is answered
        velmora::server::PlainPost post;
        if (velmora::server::ParsePlainPost(request, "X-Velmora-Token", post)) {
            std::string plain;
            bool plainKeep = Plain().Answer(-1, request, false, plain);
            if (plain != reply || plainKeep != keep)
                std::abort();  // read differently from the library
        }
        bytes.remove_prefix(f.length);
        if (!keep)
            break;
    }
    return 0;
}
