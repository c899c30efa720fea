#pragma once

#include <windows.h>

#include <filesystem>

namespace somvara::test {

// Another program holding the file open and sharing nothing, as Excel or a viewer may, for as
// long as the object lives.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const std::filesystem::path& file)
        : handle_(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldElsewhere() { CloseHandle(handle_); }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

}  // namespace somvara::test
