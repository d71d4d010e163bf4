// libFuzzer target over a client's receiving of its host's messages: a bundle of frames (first byte
// 161..170) is split into the client inbox, anything else appended whole. Whatever arrives, the inbox
// holds exactly the message, or the frames of a bundle in order, each a slice of the bundle after its
// sizes, or nothing.
#include <cstring>

#include "core/game_state.h"
#include "core/session_events.h"
#include "net/network.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    IsServer = 0;
    NetGame = 1;
    ClearClientInbox();
    DXNet_DataRecieve(DpIdServer, data, static_cast<int32_t>(size));
    FUZZ_CHECK(ClientInboxCount >= 0 && ClientInboxCount <= 10);
    const bool bundle = size >= 1 && data[0] >= MsgFrameBundleFirst && data[0] <= MsgFrameBundleLast;
    if (!bundle) {
        FUZZ_CHECK(ClientInboxCount == 1 && ClientInbox[0].size() == size);
        FUZZ_CHECK(size == 0 || std::memcmp(ClientInbox[0].data(), data, size) == 0);
    } else if (ClientInboxCount > 0) {
        const size_t n = data[0] - MsgServerFrame;
        FUZZ_CHECK(static_cast<size_t>(ClientInboxCount) == n);
        size_t at = 1 + 2 * n;
        for (size_t i = 0; i < n; ++i) {
            const TNetMessageCopy &frame = ClientInbox[i];
            FUZZ_CHECK(frame.size() == static_cast<size_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8)));
            FUZZ_CHECK(at + frame.size() <= size);
            FUZZ_CHECK(frame.empty() || std::memcmp(frame.data(), data + at, frame.size()) == 0);
            at += frame.size();
        }
    }
    ClearClientInbox();
    return 0;
}
