// A start of the window program: its arguments (bytes, NUL between them, as
// the system gives them) through the file-name converter the toolkit sets on
// a UTF-8 desktop, read as a request, and the request handed over to an open
// window. Every name keeps its bytes, and the window gets what was asked.
#include "FuzzCheck.h"

#include "app/StartArguments.h"
#include "app/StartRequest.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxConvBrokenFileNames fileNames("UTF-8");
    FuzzInput input(data, size);
    std::vector<std::string> kept{"tallyhash"};
    while (!input.Empty())
        kept.emplace_back(input.Until('\0'));
    std::vector<char*> argv;
    for (std::string& argument : kept)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    KeepStartArguments(static_cast<int>(kept.size()), argv.data());

    const wxArrayString arguments = StartArguments(fileNames);
    FUZZ_CHECK(arguments.size() + 1 == kept.size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const wxCharBuffer back = arguments[i].mb_str(fileNames);
        FUZZ_CHECK(std::string(back.data(), back.length()) == kept[i + 1]);
    }

    const StartRequest request = ReadCommandLine(arguments);
    if (request.action != StartRequest::Action::OpenWindow)
    {
        FUZZ_CHECK(!request.answer.empty());
        return 0;
    }
    FUZZ_CHECK(request.files.size() <= arguments.size());
    const std::optional<StartRequest> handed = DecodeStartRequest(EncodeStartRequest(request));
    FUZZ_CHECK(handed && handed->mode == request.mode && handed->files == request.files);
    return 0;
}
