// DOS name translation and devices: each line of the input is a DOS name, translated,
// shown, classified and used as a wildcard pattern and a program name. Nothing is read
// or written through the names.
#include <cstdint>
#include <string>

#include "common/platform/dos_files.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string scratch = [] {
        const auto& dir = qf::fuzz::EnterScratchDir();
        std::filesystem::create_directories("SCREENS");
        qf::fuzz::WriteFile("SCREENS/A.SCR", "");
        qf::fuzz::WriteFile("SALES.SPM", "");
        qf::fuzz::WriteFile("sales.fld", "");
        qf::fuzz::WriteFile("qform", "");
        return dir.string();
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int names = 0; start <= input.size() && names < 8; ++names) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string name = input.substr(start, end - start);
        start = end + 1;

        qf::HostPath(name);
        qf::DosDisplayName(name);
        qf::FileLocation("read", name);
        const qf::Device device = qf::DeviceOf(name);
        qf::fuzz::Check(device == qf::Device::None || device == qf::Device::Printer ||
                        device == qf::Device::Console || device == qf::Device::Null);
        qf::FileExists(name);
        // Patterns only where the scratch directory's few entries are listed, not the
        // whole file system.
        if (name.find_first_of("\\/:") == std::string::npos) qf::FindFiles(name);
        qf::FindFiles("SCREENS\\" + name);
        qf::ResolveProgram(name, scratch);
    }
    return 0;
}
