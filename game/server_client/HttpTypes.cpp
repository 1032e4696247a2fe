/*
 * Reads the error out of a response, either from its JSON body or from the outcome of the
 * transfer.
 */
#include "game/server_client/HttpTypes.h"

#include "engine/platform/NetworkReachability.h"
#include "game/server_client/NetworkJson.h"

namespace velmora {
namespace {

struct ErrorEnvelope {
    NetworkError value;
    template <typename V>
    void Fields(V& v) {
        v("result", value.result);
        v("err_code", value.err_code);
    }
};

}  // namespace

NetworkError HttpResponse::GetDataError() const {
    auto envelope = FromPlainJson<ErrorEnvelope>(data);
    // A body that cannot be read as the envelope still gives the caller an error value.
    if (!envelope)
        return NetworkError{-1, 0};
    return envelope->value;
}

// Reachability is asked at the time of the call and comes first, so a device now offline reports
// NetworkError even for a response that arrived Ok.
HttpResponseResult HttpResponse::GetErrorType() const {
    if (DeviceNetworkReachability() == NetworkReachability::NotReachable)
        return HttpResponseResult::NetworkError;
    if (result == HttpResponseResult::HttpError || result == HttpResponseResult::NetworkError)
        return result;
    return HttpResponseResult::Ok;
}

}  // namespace velmora
