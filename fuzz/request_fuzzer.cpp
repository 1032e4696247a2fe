// Any bytes as what a client sends: the connection loop's framing takes or refuses
// them without reading past the end, and a whole request then goes through the HTTP
// library's parser and our router as a worker answers it, without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/ConnectionLoop.h"
#include "server/HttpServer.h"

namespace {

velmora::server::HttpServer& Server() {
    static velmora::server::HttpServer* server = [] {
        auto* s = new velmora::server::HttpServer();
        s->set_payload_max_length(16 * 1024);
        s->Post(".*", [](const httplib::Request& req, httplib::Response& res) {
            // What the game server's route reads of every request.
            std::string answer = req.path + req.get_param_value("t") +
                                 req.get_header_value("X-Velmora-Token") + req.body;
            res.set_content(answer, "application/json");
        });
        return s;
    }();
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
        bool keep = Server().Answer(-1, request, false, reply);
        if (!reply.starts_with("HTTP/1.1 "))
            std::abort();  // every whole request is answered
        bytes.remove_prefix(f.length);
        if (!keep)
            break;
    }
    return 0;
}
