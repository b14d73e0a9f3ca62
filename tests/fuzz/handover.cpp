// The message a later start hands to the open window, as the window reads
// it: whatever arrives on the channel is refused or read as a mode and
// names; what is read, handed over again, reads the same and is sent as the
// same bytes.
#include "FuzzCheck.h"

#include "app/StartRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<StartRequest> request = DecodeStartRequest(bytes);
    if (!request)
        return 0;
    FUZZ_CHECK(request->action == StartRequest::Action::OpenWindow);
    const std::string again = EncodeStartRequest(*request);
    FUZZ_CHECK(again == bytes);
    const std::optional<StartRequest> back = DecodeStartRequest(again);
    FUZZ_CHECK(back && back->mode == request->mode && back->files == request->files);
    return 0;
}
